// The azimuthal-equidistant projection of WGS-84 from the station: GeographicLib's
// AzimuthalEquidistant, the same exact geodesic as the distance command's near the antipode. A point
// lies at its geodesic distance from the centre, in the direction of its initial bearing; x East and
// y North, in kilometres.
#pragma once

#include <GeographicLib/AzimuthalEquidistant.hpp>

#include "map/world_data.h"

struct PlanePoint {
  double x = 0;  // km East of the centre (along the bearing 90 degrees)
  double y = 0;  // km North
};

// How far from the antipode the map stops: a cap this wide around it is left off. On the ellipsoid the
// shortest geodesics from the centre tear apart on the cut locus, a piece of the antipodal parallel
// up to 1.2 degrees (some 133 km) long centred on the antipode, across which the projection jumps by
// tens of degrees of bearing; the cap covers it, and everything outside it projects continuously.
inline constexpr double kAntipodalCapKm = 100;

class MapProjection {
 public:
  explicit MapProjection(GeoPoint centre);

  GeoPoint centre() const { return centre_; }
  GeoPoint antipode() const { return antipode_; }

  // The point in the plane; `distance_km`, when given, receives its distance from the centre.
  PlanePoint Forward(GeoPoint point, double* distance_km = nullptr) const;
  // The point of the earth at that place in the plane.
  GeoPoint Reverse(PlanePoint point) const;

  // The distance from the centre at which the map of the whole earth ends: the least distance to a
  // point on the edge of the cap around the antipode. Every point of the earth nearer the centre lies
  // off the cut locus, so the map is continuous within this circle.
  double RimKm() const { return rim_km_; }

 private:
  GeoPoint centre_, antipode_;
  GeographicLib::AzimuthalEquidistant projection_;
  double rim_km_ = 0;
};
