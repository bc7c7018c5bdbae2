/*
 * Carries out the six calculations offered by the menu. The entry routines leave what was typed in
 * CalcState.Lat and Lon or in CalcState.Grid, and the key in CalcState.Key, so a flow copies a
 * first value out before the next entry replaces it. The distance flows fill Lat1, Lon1, Lat2 and
 * Lon2 and then call ShowDistanceBearing, while the other two end in ShowGridBox. Escape at an
 * entry returns early, before a result is shown.
 */
#include "app/flows.h"

#include <cmath>
#include <string>

#include "app/calc_state.h"
#include "app/stored_location.h"
#include "console/console.h"
#include "console/number_text.h"
#include "entry/grid_entry.h"
#include "entry/lat_lon_entry.h"
#include "geo/distance_report.h"
#include "geo/grid_square.h"
#include "present/grid_box.h"
#include "present/hemisphere.h"

namespace {

// 27 is the key code of Escape. The flows test it straight after an entry call, before they use
// the value entered.
bool Abandoned() {
  return CalcState.Key == 27;
}

void ReadStoredPointOne() {
  std::string grid;
  ReadStoredLocation(CalcState.Lat1, CalcState.Lon1, grid);
  CalcState.Grid = grid;
}

// The centre of CalcState.Grid into a point of the distance pair.
void CentreOfGrid(double& lat, double& lon) {
  // Takes its input from CalcState.Grid and leaves the centre in CalcState.Lat and Lon, so callers
  // must set Grid first and lose what Lat and Lon held.
  GridToCentre();
  lat = CalcState.Lat;
  lon = CalcState.Lon;
}

// The longitude of either side of the 180th meridian is kept as West.
void TurnMinus180ToPlus() {
  // The range checks accept both -180 and 180, which are the same meridian. West is positive, so
  // -180 becomes 180.
  if (CalcState.Lon == -180) CalcState.Lon = 180;
}

}  // namespace

void DistanceFromYourGrid() {
  ReadStoredPointOne();
  // The full stored square stands if 6 is pressed. With 4 it is cut, so FN31PR becomes FN31.
  CalcState.GridA = CalcState.Grid;
  ClearScreen();
  MoveCursor(4, 11);
  WriteText("Do you want to use your 4-character or 6-character grid? (");
  WriteBright("4");
  WriteText("/");
  WriteBright("6");
  WriteText("): ");
  do {
    CalcState.Key = ReadKeyChar();
  } while (CalcState.Key != '4' && CalcState.Key != '6');
  // A hand-made square shorter than four characters is used as it stands.
  if (CalcState.Key == '4') CalcState.GridA = CalcState.Grid.str().substr(0, 4);
  // The distance runs from the centre of the chosen square, so the exact coordinates read from the
  // file into Lat1 and Lon1 are overwritten here.
  CalcState.Grid = CalcState.GridA;
  CentreOfGrid(CalcState.Lat1, CalcState.Lon1);
  EnterGrid();
  if (Abandoned()) return;
  CalcState.GridB = CalcState.Grid;
  CentreOfGrid(CalcState.Lat2, CalcState.Lon2);
  ShowDistanceBearing();
}

void DistanceFromYourLatLon() {
  ReadStoredPointOne();
  // The decimal line below prints absolute values, so the side of the equator or meridian shows
  // only through the hemisphere letters.
  SetLatHemi(CalcState.Lat1);
  SetLonHemi(CalcState.Lon1);
  do {
    ClearScreen();
    // Row 4 is clear of both prompts in either format, so the line stays visible while both are typed.
    MoveCursor(1, 4);
    WriteText("From ");
    if (CalcState.UseDms) {
      // WriteDms is given only the value; IsLat has to be set before each call to tell it which
      // axis it is writing.
      CalcState.IsLat = true;
      WriteDms(CalcState.Lat1);
      CalcState.IsLat = false;
      WriteDms(CalcState.Lon1);
      WriteText(" to:");
    } else {
      WriteFixed(std::fabs(CalcState.Lat1), 1, 4);
      WriteChar(static_cast<std::uint8_t>(CalcState.LatHemi));
      WriteText(", ");
      WriteFixed(std::fabs(CalcState.Lon1), 1, 4);
      WriteChar(static_cast<std::uint8_t>(CalcState.LonHemi));
      WriteText(" to:");
      WriteLineEnd();
    }
    EnterLatitude();
    if (Abandoned()) return;
  } while (std::fabs(CalcState.Lat) > 90);
  // A longitude out of range is asked for again by itself, and the accepted latitude stays in
  // CalcState.Lat. Exactly 180 passes.
  do {
    EnterLongitude();
    if (Abandoned()) return;
  } while (std::fabs(CalcState.Lon) > 180);
  TurnMinus180ToPlus();
  CalcState.Lat2 = CalcState.Lat;
  CalcState.Lon2 = CalcState.Lon;
  ShowDistanceBearing();
}

void DistanceBetweenGrids() {
  CalcState.QthNo = 0;
  CalcState.GridA = "";
  ClearScreen();
  EnterGrid();
  if (Abandoned()) return;
  CalcState.GridA = CalcState.Grid;
  EnterGrid();
  if (Abandoned()) return;
  CalcState.GridB = CalcState.Grid;
  // GridToCentre works on CalcState.Grid, so each square is put back there in turn. Converting
  // waits until both entries are in, so Escape at either one converts nothing.
  CalcState.Grid = CalcState.GridA;
  CentreOfGrid(CalcState.Lat1, CalcState.Lon1);
  CalcState.Grid = CalcState.GridB;
  CentreOfGrid(CalcState.Lat2, CalcState.Lon2);
  ShowDistanceBearing();
}

void DistanceBetweenLatLons() {
  for (std::int16_t point = 1; point <= 2; ++point) {
    CalcState.QthNo = point;
    do {
      ClearScreen();
      EnterLatitude();
      if (Abandoned()) return;
    } while (std::fabs(CalcState.Lat) > 90);
    do {
      ClearToLineEnd();
      EnterLongitude();
      if (Abandoned()) return;
    } while (std::fabs(CalcState.Lon) > 180);
    TurnMinus180ToPlus();
    (point == 1 ? CalcState.Lat1 : CalcState.Lat2) = CalcState.Lat;
    (point == 1 ? CalcState.Lon1 : CalcState.Lon2) = CalcState.Lon;
  }
  CalcState.QthNo = 0;
  ShowDistanceBearing();
}

void GridOfLatLon() {
  FindGridFromLatLon();
  if (Abandoned()) return;
  // Replaces the typed coordinates with the centre of the square they fall in before the box is
  // shown.
  GridToCentre();
  ShowGridBox();
}

void LatLonOfGrid() {
  ClearScreen();
  EnterGrid();
  if (Abandoned()) return;
  GridToCentre();
  ClearScreen();
  ShowGridBox();
}
