// Inverse geodesic problem on WGS-84 by the second-order Forsythe-Andoyer-Lambert formula.
//
// Notation. Angles in radians, longitudes West positive, point 1 to point 2. Every name below is one
// stored double; its right-hand side is one expression evaluated in Extended (64-bit significand)
// with extended constants, and rounded to a double once, when it is stored (Stored()).
//   phi1, phi2     geodetic latitudes
//   dL             Lon1 - Lon2: the longitude difference, positive when point 2 lies east of point 1
//   beta1, beta2   reduced latitudes, atan((1 - f) tan phi)
//   M, N           (beta1 + beta2) / 2 and (beta2 - beta1) / 2
//   sM cM sN cN    sin M, cos M, sin N, cos N
//   s              sin(dL / 2)
//   L              sin^2(d / 2), the haversine of d
//   cos_d, d, sin_d  the angular distance d on the auxiliary sphere
//   T = d / sin d, U and V the two latitude terms, X = U + V, Y = U - V, D = 4 T^2, E = -2 cos d,
//   A = -D E       the coefficients of the distance series in f/4 and f^2/64
//   F, G           the factors of the longitude correction Q = -(F G / 4) tan dL (Q stays extended)
//   t              tan((dL + Q) / 2), half the longitude difference on the auxiliary sphere
//   h1, h2         the half-angle sums: z12 = h2 - h1 and z21 = -h2 - h1, modulo 2 pi
//   z12, z21       the azimuths at point 1 and at point 2, brought into [0, 2 pi)
#include "core/geodesic.h"

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <initializer_list>

#include "core/constants.h"
#include "core/extended.h"
#include "core/longitude.h"

namespace {

using wgs84::kA;
using wgs84::kF2Over64;
using wgs84::kHalfF;
using wgs84::kOneMinusF;
using wgs84::kQuarterF;

double Stored(const Extended& value) {
  return static_cast<double>(value);
}

// A named quantity of the formula: its value is always a double (Store rounds it once), but it is read
// back as an Extended, so each step below evaluates in extended precision exactly as written.
using Named = Extended;
Named Store(const Extended& value) {
  return Stored(value);
}

// The circular functions of the formula take and give doubles: every argument is a stored double
// already, and the results are accurate far beyond what the formula needs. The extended-precision
// library functions would cost several times as much for no visible digit.
Extended Sin(const Extended& x) {
  return std::sin(static_cast<double>(x));
}
Extended Cos(const Extended& x) {
  return std::cos(static_cast<double>(x));
}
Extended Atan(const Extended& x) {
  return std::atan(static_cast<double>(x));
}

// The longest geodesic on WGS-84, half a meridian. Near the antipodes the second-order formula breaks
// down and can give a negative distance or one longer than this; such a pair is as nearly antipodal
// as the ones it cannot compute at all.
const Extended kLongestGeodesicKm = 20003.931458623_ext;

// Beyond this T = d / sin d (an arc within 1.78 degrees of the antipode) the series of the formula no
// longer converges well enough: 0, 0 to 0.01, 179.99 comes out 342 km short with its bearings turned
// round. Every pair with an error over 1 km or 0.5 degree lies beyond it.
const Extended kLargestTrustedT = 100;

bool AllFinite(std::initializer_list<double> values) {
  for (double value : values)
    if (!std::isfinite(value)) return false;
  return true;
}

// One turn at a time, comparing the stored double with the extended 2 pi: the double nearest to a
// northward 2 pi lies just below it and stays, as 360 degrees.
double NormalisedAzimuth(double z) {
  while (z < 0 || z >= kTwoPi)
    z = z < kTwoPi ? Stored(z + kTwoPi) : Stored(z - kTwoPi);
  return z;
}

}  // namespace

double TangentOf(double x) {
  return Stored(Sin(x) / Cos(x));
}

double ArcCosine(double x) {
  if (x == 0) return Stored(kHalfPi);
  if (x == 1) return 0;
  if (x == -1) return Stored(kPi);
  const Extended xl = x;
  return Stored(kHalfPi - Atan(xl / Sqrt(1 - xl * xl)));
}

double QuadrantArcTangent(double y, double x) {
  const auto arctan = [&] { return Atan(Extended(y) / x); };
  if (x > 0) return y == 0 ? 0 : Stored(arctan());
  if (x < 0) {
    if (y > 0) return Stored(arctan() + kPi);
    if (y < 0) return Stored(arctan() - kPi);
    return Stored(kPi);
  }
  return y < 0 ? Stored(-kHalfPi) : Stored(kHalfPi);
}

Refusal RefusalOf(double lat1, double lon1, double lat2, double lon2) {
  if (lat2 == -lat1 && Abs(Extended(lon2) - lon1) == 180) return Refusal::kAntipodal;
  if (lat2 == lat1 && lon2 == lon1) return Refusal::kCoincident;
  if (std::fabs(lat2) == 90 && std::fabs(lat1) == 90)
    return lat2 == lat1 ? Refusal::kSamePole : Refusal::kOppositePoles;
  return Refusal::kNone;
}

bool RefusedAsZeroDistance(Refusal refusal) {
  return refusal == Refusal::kCoincident || refusal == Refusal::kSamePole || refusal == Refusal::kTooClose;
}

namespace {

// The formula, with its bearings or (kBearings false) without the steps only they take: t, h1, h2 and
// the azimuths are left out, and `result`'s bearings are not set. The refusals are the same either
// way: once Q is finite, every step after it is (t is the tangent of a finite double, whose cosine is
// never zero; h1 and h2 are arctangents of finite values), so those steps never decide one.
template <bool kBearings>
Refusal Formula(double lat1, double lon1, double lat2, double lon2, DistanceBearing& result,
                DistanceBearingTrace* trace) {
  const Named phi1 = Store(kRadPerDeg * lat1);
  const Named phi2 = Store(kRadPerDeg * lat2);
  const Named dL = Store((static_cast<Named>(lon1) - lon2) * kRadPerDeg);
  const Named beta1 = Store(Atan((Sin(phi1) * kOneMinusF) / Cos(phi1)));
  const Named beta2 = Store(Atan((Sin(phi2) * kOneMinusF) / Cos(phi2)));
  const Named M = Store((beta1 + beta2) / 2);
  const Named N = Store((beta2 - beta1) / 2);
  const Named sM = Store(Sin(M));
  const Named cM = Store(Cos(M));
  const Named sN = Store(Sin(N));
  const Named cN = Store(Cos(N));
  const Named s = Store(Sin(dL / 2));
  const Named L = Store(sN * sN + (s * s) * (cN * cN - sM * sM));
  const Named cos_d = Store(1 - 2 * L);
  const Named d = ArcCosine(Stored(cos_d));
  const Named sin_d = Store(Sin(d));
  const Named T = Store(d / sin_d);
  const Named U = Store(2 * sM * sM * cN * cN / (1 - L));
  const Named V = Store(2 * sN * sN * cM * cM / L);
  const Named D = Store(4 * T * T);
  const Named X = Store(U + V);
  const Named E = Store(-2 * cos_d);
  const Named Y = Store(U - V);
  const Named A = Store(-D * E);
  const Named distance_km =
      Store(kA * sin_d *
            ((T - (T * X - Y) * kQuarterF) +
             (((T - (A + E) / 2) * X + A) * X + (-2 * D + E * Y) * Y + D * X * Y) * kF2Over64));
  const Named F = Store((4 - X) * E + 2 * Y);
  const Named G = Store(kHalfF * T + (32 * T + (A - 20 * T) * X - (D + 2) * 2 * Y) * kF2Over64);
  const Extended Q = -(F * G / 4) * TangentOf(Stored(dL));  // not stored
  Named t = 0, h1 = 0, h2 = 0, z12 = 0, z21 = 0;
  if constexpr (kBearings) {
    t = TangentOf(Stored((Q + dL) / 2));
    h1 = QuadrantArcTangent(Stored(sN), Stored(cM * t));
    h2 = QuadrantArcTangent(Stored(cN), Stored(sM * t));
    z12 = Store((kTwoPi + h2) - h1);
    z21 = Store((kTwoPi - h2) - h1);
  }

  const DistanceBearingTrace steps{
      Stored(phi1), Stored(phi2),  Stored(dL),  Stored(beta1), Stored(beta2), Stored(M), Stored(N),
      Stored(sM),   Stored(cM),    Stored(sN),  Stored(cN),    Stored(s),     Stored(L), Stored(cos_d),
      Stored(d),    Stored(sin_d), Stored(T),   Stored(U),     Stored(V),     Stored(D), Stored(X),
      Stored(E),    Stored(Y),     Stored(A),   Stored(F),     Stored(G),     Stored(Q), Stored(t),
      Stored(h1),   Stored(h2),    Stored(z12), Stored(z21)};
  if (trace != nullptr) *trace = steps;
  // A step without a finite value (0/0 for points less than about 0.1 m apart or written 360 degrees
  // apart, a zero 1 - L or a cos d below -1 for nearly antipodal points) shows in one of these; the
  // haversine L tells which end of the range of distances the pair is at.
  if (!AllFinite({steps.phi1,  steps.phi2, steps.dL, steps.beta1, steps.beta2,
                  steps.M,     steps.N,    steps.sM, steps.cM,    steps.sN,
                  steps.cN,    steps.s,    steps.L,  steps.cos_d, steps.d,
                  steps.sin_d, steps.T,    steps.U,  steps.V,     steps.D,
                  steps.X,     steps.E,    steps.Y,  steps.A,     Stored(distance_km),
                  steps.F,     steps.G,    steps.Q,  steps.t,     steps.h1,
                  steps.h2,    steps.z12,  steps.z21})) {
    return L < 0.5 ? Refusal::kTooClose : Refusal::kNearlyAntipodal;
  }
  // The range test stays behind the switch as a second guard: 48.999556925675904, -136.29394688920007
  // to -48.99956659640166, 43.706056990001414 came out 1.351 km long instead of half the globe.
  if (steps.T > kLargestTrustedT ||
      (steps.L >= 0.5 && (distance_km < 0 || distance_km > kLongestGeodesicKm))) {
    return Refusal::kNearlyAntipodal;
  }

  result.distance_km = Stored(distance_km);
  if constexpr (kBearings) {
    result.bearing12 = Stored(NormalisedAzimuth(Stored(z12)) / kRadPerDeg);
    result.bearing21 = Stored(NormalisedAzimuth(Stored(z21)) / kRadPerDeg);
  }
  return Refusal::kNone;
}

}  // namespace

Refusal ComputeDistanceBearing(double lat1, double lon1, double lat2, double lon2, DistanceBearing& result,
                               DistanceBearingTrace* trace) {
  return Formula<true>(lat1, lon1, lat2, lon2, result, trace);
}

// Due north is 360, as the formula gives it on a meridian, so that every method shows it alike; -0
// (due north over a pole, 0, 0 to 0.5, 180) is due north too.
double BearingOfAzimuth(double azimuth) {
  if (azimuth <= 0) return azimuth + 360;
  return azimuth > 360 ? azimuth - 360 : azimuth;
}

// GeographicLib takes longitudes East positive, and gives the azimuth at point 2 onward along the
// line; the bearing back to point 1 is its opposite.
DistanceBearing ExactDistanceBearing(double lat1, double lon1, double lat2, double lon2) {
  double s12_m = 0, azi1 = 0, azi2 = 0;
  GeographicLib::Geodesic::WGS84().Inverse(lat1, EastFromWest(lon1), lat2, EastFromWest(lon2), s12_m, azi1,
                                           azi2);
  return {s12_m / 1000, BearingOfAzimuth(azi1), BearingOfAzimuth(azi2 + 180)};
}

namespace {

template <bool kBearings>
DistanceBearingAnswer Find(double lat1, double lon1, double lat2, double lon2) {
  DistanceBearingAnswer answer;
  answer.refusal = RefusalOf(lat1, lon1, lat2, lon2);
  if (answer.refusal != Refusal::kNone) return answer;
  // Points too close have no bearings worth showing, whatever the exact distance.
  answer.refusal = Formula<kBearings>(lat1, lon1, lat2, lon2, answer.result, nullptr);
  if (answer.refusal != Refusal::kNearlyAntipodal) return answer;
  answer.refusal = Refusal::kNone;
  answer.method = Method::kExactGeodesic;
  answer.result = ExactDistanceBearing(lat1, lon1, lat2, lon2);
  return answer;
}

}  // namespace

DistanceBearingAnswer FindDistanceBearing(double lat1, double lon1, double lat2, double lon2) {
  return Find<true>(lat1, lon1, lat2, lon2);
}

DistanceBearingAnswer FindDistance(double lat1, double lon1, double lat2, double lon2) {
  return Find<false>(lat1, lon1, lat2, lon2);
}
