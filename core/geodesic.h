// Distance and bearings on the WGS-84 ellipsoid by the second-order Forsythe-Andoyer-Lambert
// formula, and by the exact geodesic near the antipode, as pure functions of the two points. Degrees
// in, longitudes West positive.
#pragma once

#include "core/constants.h"
#include "core/extended.h"

// Why a pair has no answer from the formula. The exact tests of RefusalOf come first; the formula
// itself gives kTooClose and kNearlyAntipodal.
enum class Refusal {
  kNone,             // the pair has an answer
  kAntipodal,        // latitudes opposite and longitudes 180 apart, as written
  kCoincident,       // the same point, as written
  kSamePole,         // both points on one pole, at other longitudes
  kOppositePoles,    // one point on each pole, at longitudes not 180 apart
  kTooClose,         // points under about 0.1 m apart, or one point written 360 degrees apart: a zero
                     // distance without bearings
  kNearlyAntipodal,  // beyond what the formula's series can be trusted with: FindDistanceBearing
                     // answers these by the exact geodesic, so never refuses with this one
};

// The exact-equality refusal tests, in their order: antipodal, coincident, both on a pole.
Refusal RefusalOf(double lat1, double lon1, double lat2, double lon2);
// The message a refusal gets on every face: a zero distance (coincident, the same pole, too close to
// have bearings) rather than antipodal points (antipodal, opposite poles).
bool RefusedAsZeroDistance(Refusal refusal);

struct DistanceBearing {
  double distance_km = 0;
  double bearing12 = 0;  // initial bearing at point 1 toward point 2, degrees from true north
  double bearing21 = 0;  // initial bearing at point 2 toward point 1
};

// Every stored quantity of one computation, in radians where it is an angle (names as in the
// notation at the head of geodesic.cpp). Filled for tracing and tests; the report does not need it.
struct DistanceBearingTrace {
  double phi1 = 0, phi2 = 0, dL = 0, beta1 = 0, beta2 = 0, M = 0, N = 0;
  double sM = 0, cM = 0, sN = 0, cN = 0, s = 0, L = 0, cos_d = 0, d = 0, sin_d = 0;
  double T = 0, U = 0, V = 0, D = 0, X = 0, E = 0, Y = 0, A = 0;
  double F = 0, G = 0, Q = 0;  // Q is kept extended by the formula; shown here rounded
  double t = 0, h1 = 0, h2 = 0, z12 = 0, z21 = 0;
};

// The formula itself, for a pair RefusalOf passed. Returns kNone with `result` filled, or, leaving
// `result` unchanged, where the formula cannot be trusted: kNearlyAntipodal for a pair with T = d /
// sin d above 100, or one that came out negative or longer than half a meridian; and where a quantity
// of the computation is not finite (the same point written 360 degrees apart, points closer than
// about 0.1 m, nearly antipodal points), whichever end of the range of distances the pair is at:
// kTooClose for points nearer than a quarter of the globe apart, kNearlyAntipodal for the others.
// Bearings are in [0, 360]: a due-north bearing is 2 pi just rounded below the
// extended 2 pi, which divides to 360 (the report shows it as 360.00). `trace`, when given, receives
// the intermediates.
Refusal ComputeDistanceBearing(double lat1, double lon1, double lat2, double lon2, DistanceBearing& result,
                               DistanceBearingTrace* trace = nullptr);

// How an answer was computed.
enum class Method {
  kFormula,        // the second-order Forsythe-Andoyer-Lambert formula (ComputeDistanceBearing)
  kExactGeodesic,  // GeographicLib's Geodesic::WGS84().Inverse, for the pairs the formula cannot do
};

struct DistanceBearingAnswer {
  Refusal refusal = Refusal::kNone;  // anything else: no answer, `method` and `result` mean nothing
  Method method = Method::kFormula;
  DistanceBearing result;
};

// The distance and both bearings between two points, as every face of the program shows them: the
// refusals first, then the formula, and the exact geodesic where the formula breaks down.
//
// Arguments: geodetic latitudes in degrees, North positive, in [-90, 90]; longitudes in degrees, West
// positive and East negative (the opposite of GeographicLib's East-positive convention), any value.
// The result: `distance_km` in kilometres along the geodesic, in [0, 20003.931458623] (half a
// meridian); `bearing12` the initial bearing at point 1 toward point 2, `bearing21` the one at point 2
// back toward point 1, degrees clockwise from true north, in (0, 360]: a due-north bearing is 360 in
// every method, as the formula gives it on one meridian.
//
// Refusals: the exact tests of RefusalOf, unchanged; and kTooClose for points under about
// 0.1 m apart, where cos d rounds to 1 and the bearings mean nothing (10, 20 to 10, 20 + 1e-9), or the
// same point written 360 degrees apart (40, 180 to 40, -180).
//
// The switch. The formula's series is in f and f^2 with coefficients that grow as T = d / sin d, which
// goes to infinity at the antipode. Where T > 100 (d within 1.78 degrees of 180, cos d < -0.99952)
// the pair is computed by GeographicLib's Geodesic::WGS84().Inverse instead, and so is every nearly
// antipodal pair whose formula result has a quantity that is not finite (10, 20 to -10, -159.9999999
// makes 1 - L zero) or a distance that is negative or beyond half a meridian (48.999556925675904,
// -136.29394688920007 to -48.99956659640166, 43.706056990001414 came out 1.351 km). Those pairs
// showed the need: 0, 0 to 0.01, 179.99 came out 19660.295 km, 270.07 / 89.93 degrees (truly
// 20002.817 km, 359.07 / 0.93), and equatorial pairs 179.4 to 179.7 degrees apart had their bearings
// turned round. The switch costs one test on a value the formula computes anyway; 0.024 % of pairs
// uniform over the globe lie beyond it.
//
// Accuracy, measured against Inverse over 12 million pairs uniform over the globe and 98 million in shells
// from 10 to 1e-4 degrees around the antipode (random directions, equatorial, over a pole, near the poles),
// by the arc on the auxiliary sphere; the largest errors in distance and in either bearing:
//   arc below 150 degrees            formula       0.89 m     5.4e-5 degree
//   arc 150 to 170 degrees           formula       9.7 m      2.1e-3 degree
//   arc 170 to 178 degrees           formula       241 m      0.26 degree
//   arc above 178 degrees            formula       387 m      0.39 degree (just outside the switch)
//                                    exact         Inverse's own (GeographicLib states 15 nm)
//   lines of 1 m to 100 km           formula       2.1 mm     1.1e-6 degree (2000 pairs)
// No pair that passes the exact refusal tests is shown more than 1 km or 0.5 degree from Inverse.
DistanceBearingAnswer FindDistanceBearing(double lat1, double lon1, double lat2, double lon2);

// FindDistanceBearing's refusal, method and distance, for a caller that shows no bearing: the same
// answer without the formula's steps that only the bearings take. Where the formula answers, the
// result's bearings are 0.
DistanceBearingAnswer FindDistance(double lat1, double lon1, double lat2, double lon2);

// GeographicLib's exact geodesic of WGS-84 (Geodesic::WGS84().Inverse) for any pair, in the same
// units and conventions as FindDistanceBearing; bearings in (0, 360], due north as 360.
DistanceBearing ExactDistanceBearing(double lat1, double lon1, double lat2, double lon2);

// A bearing from an azimuth in degrees from -360 to 720 (GeographicLib's, or one turned round): the
// same direction in (0, 360], due north (0, -0 or 360) as 360.
double BearingOfAzimuth(double azimuth);

// The three helper functions of the formula, declared here for their tests only.
// sin x / cos x, x in radians; no guard for a zero cosine.
double TangentOf(double x);
// Arc cosine in radians, exact for 0, 1 and -1; NaN outside [-1, 1].
double ArcCosine(double x);
// The angle of the vector (x, y) in radians, in (-pi, pi]; a negative zero counts as zero, and
// (0, 0) gives pi/2.
double QuadrantArcTangent(double y, double x);
