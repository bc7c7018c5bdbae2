// Where to send a rotator for a bearing: the rotator's own azimuth range may be narrower than a turn
// or wider (an overwinding rotator of -180 to 450 reaches most bearings two ways).
#pragma once

#include <optional>

// The equivalent of `bearing` (bearing + k * 360) inside [min_az, max_az] nearest to `current`, where
// the rotator stands now, so that it turns the least; of two equally near, the one nearer the middle
// of the range, which leaves the most room for the next turn. None when no equivalent lies in the
// range, or when the range is empty or any value is not finite. Degrees throughout.
std::optional<double> AzimuthWithLeastTurning(double bearing, double current, double min_az, double max_az);

// How far apart two azimuths are as directions (350 and -10 are the same), in [0, 180].
double AzimuthDifference(double a, double b);
