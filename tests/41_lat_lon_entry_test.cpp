// The latitude and longitude entry screens: prompts, labels, field placing, fillers and the value.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "screens/lat_lon_entry.h"
#include "tests/screen_harness.h"

namespace {

// Each test sets the choice and the format with Start, queues keys and runs EnterLatitude or
// EnterLongitude. These draw the prompt, read one field in decimal format or three in degrees,
// minutes and seconds, and leave the value in CalcState.Lat or CalcState.Lon. The tests then
// compare the screen, the cursor and CalcState. Latitude and longitude use different rows, so both
// can stand on the screen together.
class LatLonEntry : public ScreenTest {
 protected:
  // The choice decides the wording and whether Esc is allowed, a blank standing for the first run.
  // It must be set after the reset, and a test that needs other state sets it after Start.
  void Start(char choice, bool use_dms) {
    ResetCalcState();
    ResetConsole();
    CalcState.Choice = static_cast<std::uint8_t>(choice);
    CalcState.UseDms = use_dms;
  }
};

// Builds a row whose text begins at the given column, counted from 1: At(30, ...) puts 29 blanks
// in front. The column must be at least 1, as 0 would turn into a huge length and std::string
// would throw.
std::string At(int column, std::string_view text) {
  return std::string(column - 1, ' ') + std::string(text);
}

struct PromptCase {
  bool lat;
  bool dms;
  char choice;
  int row;
  // The prompt without the blank that follows it, since the test derives the field's column from
  // this length.
  std::string_view text;
};

// Choices ' ' and '8' ask for "your" position and '2' for "a" position; the others listed use
// neither word. Choice '4' has a test of its own, because its prompt carries a point number.
const PromptCase kPromptCases[] = {
    {true, false, ' ', 9, "Enter your latitude in decimal degrees (- for South):"},
    {true, false, '8', 9, "Enter your latitude in decimal degrees (- for South):"},
    {true, false, '2', 9, "Enter a latitude in decimal degrees (- for South):"},
    {true, false, '5', 9, "Enter latitude in decimal degrees (- for South):"},
    {true, true, ' ', 6, "Enter your latitude in DD:MM:SS format:"},
    {true, true, '2', 6, "Enter a latitude in DD:MM:SS format:"},
    {true, true, '1', 6, "Enter latitude in DD:MM:SS format:"},
    {false, false, '8', 11, "Enter your longitude in decimal degrees (- for East):"},
    {false, false, '2', 11, "Enter a longitude in decimal degrees (- for East):"},
    {false, false, '6', 11, "Enter longitude in decimal degrees (- for East):"},
    {false, true, ' ', 13, "Enter your longitude in DD:MM:SS format:"},
    {false, true, '2', 13, "Enter a longitude in DD:MM:SS format:"},
    {false, true, '5', 13, "Enter longitude in DD:MM:SS format:"},
};

TEST_F(LatLonEntry, PromptWordingFollowsTheChoice) {
  for (const PromptCase& c : kPromptCases) {
    SCOPED_TRACE(std::string(c.text) + " / choice '" + c.choice + "'");
    Start(c.choice, c.dms);
    // No key is queued, so the run stops in the first field with the prompt drawn and the cursor
    // where typing would start.
    EXPECT_FALSE(Run(c.lat ? EnterLatitude : EnterLongitude));
    EXPECT_EQ(Row(c.row), c.text);
    EXPECT_EQ(Intensity(c.row).find('^'), std::string::npos);
    // A decimal field starts right after the prompt; the first field of the other format at (39, 8 or 15).
    const std::pair<int, int> field =
        c.dms ? std::pair{39, c.lat ? 8 : 15} : std::pair{static_cast<int>(c.text.size()) + 2, c.row};
    // For "Enter latitude in decimal degrees (- for South):", 48 characters long, the field starts
    // at column 50, after one blank. In the other format "Degrees: " fills columns 30 to 38, so
    // the field starts at 39.
    EXPECT_EQ(Cursor(), field);
    // Only the latitude offers Esc, and never during the first run.
    EXPECT_EQ(Row(24), c.lat && c.choice != ' ' ? At(30, "Press <Esc> to Abort") : "");
  }
}

TEST_F(LatLonEntry, DmsLatitudeScreen) {
  Start('5', true);
  keys.Type("41\r43\r45\r");
  ASSERT_TRUE(Run(EnterLatitude));
  // The newline that opens the raw string is kept here and ends the empty row 1, so the prompt is
  // on row 6 and the Esc line on row 24.
  EXPECT_EQ(ScreenText(), R"(




Enter latitude in DD:MM:SS format:

                             Degrees: 41    (- for South)
                             Minutes: 43
                             Seconds: 45













                             Press <Esc> to Abort)");
  // 41 + 43/60 + 45/3600. The comparison is exact, so a result rounded differently in the last bit
  // fails.
  EXPECT_EQ(CalcState.Lat, 41.729166666666664);
  EXPECT_EQ(CalcState.Deg, 41);
  EXPECT_EQ(CalcState.Min, 43);
  EXPECT_EQ(CalcState.Sec, 45);
  EXPECT_TRUE(CalcState.IsLat);
  // Still set after the entry, because the seconds field was the last one edited.
  EXPECT_TRUE(CalcState.InMinSec);
  EXPECT_EQ(CalcState.Key, 13);
  EXPECT_EQ(Cursor(), (std::pair{41, 10}));
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(LatLonEntry, DmsLongitudeScreenDuringTheFirstRun) {
  Start(' ', true);
  keys.Type("-71\r07\r30\r");
  ASSERT_TRUE(Run(EnterLongitude));
  EXPECT_EQ(ScreenText(), R"(











Enter your longitude in DD:MM:SS format:

                             Degrees: -71    (- for East)
                             Minutes:  07
                             Seconds:  30)");
  // 7 minutes and 30 seconds are 0.125 degrees. The minus covers the whole sum, so they move the
  // value away from zero, not towards it.
  EXPECT_EQ(CalcState.Lon, -71.125);
  EXPECT_FALSE(CalcState.IsLat);
  EXPECT_TRUE(CalcState.InMinSec);
}

// With option 4 the point number of the latitude prompt is bright until the longitude is asked for.
TEST_F(LatLonEntry, PointNumberIsBrightOnlyInThePromptBeingAnswered) {
  for (bool dms : {false, true}) {
    SCOPED_TRACE(dms ? "degrees/minutes/seconds" : "decimal degrees");
    Start('4', dms);
    CalcState.QthNo = 2;
    const int lat_row = dms ? 6 : 9;
    const int lon_row = dms ? 13 : 11;
    // Empty minutes and seconds are enough here: in DMS two more Enters finish the latitude, in
    // decimal format one Enter does.
    keys.Type(dms ? "10\r\r\r" : "10\r");
    ASSERT_TRUE(Run(EnterLatitude));
    EXPECT_EQ(Row(lat_row), dms ? "Enter QTH #2 latitude in DD:MM:SS format:"
                                : "Enter QTH #2 latitude in decimal degrees (- for South): 10");
    // Only the 2 is bright, not the # before it. The comparison stops after the word "in", up to
    // which both formats have the same wording.
    EXPECT_EQ(Intensity(lat_row).substr(0, 24), "..... ... .^ ........ ..");
    EXPECT_EQ(Row(24), At(30, "Press <Esc> to Abort"));

    // With no keys left the longitude stops in its first field, but its prompt is already drawn
    // and the latitude's number has already been dimmed.
    EXPECT_FALSE(Run(EnterLongitude));
    EXPECT_EQ(Row(lon_row), dms ? "Enter QTH #2 longitude in DD:MM:SS format:"
                                : "Enter QTH #2 longitude in decimal degrees (- for East):");
    EXPECT_EQ(Intensity(lon_row).substr(0, 25), "..... ... .^ ......... ..");
    EXPECT_EQ(Intensity(lat_row).substr(0, 24), "..... ... .. ........ ..");
    // Only the brightness changed; the text of the latitude prompt is still there.
    EXPECT_EQ(Row(lat_row).substr(0, 12), "Enter QTH #2");
  }
}

struct ValueCase {
  bool lat;
  std::string_view deg, min, sec;
  double value;
  bool negative;  // the sign bit, which tells a negative zero apart
};

// The sign comes from the degrees text, not from its value: "-0" and a lone "-" with 30 minutes
// both give -0.5, though the degrees themselves are zero. Empty fields count as zero.
const ValueCase kDmsValues[] = {
    {true, "-0", "30", "", -0.5, true},
    {true, "-", "30", "", -0.5, true},
    {true, "-0", "", "", -0.0, true},
    {true, "", "", "", 0.0, false},
    {true, "90", "00", "00", 90.0, false},
    {true, "-90", "0", "0", -90.0, true},
    {true, "+45", "15", "", 45.25, false},
    // Rounded once from the exact sum: in plain double arithmetic these come out one unit off.
    {true, "40", "1", "12", 40.02, false},
    {true, "-40", "1", "12", -40.02, true},
    {true, "0", "1", "3", 0.0175, false},
    {true, "99", "", "", 99.0, false},  // out of range, but refusing it is the caller's business
    {false, "-180", "0", "", -180.0, true},
    {false, "71", "07", "30", 71.125, false},
    {false, "", "", "", 0.0, false},
    {false, "-000", "59", "59", -(59.0 / 60 + 59.0 / 3600), true},
};

TEST_F(LatLonEntry, DmsValueFromTheThreeFields) {
  for (const ValueCase& c : kDmsValues) {
    SCOPED_TRACE(std::string(c.deg) + "/" + std::string(c.min) + "/" + std::string(c.sec));
    Start('2', true);
    // Each part gets its own Enter, so an empty string in the table is a field left blank.
    keys.Type(c.deg).Type("\r").Type(c.min).Type("\r").Type(c.sec).Type("\r");
    ASSERT_TRUE(Run(c.lat ? EnterLatitude : EnterLongitude));
    const double value = c.lat ? CalcState.Lat : CalcState.Lon;
    EXPECT_EQ(value, c.value);
    // Needed beside the comparison above, because -0.0 and 0.0 compare equal.
    EXPECT_EQ(std::signbit(value), c.negative);
    EXPECT_EQ(Beeps(), 0);
    // The sign belongs to the degrees and the result; minutes and seconds are never stored as
    // negative.
    EXPECT_GE(CalcState.Min, 0.0);
    EXPECT_GE(CalcState.Sec, 0.0);
  }
}

TEST_F(LatLonEntry, DegreesFromDmsRoundsOnceFromExtendedPrecision) {
  // 1 minute and 12 seconds are 72/3600, or 0.02 degrees.
  EXPECT_EQ(DegreesFromDms(40, 1, 12, false), 40.02);
  EXPECT_EQ(DegreesFromDms(-40, 1, 12, true), -40.02);
  EXPECT_TRUE(std::signbit(DegreesFromDms(-0.0, 0, 0, true)));
  EXPECT_FALSE(std::signbit(DegreesFromDms(0.0, 0, 0, false)));
  // The degrees passed here are a plain 0, so the last argument alone makes the result negative.
  EXPECT_EQ(DegreesFromDms(0, 30, 0, true), -0.5);
}

struct PlaceCase {
  bool lat;
  std::string_view deg;
  std::string_view degrees_shown;  // the degrees row from the field on
  // Either 39, right after the label, or 40, one further to the right.
  int column;                      // where the minutes and the seconds fields start
};

// Degrees below zero move the lower fields to column 40, past the minus: "-45", "-5", "-120". A
// plus sign, "-0" and a lone "-" leave them at 39. An empty longitude also gives 40, under its
// filler "000". The hint in brackets does not move with the typed text: it starts six cells after
// the start of the field for a latitude and seven for a longitude.
const PlaceCase kPlaces[] = {
    {true, "45", "45    (- for South)", 39},    {true, "+45", "+45   (- for South)", 39},
    {true, "-45", "-45   (- for South)", 40},   {true, "-5", "-5    (- for South)", 40},
    {true, "-0", "-0    (- for South)", 39},    {true, "-", "-     (- for South)", 39},
    {true, "", "00    (- for South)", 39},      {false, "120", "120    (- for East)", 39},
    {false, "-120", "-120   (- for East)", 40}, {false, "-7", "-7     (- for East)", 40},
    {false, "+0", "+0     (- for East)", 39},   {false, "", "000    (- for East)", 40},
};

TEST_F(LatLonEntry, MinutesAndSecondsFieldsStartUnderTheDegreeDigits) {
  for (const PlaceCase& c : kPlaces) {
    // Empty minutes get the filler "00", which must start in the same column as typed digits.
    for (std::string_view minutes : {"5", ""}) {
      SCOPED_TRACE(std::string(c.lat ? "latitude " : "longitude ") + "degrees '" + std::string(c.deg) +
                   "' minutes '" + std::string(minutes) + "'");
      Start('1', true);
      const int row = c.lat ? 8 : 15;
      keys.Type(c.deg).Type("\r").Type(minutes).Type("\r");
      EXPECT_FALSE(Run(c.lat ? EnterLatitude : EnterLongitude));  // waiting in the seconds field
      EXPECT_EQ(Row(row), At(30, "Degrees: ") + std::string(c.degrees_shown));
      // The label ends in column 38, so column - 39 is the number of extra blanks, 0 or 1.
      EXPECT_EQ(Row(row + 1), At(30, "Minutes: ") + std::string(c.column - 39, ' ') +
                                  std::string(minutes.empty() ? "00" : minutes));
      EXPECT_EQ(Cursor(), (std::pair{c.column, row + 2}));
    }
  }
}

TEST_F(LatLonEntry, EmptyFieldsShowTheirFillers) {
  Start(' ', true);
  keys.Type("\r\r\r");
  ASSERT_TRUE(Run(EnterLatitude));
  EXPECT_EQ(Row(8), At(30, "Degrees: 00    (- for South)"));
  EXPECT_EQ(Row(9), At(30, "Minutes: 00"));
  EXPECT_EQ(Row(10), At(30, "Seconds: 00"));
  EXPECT_EQ(CalcState.Lat, 0.0);

  // There is no Start in between, so the longitude is entered on the screen and state that the
  // latitude left behind.
  keys.Type("\r\r\r");
  ASSERT_TRUE(Run(EnterLongitude));
  EXPECT_EQ(Row(15), At(30, "Degrees: 000    (- for East)"));
  EXPECT_EQ(Row(16), At(30, "Minutes:  00"));
  EXPECT_EQ(Row(17), At(30, "Seconds:"));  // the longitude's seconds field stays blank
  EXPECT_EQ(Cursor(), (std::pair{40, 17}));
  EXPECT_EQ(CalcState.Lon, 0.0);
}

struct DecimalCase {
  bool lat;
  std::string_view typed;
  std::string_view shown;
  double value;
  bool negative;
};

// Only an empty field gets a filler. A lone "-" or "." stays as typed and counts as a positive
// zero, unlike a lone minus in the DMS degrees, which makes the value negative. "-0" keeps its
// sign, and a latitude of 123.25 is accepted, as the entry does not check the range.
const DecimalCase kDecimals[] = {
    {true, "-33.5", "-33.5", -33.5, true},
    {true, "", "00", 0.0, false},
    {true, "-", "-", 0.0, false},
    {true, ".", ".", 0.0, false},
    {true, "-0", "-0", -0.0, true},
    {true, "123.25", "123.25", 123.25, false},
    {false, "", "000", 0.0, false},
    {false, ".5", ".5", 0.5, false},
    {false, "-71.125", "-71.125", -71.125, true},
};

TEST_F(LatLonEntry, DecimalDegreesFieldAndValue) {
  for (const DecimalCase& c : kDecimals) {
    SCOPED_TRACE(std::string(c.lat ? "latitude '" : "longitude '") + std::string(c.typed) + "'");
    Start('5', false);
    keys.Type(c.typed).Type("\r");
    ASSERT_TRUE(Run(c.lat ? EnterLatitude : EnterLongitude));
    const int row = c.lat ? 9 : 11;
    const std::string prompt = c.lat ? "Enter latitude in decimal degrees (- for South): "
                                     : "Enter longitude in decimal degrees (- for East): ";
    // The filler or the typed text follows the prompt after one blank, and nothing else may be on
    // the row.
    EXPECT_EQ(Row(row), prompt + std::string(c.shown));
    const double value = c.lat ? CalcState.Lat : CalcState.Lon;
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(std::signbit(value), c.negative);
    EXPECT_EQ(CalcState.IsLat, c.lat);
    EXPECT_FALSE(CalcState.InMinSec);
    EXPECT_EQ(CalcState.Key, 13);
  }
}

TEST_F(LatLonEntry, AnotherLongitudeAttemptLeavesNothingOfTheFirst) {
  Start('2', true);
  // Puts stray text on the prompt row, behind where the prompt ends. The entry must clear the row,
  // as drawing the prompt alone would not cover it.
  MoveCursor(60, 13);
  WriteText("left over");
  keys.Type("-120\r45\r30\r");
  ASSERT_TRUE(Run(EnterLongitude));
  EXPECT_EQ(Row(15), At(30, "Degrees: -120   (- for East)"));
  EXPECT_EQ(Row(16), At(30, "Minutes:  45"));
  EXPECT_EQ(Row(17), At(30, "Seconds:  30"));

  // The second entry is shorter on every row. The seconds row is the strictest check: an empty
  // longitude seconds field shows no filler, so a "30" that was not cleared would remain visible.
  keys.Type("5\r\r\r");
  ASSERT_TRUE(Run(EnterLongitude));
  EXPECT_EQ(Row(13), "Enter a longitude in DD:MM:SS format:");
  EXPECT_EQ(Row(15), At(30, "Degrees: 5      (- for East)"));
  // The minutes are back at column 39, because 5 has no minus to step past.
  EXPECT_EQ(Row(16), At(30, "Minutes: 00"));
  EXPECT_EQ(Row(17), At(30, "Seconds:"));
  EXPECT_EQ(CalcState.Lon, 5.0);
}

TEST_F(LatLonEntry, DecimalLongitudePromptRowIsClearedFirst) {
  Start('6', false);
  keys.Type("123.456\r");
  ASSERT_TRUE(Run(EnterLongitude));
  // Both entries start in the same column, so without clearing the row the 7 would replace only
  // the 1 and leave "723.456".
  keys.Type("7\r");
  ASSERT_TRUE(Run(EnterLongitude));
  EXPECT_EQ(Row(11), "Enter longitude in decimal degrees (- for East): 7");
  EXPECT_EQ(CalcState.Lon, 7.0);
}

struct EscCase {
  bool dms;
  std::string_view keys;  // ending with Esc
  // What CalcState.Deg and CalcState.Min hold after Esc. A part counts only once Enter has closed
  // its field.
  double deg, min;
  bool in_min_sec;
};

// In "45", Enter, "3", Esc the degrees are stored as 45 while the unfinished 3 is dropped, so the
// minutes stay 0. The last column turns true once the entry has moved past the degrees.
const EscCase kEscapes[] = {
    {false, "12\x1b", 0, 0, false},
    {true, "1\x1b", 0, 0, false},
    {true, "45\r3\x1b", 45, 0, true},
    {true, "45\r30\r1\x1b", 45, 30, true},
};

TEST_F(LatLonEntry, EscAbandonsTheEntryInAnyField) {
  for (const EscCase& c : kEscapes) {
    for (bool lat : {true, false}) {
      SCOPED_TRACE(std::string(lat ? "latitude, " : "longitude, ") + (c.dms ? "dms, " : "decimal, ") +
                   std::to_string(c.keys.size()) + " keys");
      Start('3', c.dms);
      // Values from an earlier entry, set after Start because its reset would wipe them. Esc must
      // leave both as they are, whichever of the two was being entered.
      CalcState.Lat = 12.5;
      CalcState.Lon = -7.25;
      keys.Type(c.keys);
      ASSERT_TRUE(Run(lat ? EnterLatitude : EnterLongitude));
      // 27 is the code of Esc. It is how a caller can tell an abandoned entry from one closed with
      // Enter, which leaves 13.
      EXPECT_EQ(CalcState.Key, 27);
      EXPECT_EQ(CalcState.Lat, 12.5);
      EXPECT_EQ(CalcState.Lon, -7.25);
      EXPECT_EQ(CalcState.Deg, c.deg);
      EXPECT_EQ(CalcState.Min, c.min);
      EXPECT_EQ(CalcState.InMinSec, c.in_min_sec);
      EXPECT_EQ(Beeps(), 0);
      // The partial text stays, with no filler.
      if (!c.dms) {
        EXPECT_TRUE(Row(lat ? 9 : 11).ends_with(": 12"));
      }
    }
  }
}

TEST_F(LatLonEntry, EscDuringTheFirstRunIsRefused) {
  Start(' ', false);
  // Both Esc keys beep and change nothing, so the remaining keys read as "-1.5".
  keys.Type("\x1b-1\x1b.5\r");
  ASSERT_TRUE(Run(EnterLatitude));
  EXPECT_EQ(CalcState.Lat, -1.5);
  EXPECT_EQ(Beeps(), 2);
  // The Esc line is left out in the first run, in line with the key being refused.
  EXPECT_EQ(Row(24), "");
}

}  // namespace
