/*
 * Shows the menu and runs the chosen flow until X is pressed. ShowMainMenu leaves the key in
 * CalcState.Choice, RunProgram switches on it, and each flow returns here whether it finished or
 * was abandoned. The coordinate format lives in CalcState.UseDms, so a change made by option 7
 * holds for the flows that follow.
 */
#include "app/main_menu.h"

#include <cstdio>

#include "app/calc_state.h"
#include "app/flows.h"
#include "app/stored_file.h"
#include "app/stored_location.h"
#include "console/console.h"

namespace {

void OptionLine(int row, char key, std::string_view text) {
  MoveCursor(6, row);
  // Views the single character of the parameter itself, without a terminating zero, so the length
  // of 1 must be given.
  WriteBright(std::string_view(&key, 1));
  WriteText(text);
}

std::uint8_t UpperCase(std::uint8_t ch) {
  // ASCII capitals lie 32 below their small letters: x is 120 and becomes 88, X. Digits and other
  // keys pass unchanged.
  return ch >= 'a' && ch <= 'z' ? static_cast<std::uint8_t>(ch - 32) : ch;
}

}  // namespace

void ShowMainMenu() {
  ClearScreen();
  MoveCursor(15, 6);
  WriteText("GRID SQUARE/DISTANCE/BEARING CALCULATOR");
  OptionLine(8, '1', ") Distance & Bearing from Your Grid Square to Another Grid Square");
  OptionLine(9, '2', ") Distance & Bearing from Your Lat/Long to Another Lat/Long");
  OptionLine(10, '3', ") Distance & Bearing Between Any Two Grid Squares");
  OptionLine(11, '4', ") Distance & Bearing Between Any Two Latitude/Longitude Points");
  OptionLine(12, '5', ") Find a Grid Square from Latitude & Longitude");
  OptionLine(13, '6', ") Find the Latitude & Longitude of a Grid Square");
  OptionLine(14, '7', ") Change Lat/Long Format (it is now set for ");
  WriteBright(CalcState.UseDms ? "Deg/Min/Sec" : "Decimal Degrees");
  WriteText(")");
  OptionLine(15, '8', ") Set Your Stored Location");
  OptionLine(16, 'X', ") Exit Program");
  MoveCursor(18, 19);
  WriteText("Select an Option (");
  WriteBright("1");
  WriteText("-");
  WriteBright("8");
  WriteText(" or ");
  WriteBright("X");
  WriteText("): ");
  CalcState.Choice = UpperCase(ReadKeyChar());
}

void ToggleLatLonFormat() {
  CalcState.UseDms = !CalcState.UseDms;
}

int RunProgram() {
  ClearScreen();
  // Must come before the first-run setup, which turns UseDms on for degrees but does not turn it
  // off.
  CalcState.UseDms = false;
  if (!StoredFileOpens(kStoredLocationFile)) FirstRunSetup();
  do {
    ShowMainMenu();
    switch (CalcState.Choice) {
      case '1':
        DistanceFromYourGrid();
        break;
      case '2':
        DistanceFromYourLatLon();
        break;
      case '3':
        DistanceBetweenGrids();
        break;
      case '4':
        DistanceBetweenLatLons();
        break;
      case '5':
        GridOfLatLon();
        break;
      case '6':
        LatLonOfGrid();
        break;
      case '7':
        ToggleLatLonFormat();
        break;
      case '8':
        ReviewStoredLocation();
        break;
      default:
        // A key that is no option does nothing, and the loop draws the menu again. X also lands
        // here and then ends the loop.
        break;
    }
  } while (CalcState.Choice != 'X');
  ClearScreen();
  return 0;
}
