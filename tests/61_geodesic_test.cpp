// Distance and bearings: the refusal tests, the worked examples to the digits the report shows, the
// intermediate values of one computation, the pairs that have no finite value, and where the formula
// hands over to the exact geodesic.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "core/extended.h"
#include "core/geodesic.h"
#include "core/grid_arithmetic.h"
#include "core/long_path.h"
#include "core/number_text.h"

namespace {

struct Shown {
  std::string km, miles, bearing12, bearing21;
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os) {
  *os << s.km << " km, " << s.miles << " mi, " << s.bearing12 << ", " << s.bearing21;
}

// The four numbers as the report writes them: distances with 3 decimals, bearings with 2.
Shown ShownFor(double lat1, double lon1, double lat2, double lon2) {
  DistanceBearing r;
  if (ComputeDistanceBearing(lat1, lon1, lat2, lon2, r) != Refusal::kNone) return {"refused", "", "", ""};
  return {FixedText(r.distance_km, 0, 3), FixedText(r.distance_km / 1.609344_ext, 0, 3),
          FixedText(r.bearing12, 0, 2), FixedText(r.bearing21, 0, 2)};
}

TEST(ComputeDistanceBearing, WorkedExamples) {
  const struct {
    double lat1, lon1, lat2, lon2;
    Shown shown;
  } cases[] = {
      {40, 75, 51.5, 0.125, {"5701.123", "3542.514", "50.55", "288.28"}},
      {-33.9, -18.4, 35.7, -139.7, {"14731.556", "9153.764", "70.40", "254.32"}},
      {0, 0, 0, 90, {"10018.754", "6225.365", "270.00", "90.00"}},
      {40, 179, 40, -179, {"170.784", "106.120", "270.64", "89.36"}},  // the short way across 180
      {45, 90, 46, 90, {"111.142", "69.060", "360.00", "180.00"}},
      {46, 90, 45, 90, {"111.142", "69.060", "180.00", "360.00"}},
      {10, 20, -10, -150, {"18940.143", "11768.859", "90.82", "270.82"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShownFor(c.lat1, c.lon1, c.lat2, c.lon2), c.shown)
        << c.lat1 << ", " << c.lon1 << " to " << c.lat2 << ", " << c.lon2;
}

TEST(ComputeDistanceBearing, IntermediatesOfTheFirstExample) {
  DistanceBearing r;
  DistanceBearingTrace t;
  ASSERT_EQ(ComputeDistanceBearing(40, 75, 51.5, 0.125, r, &t), Refusal::kNone);
  const struct {
    const char* name;
    double value, expected;
  } values[] = {
      {"phi1", t.phi1, 0.698131700798},   {"phi2", t.phi2, 0.898844564777},
      {"dL", t.dL, 1.306815277431},       {"beta1", t.beta1, 0.696478475119},
      {"beta2", t.beta2, 0.897207765873}, {"M", t.M, 0.796843120496},
      {"N", t.N, 0.100364645377},         {"L", t.L, 0.186868991734},
      {"cos d", t.cos_d, 0.626262016532}, {"d", t.d, 0.894047070484},
      {"T", t.T, 1.146783686187},         {"U", t.U, 1.245332967932},
      {"V", t.V, 0.052494032528},         {"X", t.X, 1.297827000460},
      {"Y", t.Y, 1.192838935404},         {"D", t.D, 5.260451291615},
      {"E", t.E, -1.252524033064},        {"A", t.A, 6.588841667510},
      {"F", t.F, -0.998858752612},        {"G", t.G, 0.001922151207},
      {"Q", t.Q, 0.001775838583},         {"t", t.t, 0.767004654271},
      {"h1", t.h1, 0.184762817901},       {"h2", t.h2, 1.066955531952},
  };
  // Each is given to 12 decimals: it must round to them.
  for (const auto& v : values)
    EXPECT_NEAR(v.value, v.expected, 0.5e-12) << v.name;
  EXPECT_NEAR(r.distance_km, 5701.122949, 0.5e-6);
}

TEST(ComputeDistanceBearing, OnOneMeridianTheNorthwardBearingIs360) {
  DistanceBearing r;
  DistanceBearingTrace t;
  ASSERT_EQ(ComputeDistanceBearing(45, 90, 46, 90, r, &t), Refusal::kNone);
  // The raw azimuth is the extended 2 pi, stored just below it, so the normalisation keeps it.
  EXPECT_EQ(t.z12, static_cast<double>(6.28318530717958647703_ext));
  EXPECT_LT(Extended(t.z12), 6.28318530717958647703_ext);
  EXPECT_EQ(FixedText(r.bearing12, 0, 2), "360.00");
  EXPECT_EQ(FixedText(r.bearing21, 0, 2), "180.00");

  // Two squares in the same column have centres on one meridian.
  const GridCentreValue south = GridCentreOf("FN31PR");
  const GridCentreValue north = GridCentreOf("FN35PM");
  ASSERT_EQ(south.lon, north.lon);
  EXPECT_EQ(ShownFor(south.lat, south.lon, north.lat, north.lon).bearing12, "360.00");
  EXPECT_EQ(ShownFor(south.lat, south.lon, north.lat, north.lon).bearing21, "180.00");
  EXPECT_EQ(ShownFor(north.lat, north.lon, south.lat, south.lon).bearing12, "180.00");
  EXPECT_EQ(ShownFor(north.lat, north.lon, south.lat, south.lon).bearing21, "360.00");
}

// The exact geodesic gives due north as 360 too, on a meridian and over a pole, and never -0.
TEST(ExactDistanceBearing, DueNorthIs360AsInTheFormula) {
  EXPECT_EQ(ExactDistanceBearing(45, 90, 46, 90).bearing12, 360);
  EXPECT_EQ(ExactDistanceBearing(46, 90, 45, 90).bearing21, 360);
  const DistanceBearingAnswer over_the_pole = FindDistanceBearing(0, 0, 0.5, 180);
  EXPECT_EQ(over_the_pole.method, Method::kExactGeodesic);
  EXPECT_EQ(over_the_pole.result.bearing12, 360);
  EXPECT_EQ(over_the_pole.result.bearing21, 360);
  const double azimuths[] = {0, -0.0, 360, -180, 180, -90, 540, 1e-300};
  const double bearings[] = {360, 360, 360, 180, 180, 270, 180, 1e-300};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(BearingOfAzimuth(azimuths[i]), bearings[i]) << azimuths[i];
}

// The long path is a geodesic through both points: the line from point 1 on its bearing reaches point
// 2 after its length, to 1 mm, arriving on its back bearing turned round; and it goes the long way,
// leaving near the reversed short-path bearing. Pairs from 1 km to nearly antipodal, over a pole,
// across 180, on the equator and on a meridian (West positive, as the program has them).
TEST(LongPathOf, IsTheGeodesicThroughPointTwoTheLongWayRound) {
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  const struct {
    double lat1, lon1, lat2, lon2;
  } pairs[] = {
      {41.729166666666664, 72.708333333333329, 51.5, -1},  // FN31PR to IO91
      {40, 75, 51.5, 0.125},
      {-33.9, -18.4, 35.7, -139.7},
      {60, -10, 60.005, -10.01},  // under 1 km: the long path's bearing is far from the reversed one
      {45, 7, 45.3, 7.4},
      {10, 179.5, 12, -179.5},
      {89, 0, 88, 170},
      {0, 0, 0, 90},
      {0, 0, 45, 0},
      {10, 20, -9.8, -159.5},  // nearly antipodal
      {0, 0, 0.3, 179.2},
      {-70, 30, 71, -149.7},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(::testing::Message() << p.lat1 << ", " << p.lon1 << " to " << p.lat2 << ", " << p.lon2);
    const DistanceBearing path = LongPathOf(p.lat1, p.lon1, p.lat2, p.lon2);
    double short_m = 0, azi1 = 0, azi2 = 0;
    wgs84.Inverse(p.lat1, -p.lon1, p.lat2, -p.lon2, short_m, azi1, azi2);
    EXPECT_GT(path.distance_km * 1000, short_m);
    double lat = 0, lon = 0, azi = 0, miss = 0;
    wgs84.Direct(p.lat1, -p.lon1, path.bearing12, path.distance_km * 1000, lat, lon, azi);
    wgs84.Inverse(lat, lon, p.lat2, -p.lon2, miss);
    EXPECT_LT(miss, 1e-3);
    EXPECT_NEAR(std::remainder(azi + 180 - path.bearing21, 360), 0, 1e-6);
    EXPECT_GT(path.bearing12, 0);
    EXPECT_LE(path.bearing12, 360);
    EXPECT_GT(path.bearing21, 0);
    EXPECT_LE(path.bearing21, 360);
    // Not the short path found again the other way: it leaves within 90 degrees of the reversed one.
    EXPECT_LT(std::fabs(std::remainder(path.bearing12 - azi1 - 180, 360)), 90);
  }
  // Along the equator and a meridian it is the rest of the circle, due north as 360.
  const DistanceBearing meridian = LongPathOf(0, 0, 45, 0);
  EXPECT_EQ(meridian.bearing12, 180);
  EXPECT_EQ(FixedText(meridian.bearing21, 1, 2), "360.00");
  EXPECT_EQ(FixedText(LongPathOf(0, 0, 0, 90).distance_km, 1, 3), "30056.263");
}

TEST(ComputeDistanceBearing, OnTheEquatorTheBearingsAreDueWestAndEast) {
  DistanceBearing r;
  DistanceBearingTrace t;
  ASSERT_EQ(ComputeDistanceBearing(0, 0, 0, 90, r, &t), Refusal::kNone);
  EXPECT_EQ(t.M, 0.0);
  EXPECT_EQ(t.N, 0.0);
  EXPECT_NEAR(r.bearing12, 270, 1e-12);
  EXPECT_NEAR(r.bearing21, 90, 1e-12);
}

TEST(RefusalOf, ExactTestsInTheirOrder) {
  const double z = 0.0;
  const struct {
    double lat1, lon1, lat2, lon2;
    Refusal refusal;
  } cases[] = {
      {0, 0, 0, 180, Refusal::kAntipodal},  // -0 equals 0
      {z, z, -z, -180, Refusal::kAntipodal},
      {10, 20, -10, -160, Refusal::kAntipodal},
      {-10, -160, 10, 20, Refusal::kAntipodal},
      {90, 0, -90, 180, Refusal::kAntipodal},  // antipodal is tested before both poles
      {45, 90, 45, 90, Refusal::kCoincident},
      {-z, z, z, -z, Refusal::kCoincident},
      {90, 10, 90, 10, Refusal::kCoincident},  // coincident is tested before both poles
      {90, 0, 90, 45, Refusal::kSamePole},
      {90, 0, -90, 0, Refusal::kOppositePoles},
      {-90, 30, -90, -100, Refusal::kSamePole},
      {-90, 30, 90, -100, Refusal::kOppositePoles},
      {10, 20, -10, -150, Refusal::kNone},
      {40, 180, 40, -180, Refusal::kNone},  // the same point, but not as written
      {90, 0, 89.999999, 0, Refusal::kNone},
      {10, 20, 10, std::nextafter(20.0, 21.0), Refusal::kNone},
      // The longitude difference is formed in extended precision: in doubles these two would be 180
      // apart, in extended precision they are not ...
      {10, 1e-17, -10, -180, Refusal::kNone},
      // ... while here even the extended difference rounds to 180.
      {10, 1e-30, -10, -180, Refusal::kAntipodal},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RefusalOf(c.lat1, c.lon1, c.lat2, c.lon2), c.refusal)
        << c.lat1 << ", " << c.lon1 << " to " << c.lat2 << ", " << c.lon2;
}

// The formula has no value for these; the answer refuses the near ones and hands the far ones to the
// exact geodesic.
TEST(ComputeDistanceBearing, PairsWithoutAFiniteValueAreTooCloseOrExact) {
  const struct {
    double lat1, lon1, lat2, lon2;
    bool as_coincident;
  } cases[] = {
      {40, 180, 40, -180, true},      // one point, written 360 degrees apart
      {10, 20, 10, 20 + 1e-9, true},  // 0.1 mm apart: cos d is exactly 1
      {10, 20, 10 + 1e-9, 20, true},      {-89.5, 0, -89.5 + 1e-12, 1e-10, true},
      {10, 20, -10, -159.9999999, false},  // 1 - L is 0
      {10, 1e-17, -10, -180, false},      {0, 0, 1e-300, 180, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lat1) + ", " + std::to_string(c.lon1) + " to " + std::to_string(c.lat2) +
                 ", " + std::to_string(c.lon2));
    ASSERT_EQ(RefusalOf(c.lat1, c.lon1, c.lat2, c.lon2), Refusal::kNone);
    DistanceBearing r{1, 2, 3};
    EXPECT_EQ(ComputeDistanceBearing(c.lat1, c.lon1, c.lat2, c.lon2, r),
              c.as_coincident ? Refusal::kTooClose : Refusal::kNearlyAntipodal);
    EXPECT_EQ(r.distance_km, 1);  // untouched
    EXPECT_EQ(r.bearing12, 2);
    EXPECT_EQ(r.bearing21, 3);

    const DistanceBearingAnswer answer = FindDistanceBearing(c.lat1, c.lon1, c.lat2, c.lon2);
    if (c.as_coincident) {
      EXPECT_EQ(answer.refusal, Refusal::kTooClose);
    } else {
      EXPECT_EQ(answer.refusal, Refusal::kNone);
      EXPECT_EQ(answer.method, Method::kExactGeodesic);
      EXPECT_NEAR(answer.result.distance_km, 20003.93, 0.01);  // half a meridian, near enough
    }
  }
}

// Near the two ends of the range of distances, every answer is finite, with bearings in [0, 360] and a
// distance no longer than half a meridian; only points too close for any bearing are refused, and the
// nearly antipodal ones are never refused.
TEST(FindDistanceBearing, NearlyCoincidentAndNearlyAntipodalPairsGiveNoNonFiniteValue) {
  std::mt19937_64 rng(61);
  std::uniform_real_distribution<double> unit(-1, 1), lon_of(-180, 180);
  int too_close = 0, by_formula = 0, by_exact = 0;
  for (int exponent = 3; exponent <= 16; ++exponent) {
    const double offset = std::pow(10.0, -exponent);
    for (int i = 0; i < 300; ++i) {
      const double lat1 = std::asin(unit(rng)) * 57.29577951308232;
      const double lon1 = lon_of(rng);
      for (const bool antipodal : {false, true}) {
        const double lat2 = (antipodal ? -lat1 : lat1) + offset * unit(rng);
        const double lon2 = (antipodal ? (lon1 > 0 ? lon1 - 180 : lon1 + 180) : lon1) + offset * unit(rng);
        if (RefusalOf(lat1, lon1, lat2, lon2) != Refusal::kNone) continue;
        const DistanceBearingAnswer answer = FindDistanceBearing(lat1, lon1, lat2, lon2);
        if (answer.refusal == Refusal::kNone) {
          ++(answer.method == Method::kFormula ? by_formula : by_exact);
          const DistanceBearing& r = answer.result;
          ASSERT_TRUE(std::isfinite(r.distance_km));
          ASSERT_GE(r.distance_km, 0)
              << std::hexfloat << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
          ASSERT_LE(r.distance_km, 20003.9315)
              << std::hexfloat << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
          ASSERT_GE(r.bearing12, 0);
          ASSERT_LE(r.bearing12, 360);
          ASSERT_GE(r.bearing21, 0);
          ASSERT_LE(r.bearing21, 360);
          // Every nearly antipodal pair here is well inside the switch.
          EXPECT_EQ(answer.method == Method::kExactGeodesic, antipodal)
              << std::hexfloat << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
        } else {
          EXPECT_EQ(answer.refusal, Refusal::kTooClose);
          EXPECT_FALSE(antipodal) << std::hexfloat << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
          ++too_close;
        }
      }
    }
  }
  // Every kind of answer must have been reached.
  EXPECT_GT(too_close, 1000);
  EXPECT_GT(by_formula, 1000);
  EXPECT_GT(by_exact, 3000);
}

// The distance alone is the distance with the bearings, to the bit, with the same refusal and method:
// the refusals of both ends (too close, written 360 degrees apart, 1 - L zero), both sides of the
// switch, pairs anywhere, and shells from 1 degree to 1e-15 around both ends.
TEST(FindDistance, IsFindDistanceBearingsDistanceWithItsRefusals) {
  std::vector<std::array<double, 4>> pairs = {{0, 0, 0, 180},
                                              {45, 90, 45, 90},
                                              {90, 0, -90, 0},
                                              {90, 0, 90, 45},
                                              {10, 20, 10, 20 + 1e-9},
                                              {40, 180, 40, -180},
                                              {10, 20, -10, -159.9999999},
                                              {10, 1e-17, -10, -180},
                                              {0, 0, 1e-300, 180},
                                              {0, 0, 0, 178.2},
                                              {0, 0, 0, 178.25},
                                              {89.99, 0, 89.99, 1e300},
                                              {41.714, 72.727, -33.5, -151.25}};
  std::mt19937_64 rng(1781);
  std::uniform_real_distribution<double> unit(-1, 1), lon_of(-180, 180);
  for (int i = 0; i < 2000; ++i)
    pairs.push_back({std::asin(unit(rng)) * 57.29577951308232, lon_of(rng),
                     std::asin(unit(rng)) * 57.29577951308232, lon_of(rng)});
  for (int exponent = 0; exponent <= 15; ++exponent)
    for (int i = 0; i < 200; ++i) {
      const double offset = std::pow(10.0, -exponent), lat = std::asin(unit(rng)) * 57.29577951308232,
                   lon = lon_of(rng);
      pairs.push_back({lat, lon, lat + offset * unit(rng), lon + offset * unit(rng)});
      pairs.push_back({lat, lon, -lat + offset * unit(rng), lon + 180 + offset * unit(rng)});
    }
  int refused = 0, exact = 0;
  for (const auto& [lat1, lon1, lat2, lon2] : pairs) {
    if (std::fabs(lat2) > 90) continue;
    const DistanceBearingAnswer full = FindDistanceBearing(lat1, lon1, lat2, lon2),
                                alone = FindDistance(lat1, lon1, lat2, lon2);
    SCOPED_TRACE(::testing::Message()
                 << std::hexfloat << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2);
    ASSERT_EQ(alone.refusal, full.refusal);
    if (full.refusal != Refusal::kNone) {
      ++refused;
      continue;
    }
    ASSERT_EQ(alone.method, full.method);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(alone.result.distance_km),
              std::bit_cast<std::uint64_t>(full.result.distance_km));
    exact += full.method == Method::kExactGeodesic;
  }
  EXPECT_GT(refused, 500);  // the shells reach the points too close for bearings
  EXPECT_GT(exact, 1000);
}

// The answer passes the exact refusals on as they are, and where the formula is trusted gives its
// result to the last bit; the switch sits at T = d / sin d = 100, about 1.78 degrees (of the auxiliary
// sphere) short of the antipode.
TEST(FindDistanceBearing, RefusalsAsTheyWereAndTheFormulaUntouchedUpToTheSwitch) {
  const struct {
    double lat1, lon1, lat2, lon2;
    Refusal refusal;
    bool zero_distance;  // which of the two messages it gets
  } refused[] = {
      {0, 0, 0, 180, Refusal::kAntipodal, false},        {45, 90, 45, 90, Refusal::kCoincident, true},
      {90, 0, -90, 0, Refusal::kOppositePoles, false},   {90, 0, 90, 45, Refusal::kSamePole, true},
      {10, 20, 10, 20 + 1e-9, Refusal::kTooClose, true},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::to_string(c.lat1) + ", " + std::to_string(c.lon1) + " to " + std::to_string(c.lat2) +
                 ", " + std::to_string(c.lon2));
    const Refusal refusal = FindDistanceBearing(c.lat1, c.lon1, c.lat2, c.lon2).refusal;
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(RefusedAsZeroDistance(refusal), c.zero_distance);
  }

  std::mt19937_64 rng(1780);
  std::uniform_real_distribution<double> unit(-1, 1), lon_of(-180, 180);
  int by_formula = 0, by_exact = 0;
  for (int i = 0; i < 4000; ++i) {
    // Half the pairs anywhere, half within 3 degrees of the antipode, so both sides of the switch are
    // well filled.
    const double lat1 = std::asin(unit(rng)) * 57.29577951308232;
    const double lon1 = lon_of(rng);
    const bool near_antipode = i % 2 == 1;
    const double lat2 = near_antipode ? -lat1 + 3 * unit(rng) : std::asin(unit(rng)) * 57.29577951308232;
    const double lon2 = near_antipode ? std::remainder(lon1 + 180 + 3 * unit(rng), 360.0) : lon_of(rng);
    if (std::fabs(lat2) > 90 || RefusalOf(lat1, lon1, lat2, lon2) != Refusal::kNone) continue;
    DistanceBearing formula;
    DistanceBearingTrace trace;
    const Refusal by_formula_alone = ComputeDistanceBearing(lat1, lon1, lat2, lon2, formula, &trace);
    const bool trusted = by_formula_alone == Refusal::kNone;
    EXPECT_TRUE(trusted || by_formula_alone == Refusal::kNearlyAntipodal);
    const DistanceBearingAnswer answer = FindDistanceBearing(lat1, lon1, lat2, lon2);
    ASSERT_EQ(answer.refusal, Refusal::kNone);
    EXPECT_EQ(trusted, trace.T <= 100) << lat1 << ", " << lon1 << " to " << lat2 << ", " << lon2;
    if (trusted) {
      ++by_formula;
      EXPECT_EQ(answer.method, Method::kFormula);
      EXPECT_EQ(answer.result.distance_km, formula.distance_km);
      EXPECT_EQ(answer.result.bearing12, formula.bearing12);
      EXPECT_EQ(answer.result.bearing21, formula.bearing21);
    } else {
      ++by_exact;
      EXPECT_EQ(answer.method, Method::kExactGeodesic);
      EXPECT_GT(answer.result.distance_km, 19700);
    }
  }
  EXPECT_GT(by_formula, 2500);
  EXPECT_GT(by_exact, 400);

  // Along the equator d is the longitude difference, and T = 100 falls at 178.218 degrees: the formula
  // keeps 178.2 and hands over 178.25.
  DistanceBearing r;
  DistanceBearingTrace trace;
  ASSERT_EQ(ComputeDistanceBearing(0, 0, 0, 178.2, r, &trace), Refusal::kNone);
  EXPECT_LT(trace.T, 100);
  EXPECT_EQ(FindDistanceBearing(0, 0, 0, 178.2).method, Method::kFormula);
  EXPECT_EQ(ComputeDistanceBearing(0, 0, 0, 178.25, r, &trace), Refusal::kNearlyAntipodal);
  EXPECT_GT(trace.T, 100);
  EXPECT_EQ(FindDistanceBearing(0, 0, 0, 178.25).method, Method::kExactGeodesic);
}

TEST(QuadrantArcTangent, EveryRowOfItsTable) {
  const double pi = 3.141592653589793;
  const double z = 0.0;
  const struct {
    double y, x, angle;
  } cases[] = {
      {1, 1, pi / 4},  {-1, 1, -pi / 4},    {z, 1, 0},
      {-z, 1, 0},      {1, -1, 3 * pi / 4}, {-1, -1, -3 * pi / 4},
      {z, -1, pi},     {-z, -1, pi},        {1, z, pi / 2},
      {1, -z, pi / 2}, {-1, z, -pi / 2},    {-1, -z, -pi / 2},
      {z, z, pi / 2},  {-z, -z, pi / 2},    {2, -1e-300, 1.5707963267948966},
  };
  for (const auto& c : cases) {
    const double angle = QuadrantArcTangent(c.y, c.x);
    EXPECT_DOUBLE_EQ(angle, c.angle) << c.y << ", " << c.x;
    EXPECT_FALSE(std::signbit(angle) && angle == 0) << "a zero angle is +0: " << c.y << ", " << c.x;
  }
}

TEST(ArcCosine, ExactAtItsThreeSpecialPointsAndOrdinaryElsewhere) {
  EXPECT_EQ(ArcCosine(0), 1.5707963267948966);
  EXPECT_EQ(ArcCosine(-0.0), 1.5707963267948966);
  EXPECT_EQ(ArcCosine(1), 0);
  EXPECT_EQ(ArcCosine(-1), 3.141592653589793);
  for (const double x : {0.5, -0.5, 0.999999, -0.999999, 1e-10})
    EXPECT_NEAR(ArcCosine(x), std::acos(x), 1e-15) << x;
  EXPECT_TRUE(std::isnan(ArcCosine(1.0000000000000002)));
  EXPECT_NEAR(TangentOf(0.5), std::tan(0.5), 1e-16);
  EXPECT_TRUE(std::signbit(TangentOf(-0.0)));
}

}  // namespace
