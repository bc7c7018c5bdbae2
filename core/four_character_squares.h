// The 32,400 four-character grid squares (2 degrees of longitude by 1 of latitude) and the 324 fields,
// numbered, so that a set of them is a table of flags; and the squares round a point, nearest first.
// Longitudes West positive, as in the rest of core/.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kSquareColumns = 180;  // 18 fields of 10 squares, west to east from 180 W
inline constexpr int kSquareRows = 180;     // south to north from 90 S
inline constexpr int kSquareCount = kSquareColumns * kSquareRows;
inline constexpr int kFieldCount = 18 * 18;

// The number of the square that begins `square` (its first 4 characters, any case, well formed:
// letters A to R, then digits), in [0, kSquareCount): row * kSquareColumns + column. Nothing for
// anything else.
std::optional<int> SquareNumberOf(std::string_view square);
// The square of a number, upper case ("FN31").
std::string SquareOfNumber(int number);
// The field a square lies in, in [0, kFieldCount), and the number of a field written in two letters
// (any case, A to R).
int FieldOfSquare(int number);
std::optional<int> FieldNumberOf(std::string_view field);
std::string FieldOfNumber(int field);

// Whether the squares form one block that a point can lie on the edges of: one square, two that share
// a side (also across the 180th meridian), or the four round a corner.
bool SquaresMeet(const int* numbers, std::size_t count);

struct NearbySquare {
  int number = 0;
  double km = 0;
  double bearing = 0;  // from the point toward the square's centre; NaN where the two coincide
};

// The squares whose centres lie within `km` of the point (lat North, lon West positive, in degrees),
// nearest first (equal distances by number), each with the distance and bearing FindDistanceBearing
// gives from the point to the centre, as `distance` gives them for the point and the square. A square
// for which `skip` says true is left out.
std::vector<NearbySquare> SquaresWithin(double lat, double lon, double km,
                                        const std::function<bool(int)>& skip);
