#include "geo/grid_square.h"

#include <cmath>
#include <cstdint>

#include "app/calc_state.h"
#include "console/console.h"
#include "console/extended.h"
#include "entry/lat_lon_entry.h"
#include "geo/grid_arithmetic.h"
#include "present/hemisphere.h"

namespace {

constexpr std::uint8_t kEsc = 27;
// Just inside the North Pole and just inside the western side of the 180th meridian; held as
// extended constants so that the stored doubles are the ones nearest to these decimals.
const Extended kNorthLimit = 89.999999_ext;
const Extended kAntimeridianLimit = 179.99999_ext;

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
    if (CalcState.Key == kEsc) return;
  } while (std::fabs(CalcState.Lat) > 90);
  if (CalcState.Lat == 90) CalcState.Lat = static_cast<double>(kNorthLimit);

  // The latitude entry stays on screen while the longitude is asked for.
  do {
    EnterLongitude();
    if (CalcState.Key == kEsc) return;
  } while (std::fabs(CalcState.Lon) > 180);
  if (std::fabs(CalcState.Lon) == 180) CalcState.Lon = static_cast<double>(kAntimeridianLimit);

  ClearScreen();
  CalcState.Grid = GridOfPoint(CalcState.Lat, CalcState.Lon);
  SetLatHemi(CalcState.Lat);
  SetLonHemi(CalcState.Lon);
}
