// Maidenhead grid square arithmetic as pure functions. Degrees; longitudes West positive.
#pragma once

#include <string>
#include <string_view>

struct GridCentreValue {
  double lat = 0;
  double lon = 0;  // West positive
};

// The centre of a 4-character square, or of a 6-character one (any other length is taken as 6; the
// characters are not checked, as a square read from a file may be anything).
GridCentreValue GridCentreOf(std::string_view grid);

// The 6-character square that contains the point: the exact cell indices of the two doubles.
// Latitude in [-90, 90), longitude (West positive) in (-180, 180].
std::string GridOfPoint(double lat, double lon);
