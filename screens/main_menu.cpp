/*
 * Runs the program from start to exit: a first-run setup when the stored location file cannot be
 * opened, then a loop that draws the menu, reads one key and runs the matching flow. The key stays
 * in CalcState.Choice while the flow runs; the entry and output screens read it to pick their
 * wording, and the loop tests it afterwards, so a flow must not change it.
 */
#include "screens/main_menu.h"

#include <cstdio>

#include "console/console.h"
#include "console/keys.h"
#include "core/stored_file.h"
#include "screens/calc_state.h"
#include "screens/flows.h"
#include "screens/stored_location.h"

namespace {

void OptionLine(int row, char key, std::string_view text) {
  MoveCursor(6, row);
  // The key is a single char with no terminator, so the view is given its length.
  WriteBright(std::string_view(&key, 1));
  WriteText(text);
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
  // This line is left open; the format in force and the closing bracket follow at the cursor.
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
  CalcState.Choice = UpperCaseKey(ReadKeyChar());
}

void ToggleLatLonFormat() {
  CalcState.UseDms = !CalcState.UseDms;
}

int RunProgram() {
  ClearScreen();
  // Must come before FirstRunSetup, which may switch the format to degrees/minutes/seconds.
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
      // X ends the loop below; any other unlisted key only redraws the menu.
      default:
        break;
    }
  } while (CalcState.Choice != 'X');
  ClearScreen();
  return 0;
}
