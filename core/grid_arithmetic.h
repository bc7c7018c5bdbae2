// Maidenhead grid square arithmetic as pure functions. Degrees; longitudes West positive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/exact_degrees.h"
#include "core/extended.h"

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

// The centre of a well-formed square of 2, 4, 6, 8 or 10 characters (as NormalGridSquare gives it):
// for 4 and 6 characters exactly GridCentreOf's; a pair beyond the sixth character (digits, then
// letters A to X) refines the subsquare by ten and then by twenty-four.
GridCentreValue GridCentreOfSquare(std::string_view grid);

// Half the height and half the width of a square of that many characters, in degrees: 5 and 10
// (2 characters), 0.5 and 1 (4), 1/48 and 1/24 (6), 1/480 and 1/240 (8), 1/11520 and 1/5760 (10),
// each the extended value nearest.
struct GridHalfSize {
  Extended lat = 0;
  Extended lon = 0;
};
GridHalfSize GridHalfSizeOf(std::size_t characters);

// The square in upper case when `text` is one (any case; 2 to 10 characters in pairs: field letters
// A to R, square digits, subsquare letters A to X, then digits and letters A to X again), else nothing.
std::optional<std::string> NormalGridSquare(std::string_view text);

// The point option 5 converts: a latitude of exactly 90 is moved just inside the pole (89.999999), a
// longitude of 180 West or East just inside the western side of the 180th meridian (+179.99999).
double GridLatitudeLimited(double lat);
double GridLongitudeLimited(double lon);

// The 6-character square that contains the point: the exact cell indices of the two doubles, each
// cell holding its south and west edges, so a point on an edge belongs to the cell north or east of it.
// Latitude in [-90, 90), longitude (West positive) in (-180, 180]. Outside that range the result is the
// nearest cell in range (a latitude of 90 gives the top row, 180 East the easternmost column, NaN the
// first cell); callers clamp first, so this only keeps a stray value from indexing off the alphabet.
// `characters` (2, 4, 6, 8 or 10) chooses how far the square is refined; the finer pairs are exact cell
// indices in the same way.
std::string GridOfPoint(double lat, double lon, int characters = 6);
// The same for a typed point: a coordinate whose exact form is `known` and made for that very value
// (`exact_lat.value == lat`, so a point the limits above moved is decided by its double) is decided
// by its typed digits, so 16.7 North or 72:55:00 West, which are edges, lands north or east of the
// edge as the rule says, not where its double lies, a hair to the south or west. lon and exact_lon
// West positive.
std::string GridOfPoint(double lat, double lon, int characters, const ExactDegrees& exact_lat,
                        const ExactDegrees& exact_lon);
