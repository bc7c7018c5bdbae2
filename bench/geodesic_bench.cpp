// One distance and both bearings, by the program's formula and by GeographicLib's inverse geodesic,
// over the same seeded random pairs (uniform over the sphere, away from the antipodes); and a nearly
// antipodal pair, which the program hands to the exact geodesic, beside the inverse on the same pairs;
// and the long path, a search for a geodesic through both points, on the short path's pairs.
#include <benchmark/benchmark.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <random>
#include <vector>

#include "core/geodesic.h"
#include "core/long_path.h"

namespace {

struct Pair {
  double lat1, lon1, lat2, lon2;  // longitudes West positive
};

// Seeded random pairs, uniform over the sphere, whose arc `keep` accepts.
template <typename Keep>
std::vector<Pair> PairsWhere(Keep keep) {
  std::mt19937_64 rng(1802);
  std::uniform_real_distribution<double> unit(-1, 1), lon_of(-180, 180);
  const GeographicLib::Geodesic& exact = GeographicLib::Geodesic::WGS84();
  std::vector<Pair> list;
  while (list.size() < 4096) {
    const Pair p{std::asin(unit(rng)) * 57.29577951308232, lon_of(rng),
                 std::asin(unit(rng)) * 57.29577951308232, lon_of(rng)};
    double s12 = 0;
    if (keep(exact.Inverse(p.lat1, -p.lon1, p.lat2, -p.lon2, s12))) list.push_back(p);
  }
  return list;
}

const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = PairsWhere([](double arc) { return arc < 170; });
  return pairs;
}

// Point 2 within 1.7 degrees of the antipode of point 1, in a random direction: all past the switch.
const std::vector<Pair>& NearlyAntipodalPairs() {
  static const std::vector<Pair> pairs = [] {
    std::mt19937_64 rng(1780);
    std::uniform_real_distribution<double> unit(-1, 1), lon_of(-180, 180), gap_of(0, 1.7);
    const GeographicLib::Geodesic& exact = GeographicLib::Geodesic::WGS84();
    std::vector<Pair> list;
    while (list.size() < 4096) {
      const double lat1 = std::asin(unit(rng)) * 57.29577951308232;
      const double lon1 = lon_of(rng);
      double lat2 = 0, lon2_east = 0;
      exact.ArcDirect(-lat1, 180 - lon1, 180 * unit(rng), gap_of(rng), lat2, lon2_east);
      list.push_back({lat1, lon1, lat2, -lon2_east});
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
    benchmark::DoNotOptimize(ComputeDistanceBearing(p.lat1, p.lon1, p.lat2, p.lon2, r));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ComputeDistanceBearing);

void GeographicLibInverse(benchmark::State& state, const std::vector<Pair>& pairs) {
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

void BM_GeographicLibInverse(benchmark::State& state) {
  GeographicLibInverse(state, Pairs());
}
BENCHMARK(BM_GeographicLibInverse);

// The whole answer for a switched pair: the refusal tests, the formula up to its verdict, the inverse.
void BM_FindDistanceBearingNearTheAntipode(benchmark::State& state) {
  const std::vector<Pair>& pairs = NearlyAntipodalPairs();
  for (const Pair& p : pairs) {
    if (FindDistanceBearing(p.lat1, p.lon1, p.lat2, p.lon2).method != Method::kExactGeodesic) {
      state.SkipWithError("a nearly antipodal pair is not past the switch");
      return;
    }
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i++ & (pairs.size() - 1)];
    benchmark::DoNotOptimize(FindDistanceBearing(p.lat1, p.lon1, p.lat2, p.lon2));
  }
}
BENCHMARK(BM_FindDistanceBearingNearTheAntipode);

void BM_GeographicLibInverseNearTheAntipode(benchmark::State& state) {
  GeographicLibInverse(state, NearlyAntipodalPairs());
}
BENCHMARK(BM_GeographicLibInverseNearTheAntipode);

// The long path of one pair, which tries some ten geodesics from point 1 (each two or three inverse
// problems along it) where the short path computes one formula: compare with BM_ComputeDistanceBearing.
void BM_LongPathOf(benchmark::State& state) {
  const std::vector<Pair>& pairs = Pairs();
  std::size_t i = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i++ & (pairs.size() - 1)];
    benchmark::DoNotOptimize(LongPathOf(p.lat1, p.lon1, p.lat2, p.lon2));
  }
}
BENCHMARK(BM_LongPathOf);

}  // namespace
