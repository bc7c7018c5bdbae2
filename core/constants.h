// The constants of the ellipsoid, the circle and the mile, each written once with its value and unit.
#pragma once

#include "core/extended.h"

// WGS-84.
namespace wgs84 {
inline const Extended kA = 6378.137_ext;           // semi-major axis, km
inline const Extended kF = 1 / 298.257223563_ext;  // flattening
// f's combinations in the distance formula, written out as decimal literals to the digits the results
// rely on, so that both extended types hold the same bits.
inline const Extended kOneMinusF = 0.996647189335252519293_ext;  // 1 - f
inline const Extended kQuarterF = 0.000838202666186870180_ext;   // f/4
inline const Extended kHalfF = 0.00167640533237374036_ext;       // f/2
inline const Extended kF2Over64 = 1.75645927400694431e-7_ext;    // f^2/64
}  // namespace wgs84

inline const Extended kPi = 3.14159265358979323846264338327950288_ext;
inline const Extended kTwoPi = 6.28318530717958647703_ext;
inline const Extended kHalfPi = 1.57079632679489661923132169163975144_ext;
inline const Extended kRadPerDeg = 0.0174532925199432957691_ext;  // pi/180
// The same in double, for what computes in double: the contest rule, the long-path search.
constexpr double kRadiansPerDegree = 0.017453292519943295769237;  // pi/180
constexpr double kDegreesPerRadian = 57.295779513082320876798;    // 180/pi

// The statute mile, exactly, in kilometres: both faces give the distance in miles as km / kKmPerMile.
inline const Extended kKmPerMile = 1.609344_ext;

// The IARU Region 1 contest distance rule (VHF Managers Handbook, "Noordwijkerhout 1987"): a sphere
// of 111.2 km to the degree, in plain double, as the rule is written.
namespace iaru_r1 {
constexpr double kKmPerDegree = 111.2;
// A distance this close below a whole km is that km: pairs on one meridian lie exactly on whole km
// (139 km for 1.25 degrees), and the double formula lands a nanometre either side of them; a
// millimetre is far above that noise and far below the rule's resolution.
constexpr double kWholeKmTolerance = 1e-6;
}  // namespace iaru_r1
