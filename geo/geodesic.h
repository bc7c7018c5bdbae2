// Distance and bearings on the WGS-84 ellipsoid by the second-order Forsythe-Andoyer-Lambert
// formula, as pure functions of the two points. Degrees in, longitudes West positive.
#pragma once

enum class Refusal {
  kNone,        // the formula applies
  kAntipodal,   // latitudes opposite and longitudes 180 apart, as written
  kCoincident,  // the same point, as written
  kBothPoles,   // both points on a pole (the same one or opposite ones)
};

// The three exact-equality refusal tests, in their order.
Refusal RefusalOf(double lat1, double lon1, double lat2, double lon2);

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

// The formula itself, for a pair RefusalOf passed. Returns false when the pair has no finite value
// (the same point written 360 degrees apart, points closer than about 0.1 m, nearly antipodal points):
// any quantity of the computation that is not finite counts, and `result` is then left unchanged.
// `degenerate_as_coincident` then tells which refusal message fits: true when the points are nearer
// than a quarter of the globe apart (a zero distance), false for nearly antipodal points.
// Bearings are in [0, 360]: a due-north bearing is 2 pi just rounded below the extended 2 pi, which
// divides to 360 (the report shows it as 360.00). `trace`, when given, receives the intermediates.
bool ComputeDistanceBearing(double lat1, double lon1, double lat2, double lon2, DistanceBearing& result,
                            bool& degenerate_as_coincident, DistanceBearingTrace* trace = nullptr);

// The three helper functions of the formula, declared here for their tests only.
// sin x / cos x, x in radians; no guard for a zero cosine.
double TangentOf(double x);
// Arc cosine in radians, exact for 0, 1 and -1; NaN outside [-1, 1].
double ArcCosine(double x);
// The angle of the vector (x, y) in radians, in (-pi, pi]; a negative zero counts as zero, and
// (0, 0) gives pi/2.
double QuadrantArcTangent(double y, double x);
