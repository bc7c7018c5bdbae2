/*
 * Works out the distinct squares and fields of one contact from the first of its three location
 * sources that is not blank. That source decides alone: if its text is no square, the result stays
 * empty and the next source is not tried.
 */
#include "logs/contact_squares.h"

#include <algorithm>

#include "core/grid_arithmetic.h"
#include "core/longitude.h"

namespace {

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

void AddOnce(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

void AddSquare(ContactSquares& out, std::string_view text) {
  const std::optional<std::string> square = NormalGridSquare(Trimmed(text));
  if (!square) return;
  // Two characters give a field only; JO62QM adds both JO62 and JO.
  if (square->size() >= 4) AddOnce(out.squares, square->substr(0, 4));
  AddOnce(out.fields, square->substr(0, 2));
}

}  // namespace

ContactSquares ContactSquaresOf(std::optional<std::string_view> gridsquare,
                                std::optional<std::string_view> vucc_grids,
                                std::optional<ContactPointDegrees> point) {
  ContactSquares out;
  if (vucc_grids && !Trimmed(*vucc_grids).empty()) {
    // Without a further comma the item runs to the end: for JO62,JO63 items start at 0 and 5, then
    // start is 10, past the size of 9.
    for (std::size_t start = 0; start <= vucc_grids->size();) {
      const std::size_t comma = std::min(vucc_grids->find(',', start), vucc_grids->size());
      AddSquare(out, vucc_grids->substr(start, comma - start));
      start = comma + 1;
    }
  } else if (gridsquare && !Trimmed(*gridsquare).empty()) {
    AddSquare(out, *gridsquare);
  } else if (point) {
    AddSquare(
        out, GridOfPoint(GridLatitudeLimited(point->lat), GridLongitudeLimited(WestFromEast(point->lon)), 4));
  }
  return out;
}
