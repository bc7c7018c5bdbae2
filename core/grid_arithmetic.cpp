#include "core/grid_arithmetic.h"

#include <cmath>
#include <cstddef>

#include "core/extended.h"
#include "core/longitude.h"

namespace {

// The radix of each pair in either direction: 18 fields, 10 squares, 24 subsquares, then 10 and 24.
constexpr int kRadix[] = {18, 10, 24, 10, 24};
constexpr int kMaxPairs = 5;
// Cells of the finest pair per degree of longitude for 3, 4 and 5 pairs (2 pairs would have 1/20 and
// 1 pair 1/2, but those are divided down from 3); a degree of latitude holds twice as many.
constexpr int kCellsPerLonDegree[] = {0, 0, 0, 12, 120, 2880};
// Just inside the North Pole and just inside the western side of the 180th meridian; held as
// extended constants so that the doubles given out are the ones nearest to these decimals.
const Extended kNorthLimit = 89.999999_ext;
const Extended kAntimeridianLimit = 179.99999_ext;

// The code of the character at `index`, or of `missing` past the end of a short text.
int CodeAt(std::string_view grid, std::size_t index, char missing) {
  return static_cast<unsigned char>(index < grid.size() ? grid[index] : missing);
}

// Cells of the finest of `pairs` across the whole grid (4320 for three pairs).
long CellsAcross(int pairs) {
  long cells = 1;
  for (int i = 0; i < pairs; ++i)
    cells *= kRadix[i];
  return cells;
}

// A whole number of cells counted from the west (or south) edge of the grid, limited to the grid so a
// value out of range cannot index past the alphabet.
long CellIndex(const Extended& cells, long across) {
  if (!(cells >= 0)) return 0;  // also NaN
  if (cells > across - 1) return across - 1;
  return static_cast<int>(cells);  // at most 1,036,799 (five pairs)
}

// The characters of pair `pair` (0 for the field) start at 'A' for letters and '0' for digits.
char PairBase(int pair) {
  return pair % 2 == 1 ? '0' : 'A';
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
  return GridCentreValue{lat, WestFromEast(lon)};
}

namespace {

// floor(n * k / d) of an exact fraction (d and k above 0), or false where a product would overflow.
bool FloorOfScaled(std::int64_t n, std::int64_t d, std::int64_t k, std::int64_t& cells) {
  std::int64_t whole = n / d;
  std::int64_t rest = n % d;
  if (rest < 0) {
    rest += d;
    --whole;
  }
  std::int64_t scaled_rest = 0, scaled_whole = 0;
  if (__builtin_mul_overflow(rest, k, &scaled_rest) || __builtin_mul_overflow(whole, k, &scaled_whole))
    return false;
  return !__builtin_add_overflow(scaled_whole, scaled_rest / d, &cells);
}

// The cell count from the 180th meridian (or the South Pole) of one coordinate: from its exact
// typed form where that is the form of this value, else from the double. `per_degree` cells of the
// finest pair in a degree; West positive longitudes count the other way.
Extended CellsFromEdge(double value, const ExactDegrees& exact, long per_degree, bool westward, long across) {
  std::int64_t cells = 0;
  const std::int64_t n = westward ? -exact.numerator : exact.numerator;
  if (exact.known && exact.value == value && FloorOfScaled(n, exact.denominator, per_degree, cells))
    return Extended(across / 2) + Extended(cells);
  return across / 2 + Floor(Extended(westward ? -per_degree : per_degree) * value);
}

}  // namespace

std::string GridOfPoint(double lat, double lon, int characters) {
  return GridOfPoint(lat, lon, characters, ExactDegrees{}, ExactDegrees{});
}

std::string GridOfPoint(double lat, double lon, int characters, const ExactDegrees& exact_lat,
                        const ExactDegrees& exact_lon) {
  // The cell index counted from 180 West is floor((180 - lon) * k) = 180 k - ceil(k * lon), with k the
  // cells per degree, and from the South Pole floor((lat + 90) * 2k) = 90 * 2k + floor(2k * lat). A
  // double times 12, 24, 120, 240, 2880 or 5760 (3, 15 or 45 times a power of two) needs at most 59
  // significant bits, so in the extended format every product, and therefore its floor and ceiling, is
  // exact: no quotient is ever rounded, and a point on an edge (or one unit in the last place beside
  // it) lands in the right cell. The pairs are then the digits of that index in the mixed radix
  // 18 x 10 x 24 x 10 x 24. (For 2 and 4 characters k is 1/20 or 1/2, and the index of the 6-character
  // cell, divided down, gives the same cell.) A typed coordinate's exact fraction n / d gives the same
  // index in integers, floor(n k / d), with no double in between.
  const int pairs = characters / 2 < 1 ? 1 : (characters / 2 > kMaxPairs ? kMaxPairs : characters / 2);
  const int exact_pairs = pairs < 3 ? 3 : pairs;
  const long across = CellsAcross(exact_pairs);
  long x = CellIndex(CellsFromEdge(lon, exact_lon, kCellsPerLonDegree[exact_pairs], true, across), across);
  long y =
      CellIndex(CellsFromEdge(lat, exact_lat, 2 * kCellsPerLonDegree[exact_pairs], false, across), across);
  for (int i = exact_pairs - 1; i >= pairs; --i) {
    x /= kRadix[i];
    y /= kRadix[i];
  }
  std::string grid(2 * pairs, ' ');
  for (int i = pairs - 1; i >= 0; --i) {
    grid[2 * i] = static_cast<char>(PairBase(i) + x % kRadix[i]);
    grid[2 * i + 1] = static_cast<char>(PairBase(i) + y % kRadix[i]);
    x /= kRadix[i];
    y /= kRadix[i];
  }
  return grid;
}

GridCentreValue GridCentreOfSquare(std::string_view grid) {
  if (grid.size() == 4 || grid.size() == 6) return GridCentreOf(grid);
  const int pairs = static_cast<int>(grid.size() / 2);
  long x = 0;
  long y = 0;
  for (int i = 0; i < pairs; ++i) {
    x = x * kRadix[i] + (grid[2 * i] - PairBase(i));
    y = y * kRadix[i] + (grid[2 * i + 1] - PairBase(i));
  }
  // The centre of cell x of n across 360 degrees is (2x + 1) * 180 / n - 180: one integer numerator and
  // one extended division, then the rounding to a double.
  const long across = CellsAcross(pairs);
  const Extended east = Extended((2 * x + 1) * 180 - 180 * across) / across;
  const Extended north = Extended((2 * y + 1) * 90 - 90 * across) / across;
  return GridCentreValue{static_cast<double>(north), static_cast<double>(-east)};
}

GridHalfSize GridHalfSizeOf(std::size_t characters) {
  switch (characters) {
    case 2:
      return {5, 10};
    case 4:
      return {0.5, 1};
    case 8:
      return {Extended(1) / 480, Extended(1) / 240};
    case 10:
      return {Extended(1) / 11520, Extended(1) / 5760};
    default:
      return {Extended(1) / 48, Extended(1) / 24};
  }
}

std::optional<std::string> NormalGridSquare(std::string_view text) {
  if (text.size() < 2 || text.size() > 2 * kMaxPairs || text.size() % 2 != 0) return std::nullopt;
  std::string grid(text);
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const int pair = static_cast<int>(i / 2);
    char& ch = grid[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    const int index = ch - PairBase(pair);
    if (index < 0 || index >= kRadix[pair]) return std::nullopt;
    if (PairBase(pair) == '0' && (ch < '0' || ch > '9')) return std::nullopt;
  }
  return grid;
}

double GridLatitudeLimited(double lat) {
  return lat == 90 ? static_cast<double>(kNorthLimit) : lat;
}

double GridLongitudeLimited(double lon) {
  return std::fabs(lon) == 180 ? static_cast<double>(kAntimeridianLimit) : lon;
}
