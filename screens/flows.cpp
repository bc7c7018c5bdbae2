/*
 * Runs the six calculations, each as a straight sequence: gather the input through the entry
 * screens, reduce it to coordinates, then show a distance report or a grid box. Data passes
 * between the steps through the shared CalcState rather than through arguments, so the order
 * matters: an entry overwrites Grid, or Lat and Lon, and its result has to be copied to the pair
 * fields (Lat1, Lon1, Lat2, Lon2) before it is replaced. An Esc during an entry ends the flow
 * before any result is drawn.
 */
#include "screens/flows.h"

#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "screens/calc_state.h"
#include "screens/distance_report.h"
#include "screens/grid_box.h"
#include "screens/grid_entry.h"
#include "screens/grid_square.h"
#include "screens/hemisphere.h"
#include "screens/lat_lon_entry.h"
#include "screens/prompts.h"
#include "screens/stored_location.h"

namespace {

bool Abandoned() {
  return CalcState.Key == ascii::kEsc;
}

void ReadStoredPointOne() {
  // CalcState.Grid is its own text type, not a std::string, so the read needs a local to fill.
  std::string grid;
  ReadStoredLocation(CalcState.Lat1, CalcState.Lon1, grid);
  CalcState.Grid = grid;
}

// The centre of CalcState.Grid into a point of the distance pair.
void CentreOfGrid(double& lat, double& lon) {
  GridToCentre();
  lat = CalcState.Lat;
  lon = CalcState.Lon;
}

// The longitude of either side of the 180th meridian is kept as West.
void TurnMinus180ToPlus() {
  if (CalcState.Lon == -180) CalcState.Lon = 180;
}

}  // namespace

void DistanceFromYourGrid() {
  ReadStoredPointOne();
  CalcState.GridA = CalcState.Grid;
  ClearScreen();
  MoveCursor(4, 11);
  WriteText("Do you want to use your 4-character or 6-character grid? (");
  WriteBright("4");
  WriteText("/");
  WriteBright("6");
  WriteText("): ");
  AwaitAnswer("46");
  // A hand-made square shorter than four characters is used as it stands.
  if (CalcState.Key == '4') CalcState.GridA = CalcState.Grid.str().substr(0, 4);
  // EnterGrid shows CalcState.Grid in its "From" line and then clears it, so the chosen square
  // must be in place, and its centre taken, before that call.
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
  SetLatHemi(CalcState.Lat1);
  SetLonHemi(CalcState.Lon1);
  const bool entered = EnterLatitudeOnGlobe([] {
    ClearScreen();
    // Row 4 is clear of both prompts in either format, so the line stays visible while both are typed.
    MoveCursor(1, 4);
    WriteText("From ");
    WritePoint(CalcState.Lat1, CalcState.Lon1, false);
    WriteText(" to:");
    if (!CalcState.UseDms) WriteLineEnd();
  });
  if (!entered || !EnterLongitudeOnGlobe(nullptr)) return;
  TurnMinus180ToPlus();
  CalcState.Lat2 = CalcState.Lat;
  CalcState.Lon2 = CalcState.Lon;
  ShowDistanceBearing();
}

void DistanceBetweenGrids() {
  // EnterGrid adds 1 before it prints the number, so starting at 0 labels the two squares 1 and 2,
  // on rows 11 and 13.
  CalcState.QthNo = 0;
  CalcState.GridA = "";
  ClearScreen();
  EnterGrid();
  if (Abandoned()) return;
  CalcState.GridA = CalcState.Grid;
  EnterGrid();
  if (Abandoned()) return;
  CalcState.GridB = CalcState.Grid;
  CalcState.Grid = CalcState.GridA;
  CentreOfGrid(CalcState.Lat1, CalcState.Lon1);
  CalcState.Grid = CalcState.GridB;
  CentreOfGrid(CalcState.Lat2, CalcState.Lon2);
  ShowDistanceBearing();
}

void DistanceBetweenLatLons() {
  for (std::int16_t point = 1; point <= 2; ++point) {
    CalcState.QthNo = point;
    if (!EnterLatitudeOnGlobe(ClearScreen) || !EnterLongitudeOnGlobe(ClearToLineEnd)) return;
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
  // The box is drawn around the centre of the square, so the typed point in Lat and Lon is
  // replaced here.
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
