/*
 * Turns the location fields of one logged contact into the squares it counts in, or into a fault
 * that names the field in trouble. Blank values are dropped first, then the sources are tried in a
 * fixed order: the list in VUCC_GRIDS, the single GRIDSQUARE, and last the LAT/LON point. A
 * malformed GRIDSQUARE or VUCC_GRIDS ends the matter at once instead of falling through to the
 * next source. Nothing is kept between calls.
 */
#include "logs/worked_squares.h"

#include <algorithm>
#include <cmath>

#include "core/four_character_squares.h"
#include "core/grid_arithmetic.h"
#include "core/longitude.h"
#include "logs/adif_location.h"

namespace {

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A value of blanks alone becomes absent, so the code below need only ask whether a field is
// there.
std::optional<std::string_view> Given(std::optional<std::string_view> value) {
  if (!value || Trimmed(*value).empty()) return std::nullopt;
  return Trimmed(*value);
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  return quoted.append(text).append(1, '"');
}

// Starts from an empty result, so a fault carries no squares and no field.
WorkedSquares Fault(WorkedSquares::From from, std::string fault) {
  WorkedSquares worked;
  worked.from = from;
  worked.fault = std::move(fault);
  return worked;
}

// VUCC_GRIDS's squares into `worked`, or its fault.
void ReadVuccGrids(std::string_view list, WorkedSquares& worked) {
  const std::string fault = "VUCC_GRIDS: " + Quoted(list);
  std::size_t entries = 0;
  // With `<=`, a trailing comma yields one last empty entry, which is then refused. Where no comma
  // is left, `comma` is the list's size and the step past it ends the loop: "EN98,FM08" gives
  // starts 0, 5 and 10 against a size of 9, so two entries.
  for (std::size_t start = 0; start <= list.size(); ++entries) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view entry = Trimmed(list.substr(start, comma - start));
    start = comma + 1;
    // A fifth entry is refused before anything is stored, since `squares` has room for four.
    if (entries == 4 || (entry.size() != 4 && entry.size() != 6) || !NormalGridSquare(entry)) {
      worked.fault = fault + " is not 2 or 4 grid squares of 4 or 6 characters";
      return;
    }
    const int number = *SquareNumberOf(entry);
    // A repeated square is stored once while `entries` still counts it: "FN31pr,FN31ab" is two
    // entries but one square, so `count` may be less than the 2 or 4 checked below.
    if (std::find(worked.squares.begin(), worked.squares.begin() + static_cast<std::ptrdiff_t>(worked.count),
                  number) == worked.squares.begin() + static_cast<std::ptrdiff_t>(worked.count))
      worked.squares[worked.count++] = number;
  }
  if (entries != 2 && entries != 4) {
    worked.fault = fault + " is not 2 or 4 grid squares of 4 or 6 characters";
    return;
  }
  if (!SquaresMeet(worked.squares.data(), worked.count)) worked.fault = fault + " are not squares that meet";
}

// The square of an ADIF location, or the fault.
WorkedSquares LatLonSquare(std::optional<std::string_view> lat, std::optional<std::string_view> lon) {
  double values[2] = {0, 0};
  const std::optional<std::string_view> texts[2] = {lat, lon};
  const char* const names[2] = {"LAT", "LON"};
  for (int i = 0; i < 2; ++i) {
    if (!texts[i])
      return Fault(WorkedSquares::From::kLatLon, std::string(names[i]) + ": missing beside " + names[1 - i]);
    const std::optional<AdifLocation> location = ReadAdifLocation(*texts[i]);
    const double limit = i == 0 ? 90 : 180;
    // The negated `<=` refuses a NaN too. The axis must also match, so a longitude typed into LAT
    // fails even when its number would fit.
    if (!location || location->axis != (i == 0 ? 'N' : 'E') || !(std::fabs(location->degrees) <= limit))
      return Fault(WorkedSquares::From::kLatLon, std::string(names[i]) + ": " + Quoted(*texts[i]) +
                                                     " is not an ADIF location (" +
                                                     (i == 0 ? "N041 42.870" : "W072 43.638") + ")");
    values[i] = location->degrees;
  }
  // What loggers write for a location they do not know.
  if (values[0] == 0 && values[1] == 0)
    return Fault(WorkedSquares::From::kNone, "LAT/LON: 0 N 0 E, which loggers write for an unknown location");
  WorkedSquares worked;
  worked.from = WorkedSquares::From::kLatLon;
  const std::string square =
      GridOfPoint(GridLatitudeLimited(values[0]), GridLongitudeLimited(WestFromTypedEast(values[1])), 4);
  worked.squares[worked.count++] = *SquareNumberOf(square);
  return worked;
}

}  // namespace

WorkedSquares WorkedSquaresOf(std::optional<std::string_view> gridsquare,
                              std::optional<std::string_view> vucc_grids, std::optional<std::string_view> lat,
                              std::optional<std::string_view> lon) {
  gridsquare = Given(gridsquare);
  vucc_grids = Given(vucc_grids);
  lat = Given(lat);
  lon = Given(lon);
  WorkedSquares worked;
  if (gridsquare && !NormalGridSquare(*gridsquare))
    return Fault(WorkedSquares::From::kGridsquare,
                 "GRIDSQUARE: " + Quoted(*gridsquare) + " is not a grid square");
  if (vucc_grids) {
    worked.from = WorkedSquares::From::kVuccGrids;
    ReadVuccGrids(*vucc_grids, worked);
    // Rebuilt through Fault to drop the squares gathered before the bad entry.
    if (!worked.fault.empty()) return Fault(worked.from, worked.fault);
    if (gridsquare) {
      // GRIDSQUARE names one of the squares (or their field).
      const auto begin = worked.squares.begin(), end = begin + static_cast<std::ptrdiff_t>(worked.count);
      // Two characters are a field, so one listed square lying in it is enough; anything longer
      // must match a listed square by number. The dereferences rest on the NormalGridSquare test
      // above.
      const bool among =
          gridsquare->size() == 2
              ? std::any_of(begin, end,
                            [&](int number) { return FieldOfSquare(number) == *FieldNumberOf(*gridsquare); })
              : std::find(begin, end, *SquareNumberOf(*gridsquare)) != end;
      if (!among)
        return Fault(worked.from, "GRIDSQUARE: " + Quoted(*gridsquare) + " is not one of VUCC_GRIDS " +
                                      Quoted(*vucc_grids));
    }
    return worked;
  }
  if (gridsquare) {
    worked.from = WorkedSquares::From::kGridsquare;
    if (gridsquare->size() == 2)
      worked.field = *FieldNumberOf(*gridsquare);
    else
      worked.squares[worked.count++] = *SquareNumberOf(*gridsquare);
    return worked;
  }
  if (!lat && !lon)
    return Fault(WorkedSquares::From::kNone, "no location (GRIDSQUARE, VUCC_GRIDS or LAT/LON)");
  return LatLonSquare(lat, lon);
}
