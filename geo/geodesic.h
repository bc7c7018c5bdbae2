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

// The formula itself, for a pair RefusalOf passed. Returns false when the pair has no finite value
// (the same point written 360 degrees apart, points closer than about 0.1 m, nearly antipodal points);
// `degenerate_as_coincident` then tells which refusal message fits: true for a zero distance.
bool ComputeDistanceBearing(double lat1, double lon1, double lat2, double lon2, DistanceBearing& result,
                            bool& degenerate_as_coincident);
