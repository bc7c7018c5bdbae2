// The second-order formula against GeographicLib's geodesic, which is exact to a few nanometres, over
// seeded random pairs: global ones away from the antipodes, and short lines from 1 m to 100 km.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "geo/geodesic.h"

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

// Compares one pair (West-positive longitudes, as the program has them) and keeps the largest errors.
void Compare(double lat1, double lon1, double lat2, double lon2, Worst& worst, double distance_bound_m,
             double bearing_bound_deg) {
  const GeographicLib::Geodesic& exact = GeographicLib::Geodesic::WGS84();
  double s12 = 0, azi1 = 0, azi2 = 0;
  exact.Inverse(lat1, -lon1, lat2, -lon2, s12, azi1, azi2);
  ASSERT_EQ(RefusalOf(lat1, lon1, lat2, lon2), Refusal::kNone);
  DistanceBearing r;
  bool coincident = false;
  ASSERT_TRUE(ComputeDistanceBearing(lat1, lon1, lat2, lon2, r, coincident))
      << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
  // GeographicLib's azi2 is the forward azimuth at point 2; the bearing back to point 1 is opposite.
  const double distance_error = std::fabs(r.distance_km * 1000 - s12);
  const double bearing_error = std::max(BearingGap(r.bearing12, azi1), BearingGap(r.bearing21, azi2 + 180));
  EXPECT_LE(distance_error, distance_bound_m) << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
  EXPECT_LE(bearing_error, bearing_bound_deg) << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
  worst.max_distance_m = std::max(worst.max_distance_m, distance_error);
  worst.max_bearing_deg = std::max(worst.max_bearing_deg, bearing_error);
  ++worst.pairs;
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
    if (arc < 150)
      Compare(lat1, lon1, lat2, lon2, within150, 1.0, 1e-4);
    else
      Compare(lat1, lon1, lat2, lon2, within170, 15.0, 3e-3);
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
    Compare(lat1, lon1, lat2, -lon2_east, worst, 0.01, 1e-5);
  }
  worst.Print();
}

}  // namespace
