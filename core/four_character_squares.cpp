#include "core/four_character_squares.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/geodesic.h"
#include "core/grid_arithmetic.h"

namespace {

char Upper(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

bool IsFieldLetter(char ch) {
  ch = Upper(ch);
  return ch >= 'A' && ch <= 'R';
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// No geodesic between two latitudes is shorter than the meridian arc between them, and no degree of
// the meridian is shorter than 110.57 km (at the equator): 110 keeps a margin for the rows to try.
constexpr double kShortestKmPerDegree = 110;

}  // namespace

std::optional<int> SquareNumberOf(std::string_view square) {
  if (square.size() < 4 || !IsFieldLetter(square[0]) || !IsFieldLetter(square[1]) || !IsDigit(square[2]) ||
      !IsDigit(square[3]))
    return std::nullopt;
  const int column = (Upper(square[0]) - 'A') * 10 + (square[2] - '0');
  const int row = (Upper(square[1]) - 'A') * 10 + (square[3] - '0');
  return row * kSquareColumns + column;
}

std::string SquareOfNumber(int number) {
  const int row = number / kSquareColumns, column = number % kSquareColumns;
  return {static_cast<char>('A' + column / 10), static_cast<char>('A' + row / 10),
          static_cast<char>('0' + column % 10), static_cast<char>('0' + row % 10)};
}

int FieldOfSquare(int number) {
  const int row = number / kSquareColumns, column = number % kSquareColumns;
  return (row / 10) * 18 + column / 10;
}

std::optional<int> FieldNumberOf(std::string_view field) {
  if (field.size() < 2 || !IsFieldLetter(field[0]) || !IsFieldLetter(field[1])) return std::nullopt;
  return (Upper(field[1]) - 'A') * 18 + (Upper(field[0]) - 'A');
}

std::string FieldOfNumber(int field) {
  return {static_cast<char>('A' + field % 18), static_cast<char>('A' + field / 18)};
}

bool SquaresMeet(const int* numbers, std::size_t count) {
  if (count == 0 || count == 3 || count > 4) return false;
  // The distinct columns and rows; distinct squares all in columns x rows, as many as its cells, are
  // every cell of it.
  int columns[4], rows[4];
  std::size_t column_count = 0, row_count = 0;
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t k = 0; k < i; ++k)
      if (numbers[k] == numbers[i]) return false;
    const int column = numbers[i] % kSquareColumns, row = numbers[i] / kSquareColumns;
    if (std::find(columns, columns + column_count, column) == columns + column_count)
      columns[column_count++] = column;
    if (std::find(rows, rows + row_count, row) == rows + row_count) rows[row_count++] = row;
  }
  if (column_count > 2 || row_count > 2 || column_count * row_count != count) return false;
  const auto next = [](int a, int b, int wrap) {
    const int step = (b - a + wrap) % wrap;
    return step == 1 || step == wrap - 1;
  };
  // Columns meet across the 180th meridian too; rows never across a pole.
  if (column_count == 2 && !next(columns[0], columns[1], kSquareColumns)) return false;
  if (row_count == 2 && std::abs(rows[0] - rows[1]) != 1) return false;
  return true;
}

std::vector<NearbySquare> SquaresWithin(double lat, double lon, double km,
                                        const std::function<bool(int)>& skip) {
  std::vector<NearbySquare> squares;
  if (!(km >= 0)) return squares;
  for (int row = 0; row < kSquareRows; ++row) {
    const double centre_lat = -90 + row + 0.5;
    if (std::fabs(centre_lat - lat) * kShortestKmPerDegree > km) continue;
    for (int column = 0; column < kSquareColumns; ++column) {
      const int number = row * kSquareColumns + column;
      if (skip && skip(number)) continue;
      const GridCentreValue centre = GridCentreOf(SquareOfNumber(number));
      const DistanceBearingAnswer answer = FindDistanceBearing(lat, lon, centre.lat, centre.lon);
      NearbySquare square{number, 0, std::numeric_limits<double>::quiet_NaN()};
      if (answer.refusal == Refusal::kNone) {
        square.km = answer.result.distance_km;
        square.bearing = answer.result.bearing12;
      } else if (!RefusedAsZeroDistance(answer.refusal)) {
        continue;  // antipodal: no square centre is, but nothing to rank if one were
      }
      if (square.km <= km) squares.push_back(square);
    }
  }
  std::sort(squares.begin(), squares.end(), [](const NearbySquare& a, const NearbySquare& b) {
    return a.km != b.km ? a.km < b.km : a.number < b.number;
  });
  return squares;
}
