/*
 * Converts both ways between the grid square and the West-positive coordinates held in CalcState,
 * handing the resulting latitude and longitude to the hemisphere setters last.
 */
#include "geo/grid_square.h"

#include <cmath>
#include <cstdint>

#include "app/calc_state.h"
#include "console/console.h"
#include "entry/lat_lon_entry.h"
#include "geo/grid_arithmetic.h"
#include "present/hemisphere.h"

namespace {

constexpr std::uint8_t kEsc = 27;

}  // namespace

void GridToCentre() {
  const GridCentreValue centre = GridCentreOf(CalcState.Grid);
  CalcState.Lat = centre.lat;
  CalcState.Lon = centre.lon;
  SetLatHemi(CalcState.Lat);
  SetLonHemi(CalcState.Lon);
}

void FindGridFromLatLon() {
  do {
    ClearScreen();
    EnterLatitude();
    // Esc leaves Grid as it was; at the longitude prompt, the new latitude is already stored.
    if (CalcState.Key == kEsc) return;
  } while (std::fabs(CalcState.Lat) > 90);
  // The loop lets exactly 90 through, while GridOfPoint's range stops just below it.
  CalcState.Lat = GridLatitudeLimited(CalcState.Lat);

  // The latitude entry stays on screen while the longitude is asked for.
  do {
    EnterLongitude();
    if (CalcState.Key == kEsc) return;
  } while (std::fabs(CalcState.Lon) > 180);
  // Here -180 passes the loop but lies outside GridOfPoint's (-180, 180].
  CalcState.Lon = GridLongitudeLimited(CalcState.Lon);

  ClearScreen();
  CalcState.Grid = GridOfPoint(CalcState.Lat, CalcState.Lon);
  SetLatHemi(CalcState.Lat);
  SetLonHemi(CalcState.Lon);
}
