// The long path between two points: the other way round the globe.
#pragma once

// The circumference, in km, of the great ellipse through both points: the section of the WGS-84
// ellipsoid by the plane through its centre and the two points (lats North positive, lons West
// positive, degrees). Along the equator it is the equator, along a meridian the meridian; between,
// the ellipse whose half-axes are the equatorial radius and the radius at the plane's inclination.
// The long path is this less the short distance, to within the few metres by which the geodesic
// and the great ellipse differ. Points on one line through the centre (the pairs the refusal tests
// refuse) have no plane of their own and get the meridian's.
double GreatEllipseCircumferenceKm(double lat1, double lon1, double lat2, double lon2);
