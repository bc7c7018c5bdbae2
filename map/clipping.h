// Lines and areas of the earth as they lie on the map: traced through the projection with their edges
// densified until each piece is shorter than the tolerance, and cut at the rim, the circle of
// `clip_km` around the centre (the edge of a regional map, or the cap around the antipode).
//
// Edges are traced as the data means them: a ring's edge and a grid line's run linearly in latitude
// and longitude, so that a parallel stays a parallel (not a great circle) and nothing is interpolated
// across the 180th meridian or round a pole; paths from the centre follow the geodesic itself.
#pragma once

#include <span>
#include <vector>

#include "map/projection.h"
#include "map/world_data.h"

using Polyline = std::vector<PlanePoint>;

// One stretch of a line inside the rim, and whether it begins or ends where the line crosses it.
struct ClippedPiece {
  Polyline points;
  bool from_rim = false;
  bool to_rim = false;
};
// A line as it lies on the map: its pieces, in order (none when it is wholly off the map).
using ClippedLine = std::vector<ClippedPiece>;

class MapClipper {
 public:
  // clip_km at most projection.RimKm(); tolerance_km the longest straight piece drawn.
  MapClipper(const MapProjection& projection, double clip_km, double tolerance_km);

  const MapProjection& projection() const { return projection_; }
  double clip_km() const { return clip_km_; }

  // The line through `points`, each edge linear in latitude and longitude.
  ClippedLine Line(std::span<const GeoPoint> points) const;
  // The geodesic that leaves the centre at `azimuth` (degrees from true north) for `length_km`.
  ClippedLine Geodesic(double azimuth, double length_km) const;

  // The rim, as a closed polyline.
  Polyline RimCircle() const;
  // Points along the rim from one place on it to another, the short way round, both ends excluded.
  void AppendRimArc(PlanePoint from, PlanePoint to, Polyline& out) const;

 private:
  const MapProjection& projection_;
  double clip_km_;
  double tolerance_km_;
};

// A line walked backwards.
ClippedLine Reversed(const ClippedLine& line);
// `next` appended to `line`, where it begins at the point `line` ends on (joining the two pieces that
// meet there when that point is on the map).
void AppendLine(ClippedLine& line, const ClippedLine& next);

// An area of the earth on the map, as closed polylines to fill even-odd. `rings` are the traced rings
// of the area (each a closed line, its first point not repeated); where a ring leaves the map its
// pieces are joined along the rim. `inside` tells whether a point of the earth lies in the area, by
// the area's own rule (its rings in the longitude/latitude plane, or a square's edges): the parity of
// the drawn rings is checked against it near the centre, and where they disagree (the area holds the
// antipode, or the rim was joined the other way round) the whole disc is added, so the area becomes
// the disc less its outside.
template <typename Inside>
std::vector<Polyline> ClipArea(const MapClipper& clipper, const std::vector<ClippedLine>& rings,
                               Inside inside);

// Whether the closed polylines hold `point`, even-odd.
bool InsidePolylines(const std::vector<Polyline>& polylines, PlanePoint point);

// The closed polyline of one traced ring (empty when it is wholly off the map).
Polyline CloseRing(const MapClipper& clipper, const ClippedLine& ring);

// The three points near the centre at which an area's parity is decided (a majority of three, so that
// a coastline through one of them cannot turn the disc over).
std::vector<PlanePoint> ParityProbes();

template <typename Inside>
std::vector<Polyline> ClipArea(const MapClipper& clipper, const std::vector<ClippedLine>& rings,
                               Inside inside) {
  std::vector<Polyline> closed;
  for (const ClippedLine& ring : rings) {
    Polyline polyline = CloseRing(clipper, ring);
    if (!polyline.empty()) closed.push_back(std::move(polyline));
  }
  int disagree = 0;
  for (const PlanePoint probe : ParityProbes())
    if (InsidePolylines(closed, probe) != inside(clipper.projection().Reverse(probe))) ++disagree;
  if (disagree >= 2) closed.push_back(clipper.RimCircle());
  return closed;
}
