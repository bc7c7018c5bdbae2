// The distance computation against GeographicLib's geodesic, which is exact to a few nanometres, over
// seeded random pairs: global ones away from the antipodes, short lines from 1 m to 100 km, and shells
// ever closer to the antipode, where the formula hands over to the exact geodesic.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <random>

#include "core/geodesic.h"
#include "core/long_path.h"

namespace {

constexpr double kDegPerRad = 57.295779513082320876798;

// The angle between two bearings, in degrees, whichever way round the circle is shorter.
double BearingGap(double a, double b) {
  const double gap = std::fmod(std::fabs(a - b), 360.0);
  return std::min(gap, 360.0 - gap);
}

struct Worst {
  const char* name;
  double max_distance_m = 0;
  double max_bearing_deg = 0;
  int pairs = 0;

  void Print() const {
    std::printf("%-36s %5d pairs: largest distance error %.3g m, largest bearing error %.3g deg\n", name,
                pairs, max_distance_m, max_bearing_deg);
  }
};

struct Bounds {
  double distance_m, bearing_deg;
};

// Compares one pair (West-positive longitudes, as the program has them) and keeps the largest errors;
// the formula's answers and the exact geodesic's have bounds of their own. Returns how it was computed.
Method Compare(double lat1, double lon1, double lat2, double lon2, Worst& worst, Bounds formula,
               Bounds exact_bounds = {1e-3, 1e-6}) {
  const GeographicLib::Geodesic& exact = GeographicLib::Geodesic::WGS84();
  double s12 = 0, azi1 = 0, azi2 = 0;
  exact.Inverse(lat1, -lon1, lat2, -lon2, s12, azi1, azi2);
  const DistanceBearingAnswer answer = FindDistanceBearing(lat1, lon1, lat2, lon2);
  EXPECT_EQ(answer.refusal, Refusal::kNone) << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
  if (answer.refusal != Refusal::kNone) return answer.method;
  const DistanceBearing& r = answer.result;
  const Bounds bounds = answer.method == Method::kFormula ? formula : exact_bounds;
  // GeographicLib's azi2 is the forward azimuth at point 2; the bearing back to point 1 is opposite.
  const double distance_error = std::fabs(r.distance_km * 1000 - s12);
  const double bearing_error = std::max(BearingGap(r.bearing12, azi1), BearingGap(r.bearing21, azi2 + 180));
  EXPECT_LE(distance_error, bounds.distance_m)
      << std::setprecision(17) << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
  EXPECT_LE(bearing_error, bounds.bearing_deg)
      << std::setprecision(17) << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
  // A due-north bearing is 0 or 360, never -0 (which the report would show as -0.00).
  EXPECT_FALSE(std::signbit(r.bearing12) || std::signbit(r.bearing21))
      << std::setprecision(17) << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
  worst.max_distance_m = std::max(worst.max_distance_m, distance_error);
  worst.max_bearing_deg = std::max(worst.max_bearing_deg, bearing_error);
  ++worst.pairs;
  return answer.method;
}

TEST(GeodesicAccuracy, GlobalPairsAwayFromTheAntipodes) {
  std::mt19937_64 rng(20261222);
  std::uniform_real_distribution<double> unit(-1, 1), lon_of(-180, 180);
  const GeographicLib::Geodesic& exact = GeographicLib::Geodesic::WGS84();
  // The formula's error grows toward the antipodes; the report shows 1 m and 0.01 degree.
  Worst within150{"arc below 150 deg"};
  Worst within170{"arc 150 to 170 deg"};
  int pairs = 0;
  while (pairs < 4000) {
    const double lat1 = std::asin(unit(rng)) * kDegPerRad;  // uniform over the sphere
    const double lat2 = std::asin(unit(rng)) * kDegPerRad;
    const double lon1 = lon_of(rng);
    const double lon2 = lon_of(rng);
    double s12 = 0;
    const double arc = exact.Inverse(lat1, -lon1, lat2, -lon2, s12);
    if (arc >= 170) continue;
    ++pairs;
    // So far from the antipode every pair is the formula's.
    const Method method = arc < 150 ? Compare(lat1, lon1, lat2, lon2, within150, {1.0, 1e-4})
                                    : Compare(lat1, lon1, lat2, lon2, within170, {15.0, 3e-3});
    EXPECT_EQ(method, Method::kFormula);
  }
  within150.Print();
  within170.Print();
  EXPECT_GT(within170.pairs, 100);
}

TEST(GeodesicAccuracy, ShortLinesFromOneMetreToAHundredKilometres) {
  std::mt19937_64 rng(62);
  std::uniform_real_distribution<double> unit(-1, 1), lon_of(-180, 180), azimuth_of(0, 360), log_length(0, 5);
  const GeographicLib::Geodesic& exact = GeographicLib::Geodesic::WGS84();
  Worst worst{"lines of 1 m to 100 km"};
  for (int i = 0; i < 2000; ++i) {
    const double lat1 = std::asin(unit(rng) * 0.999) * kDegPerRad;
    const double lon1 = lon_of(rng);
    double lat2 = 0, lon2_east = 0;
    exact.Direct(lat1, -lon1, azimuth_of(rng), std::pow(10.0, log_length(rng)), lat2, lon2_east);
    // Below a metre cos d comes within a few units of 1, so the distance is good to millimetres only.
    EXPECT_EQ(Compare(lat1, lon1, lat2, -lon2_east, worst, {0.01, 1e-5}), Method::kFormula);
  }
  worst.Print();
}

// Shells around the antipode of point 1, from 10 degrees to 1e-7 degree of arc: in random directions,
// along the equator and over a pole (both points on one meridian plane). Within 1.78 degrees the
// exact geodesic answers; outside, the formula keeps its own error, well inside the 1 km and 0.5
// degree that the switch promises.
TEST(GeodesicAccuracy, NearlyAntipodalShells) {
  std::mt19937_64 rng(17802);
  std::uniform_real_distribution<double> unit(-1, 1), fraction(0, 1), lon_of(-180, 180),
      azimuth_of(-180, 180);
  const GeographicLib::Geodesic& exact = GeographicLib::Geodesic::WGS84();
  const Bounds formula{500, 0.45};
  Worst random_formula{"near antipode, random, formula"}, random_exact{"near antipode, random, exact"};
  Worst equator_formula{"near antipode, equator, formula"}, equator_exact{"near antipode, equator, exact"};
  Worst meridian_formula{"near antipode, meridian, formula"},
      meridian_exact{"near antipode, meridian, exact"};
  const auto compare = [&](double lat1, double lon1, double lat2, double lon2, Worst& by_formula,
                           Worst& by_exact) {
    // The exact tests still refuse what they always refused; no other pair is refused.
    if (RefusalOf(lat1, lon1, lat2, lon2) != Refusal::kNone) return;
    Worst probe{""};
    const Method method = Compare(lat1, lon1, lat2, lon2, probe, formula);
    Worst& worst = method == Method::kFormula ? by_formula : by_exact;
    worst.max_distance_m = std::max(worst.max_distance_m, probe.max_distance_m);
    worst.max_bearing_deg = std::max(worst.max_bearing_deg, probe.max_bearing_deg);
    worst.pairs += probe.pairs;
  };
  for (int exponent = 2; exponent >= -14; --exponent) {
    const double gap = std::pow(10.0, exponent / 2.0);  // 10 degrees down to 1e-7
    for (int i = 0; i < 1500; ++i) {
      const double lat1 = std::asin(unit(rng)) * kDegPerRad;
      const double lon1 = lon_of(rng);
      double lat2 = 0, lon2_east = 0;
      exact.ArcDirect(-lat1, 180 - lon1, azimuth_of(rng), gap * fraction(rng), lat2, lon2_east);
      compare(lat1, lon1, lat2, -lon2_east, random_formula, random_exact);
    }
    for (int i = 0; i < 250; ++i) {
      const double lon1 = lon_of(rng);
      const double lon2 = std::remainder(lon1 + std::copysign(180 - gap * fraction(rng), unit(rng)), 360.0);
      compare(0, lon1, 0, lon2, equator_formula, equator_exact);
      const double lat1 = std::asin(unit(rng)) * kDegPerRad;
      const double lat2 = std::clamp(-lat1 + gap * unit(rng), -90.0, 90.0);
      compare(lat1, lon1, lat2, std::remainder(lon1 + 180, 360.0), meridian_formula, meridian_exact);
    }
  }
  for (const Worst* worst : {&random_formula, &random_exact, &equator_formula, &equator_exact,
                             &meridian_formula, &meridian_exact}) {
    worst->Print();
    // Each kind of pair reaches both sides of the switch.
    EXPECT_GT(worst->pairs, 150) << worst->name;
  }
}

}  // namespace

namespace {

// The long path's own error: how far the geodesic from point 1 on its bearing, after its length, ends
// from point 2, and how far its azimuth there is from the back bearing turned round.
void CompareLongPath(double lat1, double lon1, double lat2, double lon2, Worst& worst) {
  const GeographicLib::Geodesic& exact = GeographicLib::Geodesic::WGS84();
  const DistanceBearing path = LongPathOf(lat1, lon1, lat2, lon2);
  double lat = 0, lon = 0, azi = 0, miss = 0;
  exact.Direct(lat1, -lon1, path.bearing12, path.distance_km * 1000, lat, lon, azi);
  exact.Inverse(lat, lon, lat2, -lon2, miss);
  const double bearing_error = BearingGap(azi + 180, path.bearing21);
  EXPECT_LE(miss, 1e-3) << std::setprecision(17) << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
  EXPECT_LE(bearing_error, 1e-6) << std::setprecision(17) << lat1 << ", " << lon1 << " to " << lat2 << ", "
                                 << lon2;
  worst.max_distance_m = std::max(worst.max_distance_m, miss);
  worst.max_bearing_deg = std::max(worst.max_bearing_deg, bearing_error);
  ++worst.pairs;
}

}  // namespace

// The long path over pairs uniform over the globe, lines of 1 m to 100 km, and pairs within 2 degrees
// of the antipode: the far end within 1 mm of point 2 and the back bearing within 1e-6 degree.
TEST(GeodesicAccuracy, LongPathEndsOnPointTwo) {
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> unit(-1, 1), lon_of(-180, 180), azimuth_of(0, 360), log_length(0, 5),
      fraction(0, 1);
  const GeographicLib::Geodesic& exact = GeographicLib::Geodesic::WGS84();
  Worst global{"long path, global"}, short_lines{"long path, lines of 1 m to 100 km"},
      antipodal{"long path, within 2 deg of the antipode"};
  for (int i = 0; i < 3000; ++i) {
    const double lat1 = std::asin(unit(rng)) * kDegPerRad;
    const double lat2 = std::asin(unit(rng)) * kDegPerRad;
    const double lon1 = lon_of(rng);
    const double lon2 = lon_of(rng);
    if (FindDistanceBearing(lat1, lon1, lat2, lon2).refusal == Refusal::kNone)
      CompareLongPath(lat1, lon1, lat2, lon2, global);
    double lat3 = 0, lon3_east = 0;
    exact.Direct(lat1, -lon1, azimuth_of(rng), std::pow(10.0, log_length(rng)), lat3, lon3_east);
    CompareLongPath(lat1, lon1, lat3, -lon3_east, short_lines);
    exact.ArcDirect(-lat1, 180 - lon1, azimuth_of(rng), 2 * fraction(rng), lat3, lon3_east);
    if (FindDistanceBearing(lat1, lon1, lat3, -lon3_east).refusal == Refusal::kNone)
      CompareLongPath(lat1, lon1, lat3, -lon3_east, antipodal);
  }
  for (const Worst* worst : {&global, &short_lines, &antipodal}) {
    worst->Print();
    EXPECT_GT(worst->pairs, 2500) << worst->name;
  }
}
