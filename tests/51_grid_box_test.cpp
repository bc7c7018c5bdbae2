// The grid square box screen.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/extended.h"
#include "core/grid_arithmetic.h"
#include "screens/calc_state.h"
#include "screens/grid_box.h"
#include "tests/screen_harness.h"

namespace {

// The golden screens are drawn with the box characters themselves; the cells hold their code page
// 437 bytes. The raw strings start with a line break, which is not part of the screen.
std::string Cp437Screen(std::string_view drawn) {
  // In UTF-8 each of these glyphs takes three bytes, while a screen cell holds one, so the
  // drawings must be converted before they can be compared.
  static constexpr struct {
    std::string_view glyph;
    char byte;
  } kBox[] = {{"┌", '\xDA'}, {"─", '\xC4'}, {"┐", '\xBF'}, {"│", '\xB3'}, {"└", '\xC0'}, {"┘", '\xD9'}};
  std::string bytes;
  // The loop header has no step: the body moves on by a whole glyph or by one plain byte. The
  // drawing must not be empty, because front() reads its first character.
  for (std::size_t i = drawn.front() == '\n' ? 1 : 0; i < drawn.size();) {
    bool matched = false;
    for (const auto& box : kBox) {
      // Near the end substr returns a shorter piece, which then simply fails to match.
      if (drawn.substr(i, box.glyph.size()) == box.glyph) {
        bytes.push_back(box.byte);
        i += box.glyph.size();
        matched = true;
        break;
      }
    }
    // Letters, digits, blanks and the line breaks between rows pass through unchanged. The dashes
    // of the "<──" arrows are box glyphs and are converted like the frame.
    if (!matched) bytes.push_back(drawn[i++]);
  }
  return bytes;
}

// The centre is 41.729167 North, 72.708333 West. A six-character square is 1/24 degree high and
// 1/12 wide, so the edges lie 0.020833 above and below and 0.041667 to either side: 41.750000 and
// 41.708333, 72.750000 and 72.666667. Edges carry a hemisphere letter, the centre the whole word.
// Four blank lines put the top border on row 5.
constexpr const char* kFn31prDecimal = R"(




                   ┌────────────────────────────────┐ <── 41.750000 N
                   │       Grid Square FN31pr       │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │         41.729167 North        │
                   │         72.708333 West         │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 41.708333 N
                   │                                │
               72.750000 W                      72.666667 W)";

// The same square in degrees, minutes and seconds: half the height is 1:15 in minutes and seconds,
// half the width 2:30. From 41:43:45 that gives 41:45:00 and 41:42:30, and from 72:42:30 it gives
// 72:45:00 and 72:40:00. In this form the edges have the hemisphere word as well.
constexpr const char* kFn31prDms = R"(




                   ┌────────────────────────────────┐ <── 41:45:00 North
                   │       Grid Square FN31pr       │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │         41:43:45 North         │
                   │         072:42:30 West         │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 41:42:30 North
                   │                                │
               072:45:00 West                   072:40:00 West)";

// A four-character square is one degree high and two wide, so 41.5 and 73.0 give edges at 42.0,
// 41.0, 74.0 and 72.0. Such a square is shown with one decimal instead of six, and the shorter
// longitude edges start two columns further right. Two blanks stand where the subsquare letters
// would be.
constexpr const char* kFn31Decimal = R"(




                   ┌────────────────────────────────┐ <── 42.0 N
                   │       Grid Square FN31         │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │           41.5 North           │
                   │          73.0 West             │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 41.0 N
                   │                                │
                 74.0 W                           72.0 W)";

// Degrees, minutes and seconds have the same width for a four-character square as for a
// six-character one, so the columns are those of FN31pr. Latitudes have two digits of degrees,
// longitudes three.
constexpr const char* kFn31Dms = R"(




                   ┌────────────────────────────────┐ <── 42:00:00 North
                   │       Grid Square FN31         │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │         41:30:00 North         │
                   │         073:00:00 West         │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 41:00:00 North
                   │                                │
               074:00:00 West                   072:00:00 West)";

// The south and west edges are zero and show no letter, while the centre is North and East. The
// other edges are twice the centre: 0.020833 gives 0.041667 N, and 0.041667 gives 0.083333 E.
constexpr const char* kJj00aaDecimal = R"(




                   ┌────────────────────────────────┐ <── 0.041667 N
                   │       Grid Square JJ00aa       │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │         0.020833 North         │
                   │         0.041667 East          │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 0.000000
                   │                                │
               0.000000                         0.083333 E)";

// The zero edges keep their full digits, 00:00:00 and 000:00:00, and just the hemisphere word
// drops out.
constexpr const char* kJj00aaDms = R"(




                   ┌────────────────────────────────┐ <── 00:02:30 North
                   │       Grid Square JJ00aa       │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │         00:01:15 North         │
                   │         000:02:30 East         │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 00:00:00
                   │                                │
               000:00:00                        000:05:00 East)";

// In the south the upper edge has the smaller number: -89.5 gives 89.0 S above and 90.0 S below.
// The west edge is 179 + 1 = 180, which has no letter, while the pole keeps its S.
constexpr const char* kAa00Decimal = R"(




                   ┌────────────────────────────────┐ <── 89.0 S
                   │       Grid Square AA00         │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │           89.5 South           │
                   │          179.0 West            │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 90.0 S
                   │                                │
                 180.0                            178.0 W)";

// The blank hemisphere at 180 degrees holds in this form too: no word follows 180:00:00, but South
// follows 90:00:00.
constexpr const char* kAa00Dms = R"(




                   ┌────────────────────────────────┐ <── 89:00:00 South
                   │       Grid Square AA00         │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │         89:30:00 South         │
                   │         179:00:00 West         │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 90:00:00 South
                   │                                │
               180:00:00                        178:00:00 West)";

// The opposite corner from AA00. With West positive the centre is -179, so the west edge is -179 +
// 1 = -178, shown as 178.0 E, and the east edge is -180, shown as 180.0 with no letter.
constexpr const char* kRr99Decimal = R"(




                   ┌────────────────────────────────┐ <── 90.0 N
                   │       Grid Square RR99         │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │           89.5 North           │
                   │          179.0 East            │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 89.0 N
                   │                                │
                 178.0 E                          180.0)";

// Here the edge without a hemisphere is the right-hand one, so the bottom row ends straight after
// the seconds.
constexpr const char* kRr99Dms = R"(




                   ┌────────────────────────────────┐ <── 90:00:00 North
                   │       Grid Square RR99         │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │         89:30:00 North         │
                   │         179:00:00 East         │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 89:00:00 North
                   │                                │
               178:00:00 East                   180:00:00)";

// The centre is 180 - 0.5/12 = 179.958333, or 179:57:30 West. Adding 2:30 in minutes and seconds
// reaches 180:00:00, which loses its word; subtracting it gives 179:55:00 West.
constexpr const char* kAj01aaDms = R"(




                   ┌────────────────────────────────┐ <── 01:02:30 North
                   │       Grid Square AJ01aa       │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │         01:01:15 North         │
                   │         179:57:30 West         │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 01:00:00 North
                   │                                │
               180:00:00                        179:55:00 West)";

// The bottom subsquare row touches the pole: -90 + 0.5/24 is 89:58:45 South, with edges at
// 89:57:30 and 90:00:00. The longitude 2:02:30 West has its east edge on the whole degree 2, which
// must not appear as 1:59:60.
constexpr const char* kIa80xaDms = R"(




                   ┌────────────────────────────────┐ <── 89:57:30 South
                   │       Grid Square IA80xa       │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │         89:58:45 South         │
                   │         002:02:30 West         │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 90:00:00 South
                   │                                │
               002:05:00 West                   002:00:00 West)";

// The hemisphere is chosen for each value separately: the top edge is -0.5 + 0.5 = 0 and has none,
// while the centre and the bottom edge are South. The west edge, on the prime meridian, has none
// either.
constexpr const char* kJi09Dms = R"(




                   ┌────────────────────────────────┐ <── 00:00:00
                   │       Grid Square JI09         │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │         00:30:00 South         │
                   │         001:00:00 East         │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 01:00:00 South
                   │                                │
               000:00:00                        002:00:00 East)";

// The centre values start at fixed columns and are not lined up on the decimal point: 1.0 East
// begins where 179.0 West does in the AA00 screen, one column before the latitude.
constexpr const char* kJi09Decimal = R"(




                   ┌────────────────────────────────┐ <── 0.0
                   │       Grid Square JI09         │
                   │                                │
                   │ The center of this grid square │
                   │              is at:            │
                   │           0.5 South            │
                   │          1.0 East              │
                   │                                │
                   │  Press any key to continue...  │
                   └────────────────────────────────┘ <── 1.0 S
                   │                                │
                 0.0                              2.0 E)";

// Centres as the grid conversion forms them: the offsets in extended precision, stored as doubles;
// longitudes West positive.
const double kFn31prLat = static_cast<double>(41 + 17.5_ext / 24);
// P is the sixteenth letter, so counting from zero the centre lies at -74 + 15.5/12, which is the
// negative of 72 + 8.5/12. West is stored as positive, hence no minus here.
const double kFn31prLon = static_cast<double>(72 + 8.5_ext / 12);
const double kJj00aaLat = static_cast<double>(0.5_ext / 24);
// The minus sign makes an eastern longitude negative. It follows the rounding to double and
// changes no other bit.
const double kJj00aaLon = -static_cast<double>(0.5_ext / 12);
const double kAj01aaLat = static_cast<double>(1 + 0.5_ext / 24);
// -(-180 + 0.041667) is 179.958333, a positive value and so West.
const double kAj01aaLon = -static_cast<double>(-180 + 0.5_ext / 12);
const double kIa80xaLat = static_cast<double>(-90 + 0.5_ext / 24);
// X counts as 23 from zero, so the centre is -(-4 + 23.5/12) = 2.041667, West.
const double kIa80xaLon = -static_cast<double>(-4 + 23.5_ext / 12);

class GridBox : public ScreenTest {
 protected:
  // Loads the state the box is drawn from, gives it one key to end its wait, and runs it. It does
  // not reset anything, so tests that loop reset the console first. ASSERT_TRUE returns from Show
  // alone, which is why Show must return void; after a failure the calling test still goes on to
  // its own checks.
  void Show(const char* grid, double lat, double lon, bool dms) {
    CalcState.Grid = grid;
    CalcState.Lat = lat;
    CalcState.Lon = lon;
    CalcState.UseDms = dms;
    CalcState.Choice = '6';
    keys.Type("k");
    ASSERT_TRUE(Run(ShowGridBox));
  }
};

// Covers both square sizes in both number forms. The centre 41.5, 73 is exact in a double, so FN31
// needs no constants formed in extended precision.
TEST_F(GridBox, DrawsTheSquareItsCentreAndItsEdges) {
  const struct {
    const char* grid;
    double lat, lon;
    bool dms;
    const char* screen;
  } cases[] = {
      {"FN31PR", kFn31prLat, kFn31prLon, false, kFn31prDecimal},
      {"FN31PR", kFn31prLat, kFn31prLon, true, kFn31prDms},
      {"FN31", 41.5, 73, false, kFn31Decimal},
      {"FN31", 41.5, 73, true, kFn31Dms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + (c.dms ? " dms" : " decimal"));
    ResetConsole();
    Show(c.grid, c.lat, c.lon, c.dms);
    EXPECT_EQ(ScreenText(), Cp437Screen(c.screen));
    // The text comparison does not see brightness, so all 25 rows are searched for the bright
    // mark.
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(Intensity(row).find('^'), std::string::npos) << row;
  }
}

// Edges on the equator, the prime meridian and the 180th meridian have no hemisphere; edges at a
// whole degree reached from just below show that degree, never 60 minutes.
TEST_F(GridBox, EdgesOnTheEquatorThePrimeMeridianAndThe180thMeridian) {
  const struct {
    const char* grid;
    double lat, lon;
    bool dms;
    const char* screen;
  } cases[] = {
      {"JJ00AA", kJj00aaLat, kJj00aaLon, false, kJj00aaDecimal},
      {"JJ00AA", kJj00aaLat, kJj00aaLon, true, kJj00aaDms},
      {"AA00", -89.5, 179, false, kAa00Decimal},
      {"AA00", -89.5, 179, true, kAa00Dms},
      {"RR99", 89.5, -179, false, kRr99Decimal},
      {"RR99", 89.5, -179, true, kRr99Dms},
      {"AJ01AA", kAj01aaLat, kAj01aaLon, true, kAj01aaDms},
      {"IA80XA", kIa80xaLat, kIa80xaLon, true, kIa80xaDms},
      // The north edge lies on the equator; the centre below it is still South.
      {"JI09", -0.5, -1, true, kJi09Dms},
      {"JI09", -0.5, -1, false, kJi09Decimal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + (c.dms ? " dms" : " decimal"));
    ResetConsole();
    // Must come before Show, which fills in the fields this resets.
    ResetCalcState();
    Show(c.grid, c.lat, c.lon, c.dms);
    EXPECT_EQ(ScreenText(), Cp437Screen(c.screen));
  }
}

// The edges are written from their own values: the centre stays to the bit. Near 0, 0 these centres
// did not survive being shifted out to an edge and back (0.0625 came back as 0.062499999999999993).
TEST_F(GridBox, TheEdgesLeaveTheCentreAsItWas) {
  // JJ00AB has the latitude 1.5/24 = 0.0625. JJ00BA does the same for a longitude of 0.125 East,
  // II99XX lies on the South and West side of zero, and FN31PR is an ordinary square far from it.
  for (const char* grid : {"JJ00AB", "JJ00BA", "II99XX", "FN31PR"}) {
    for (const bool dms : {true, false}) {
      SCOPED_TRACE(std::string(grid) + (dms ? " dms" : " decimal"));
      ResetConsole();
      ResetCalcState();
      const GridCentreValue centre = GridCentreOf(grid);
      Show(grid, centre.lat, centre.lon, dms);
      // Compared exactly and not within a tolerance, since a change in the last bit is what this
      // test looks for.
      EXPECT_EQ(CalcState.Lat, centre.lat);
      EXPECT_EQ(CalcState.Lon, centre.lon);
    }
  }
}

// The box is drawn whole before it waits, once, for any key, with the cursor after its prompt.
TEST_F(GridBox, WaitsForOneKeyWithTheCursorAfterItsPrompt) {
  // Recording has to be on before Show runs, or the screen at the wait would not be kept.
  keys.RecordStages();
  Show("FN31PR", kFn31prLat, kFn31prLon, true);
  EXPECT_EQ(keys.waits(), 1);
  EXPECT_EQ(keys.remaining(), 0u);
  // Stage 0 is the screen as it stood before any key was taken. The final screen could not show
  // whether the box was complete by then.
  const Screen& waiting = keys.StageAfter(0).screen;
  EXPECT_EQ(ScreenText(waiting), Cp437Screen(kFn31prDms));
  // The left border is in column 20, two blanks follow, and the 28 characters of the prompt fill
  // columns 23 to 50, which leaves the cursor at 51.
  EXPECT_EQ(Cursor(waiting), (std::pair{51, 13}));
  EXPECT_EQ(Row(waiting, 13), "                   \xB3  Press any key to continue...  \xB3");
}

// Unlike the loop above, this also checks the hemisphere letters: after the edges are written they
// still have to be those of the centre.
TEST_F(GridBox, DecimalDegreesLeaveTheCentreUntouched) {
  Show("IA80XA", kIa80xaLat, kIa80xaLon, false);
  EXPECT_EQ(CalcState.Lat, kIa80xaLat);
  EXPECT_EQ(CalcState.Lon, kIa80xaLon);
  EXPECT_EQ(CalcState.LatHemi, 'S');
  EXPECT_EQ(CalcState.LonHemi, 'W');
  // The edges come from 2.041667 plus and minus 0.041667. The whole degree still shows six
  // decimals, because the square has six characters.
  EXPECT_EQ(Row(16), "               2.083333 W                       2.000000 W");
}

}  // namespace
