// The main menu and its loop.
#include <gtest/gtest.h>

#include "screens/main_menu.h"
#include "tests/fixtures.h"
#include "tests/screen_harness.h"

namespace {

// A stored location exists, so start-up goes straight to the menu.
class MainMenu : public ScreenTest {
 protected:
  // Every test starts with this file in place. Without it, start-up would not go straight to the
  // menu and the first typed key would meet something else.
  void SetUp() override {
    ScreenTest::SetUp();
    WriteStoredFile(kFn31prFile);
  }
};

constexpr const char* kMenu = R"(





              GRID SQUARE/DISTANCE/BEARING CALCULATOR

     1) Distance & Bearing from Your Grid Square to Another Grid Square
     2) Distance & Bearing from Your Lat/Long to Another Lat/Long
     3) Distance & Bearing Between Any Two Grid Squares
     4) Distance & Bearing Between Any Two Latitude/Longitude Points
     5) Find a Grid Square from Latitude & Longitude
     6) Find the Latitude & Longitude of a Grid Square
     7) Change Lat/Long Format (it is now set for Decimal Degrees)
     8) Set Your Stored Location
     X) Exit Program


                 Select an Option (1-8 or X): )";

TEST_F(MainMenu, DrawsEveryLineWithBrightKeysAndLeavesTheCursorAfterThePrompt) {
  keys.Type("q");
  ShowMainMenu();
  // The raw string opens with a newline and closes with the blank after the prompt. The substr
  // takes one character off each end, so the title falls on row 6 and the text stops at the colon.
  EXPECT_EQ(ScreenText(), std::string(kMenu).substr(1, std::string(kMenu).size() - 2));
  EXPECT_EQ(Intensity(6), "              .... ....................... ..........");
  for (int row = 8; row <= 16; ++row)
    EXPECT_EQ(Intensity(row).substr(0, 7), "     ^.") << row;
  // In the intensity maps '^' is a bright cell, '.' a normal one and a blank an empty one. Here
  // the 7 and the words Decimal Degrees are bright, while both brackets stay normal.
  EXPECT_EQ(Intensity(14), "     ^. ...... ........ ...... ... .. ... ... ... ^^^^^^^ ^^^^^^^.");
  EXPECT_EQ(Intensity(19), "                 ...... .. ...... .^.^ .. ^..");
  // The prompt's colon is in column 45, so column 47 leaves one blank before the key.
  EXPECT_EQ(Cursor(), (std::pair{47, 19}));
  EXPECT_EQ(CalcState.Choice, 'Q');  // upper-cased
}

TEST_F(MainMenu, RowFourteenNamesTheFormatInForce) {
  CalcState.UseDms = true;
  // The 7 only answers the menu: row 14 still names the format set above, not the one a toggle
  // would bring.
  keys.Type("7");
  ShowMainMenu();
  EXPECT_EQ(Row(14), "     7) Change Lat/Long Format (it is now set for Deg/Min/Sec)");
  EXPECT_EQ(Intensity(14), "     ^. ...... ........ ...... ... .. ... ... ... ^^^^^^^^^^^.");
}

TEST_F(MainMenu, OptionSevenTogglesAndXEndsWithAClearScreen) {
  keys.Type("7");
  // Five keys that are no option. The blank after \x1b also ends the hex escape, which would
  // otherwise take in 09a.
  keys.Type("\x1b 09a");
  keys.Type("7").Type("7").Type("x");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(ScreenText(), "");
  // Three 7s in all, so the format goes from decimal to DMS, back, and to DMS again.
  EXPECT_TRUE(CalcState.UseDms);
  EXPECT_EQ(keys.waits(), 9);  // one menu per key
}

TEST_F(MainMenu, EveryOtherKeyRedrawsTheMenu) {
  keys.Type("7").Type("\r");
  // False means that the keys ran out while the program still waited for one, so Enter did not end
  // the loop.
  EXPECT_FALSE(Run(RunProgram));
  EXPECT_TRUE(CalcState.UseDms);
  EXPECT_EQ(Row(14), "     7) Change Lat/Long Format (it is now set for Deg/Min/Sec)");
  EXPECT_EQ(CalcState.Choice, '\r');
}

// Three key presses give five choices: 0, '-', 0, '7' and 'X'. Only the last two act, so Alt+X
// does not leave the program.
TEST_F(MainMenu, ATwoCharacterKeyIsTwoChoices) {
  keys.Scan(45);   // Alt+X: 0, then the scan code 45, which is '-' -- not an option
  keys.Scan('7');  // a scan code that reads as '7' toggles the format
  keys.Type("X");
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_TRUE(CalcState.UseDms);
  EXPECT_EQ(keys.waits(), 3);  // the scan codes were delivered without waiting
}

}  // namespace
