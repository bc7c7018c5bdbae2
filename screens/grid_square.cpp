#include "screens/grid_square.h"

#include <cstdint>

#include "console/console.h"
#include "core/grid_arithmetic.h"
#include "screens/calc_state.h"
#include "screens/hemisphere.h"
#include "screens/lat_lon_entry.h"

void GridToCentre() {
  const GridCentreValue centre = GridCentreOf(CalcState.Grid);
  CalcState.Lat = centre.lat;
  CalcState.Lon = centre.lon;
  SetLatHemi(CalcState.Lat);
  SetLonHemi(CalcState.Lon);
}

void FindGridFromLatLon() {
  if (!EnterLatitudeOnGlobe(ClearScreen)) return;
  CalcState.Lat = GridLatitudeLimited(CalcState.Lat);

  // The latitude entry stays on screen while the longitude is asked for.
  if (!EnterLongitudeOnGlobe(nullptr)) return;
  CalcState.Lon = GridLongitudeLimited(CalcState.Lon);

  ClearScreen();
  // The typed digits decide the cells; a point moved by the limits is decided by its value.
  CalcState.Grid = GridOfPoint(CalcState.Lat, CalcState.Lon, 6, CalcState.LatTyped, CalcState.LonTyped);
  SetLatHemi(CalcState.Lat);
  SetLonHemi(CalcState.Lon);
}
