// The distance and bearing report and its refusal screen.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/console.h"
#include "core/extended.h"
#include "screens/calc_state.h"
#include "screens/distance_report.h"
#include "tests/screen_harness.h"

namespace {

std::string PairText(double lat1, double lon1, double lat2, double lon2) {
  return std::to_string(lat1) + ", " + std::to_string(lon1) + " to " + std::to_string(lat2) + ", " +
         std::to_string(lon2);
}

// The raw strings start with a line break, which is not part of the screen.
std::string Screen(std::string_view drawn) {
  return std::string(drawn.substr(1));
}

constexpr const char* kNewYorkLondonDecimal = R"(





                    QTH #1 = 40.0000 N, 75.0000 W
                    QTH #2 = 51.5000 N, 0.1250 W

               Distance = 5701.123 km (3542.514 miles)
            Bearing from QTH #1 to QTH #2 = 50.55 degrees
            Bearing from QTH #2 to QTH #1 = 288.28 degrees

                      Press any key to continue...)";

constexpr const char* kNewYorkLondonDmsOption4 = R"(





                    QTH #1 = 40:00:00 N,  075:00:00 W
                    QTH #2 = 51:30:00 N,  000:07:30 W

               Distance = 5701.123 km (3542.514 miles)
            Bearing from QTH #1 to QTH #2 = 50.55 degrees
            Bearing from QTH #2 to QTH #1 = 288.28 degrees

                      Press any key to continue...)";

constexpr const char* kNewYorkLondonDmsOption2 = R"(





                    QTH #1 = 40:00:00 N  075:00:00 W
                    QTH #2 = 51:30:00 N  000:07:30 W

               Distance = 5701.123 km (3542.514 miles)
            Bearing from QTH #1 to QTH #2 = 50.55 degrees
            Bearing from QTH #2 to QTH #1 = 288.28 degrees

                      Press any key to continue...)";

constexpr const char* kCapeTownTokyoDecimal = R"(





                    QTH #1 = 33.9000 S, 18.4000 E
                    QTH #2 = 35.7000 N, 139.7000 E

               Distance = 14731.556 km (9153.764 miles)
            Bearing from QTH #1 to QTH #2 = 70.40 degrees
            Bearing from QTH #2 to QTH #1 = 254.32 degrees

                      Press any key to continue...)";

constexpr const char* kEquatorDecimal = R"(





                    QTH #1 = 0.0000  , 0.0000
                    QTH #2 = 0.0000  , 90.0000 W

               Distance = 10018.754 km (6225.365 miles)
            Bearing from QTH #1 to QTH #2 = 270.00 degrees
            Bearing from QTH #2 to QTH #1 = 90.00 degrees

                      Press any key to continue...)";

constexpr const char* kFn31prIo91 = R"(






                         From FN31pr to IO91:

               Distance = 5372.683 km (3338.431 miles)
              Bearing from FN31pr to IO91 = 52.50 degrees
              Bearing from IO91 to FN31pr = 288.10 degrees

                      Press any key to continue...)";

constexpr const char* kFn31Fn32 = R"(






                         From FN31 to FN32:

               Distance = 111.073 km (69.018 miles)
              Bearing from FN31 to FN32 = 360.00 degrees
              Bearing from FN32 to FN31 = 180.00 degrees

                      Press any key to continue...)";

constexpr const char* kZeroDistance = R"(









           The distance is zero!  Cannot compute bearings.

                   Press any key to return to menu...)";

constexpr const char* kAntipodal = R"(









                   Cannot compute antipodal distances!

                   Press any key to return to menu...)";

const double kFn31prLat = static_cast<double>(41 + 17.5_ext / 24);
const double kFn31prLon = static_cast<double>(72 + 8.5_ext / 12);

class DistanceReport : public ScreenTest {
 protected:
  void SetPoints(double lat1, double lon1, double lat2, double lon2) {
    CalcState.Lat1 = lat1;
    CalcState.Lon1 = lon1;
    CalcState.Lat2 = lat2;
    CalcState.Lon2 = lon2;
  }
};

struct CoordinateCase {
  std::uint8_t choice;
  bool dms;
  double lat1, lon1, lat2, lon2;
  const char* screen;
};

TEST_F(DistanceReport, CoordinateFormInDecimalAndInDegreesMinutesSeconds) {
  const CoordinateCase cases[] = {
      {'4', false, 40, 75, 51.5, 0.125, kNewYorkLondonDecimal},
      {'2', false, 40, 75, 51.5, 0.125, kNewYorkLondonDecimal},
      {'4', true, 40, 75, 51.5, 0.125, kNewYorkLondonDmsOption4},
      {'2', true, 40, 75, 51.5, 0.125, kNewYorkLondonDmsOption2},
      // Magnitudes only: the letters carry the sign, and a blank letter stays a blank.
      {'4', false, -33.9, -18.4, 35.7, -139.7, kCapeTownTokyoDecimal},
      {'2', false, 0, 0, 0, 90, kEquatorDecimal},
  };
  for (const CoordinateCase& c : cases) {
    SCOPED_TRACE(std::string("option ") + static_cast<char>(c.choice) + (c.dms ? " dms" : " decimal") +
                 " from " + std::to_string(c.lat1));
    ResetConsole();
    ResetCalcState();
    // The coordinate form clears the screen first.
    MoveCursor(1, 1);
    WriteText("left over from the entry screens");
    CalcState.Choice = c.choice;
    CalcState.UseDms = c.dms;
    SetPoints(c.lat1, c.lon1, c.lat2, c.lon2);
    keys.Type("k");
    ASSERT_TRUE(Run(ShowDistanceBearing));
    EXPECT_EQ(ScreenText(), Screen(c.screen));
    EXPECT_EQ(Cursor(), (std::pair{51, 13}));
    EXPECT_EQ(CalcState.Key, 'k');
  }
}

// Each point is written with its own hemispheres: none carries over from point 1 to point 2.
TEST_F(DistanceReport, CoordinateFormGivesEachPointItsOwnLetters) {
  CalcState.Choice = '4';
  CalcState.UseDms = true;
  CalcState.GridA = "FN31PR";
  SetPoints(-33.9, -18.4, 35.7, 139.7);
  keys.Type("k");
  ASSERT_TRUE(Run(ShowDistanceBearing));
  EXPECT_EQ(Row(6), "                    QTH #1 = 33:54:00 S,  018:24:00 E");
  EXPECT_EQ(Row(7), "                    QTH #2 = 35:42:00 N,  139:42:00 W");
}

TEST_F(DistanceReport, GridFormNamesTheSquaresAndWritesOntoTheScreenAsItIs) {
  const struct {
    const char* grid_a;
    const char* grid_b;
    std::uint8_t choice;
    double lat1, lon1, lat2, lon2;
    const char* screen;
  } cases[] = {
      {"FN31PR", "IO91", '1', kFn31prLat, kFn31prLon, 51.5, 1, kFn31prIo91},
      {"FN31PR", "IO91", '3', kFn31prLat, kFn31prLon, 51.5, 1, kFn31prIo91},
      // Same column: the northward bearing shows as 360.00.
      {"FN31", "FN32", '3', 41.5, 73, 42.5, 73, kFn31Fn32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grid_a) + " to " + c.grid_b);
    ResetConsole();
    ResetCalcState();
    CalcState.Choice = c.choice;
    CalcState.UseDms = true;  // the grid form has no coordinates to format
    CalcState.GridA = c.grid_a;
    CalcState.GridB = c.grid_b;
    SetPoints(c.lat1, c.lon1, c.lat2, c.lon2);
    keys.Type("k");
    ASSERT_TRUE(Run(ShowDistanceBearing));
    EXPECT_EQ(ScreenText(), Screen(c.screen));
    EXPECT_EQ(CalcState.Field, std::string(c.grid_a).size() == 6 ? "FN31pr" : c.grid_a);
    EXPECT_EQ(CalcState.Key, 'k');
  }

  // Nothing is cleared: what the entry screens left stays.
  ResetConsole();
  MoveCursor(1, 24);
  WriteText("still here");
  keys.Type("k");
  ASSERT_TRUE(Run(ShowDistanceBearing));
  EXPECT_EQ(Row(24), "still here");
  EXPECT_EQ(Row(7), "                         From FN31 to FN32:");
}

TEST_F(DistanceReport, RefusedPairsShowTheirMessageAndReturnOnAnyKey) {
  const struct {
    double lat1, lon1, lat2, lon2;
    const char* screen;
  } cases[] = {
      {0, 0, 0, 180, kAntipodal},                                     // same latitude, longitudes apart
      {0, 0, -0.0, -180, kAntipodal},                                 // -0 equals 0
      {10, 20, -10, -160, kAntipodal},  {90, 0, -90, 0, kAntipodal},  // opposite poles
      {90, 10, 90, 170, kZeroDistance},                               // the same pole
      {-90, 0, -90, 45, kZeroDistance}, {41.5, 73, 41.5, 73, kZeroDistance},  // one square entered twice
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PairText(c.lat1, c.lon1, c.lat2, c.lon2));
    ResetConsole();
    ResetCalcState();
    CalcState.Choice = '4';
    CalcState.Key = 'q';
    CalcState.Field = "typed";
    CalcState.LatHemi = '?';
    CalcState.GridA = "FN31PR";
    SetPoints(c.lat1, c.lon1, c.lat2, c.lon2);
    keys.Type("X");
    ASSERT_TRUE(Run(ShowDistanceBearing));
    EXPECT_EQ(ScreenText(), Screen(c.screen));
    EXPECT_EQ(keys.remaining(), 0u);
    // The refusal screen reads its key without keeping it, and changes nothing else either.
    EXPECT_EQ(CalcState.Key, 'q');
    EXPECT_EQ(CalcState.Choice, '4');
    EXPECT_EQ(CalcState.Field, "typed");
    EXPECT_EQ(CalcState.LatHemi, '?');
  }
}

// Points too close for the formula to have a distance get the zero-distance screen instead of a report
// full of nan.
TEST_F(DistanceReport, PointsTooCloseForAnyBearingGetTheZeroDistanceScreen) {
  const struct {
    double lat1, lon1, lat2, lon2;
  } cases[] = {
      {40, 180, 40, -180},      // the same point, 360 degrees apart
      {10, 20, 10, 20 + 1e-9},  // 0.1 mm apart
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PairText(c.lat1, c.lon1, c.lat2, c.lon2));
    for (const std::uint8_t choice : {'2', '3'}) {
      ResetConsole();
      ResetCalcState();
      CalcState.Choice = choice;
      CalcState.GridA = "FN31";
      CalcState.GridB = "FN32";
      SetPoints(c.lat1, c.lon1, c.lat2, c.lon2);
      keys.Type("k");
      ASSERT_TRUE(Run(ShowDistanceBearing));
      EXPECT_EQ(ScreenText(), Screen(kZeroDistance));
    }
  }
}

// Nearly antipodal pairs are reported with the exact geodesic's numbers, in the same form as any other;
// the formula had these badly wrong or had no value at all.
TEST_F(DistanceReport, NearlyAntipodalPairsAreReportedByTheExactGeodesic) {
  const struct {
    double lat1, lon1, lat2, lon2;
    const char *distance, *bearing12, *bearing21;
  } cases[] = {
      // was 19660.295 km, 270.07 and 89.93 degrees
      {0, 0, 0.01, 179.99, "20002.817 km (12429.174 miles)", "359.07", "0.93"},
      // was 1.351 km
      {48.999556925675904, -136.29394688920007, -48.99956659640166, 43.706056990001414,
       "20003.930 km (12429.866 miles)", "180.00", "180.00"},
      // on the equator, was 90.00 and 270.00: the bearings turned round
      {0, 0, 0, 179.5, "19980.862 km (12415.532 miles)", "304.03", "55.97"},
      // 1 - L is zero: the formula has no value
      {10, 20, -10, -159.9999999, "20003.931 km (12429.867 miles)", "0.00", "360.00"},
      // over the North Pole, where the exact azimuth is -0: due north, shown as on a meridian
      {0, 0, 0.5, 180, "19948.644 km (12395.513 miles)", "360.00", "360.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PairText(c.lat1, c.lon1, c.lat2, c.lon2));
    ResetConsole();
    ResetCalcState();
    CalcState.Choice = '4';
    SetPoints(c.lat1, c.lon1, c.lat2, c.lon2);
    keys.Type("k");
    ASSERT_TRUE(Run(ShowDistanceBearing));
    EXPECT_EQ(Row(9), std::string("               Distance = ") + c.distance);
    EXPECT_EQ(Row(10),
              std::string("            Bearing from QTH #1 to QTH #2 = ") + c.bearing12 + " degrees");
    EXPECT_EQ(Row(11),
              std::string("            Bearing from QTH #2 to QTH #1 = ") + c.bearing21 + " degrees");
    EXPECT_EQ(Row(13), "                      Press any key to continue...");
  }
}

}  // namespace
