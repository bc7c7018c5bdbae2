// One distance and both bearings, by the program's formula and by GeographicLib's inverse geodesic,
// over the same seeded random pairs (uniform over the sphere, away from the antipodes).
#include <benchmark/benchmark.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <random>
#include <vector>

#include "geo/geodesic.h"

namespace {

struct Pair {
  double lat1, lon1, lat2, lon2;  // longitudes West positive
};

const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = [] {
    std::mt19937_64 rng(1802);
    std::uniform_real_distribution<double> unit(-1, 1), lon_of(-180, 180);
    const GeographicLib::Geodesic& exact = GeographicLib::Geodesic::WGS84();
    std::vector<Pair> list;
    while (list.size() < 4096) {
      const Pair p{std::asin(unit(rng)) * 57.29577951308232, lon_of(rng),
                   std::asin(unit(rng)) * 57.29577951308232, lon_of(rng)};
      double s12 = 0;
      if (exact.Inverse(p.lat1, -p.lon1, p.lat2, -p.lon2, s12) < 170) list.push_back(p);
    }
    return list;
  }();
  return pairs;
}

void BM_ComputeDistanceBearing(benchmark::State& state) {
  const std::vector<Pair>& pairs = Pairs();
  std::size_t i = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i++ & (pairs.size() - 1)];
    DistanceBearing r;
    bool coincident = false;
    benchmark::DoNotOptimize(ComputeDistanceBearing(p.lat1, p.lon1, p.lat2, p.lon2, r, coincident));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ComputeDistanceBearing);

void BM_GeographicLibInverse(benchmark::State& state) {
  const std::vector<Pair>& pairs = Pairs();
  const GeographicLib::Geodesic& exact = GeographicLib::Geodesic::WGS84();
  std::size_t i = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i++ & (pairs.size() - 1)];
    double s12 = 0, azi1 = 0, azi2 = 0;
    benchmark::DoNotOptimize(exact.Inverse(p.lat1, -p.lon1, p.lat2, -p.lon2, s12, azi1, azi2));
    benchmark::DoNotOptimize(s12);
    benchmark::DoNotOptimize(azi1);
    benchmark::DoNotOptimize(azi2);
  }
}
BENCHMARK(BM_GeographicLibInverse);

}  // namespace
