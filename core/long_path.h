// The long path between two points: the geodesic the other way round the globe.
#pragma once

#include "core/geodesic.h"

// The long path from point 1 to point 2 (lats North positive, lons West positive, degrees): the
// geodesic that leaves point 1 nearest the reversed short-path azimuth and passes through point 2 the
// long way round. `distance_km` is its length, `bearing12` its azimuth at point 1, `bearing21` its
// azimuth at point 2 turned round, bearings in (0, 360] as every bearing of the program.
//
// The reversed short path is not it: on the ellipsoid a geodesic does not close, and the one that
// leaves on the reversed azimuth misses point 2 by up to some 70 km. So the azimuth is solved for:
// along each trial geodesic (GeographicLib's GeodesicLine) the point nearest point 2 is found, and the
// sideways miss there is the function whose root is sought, bracketed by a scan outward from the
// reversed azimuth on both sides at once and then closed by Newton steps (the miss changes by the
// reduced length m12 per radian of azimuth) kept inside the bracket, or by bisection where m12 is
// near zero (lines that end near a conjugate point: pairs very close together, or nearly antipodal).
// It ends with the far point within 0.1 mm of point 2 and the azimuth known to 1e-8 degree.
//
// Where several long geodesics join the two points (nearly antipodal pairs), the one nearest the
// reversed azimuth is taken. Meant for pairs FindDistanceBearing answers; for the pairs it refuses
// (coincident, antipodal, both on a pole) the result means nothing.
DistanceBearing LongPathOf(double lat1, double lon1, double lat2, double lon2);
