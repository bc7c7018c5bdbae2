/*
 * Turns geographic points into kilometres on the plane and back, always from the centre fixed at
 * construction. The constructor also measures how far out the map may reach, so the rim is ready
 * before any point is projected.
 */
#include "map/projection.h"

#include <GeographicLib/Geodesic.hpp>
#include <algorithm>
#include <cmath>

MapProjection::MapProjection(GeoPoint centre)
    : centre_(centre),
      antipode_{-centre.lat, centre.lon > 0 ? centre.lon - 180 : centre.lon + 180},
      projection_(GeographicLib::Geodesic::WGS84()) {
  // The edge of the cap, sampled every 5 degrees of bearing from the antipode.
  const GeographicLib::Geodesic& earth = GeographicLib::Geodesic::WGS84();
  rim_km_ = earth.EquatorialRadius() * M_PI / 1000;  // more than any distance on WGS-84
  for (int bearing = 0; bearing < 360; bearing += 5) {
    double lat = 0, lon = 0, s12 = 0;
    earth.Direct(antipode_.lat, antipode_.lon, bearing, kAntipodalCapKm * 1000, lat, lon);
    earth.Inverse(centre_.lat, centre_.lon, lat, lon, s12);
    // The cap's edge is not equally far from the centre in every direction, so the nearest sample
    // is kept.
    rim_km_ = std::min(rim_km_, s12 / 1000);
  }
}

PlanePoint MapProjection::Forward(GeoPoint point, double* distance_km) const {
  double x = 0, y = 0;
  projection_.Forward(centre_.lat, centre_.lon, point.lat, point.lon, x, y);
  const PlanePoint plane{x / 1000, y / 1000};
  // In this projection the plane's radius is the geodesic distance, so no second solve is needed.
  if (distance_km) *distance_km = std::hypot(plane.x, plane.y);
  return plane;
}

GeoPoint MapProjection::Reverse(PlanePoint point) const {
  GeoPoint geo;
  projection_.Reverse(centre_.lat, centre_.lon, point.x * 1000, point.y * 1000, geo.lat, geo.lon);
  return geo;
}
