// Hemisphere letters and the degrees/minutes/seconds form of a coordinate.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/console.h"
#include "screens/calc_state.h"
#include "screens/hemisphere.h"
#include "tests/screen_harness.h"

namespace {

class Hemisphere : public ScreenTest {
 protected:
  // Everything WriteDms wrote from (1,1), trailing blanks included.
  static std::string Written() { return ConsoleScreen().RowText(1).substr(0, Cursor().first - 1); }
};

TEST_F(Hemisphere, LatitudeLetters) {
  const struct {
    double value;
    char letter;
  } cases[] = {
      {0.0, ' '},   {-0.0, ' '}, {-5e-10, ' '}, {5e-10, ' '}, {1e-9, 'N'},
      {-1e-9, 'S'}, {0.25, 'N'}, {-0.25, 'S'},  {90, 'N'},    {-90, 'S'},
  };
  for (const auto& c : cases) {
    CalcState.LatHemi = '?';
    SetLatHemi(c.value);
    EXPECT_EQ(CalcState.LatHemi, c.letter) << c.value;
  }
}

TEST_F(Hemisphere, LongitudeLettersBlankOnThePrimeMeridianAndBeyond179999) {
  const struct {
    double value;
    char letter;
  } cases[] = {
      {0.0, ' '},      {-5e-10, ' '},    {71, 'W'},  {-71, 'E'},  {179.999, 'W'},   {-179.999, 'E'},
      {179.9995, ' '}, {-179.9995, ' '}, {180, ' '}, {-180, ' '}, {179.99999, ' '}, {0.25, 'W'},
  };
  for (const auto& c : cases) {
    CalcState.LonHemi = '?';
    SetLonHemi(c.value);
    EXPECT_EQ(CalcState.LonHemi, c.letter) << c.value;
  }
}

struct DmsCase {
  double value;
  bool is_lat;
  char hemi;
  std::uint8_t choice;
  double deg, min, sec;  // sec < 0: only checked to lie within 0.005 of -sec
  const char* text;
};

void ExpectDms(const DmsCase& c, const std::string& written) {
  EXPECT_EQ(written, c.text) << c.value;
  EXPECT_EQ(CalcState.Deg, c.deg) << c.value;
  EXPECT_EQ(CalcState.Min, c.min) << c.value;
  if (c.sec < 0)
    EXPECT_NEAR(CalcState.Sec, -c.sec, 0.005) << c.value;
  else
    EXPECT_EQ(CalcState.Sec, c.sec) << c.value;
}

// Writes one case at a fresh cursor with its latitude flag, hemisphere letter and choice.
void WriteAndCheck(const DmsCase& c) {
  ResetConsole();
  CalcState.IsLat = c.is_lat;
  (c.is_lat ? CalcState.LatHemi : CalcState.LonHemi) = c.hemi;
  CalcState.Choice = c.choice;
  WriteDms(c.value);
  ExpectDms(c, ConsoleScreen().RowText(1).substr(0, Cursor().first - 1));
}

TEST_F(Hemisphere, WritesDegreesMinutesSecondsAndTheHemisphere) {
  const DmsCase cases[] = {
      {0.5, true, 'N', '5', 0, 30, 0, "00:30:00 North  "},
      {0.5, false, 'W', '2', 0, 30, 0, "000:30:00 W"},
      {90, true, 'N', '4', 90, 0, 0, "90:00:00 N,  "},
      {71, false, 'W', '6', 71, 0, 0, "071:00:00 West"},
      {45.2583, true, 'N', '1', 45, 15, -29.88, "45:15:30 N  "},
      {40.999999999999, true, 'N', '6', 41, 0, 0, "41:00:00 North  "},
      // The sign is lost; only the hemisphere field tells it.
      {-0.5, true, 'N', '5', 0, 30, 0, "00:30:00 North  "},
      {-0.5, false, 'W', '2', 0, 30, 0, "000:30:00 W"},
      {-33.5, true, 'S', ' ', 33, 30, 0, "33:30:00 South  "},
      {-151.25, false, 'E', '8', 151, 15, 0, "151:15:00 East"},
      // Blank hemispheres: nothing in word form, a space in letter form.
      {0, true, ' ', '5', 0, 0, 0, "00:00:00   "},
      {0, false, ' ', '6', 0, 0, 0, "000:00:00 "},
      {0, true, ' ', '4', 0, 0, 0, "00:00:00  ,  "},
      {180, false, ' ', '2', 180, 0, 0, "180:00:00  "},
      // The comma follows a latitude for option 4 only, never a longitude.
      {41, true, 'N', '1', 41, 0, 0, "41:00:00 N  "},
      {41, true, 'N', '2', 41, 0, 0, "41:00:00 N  "},
      {41, true, 'N', '3', 41, 0, 0, "41:00:00 N  "},
      {75, false, 'W', '4', 75, 0, 0, "075:00:00 W"},
      {5, false, 'W', '1', 5, 0, 0, "005:00:00 W"},
      {5, true, 'N', '1', 5, 0, 0, "05:00:00 N  "},
      {150.125, false, 'W', '3', 150, 7, 30, "150:07:30 W"},
  };
  for (const DmsCase& c : cases)
    WriteAndCheck(c);
}

// Seconds that would be written as 60 carry into the minutes and on into the degrees, and seconds
// that round up to 10 get no leading zero: the text never shows 59:60 or 010.
TEST_F(Hemisphere, SecondsNearTheRoundingPointsShowASoundValue) {
  const DmsCase cases[] = {
      {179.9999, false, 'W', '2', 180, 0, 0, "180:00:00 W"},
      {12 + 34 / 60.0 + 59.7 / 3600, true, 'N', '1', 12, 35, 0, "12:35:00 N  "},
      {12 + 59 / 60.0 + 59.6 / 3600, true, 'N', '1', 13, 0, 0, "13:00:00 N  "},
      {89 + 59 / 60.0 + 59.5001 / 3600, true, 'N', '5', 90, 0, 0, "90:00:00 North  "},
      {12 + 34 / 60.0 + 59.4 / 3600, true, 'N', '1', 12, 34, -59.4, "12:34:59 N  "},
      {12 + 34 / 60.0 + 9.7 / 3600, true, 'N', '1', 12, 34, -9.7, "12:34:10 N  "},
      {12 + 34 / 60.0 + 9.5001 / 3600, false, 'E', '6', 12, 34, -9.5, "012:34:10 East"},
      {12 + 34 / 60.0 + 9.4 / 3600, true, 'N', '1', 12, 34, -9.4, "12:34:09 N  "},
      {2 + 9 / 60.0 + 59.9 / 3600, false, 'W', '2', 2, 10, 0, "002:10:00 W"},
  };
  for (const DmsCase& c : cases)
    WriteAndCheck(c);
}

TEST_F(Hemisphere, WritesWhereTheCursorStandsAndLeavesTheIntensityAlone) {
  MoveCursor(30, 10);
  SetHighIntensity();
  CalcState.IsLat = false;
  CalcState.LonHemi = 'W';
  CalcState.Choice = '6';
  WriteDms(72.7083333333333);
  EXPECT_EQ(Row(10), std::string(29, ' ') + "072:42:30 West");
  EXPECT_EQ(Intensity(10), std::string(29, ' ') + "^^^^^^^^^ ^^^^");
  EXPECT_EQ(Cursor(), (std::pair{44, 10}));
}

}  // namespace
