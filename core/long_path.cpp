#include "core/long_path.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <cmath>

#include "core/constants.h"
#include "core/longitude.h"

namespace {

using GeographicLib::Geodesic;
using GeographicLib::GeodesicLine;

// Where the search stops: the far point this close to point 2 (sideways and along the line), and the
// azimuth's bracket or last step this narrow.
constexpr double kMissMetres = 1e-4;
constexpr double kAlongMetres = 1e-5;
constexpr double kAzimuthDegrees = 1e-8;
// The scan's first step either side, when the first Newton step gives no better idea, and its widest.
constexpr double kFirstStepDegrees = 1e-3;
constexpr double kWidestDegrees = 180;

// One trial geodesic from point 1: where it passes nearest point 2.
struct Trial {
  double azimuth = 0;      // at point 1, degrees
  double miss = 0;         // point 2's distance to the right of the line there, metres
  double length = 0;       // along the line to that point, metres
  double end_azimuth = 0;  // of the line there, degrees
  double m12 = 0;          // reduced length there: metres sideways per radian of azimuth at point 1
};

class LongPathSearch {
 public:
  LongPathSearch(double lat1, double east1, double lat2, double east2)
      : wgs84_(Geodesic::WGS84()), lat1_(lat1), east1_(east1), lat2_(lat2), east2_(east2) {}

  // The nearest point of the line at `azimuth` to point 2, from about `length` along it: each step
  // moves along the line by point 2's offset along it, which converges in two or three steps since
  // the offset sideways changes only to second order.
  Trial Try(double azimuth, double length) const {
    const GeodesicLine line = wgs84_.Line(lat1_, east1_, azimuth,
                                          Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::AZIMUTH |
                                              Geodesic::DISTANCE_IN | Geodesic::REDUCEDLENGTH);
    Trial trial;
    trial.azimuth = azimuth;
    for (int step = 0; step < 20; ++step) {
      double lat = 0, east = 0, azi = 0, m12 = 0, apart = 0, towards = 0, ignored = 0;
      line.Position(length, lat, east, azi, m12);
      wgs84_.Inverse(lat, east, lat2_, east2_, apart, towards, ignored);
      const double angle = (towards - azi) * kRadiansPerDegree;
      const double along = apart * std::cos(angle);
      trial.miss = apart * std::sin(angle);
      trial.length = length;
      trial.end_azimuth = azi;
      trial.m12 = m12;
      if (std::fabs(along) < kAlongMetres) break;
      length += along;
    }
    return trial;
  }

  // The length of the whole circuit of the line at `azimuth`, 360 degrees of arc on the auxiliary
  // sphere: the long path's length is about this less the short one.
  double Circuit(double azimuth) const {
    const GeodesicLine line = wgs84_.Line(lat1_, east1_, azimuth, Geodesic::DISTANCE);
    double lat = 0, east = 0, azi = 0, length = 0;
    line.ArcPosition(360, lat, east, azi, length);
    return length;
  }

 private:
  const Geodesic& wgs84_;
  double lat1_, east1_, lat2_, east2_;
};

bool Opposite(double a, double b) {
  return (a < 0) != (b < 0);
}

bool Close(const Trial& trial, double step_degrees) {
  return std::fabs(trial.miss) < kMissMetres && std::fabs(step_degrees) < kAzimuthDegrees;
}

// The Newton step in azimuth, degrees, or a huge one where m12 is zero.
double NewtonStep(const Trial& trial) {
  if (trial.m12 == 0) return kWidestDegrees;
  return trial.miss / trial.m12 / kRadiansPerDegree;
}

}  // namespace

DistanceBearing LongPathOf(double lat1, double lon1, double lat2, double lon2) {
  const Geodesic& wgs84 = Geodesic::WGS84();
  double short_m = 0, azi1 = 0, azi2 = 0;
  const double east1 = EastFromWest(lon1), east2 = EastFromWest(lon2);
  wgs84.Inverse(lat1, east1, lat2, east2, short_m, azi1, azi2);
  const LongPathSearch search(lat1, east1, lat2, east2);
  const double reversed = azi1 + 180;

  const Trial start = search.Try(reversed, search.Circuit(reversed) - short_m);
  Trial best = start;
  if (!Close(start, NewtonStep(start))) {
    // Outward from the reversed azimuth on both sides at once, doubling the step, until the miss
    // changes sign: the first change found brackets the root nearest the reversed azimuth.
    double step = std::fabs(NewtonStep(start)) * 1.5;
    if (!(step > kAzimuthDegrees && step < 1)) step = kFirstStepDegrees;
    Trial low = start, high = start;
    bool bracketed = false;
    Trial inner_left = start, inner_right = start;
    for (; step <= kWidestDegrees && !bracketed; step *= 2) {
      const Trial right = search.Try(reversed + step, inner_right.length);
      const Trial left = search.Try(reversed - step, inner_left.length);
      if (Opposite(inner_right.miss, right.miss)) {
        low = inner_right;
        high = right;
        bracketed = true;
      } else if (Opposite(inner_left.miss, left.miss)) {
        low = left;
        high = inner_left;
        bracketed = true;
      }
      inner_right = right;
      inner_left = left;
    }
    // Newton from the better end while it stays inside the bracket, else bisection.
    best = std::fabs(low.miss) < std::fabs(high.miss) ? low : high;
    for (int iteration = 0; bracketed && iteration < 200; ++iteration) {
      double next = best.azimuth + NewtonStep(best);
      if (!(next > low.azimuth && next < high.azimuth)) next = (low.azimuth + high.azimuth) / 2;
      const double moved = next - best.azimuth;
      const Trial trial = search.Try(next, best.length);
      (Opposite(trial.miss, low.miss) ? high : low) = trial;
      best = trial;
      if (Close(trial, moved) || Close(trial, high.azimuth - low.azimuth)) break;
    }
  }
  return {best.length / 1000, BearingOfAzimuth(best.azimuth), BearingOfAzimuth(best.end_azimuth + 180)};
}
