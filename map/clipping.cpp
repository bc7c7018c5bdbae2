#include "map/clipping.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <algorithm>
#include <cmath>

namespace {

// The longest a meridian or parallel degree is on WGS-84 (a meridian degree at the poles, 111.69 km),
// rounded up: a bound on the length of an edge linear in latitude and longitude.
constexpr double kMostKmPerDegree = 111.7;
// Deep enough for an edge of some 10 000 km to reach pieces of a metre.
constexpr int kMostDepth = 24;
// A crossing of the rim is found to within this many km along the line.
constexpr double kCrossingKm = 1e-4;
// The rim's arcs are drawn in steps of at most this angle.
constexpr double kRimStepRadians = M_PI / 360;

struct Sample {
  double t = 0;
  PlanePoint plane;
  double s = 0;  // km from the centre
  bool inside = false;
};

double Distance(PlanePoint a, PlanePoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Traces one curve of the earth, t from 0 to 1, into the pieces of `out`. `PointAt(t)` is the point,
// `LengthBound(t0, t1)` a bound on the length of the curve between.
template <typename Curve>
class Tracer {
 public:
  Tracer(const MapClipper& clipper, double tolerance_km, const Curve& curve, ClippedLine& out)
      : clipper_(clipper), tolerance_km_(tolerance_km), curve_(curve), out_(out) {}

  Sample At(double t) const {
    Sample sample;
    sample.t = t;
    sample.plane = clipper_.projection().Forward(curve_.PointAt(t), &sample.s);
    sample.inside = sample.s <= clipper_.clip_km();
    return sample;
  }

  void Begin(const Sample& first) {
    if (first.inside) Open(first.plane, false);
  }

  void Edge(const Sample& a, const Sample& b, int depth = 0) {
    const double length = curve_.LengthBound(a.t, b.t);
    const double clip = clipper_.clip_km();
    if (a.inside && b.inside) {
      // Split while the piece is too long to draw straight, or the curve could reach the rim between.
      if (depth < kMostDepth &&
          (Distance(a.plane, b.plane) > tolerance_km_ || length >= 2 * clip - a.s - b.s)) {
        const Sample middle = At((a.t + b.t) / 2);
        Edge(a, middle, depth + 1);
        Edge(middle, b, depth + 1);
        return;
      }
      out_.back().points.push_back(b.plane);
      return;
    }
    if (!a.inside && !b.inside) {
      // Off the map at both ends: the curve comes onto it between only if it is long enough to.
      if (depth < kMostDepth && length > (a.s - clip) + (b.s - clip)) {
        const Sample middle = At((a.t + b.t) / 2);
        Edge(a, middle, depth + 1);
        Edge(middle, b, depth + 1);
      }
      return;
    }
    // One end on the map: the crossing, by bisection on the side each point lies.
    Sample near = a, far = b;
    if (!a.inside) std::swap(near, far);
    for (int i = 0;
         i < 60 && curve_.LengthBound(std::min(near.t, far.t), std::max(near.t, far.t)) > kCrossingKm; ++i) {
      const Sample middle = At((near.t + far.t) / 2);
      (middle.inside ? near : far) = middle;
    }
    // The crossing on the rim itself, in the direction of the last point inside.
    const double scale = near.s > 0 ? clip / near.s : 0;
    const PlanePoint on_rim{near.plane.x * scale, near.plane.y * scale};
    if (a.inside) {
      Edge(a, near, depth + 1);
      out_.back().points.push_back(on_rim);
      out_.back().to_rim = true;
      Edge(far, b, depth + 1);
    } else {
      Edge(a, far, depth + 1);
      Open(on_rim, true);
      out_.back().points.push_back(near.plane);
      Edge(near, b, depth + 1);
    }
  }

 private:
  void Open(PlanePoint first, bool from_rim) { out_.push_back(ClippedPiece{{first}, from_rim, false}); }

  const MapClipper& clipper_;
  double tolerance_km_;
  const Curve& curve_;
  ClippedLine& out_;
};

// An edge linear in latitude and longitude, the short way round in longitude: an edge of the data
// from 179.87 E to 180 W is 0.13 degrees long, not 359.87.
struct LatLonEdge {
  LatLonEdge(GeoPoint from, GeoPoint to)
      : a(from), dlat(to.lat - from.lat), dlon(std::remainder(to.lon - from.lon, 360.0)) {}
  GeoPoint a;
  double dlat, dlon;
  GeoPoint PointAt(double t) const { return {a.lat + t * dlat, a.lon + t * dlon}; }
  double LengthBound(double t0, double t1) const {
    return kMostKmPerDegree * std::hypot(dlat, dlon) * (t1 - t0);
  }
};

// A geodesic from the centre.
struct GeodesicCurve {
  GeographicLib::GeodesicLine line;
  double length_km;
  GeoPoint PointAt(double t) const {
    GeoPoint point;
    line.Position(t * length_km * 1000, point.lat, point.lon);
    return point;
  }
  double LengthBound(double t0, double t1) const { return length_km * (t1 - t0); }
};

double AngleOf(PlanePoint point) {
  return std::atan2(point.y, point.x);
}

}  // namespace

MapClipper::MapClipper(const MapProjection& projection, double clip_km, double tolerance_km)
    : projection_(projection), clip_km_(std::min(clip_km, projection.RimKm())), tolerance_km_(tolerance_km) {}

ClippedLine MapClipper::Line(std::span<const GeoPoint> points) const {
  ClippedLine out;
  if (points.empty()) return out;
  LatLonEdge edge{points[0], points[0]};
  Tracer<LatLonEdge> tracer(*this, tolerance_km_, edge, out);
  Sample previous = tracer.At(0);
  tracer.Begin(previous);
  for (std::size_t i = 1; i < points.size(); ++i) {
    edge = LatLonEdge{points[i - 1], points[i]};
    previous.t = 0;
    const Sample next = tracer.At(1);
    tracer.Edge(previous, next);
    previous = next;
  }
  return out;
}

ClippedLine MapClipper::Geodesic(double azimuth, double length_km) const {
  ClippedLine out;
  const GeoPoint centre = projection_.centre();
  const GeodesicCurve curve{GeographicLib::Geodesic::WGS84().Line(centre.lat, centre.lon, azimuth),
                            length_km};
  Tracer<GeodesicCurve> tracer(*this, tolerance_km_, curve, out);
  // Started just off the centre: at the centre itself the projection has no direction.
  const Sample first = tracer.At(0);
  tracer.Begin(first);
  // Pieces no longer than a twentieth of the way, so that the long way round is never taken for short.
  Sample previous = first;
  for (int i = 1; i <= 64; ++i) {
    const Sample next = tracer.At(i / 64.0);
    tracer.Edge(previous, next);
    previous = next;
  }
  return out;
}

Polyline MapClipper::RimCircle() const {
  Polyline circle;
  const int steps = static_cast<int>(std::ceil(2 * M_PI / kRimStepRadians));
  for (int i = 0; i < steps; ++i) {
    const double angle = 2 * M_PI * i / steps;
    circle.push_back({clip_km_ * std::cos(angle), clip_km_ * std::sin(angle)});
  }
  return circle;
}

void MapClipper::AppendRimArc(PlanePoint from, PlanePoint to, Polyline& out) const {
  const double start = AngleOf(from);
  double turn = std::remainder(AngleOf(to) - start, 2 * M_PI);
  const int steps = static_cast<int>(std::ceil(std::fabs(turn) / kRimStepRadians));
  for (int i = 1; i < steps; ++i) {
    const double angle = start + turn * i / steps;
    out.push_back({clip_km_ * std::cos(angle), clip_km_ * std::sin(angle)});
  }
}

ClippedLine Reversed(const ClippedLine& line) {
  ClippedLine reversed(line.rbegin(), line.rend());
  for (ClippedPiece& piece : reversed) {
    std::reverse(piece.points.begin(), piece.points.end());
    std::swap(piece.from_rim, piece.to_rim);
  }
  return reversed;
}

void AppendLine(ClippedLine& line, const ClippedLine& next) {
  std::size_t first = 0;
  if (!line.empty() && !next.empty() && !line.back().to_rim && !next.front().from_rim) {
    // The two meet on the map, at the point both share.
    ClippedPiece& joined = line.back();
    joined.points.insert(joined.points.end(), next.front().points.begin() + 1, next.front().points.end());
    joined.to_rim = next.front().to_rim;
    first = 1;
  }
  line.insert(line.end(), next.begin() + static_cast<std::ptrdiff_t>(first), next.end());
}

Polyline CloseRing(const MapClipper& clipper, const ClippedLine& ring) {
  if (ring.empty()) return {};
  ClippedLine pieces = ring;
  // A ring that starts on the map ends where it started: its first and last pieces are one.
  if (pieces.size() > 1 && !pieces.front().from_rim && !pieces.back().to_rim) {
    ClippedPiece& last = pieces.back();
    last.points.insert(last.points.end(), pieces.front().points.begin() + 1, pieces.front().points.end());
    last.to_rim = pieces.front().to_rim;
    pieces.erase(pieces.begin());
  }
  Polyline closed;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const ClippedPiece& piece = pieces[i];
    closed.insert(closed.end(), piece.points.begin(), piece.points.end());
    if (piece.to_rim)
      clipper.AppendRimArc(piece.points.back(), pieces[(i + 1) % pieces.size()].points.front(), closed);
  }
  return closed;
}

bool InsidePolylines(const std::vector<Polyline>& polylines, PlanePoint point) {
  bool inside = false;
  for (const Polyline& ring : polylines) {
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const PlanePoint& a = ring[i];
      const PlanePoint& b = ring[j];
      if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
        inside = !inside;
    }
  }
  return inside;
}

std::vector<PlanePoint> ParityProbes() {
  // A few metres from the centre, in three directions: the projection is exact there, and a point
  // exactly on the centre has no bearing.
  return {{0.003, 0.001}, {-0.002, 0.0025}, {-0.0005, -0.003}};
}
