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
// The corner comes from the character codes in integer arithmetic, the offset to the centre is formed
// in extended precision, and only the sums are rounded to doubles.
// A character outside the grid alphabet is used with its code unchanged (as an unsigned byte), which
// gives a point off the globe but no failure. A text shorter than 6 characters other than 4 (only a
// hand-edited file gives one) is never read past its end: a missing character reads as the first of
// its kind, 'A' at a letter position (1, 2, 5, 6) and '0' at a digit position (3, 4).
GridCentreValue GridCentreOf(std::string_view grid);

// The 6-character square that contains the point: the exact cell indices of the two doubles, each
// cell holding its south and west edges, so a point on an edge belongs to the cell north or east of it.
// Latitude in [-90, 90), longitude (West positive) in (-180, 180]. Outside that range the result is the
// nearest cell in range (a latitude of 90 gives the top row, 180 East the easternmost column, NaN the
// first cell); callers clamp first, so this only keeps a stray value from indexing off the alphabet.
std::string GridOfPoint(double lat, double lon);
