#include "geo/grid_arithmetic.h"

#include <cmath>
#include <cstddef>

#include "console/extended.h"

namespace {

// Subsquares across the whole grid in each direction: 18 fields x 10 squares x 24 subsquares.
constexpr int kCellsAcross = 4320;
constexpr int kCellsPerField = 240;  // a field is 20 degrees of longitude (10 of latitude)
constexpr int kCellsPerSquare = 24;  // a square is 2 degrees of longitude (1 of latitude)

// The code of the character at `index`, or of `missing` past the end of a short text.
int CodeAt(std::string_view grid, std::size_t index, char missing) {
  return static_cast<unsigned char>(index < grid.size() ? grid[index] : missing);
}

// A whole number of subsquares counted from the west (or south) edge of the grid, limited to the
// grid so a value out of range cannot index past the alphabet.
int CellIndex(const Extended& cells) {
  if (!(cells >= 0)) return 0;  // also NaN
  if (cells > kCellsAcross - 1) return kCellsAcross - 1;
  return static_cast<int>(cells);
}

}  // namespace

GridCentreValue GridCentreOf(std::string_view grid) {
  const int g1 = CodeAt(grid, 0, 'A');
  const int g2 = CodeAt(grid, 1, 'A');
  const int g3 = CodeAt(grid, 2, '0');
  const int g4 = CodeAt(grid, 3, '0');
  const int g5 = CodeAt(grid, 4, 'A');
  const int g6 = CodeAt(grid, 5, 'A');

  // South-west corner, East positive, in whole degrees.
  double lon = (g1 - 65) * 20 + (g3 - 48) * 2 - 180;
  double lat = (g2 - 65) * 10 + (g4 - 48) - 90;
  if (grid.size() == 4) {
    lon = lon + 1;
    lat = lat + 0.5;
  } else {
    // Subsquare index plus one half, in twelfths (twenty-fourths) of a degree.
    lon = static_cast<double>(lon + (g5 - Extended(64.5)) / 12);
    lat = static_cast<double>(lat + (g6 - Extended(64.5)) / 24);
  }
  return GridCentreValue{lat, -lon};
}

std::string GridOfPoint(double lat, double lon) {
  // The subsquare index counted from 180 West is floor((180 - lon) * 12) = 2160 - ceil(12 * lon), and
  // from the South Pole floor((lat + 90) * 24) = 2160 + floor(24 * lat). Multiplying a double by 12 or
  // 24 (3 times a power of two) needs at most 55 significant bits, so with a 64-bit significand both
  // products, and therefore their floor and ceiling, are exact: no quotient is ever rounded, and a point on
  // an edge (or one unit in the last place beside it) lands in the right cell. The field, square and
  // subsquare are then the digits of that index in the mixed radix 18 x 10 x 24.
  const int x = CellIndex(kCellsAcross / 2 - Ceil(Extended(12) * lon));
  const int y = CellIndex(kCellsAcross / 2 + Floor(Extended(24) * lat));
  std::string grid(6, ' ');
  grid[0] = static_cast<char>('A' + x / kCellsPerField);
  grid[1] = static_cast<char>('A' + y / kCellsPerField);
  grid[2] = static_cast<char>('0' + x % kCellsPerField / kCellsPerSquare);
  grid[3] = static_cast<char>('0' + y % kCellsPerField / kCellsPerSquare);
  grid[4] = static_cast<char>('A' + x % kCellsPerSquare);
  grid[5] = static_cast<char>('A' + y % kCellsPerSquare);
  return grid;
}
