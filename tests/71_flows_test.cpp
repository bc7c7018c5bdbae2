// The flows behind menu options 1 to 6: what each asks, what it stores, which screen it reaches, and
// what an abandoned flow leaves behind for the next one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "screens/calc_state.h"
#include "screens/flows.h"
#include "screens/main_menu.h"
#include "tests/fixtures.h"
#include "tests/screen_harness.h"

namespace {

// The user's location: 41.714 N, 72.727 W, FN31PR.
// Centre of FN31PR: 41 degrees plus 17.5 of the 24 subsquares, 72 West plus 17 of 24.
constexpr double kFn31prLat = 41.0 + 17.5 / 24.0;
// Longitudes here are positive to the west and negative to the east, so 72 W is +72. In decimals
// this centre is 41.729167, 72.708333, while the stored location is 41.714, 72.727, so a test can
// tell which of the two a flow used.
constexpr double kFn31prLon = 72.0 + 17.0 / 24.0;

// Kept without closing punctuation because the flows end it differently: a colon in option 6, "):
// " in option 1 and " for QTH #1: " in option 3.
const std::string kGridPrompt = "Enter a 4-character or 6-character grid square";
const std::string kQuestion = "   Do you want to use your 4-character or 6-character grid? (4/6):";
const std::string kEscHint = std::string(29, ' ') + "Press <Esc> to Abort";
const std::string kAnyKey = std::string(22, ' ') + "Press any key to continue...";

// The count is of blanks, so the text starts one column further right: Indent(25, ...) puts it in
// column 26.
std::string Indent(int columns, std::string_view text) {
  return std::string(static_cast<std::size_t>(columns), ' ') + std::string(text);
}

using Flow = void (*)();

// Each test starts with the FN31PR location stored. The two helpers differ in what they keep:
// RunFlow carries the state and screen over from whatever came before, while RunFresh wipes both.
// Tests that preset fields must therefore use RunFlow.
class Flows : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    WriteStoredFile(kFn31prFile);
  }
  // Runs a flow as the main loop does, with Choice holding its option key, on the state as it is.
  bool RunFlow(char option, Flow flow, std::string_view script) {
    // Typed keys are added behind any that are already queued, so a test may queue keys first and
    // pass an empty script. The result is true when the flow came back by itself and false when
    // the script ran out while it was still waiting for a key.
    keys.Type(script);
    CalcState.Choice = static_cast<std::uint8_t>(option);
    return Run(flow);
  }
  // The same from a fresh state and a blank screen (the stored file stays).
  bool RunFresh(char option, Flow flow, std::string_view script, bool dms = false) {
    ResetCalcState();
    ResetConsole();
    // Set after the reset, so that the requested format is the one in force when the flow starts.
    CalcState.UseDms = dms;
    return RunFlow(option, flow, script);
  }
};

// ---- Option 1 ----

TEST_F(Flows, OptionOneQuestionIgnoresEveryKeyButFourAndSixWithoutASound) {
  // The literal is split because a hex escape takes in all the hex digits that follow it: written
  // in one piece, "\x1b5" would be a single character and not Esc and then 5.
  keys.Type(
          "\x1b"
          "5x\r 0!")
      .Scan(72);  // Esc, other digits, a letter, Enter, a key without a character
  EXPECT_FALSE(RunFlow('1', DistanceFromYourGrid, ""));
  EXPECT_EQ(keys.remaining(), 0u);
  // Ten line breaks put the question on row 11. ScreenText and Row give the text without trailing
  // blanks.
  EXPECT_EQ(ScreenText(), std::string(10, '\n') + kQuestion);  // still asking, nothing else drawn
  // One mark for each cell: a blank for an empty cell, '.' for plain text and '^' for a
  // highlighted character. Here only the 4 and the 6 of "(4/6):" stand out.
  EXPECT_EQ(Intensity(11), "   .. ... .... .. ... .... ........... .. ........... ..... .^.^..");
  // Cursor gives column and row, both counted from 1. The question is followed by a blank that the
  // constant leaves out, hence size + 2; for prompts written here with their final blank it is
  // size + 1.
  EXPECT_EQ(Cursor(), (std::pair{static_cast<int>(kQuestion.size()) + 2, 11}));
  EXPECT_EQ(Beeps(), 0);
  EXPECT_EQ(CalcState.StoreFile, nullptr);  // the file is closed before the question
  // The stored square is loaded in full before the question is answered. Answering 4 later cuts it
  // to FN31.
  EXPECT_EQ(CalcState.GridA, "FN31PR");
}

// The expected values are for one run through option 1. The answer may begin with keys the
// question has to ignore, such as Esc or 9.
struct GridFromYoursCase {
  std::string_view answer;  // the keys at the question, ending with 4 or 6
  std::string_view target;  // typed square
  // The squares are expected as stored, all in capitals. On the screen the last two letters of a
  // six-character square are small, so FN31PR is shown as FN31pr.
  std::string_view grid_a, grid_b;
  double lat1, lon1, lat2, lon2;
  std::string_view heading;               // row 7 from column 26
  std::string_view distance;              // row 9 from column 16
  std::string_view bearing12, bearing21;  // rows 10 and 11 from column 15
};

// FN31 spans 41 to 42 N and 72 to 74 W, so its centre is 41.5, 73. FN32 lies one degree further
// north on the same meridian, which gives a bearing of due north, reported as 360.00 and not 0.00.
const GridFromYoursCase kGridFromYoursCases[] = {
    {"\x1b"
     "4",
     "fn32", "FN31", "FN32", 41.5, 73, 42.5, 73, "From FN31 to FN32:", "Distance = 111.073 km (69.018 miles)",
     "Bearing from FN31 to FN32 = 360.00 degrees", "Bearing from FN32 to FN31 = 180.00 degrees"},
    {"9\x1b"
     "6",
     "io91", "FN31PR", "IO91", kFn31prLat, kFn31prLon, 51.5, 1,
     "From FN31pr to IO91:", "Distance = 5372.683 km (3338.431 miles)",
     "Bearing from FN31pr to IO91 = 52.50 degrees", "Bearing from IO91 to FN31pr = 288.10 degrees"},
};

// Each case runs twice: first only as far as the prompt for the other square, to look at the
// screen and at point 1, and then from a fresh start to the report.
TEST_F(Flows, OptionOneMeasuresFromTheCentreOfTheChosenFormOfYourSquare) {
  for (const auto& c : kGridFromYoursCases) {
    SCOPED_TRACE(c.grid_a);
    // The grid prompt is written over the question on row 11 and clears the rest of it.
    EXPECT_FALSE(RunFresh('1', DistanceFromYourGrid, c.answer));
    const std::string display = c.grid_a.size() == 6 ? "FN31pr" : "FN31";
    const std::string prompt = "From " + display + " to: (" + kGridPrompt + "): ";
    EXPECT_EQ(Row(11), prompt.substr(0, prompt.size() - 1));
    EXPECT_EQ(Cursor(), (std::pair{static_cast<int>(prompt.size()) + 1, 11}));
    EXPECT_EQ(Row(24), kEscHint);
    EXPECT_EQ(CalcState.Lat1, c.lat1);  // point 1 is already the centre, not the stored 41.714
    EXPECT_EQ(Beeps(), 0);

    // The q at the end answers "Press any key to continue...". Without it the flow would still be
    // waiting and the run would give false.
    EXPECT_TRUE(RunFresh('1', DistanceFromYourGrid, std::string(c.answer) + std::string(c.target) + "\rq"));
    EXPECT_EQ(keys.remaining(), 0u);
    EXPECT_EQ(CalcState.GridA, c.grid_a);
    EXPECT_EQ(CalcState.GridB, c.grid_b);
    EXPECT_EQ(CalcState.Grid, c.grid_b);
    EXPECT_NEAR(CalcState.Lat1, c.lat1, 1e-12);
    EXPECT_NEAR(CalcState.Lon1, c.lon1, 1e-12);
    EXPECT_NEAR(CalcState.Lat2, c.lat2, 1e-12);
    EXPECT_NEAR(CalcState.Lon2, c.lon2, 1e-12);
    // Lat and Lon are working fields that hold the point handled last, which is point 2 here.
    EXPECT_EQ(CalcState.Lat, CalcState.Lat2);
    EXPECT_EQ(CalcState.Lon, CalcState.Lon2);
    // Option 1 does not number its squares, so the count stays at its reset value.
    EXPECT_EQ(CalcState.QthNo, 0);
    EXPECT_EQ(CalcState.Choice, '1');
    EXPECT_EQ(ScreenText(), std::string(6, '\n') + Indent(25, c.heading) + "\n\n" + Indent(15, c.distance) +
                                "\n" + Indent(14, c.bearing12) + "\n" + Indent(14, c.bearing21) + "\n\n" +
                                kAnyKey);
  }
}

TEST_F(Flows, OptionOneAbandonedAtTheSquareKeepsPointOneAndComputesNothing) {
  // A marker value that the flow would overwrite if it worked out point 2. RunFlow is used below
  // because RunFresh would wipe it.
  CalcState.Lat2 = -3;
  EXPECT_TRUE(RunFlow('1', DistanceFromYourGrid, "6io9\x1b"));
  EXPECT_EQ(keys.remaining(), 0u);
  // Small letters are echoed as capitals while they are typed. The unfinished IO9 is seen on the
  // screen but does not reach GridB, which is checked below.
  EXPECT_EQ(Row(11), "From FN31pr to: (" + kGridPrompt + "): IO9");
  EXPECT_EQ(Row(9), "");
  EXPECT_EQ(CalcState.GridA, "FN31PR");
  EXPECT_NEAR(CalcState.Lat1, kFn31prLat, 1e-12);
  EXPECT_NEAR(CalcState.Lon1, kFn31prLon, 1e-12);
  EXPECT_EQ(CalcState.GridB, "");
  EXPECT_EQ(CalcState.Lat2, -3);
}

// ---- Option 2 ----

TEST_F(Flows, OptionTwoShowsTheStoredPointAboveThePromptsInEitherFormat) {
  EXPECT_FALSE(RunFresh('2', DistanceFromYourLatLon, ""));
  EXPECT_EQ(Row(4), "From 41.7140N, 72.7270W to:");
  EXPECT_EQ(Row(9), "Enter a latitude in decimal degrees (- for South):");
  EXPECT_EQ(Row(24), kEscHint);
  EXPECT_EQ(CalcState.StoreFile, nullptr);

  // Degrees, minutes and seconds each end with Enter. The latitude is 51, 30 and empty seconds,
  // which count as 0, so 51.5. The longitude is 0, 07 and 30, so 7/60 + 30/3600 = 0.125.
  const std::string point = "51\r30\r\r0\r07\r30";
  // Recording has to be switched on before the run. StageAfter(n) then gives the screen and state
  // as they were once n keys had been taken. The last Enter is not part of point, so the stage
  // below still shows the entry screen.
  keys.RecordStages();
  EXPECT_TRUE(RunFresh('2', DistanceFromYourLatLon, point + "\rq", true));
  const Stage& entered = keys.StageAfter(point.size());
  EXPECT_EQ(Row(entered.screen, 4), "From 41:42:50 N  072:43:37 W to:");
  EXPECT_EQ(Row(entered.screen, 6), "Enter a latitude in DD:MM:SS format:");
  EXPECT_EQ(Row(entered.screen, 13), "Enter a longitude in DD:MM:SS format:");
  EXPECT_EQ(entered.state.Grid, "FN31PR");

  EXPECT_EQ(Beeps(), 0);
  // Unlike option 1, this flow measures from the stored coordinates themselves and not from the
  // centre of the square. In the other format 41.714 is 41:42:50.4, shown as 41:42:50.
  EXPECT_EQ(CalcState.Lat1, 41.714);
  EXPECT_EQ(CalcState.Lon1, 72.727);
  EXPECT_EQ(CalcState.Lat2, 51.5);
  EXPECT_EQ(CalcState.Lon2, 0.125);
  EXPECT_FALSE(CalcState.IsLat);
  EXPECT_EQ(Row(6), Indent(20, "QTH #1 = 41:42:50 N  072:43:37 W"));
  EXPECT_EQ(Row(7), Indent(20, "QTH #2 = 51:30:00 N  000:07:30 W"));
  EXPECT_EQ(Row(9).substr(0, 26), Indent(15, "Distance = "));
  EXPECT_EQ(Row(13), kAnyKey);
}

TEST_F(Flows, OptionTwoRedrawsEverythingForABadLatitudeAndOnlyTheLongitudeForABadOne) {
  const std::string lat_prompt = "Enter a latitude in decimal degrees (- for South): ";
  const std::string lon_prompt = "Enter a longitude in decimal degrees (- for East): ";
  // 90.5 is beyond the limit of 90 for a latitude, and 181 below is beyond the limit of 180 for a
  // longitude. The stage sizes grow from one string to the next because StageAfter counts keys
  // from the start of the script.
  const std::string bad_lat = "90.5\r";
  const std::string bad_lon = bad_lat + "-12.5\r181\r";
  keys.RecordStages();
  EXPECT_TRUE(RunFresh('2', DistanceFromYourLatLon, bad_lon + "-179.5\rq"));

  const Screen& lat_again = keys.StageAfter(bad_lat.size()).screen;
  // The whole screen is compared, to show that nothing of the rejected 90.5 is left. The prompt is
  // 50 characters long without its final blank.
  EXPECT_EQ(ScreenText(lat_again), "\n\n\nFrom 41.7140N, 72.7270W to:\n\n\n\n\n" + lat_prompt.substr(0, 50) +
                                       std::string(15, '\n') + kEscHint);
  EXPECT_EQ(Cursor(lat_again), (std::pair{static_cast<int>(lat_prompt.size()) + 1, 9}));

  const Stage& lon_again = keys.StageAfter(bad_lon.size());
  EXPECT_EQ(Row(lon_again.screen, 4), "From 41.7140N, 72.7270W to:");
  EXPECT_EQ(Row(lon_again.screen, 9), lat_prompt + "-12.5");  // kept: only the longitude is asked again
  EXPECT_EQ(Row(lon_again.screen, 11), lon_prompt.substr(0, 50));
  EXPECT_EQ(Cursor(lon_again.screen), (std::pair{static_cast<int>(lon_prompt.size()) + 1, 11}));
  EXPECT_EQ(lon_again.state.Lat2, 0);  // nothing stored before both values are in range

  EXPECT_EQ(CalcState.Lat2, -12.5);
  EXPECT_EQ(CalcState.Lon2, -179.5);
  EXPECT_EQ(Row(6), Indent(20, "QTH #1 = 41.7140 N, 72.7270 W"));
  // The sign turns into a letter in the report: a negative latitude is S and a negative longitude
  // is E.
  EXPECT_EQ(Row(7), Indent(20, "QTH #2 = 12.5000 S, 179.5000 E"));
  EXPECT_EQ(Row(13), kAnyKey);
}

// The stored values are compared exactly, and they differ from the typed ones only where -180
// becomes 180, since both name the same meridian.
struct RangeCase {
  std::string_view lat, lon;  // typed, decimal degrees
  double stored_lat, stored_lon;
};

// The limits themselves are accepted; -180 is kept as 180.
const RangeCase kRangeCases[] = {
    {"90", "-180", 90, 180},
    {"-90", "180", -90, 180},
    {"-89.5", "-179.75", -89.5, -179.75},
};

TEST_F(Flows, OptionsTwoAndFourAcceptTheLimitsAndStoreMinus180As180) {
  for (const auto& c : kRangeCases) {
    SCOPED_TRACE(std::string(c.lat) + " " + std::string(c.lon));
    const std::string point = std::string(c.lat) + "\r" + std::string(c.lon) + "\r";
    EXPECT_TRUE(RunFresh('2', DistanceFromYourLatLon, point + "q"));
    EXPECT_EQ(CalcState.Lat2, c.stored_lat);
    EXPECT_EQ(CalcState.Lon2, c.stored_lon);
    EXPECT_EQ(CalcState.Lon, c.stored_lon);
    EXPECT_EQ(keys.remaining(), 0u);

    // Option 4 is tried with the limits in either place, as the first and as the second point. The
    // pair 10, 20 only fills the other place so that the flow can finish.
    EXPECT_TRUE(RunFresh('4', DistanceBetweenLatLons, point + "10\r20\rq"));  // as point 1
    EXPECT_EQ(CalcState.Lat1, c.stored_lat);
    EXPECT_EQ(CalcState.Lon1, c.stored_lon);
    EXPECT_EQ(keys.remaining(), 0u);

    EXPECT_TRUE(RunFresh('4', DistanceBetweenLatLons, "10\r20\r" + point + "q"));  // as point 2
    EXPECT_EQ(CalcState.Lat2, c.stored_lat);
    EXPECT_EQ(CalcState.Lon2, c.stored_lon);
    EXPECT_EQ(keys.remaining(), 0u);
  }
}

TEST_F(Flows, OptionTwoAbandonedKeepsTheStoredPointAndComputesNothing) {
  // Esc at the latitude, and Esc at the longitude after a valid latitude. In the second case the
  // accepted 51.5 must not show up in Lat2, because a point is stored only when both of its values
  // are in.
  for (std::string_view script : {"\x1b", "51.5\r\x1b"}) {
    ResetCalcState();
    ResetConsole();
    CalcState.Lat2 = -3;
    CalcState.Lon2 = -4;
    EXPECT_TRUE(RunFlow('2', DistanceFromYourLatLon, script));
    EXPECT_EQ(keys.remaining(), 0u);
    EXPECT_EQ(CalcState.Lat1, 41.714);
    EXPECT_EQ(CalcState.Lon1, 72.727);
    EXPECT_EQ(CalcState.Lat2, -3);
    EXPECT_EQ(CalcState.Lon2, -4);
    EXPECT_EQ(Row(4), "From 41.7140N, 72.7270W to:");
    EXPECT_EQ(ScreenText().find("Distance"), std::string::npos);
  }
}

// ---- Option 3 ----

TEST_F(Flows, OptionThreeCountsTheTwoSquaresAndReportsBetweenTheirCentres) {
  const std::string first = kGridPrompt + " for QTH #1: ";
  const std::string second = kGridPrompt + " for QTH #2: ";
  // A count left by an earlier flow does not carry over: the first square is QTH #1 on row 11.
  CalcState.QthNo = 1;
  // A leftover square, there to show that the flow empties GridA at its start. It stays empty
  // below because FN31 has been typed but not yet confirmed with Enter.
  CalcState.GridA = "IO91";
  EXPECT_FALSE(RunFlow('3', DistanceBetweenGrids, "fn31"));
  EXPECT_EQ(CalcState.QthNo, 1);
  EXPECT_EQ(CalcState.GridA, "");
  EXPECT_EQ(ScreenText(), std::string(10, '\n') + first + "FN31" + std::string(13, '\n') + kEscHint);
  // In "#1:" only the number is highlighted, so that the user can see which of the two squares is
  // being asked for.
  EXPECT_EQ(Intensity(11), "..... . ........... .. ........... .... ...... ... ... .^. ....");

  EXPECT_FALSE(RunFresh('3', DistanceBetweenGrids, "fn31\rfn3"));
  EXPECT_EQ(CalcState.QthNo, 2);
  EXPECT_EQ(CalcState.GridA, "FN31");
  EXPECT_EQ(Row(11), first + "FN31");  // the first square stays in view
  EXPECT_EQ(Row(13), second + "FN3");
  EXPECT_EQ(Intensity(13), "..... . ........... .. ........... .... ...... ... ... .^. ...");

  EXPECT_TRUE(RunFresh('3', DistanceBetweenGrids, "fn31\rfn32\rq"));
  EXPECT_EQ(keys.remaining(), 0u);
  // The extra line break in front matches the one directly after the opening bracket of the raw
  // string, which lets the expected screen start on a line of its own.
  EXPECT_EQ("\n" + ScreenText(), R"(






                         From FN31 to FN32:

               Distance = 111.073 km (69.018 miles)
              Bearing from FN31 to FN32 = 360.00 degrees
              Bearing from FN32 to FN31 = 180.00 degrees

)" + kAnyKey);
  // The count is left at 2 when option 3 finishes, whereas option 4 sets it back to 0 after its
  // report.
  EXPECT_EQ(CalcState.QthNo, 2);
  EXPECT_EQ(CalcState.GridA, "FN31");
  EXPECT_EQ(CalcState.GridB, "FN32");
  EXPECT_EQ(CalcState.Grid, "FN32");
  EXPECT_EQ(CalcState.Lat1, 41.5);
  EXPECT_EQ(CalcState.Lon1, 73);
  EXPECT_EQ(CalcState.Lat2, 42.5);
  EXPECT_EQ(CalcState.Lon2, 73);
}

TEST_F(Flows, OptionThreeWithSixCharacterSquaresUsesTheirCentres) {
  // The same two points as option 1 with the answer 6, so the distance and bearings must agree
  // with that case to the last digit.
  EXPECT_TRUE(RunFresh('3', DistanceBetweenGrids, "FN31PR\rio91\rq"));
  EXPECT_NEAR(CalcState.Lat1, kFn31prLat, 1e-12);
  EXPECT_NEAR(CalcState.Lon1, kFn31prLon, 1e-12);
  EXPECT_EQ(Row(7), Indent(25, "From FN31pr to IO91:"));
  EXPECT_EQ(Row(9), Indent(15, "Distance = 5372.683 km (3338.431 miles)"));
  EXPECT_EQ(Row(10), Indent(14, "Bearing from FN31pr to IO91 = 52.50 degrees"));
  EXPECT_EQ(Row(11), Indent(14, "Bearing from IO91 to FN31pr = 288.10 degrees"));
}

// ---- Option 4 ----

TEST_F(Flows, OptionFourAsksForEachPointAndReportsBetweenThem) {
  const std::string lat1 = "Enter QTH #1 latitude in decimal degrees (- for South): ";
  const std::string lon1 = "Enter QTH #1 longitude in decimal degrees (- for East): ";
  const std::string bad_lat = "90.5\r";
  const std::string bad_lon = bad_lat + "40\r181\r";
  const std::string point1 = bad_lon + "75\r";
  keys.RecordStages();
  // Both points meet a rejected latitude and a rejected longitude on the way: 90.5 and 181 for the
  // first, -91 and -180.5 for the second. The report must be built from 40, 75 and 51.5, 0.125
  // alone.
  EXPECT_TRUE(RunFresh('4', DistanceBetweenLatLons, point1 + "-91\r51.5\r-180.5\r0.125\rq"));

  // A bad latitude clears the screen and asks again.
  const Stage& lat_again = keys.StageAfter(bad_lat.size());
  EXPECT_EQ(ScreenText(lat_again.screen),
            std::string(8, '\n') + lat1.substr(0, lat1.size() - 1) + std::string(15, '\n') + kEscHint);
  EXPECT_EQ(lat_again.state.QthNo, 1);

  // A bad longitude asks for the longitude alone.
  const Screen& lon_again = keys.StageAfter(bad_lon.size()).screen;
  EXPECT_EQ(Row(lon_again, 9), lat1 + "40");
  EXPECT_EQ(Row(lon_again, 11), lon1.substr(0, lon1.size() - 1));
  EXPECT_EQ(Cursor(lon_again), (std::pair{static_cast<int>(lon1.size()) + 1, 11}));

  // Point 2 starts on a clear screen.
  const Stage& second = keys.StageAfter(point1.size());
  EXPECT_EQ(ScreenText(second.screen),
            std::string(8, '\n') +
                "Enter QTH #2 latitude in decimal degrees (- for South):" + std::string(15, '\n') + kEscHint);
  EXPECT_EQ(second.state.QthNo, 2);
  // Point 1 is stored as soon as its longitude is accepted, before anything is asked about point
  // 2.
  EXPECT_EQ(second.state.Lat1, 40);
  EXPECT_EQ(second.state.Lon1, 75);

  EXPECT_EQ(keys.remaining(), 0u);
  EXPECT_EQ("\n" + ScreenText(), R"(





                    QTH #1 = 40.0000 N, 75.0000 W
                    QTH #2 = 51.5000 N, 0.1250 W

               Distance = 5701.123 km (3542.514 miles)
            Bearing from QTH #1 to QTH #2 = 50.55 degrees
            Bearing from QTH #2 to QTH #1 = 288.28 degrees

)" + kAnyKey);
  EXPECT_EQ(CalcState.Lat2, 51.5);
  EXPECT_EQ(CalcState.Lon2, 0.125);
  EXPECT_EQ(CalcState.Lat, 51.5);
  EXPECT_EQ(CalcState.Lon, 0.125);
  EXPECT_EQ(CalcState.QthNo, 0);
}

// ---- Options 5 and 6 ----

TEST_F(Flows, OptionFiveBoxesTheSquareOfTheTypedPointAroundItsCentre) {
  EXPECT_TRUE(RunFresh('5', GridOfLatLon, "41.714\r72.727\rq"));
  EXPECT_EQ(keys.remaining(), 0u);
  EXPECT_EQ(CalcState.Grid, "FN31PR");
  // The typed latitude lies 0.714 of a degree above 41, and 0.714 * 24 = 17.1, so it falls in the
  // strip from 17/24 to 18/24. The middle of that strip is 41 + 17.5/24 = 41.729167 and its
  // northern edge is 41.75.
  EXPECT_NEAR(CalcState.Lat, kFn31prLat, 1e-12);  // the centre, not the typed 41.714
  EXPECT_NEAR(CalcState.Lon, kFn31prLon, 1e-12);
  EXPECT_NE(Row(6).find("Grid Square FN31pr"), std::string::npos);
  EXPECT_EQ(Row(5).substr(58), "41.750000 N");
  EXPECT_EQ(Row(10).substr(29, 15), "41.729167 North");
  EXPECT_EQ(Row(11).substr(29, 14), "72.708333 West");
  // The western edge comes first and the eastern one second. They are 1/12 of a degree apart, with
  // the centre 72.708333 halfway between them.
  EXPECT_EQ(Row(16), Indent(15, "72.750000 W") + Indent(22, "72.666667 W"));
}

TEST_F(Flows, OptionFiveAbandonedDrawsNoBox) {
  for (std::string_view script : {"\x1b", "41.714\r\x1b"}) {
    EXPECT_TRUE(RunFresh('5', GridOfLatLon, script));
    EXPECT_EQ(keys.remaining(), 0u);
    EXPECT_EQ(Row(5), "");
    EXPECT_EQ(ScreenText().find("Grid Square"), std::string::npos);
  }
}

// A decimal field ends at column 79: a key that would echo past it beeps, so every typed character
// can be erased again and a longitude asked for again leaves nothing of the old one below its row.
TEST_F(Flows, DecimalFieldsStayOnTheirRowInOptionsFourAndFive) {
  const std::string lat5 = "Enter latitude in decimal degrees (- for South): ";
  const std::string lon5 = "Enter longitude in decimal degrees (- for East): ";
  // 40 characters for a field of 30 cells. The 40 backspaces sent after them include 10 for an
  // already empty field, and those make no sound, as the beep count shows.
  const std::string typed = "0." + std::string(38, '0');
  EXPECT_FALSE(RunFresh('5', GridOfLatLon, typed + std::string(40, '\b')));
  EXPECT_EQ(Row(9), lat5.substr(0, lat5.size() - 1));
  EXPECT_EQ(Row(10), "");
  EXPECT_TRUE(CalcState.Field.empty());
  EXPECT_EQ(Cursor(), (std::pair{static_cast<int>(lat5.size()) + 1, 9}));
  EXPECT_EQ(Beeps(), 10);  // 30 cells from column 50 to 79

  EXPECT_FALSE(RunFresh('5', GridOfLatLon, "41.714\r" + std::string(255, '9') + "\r"));
  EXPECT_EQ(Row(11), lon5.substr(0, lon5.size() - 1));  // asked again: 30 nines are out of range
  // Without the limit, 255 characters starting in column 50 would fill 49 + 255 = 304 cells, which
  // is four rows of 80. Rows 12 to 14 are the ones they would run over.
  for (int row = 12; row <= 14; ++row)
    EXPECT_EQ(Row(row), "") << row;
  // 255 keys less the 30 that fit. The count starts again with each RunFresh, and turning down the
  // out-of-range longitude adds no beep.
  EXPECT_EQ(Beeps(), 225);

  // Point 2 of option 4: its longitude field starts in column 57 and holds 23 characters.
  const std::string lon4 = "Enter QTH #2 longitude in decimal degrees (- for East): ";
  const std::string point2 = "1\r2\r3\r" + std::string(26, '1');
  EXPECT_FALSE(RunFresh('4', DistanceBetweenLatLons, point2));
  EXPECT_EQ(Row(11), lon4 + std::string(23, '1'));
  EXPECT_EQ(Row(12), "");
  // The field fills columns 57 to 79, so the cursor rests in column 80, the last one, and does not
  // move on to the next row.
  EXPECT_EQ(Cursor(), (std::pair{80, 11}));
  EXPECT_EQ(Beeps(), 3);
  EXPECT_TRUE(RunFresh('4', DistanceBetweenLatLons, point2 + std::string(23, '\b') + "4\rq"));
  EXPECT_EQ(keys.remaining(), 0u);
  // Had one of the 23 ones survived the backspaces, the value would be 14 and not 4.
  EXPECT_EQ(CalcState.Lon2, 4);
}

// The expected pieces of the box for one typed square. The columns are counted from 1, so the
// checks cut the rows at one less.
struct BoxCase {
  std::string_view typed;
  bool dms;
  double lat, lon;          // the centre left in Lat and Lon
  std::string_view north;   // row 5 from column 59
  std::string_view centre;  // row 10 from column 30
  std::string_view edges;   // row 16
};

// A four-character square is 2 degrees wide and 1 degree high, so FN31 reaches 42.0 N and lies
// between 74.0 W and 72.0 W. The second case prints in degrees, minutes and seconds: 41.729167 is
// 41:43:45.
const BoxCase kBoxCases[] = {
    {"fn31", false, 41.5, 73, "42.0 N", "  41.5 North",
     "                 74.0 W                           72.0 W"},
    {"FN31pr", true, kFn31prLat, kFn31prLon, "41:45:00 North", "41:43:45 North",
     "               072:45:00 West                   072:40:00 West"},
};

TEST_F(Flows, OptionSixBoxesTheTypedSquare) {
  for (const auto& c : kBoxCases) {
    SCOPED_TRACE(c.typed);
    EXPECT_FALSE(RunFresh('6', LatLonOfGrid, "", c.dms));
    EXPECT_EQ(Row(11), kGridPrompt + ":");
    EXPECT_EQ(Row(24), kEscHint);

    EXPECT_TRUE(RunFresh('6', LatLonOfGrid, std::string(c.typed) + "\rq", c.dms));
    EXPECT_EQ(keys.remaining(), 0u);
    EXPECT_EQ(CalcState.Grid, c.typed.size() == 4 ? "FN31" : "FN31PR");
    EXPECT_NEAR(CalcState.Lat, c.lat, 1e-12);
    EXPECT_NEAR(CalcState.Lon, c.lon, 1e-12);
    EXPECT_EQ(Row(5).substr(58), c.north);
    EXPECT_EQ(Row(10).substr(29, c.centre.size()), c.centre);
    EXPECT_EQ(Row(16), c.edges);
    EXPECT_EQ(Row(13).substr(22, 28), "Press any key to continue...");
    // The Esc hint shown with the prompt must be gone by the time the box is up.
    EXPECT_EQ(Row(24), "");  // drawn on a clear screen
  }
}

// ---- Esc, and what an abandoned flow leaves for the next grid prompt ----

struct AbandonCase {
  std::string_view name;
  char option;
  Flow flow;
  std::string_view script;
  // The number of the square or point that was being asked for when Esc came. It decides the last
  // column: a leftover 1 moves the next grid prompt to row 13, and a leftover 2 leaves it on row
  // 11.
  std::int16_t qth_no;
  std::string_view grid_a;
  // The points expected afterwards. Option 3 leaves them alone even when its first square was
  // accepted, since the centres are not worked out until both squares are in. Option 4 changes
  // point 1 only once its latitude and longitude are both in.
  double lat1, lon1, lat2, lon2;
  int next_prompt_row;  // of the grid prompt of a following option 6 or 1
};

// Before each case: GridA IO91, point 1 (-1, -2), point 2 (-3, -4).
const AbandonCase kAbandonCases[] = {
    {"option 3 at its first key", '3', DistanceBetweenGrids, "\x1b", 1, "", -1, -2, -3, -4, 13},
    {"option 3 inside its first square", '3', DistanceBetweenGrids, "fn3\x1b", 1, "", -1, -2, -3, -4, 13},
    {"option 3 at its second square", '3', DistanceBetweenGrids, "fn31\rio9\x1b", 2, "FN31", -1, -2, -3, -4,
     11},
    {"option 4 at point 1 latitude", '4', DistanceBetweenLatLons, "\x1b", 1, "IO91", -1, -2, -3, -4, 13},
    {"option 4 at point 1 longitude", '4', DistanceBetweenLatLons, "10\r\x1b", 1, "IO91", -1, -2, -3, -4, 13},
    {"option 4 at point 2 latitude", '4', DistanceBetweenLatLons, "10\r20\r\x1b", 2, "IO91", 10, 20, -3, -4,
     11},
    {"option 4 at point 2 longitude", '4', DistanceBetweenLatLons, "10\r20\r30\r\x1b", 2, "IO91", 10, 20, -3,
     -4, 11},
};

TEST_F(Flows, EscLeavesTheFieldsAsFarAsTheyHadComeAndMovesTheNextGridPrompt) {
  for (const auto& c : kAbandonCases) {
    SCOPED_TRACE(c.name);
    ResetCalcState();
    ResetConsole();
    // The presets have to differ from the reset values, or a field that was wrongly cleared would
    // look untouched. For the same reason the flow is started with RunFlow and not RunFresh.
    CalcState.GridA = "IO91";
    CalcState.GridB = "JJ00";
    CalcState.Lat1 = -1;
    CalcState.Lon1 = -2;
    CalcState.Lat2 = -3;
    CalcState.Lon2 = -4;
    EXPECT_TRUE(RunFlow(c.option, c.flow, c.script));
    EXPECT_EQ(keys.remaining(), 0u);
    // 27 is the code of Esc, the key that ended the flow.
    EXPECT_EQ(CalcState.Key, 27);
    EXPECT_EQ(CalcState.QthNo, c.qth_no);
    EXPECT_EQ(CalcState.GridA, c.grid_a);
    EXPECT_EQ(CalcState.GridB, "JJ00");
    EXPECT_EQ(CalcState.Lat1, c.lat1);
    EXPECT_EQ(CalcState.Lon1, c.lon1);
    EXPECT_EQ(CalcState.Lat2, c.lat2);
    EXPECT_EQ(CalcState.Lon2, c.lon2);
    EXPECT_EQ(ScreenText().find("Distance"), std::string::npos);

    // Option 6 next, as the menu would run it: no key yet, just its prompt.
    ResetConsole();
    EXPECT_FALSE(RunFlow('6', LatLonOfGrid, ""));
    EXPECT_EQ(Row(c.next_prompt_row), kGridPrompt + ":");
    // The other possible row must be blank, so the prompt has moved and has not been drawn twice.
    EXPECT_EQ(Row(c.next_prompt_row == 11 ? 13 : 11), "");
    EXPECT_EQ(CalcState.QthNo, c.qth_no);  // option 6 does not count
  }
}

TEST_F(Flows, OptionOneAfterAnAbandonedFirstSquareAsksBelowItsQuestion) {
  EXPECT_TRUE(RunFlow('3', DistanceBetweenGrids, "\x1b"));
  ResetConsole();
  EXPECT_FALSE(RunFlow('1', DistanceFromYourGrid, "4"));
  // With a count of 0 the grid prompt overwrites the question on row 11. The leftover 1 puts it on
  // row 13, so the question stays in view.
  EXPECT_EQ(Row(11), kQuestion);
  EXPECT_EQ(Row(13), "From FN31 to: (" + kGridPrompt + "):");
  EXPECT_EQ(CalcState.QthNo, 1);
}

// ---- The main loop ----

TEST_F(Flows, TheMenuDispatchesEachOptionToItsFlowAndComesBack) {
  keys.Type("1").Type("4\x1b");         // option 1, abandoned at its square
  keys.Type("3").Type("fn31\rfn32\r");  // option 3 ...
  keys.Type("q");                       // ... its report
  keys.Type("6").Type("io91\r");        // option 6 ...
  keys.Type("q");                       // ... its box
  // False is the expected result: the program is back at its menu, waiting for a key that the
  // script does not have.
  EXPECT_FALSE(Run(RunProgram));
  EXPECT_EQ(keys.remaining(), 0u);
  // The keys add up to 3 for option 1, 12 for option 3 and 7 for option 6, which makes 22. The
  // menu's last wait is the 23rd.
  EXPECT_EQ(keys.waits(), 23);  // every key above, then the menu asks again
  EXPECT_EQ(Row(6), Indent(14, "GRID SQUARE/DISTANCE/BEARING CALCULATOR"));
  EXPECT_EQ(Row(19), Indent(17, "Select an Option (1-8 or X):"));
  EXPECT_EQ(CalcState.Choice, '6');
  // Option 6 writes its square to Grid and its centre to Lat and Lon, so the pair from option 3 is
  // still in GridA and GridB.
  EXPECT_EQ(CalcState.GridA, "FN31");
  EXPECT_EQ(CalcState.GridB, "FN32");
  EXPECT_EQ(CalcState.Grid, "IO91");
  EXPECT_EQ(CalcState.Lat, 51.5);
  EXPECT_EQ(CalcState.Lon, 1);
}

}  // namespace
