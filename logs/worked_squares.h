// The grid squares one contact of a log counts in, from the worked station's fields, as award counts
// and maps take them: GRIDSQUARE's square; each square of VUCC_GRIDS for a station on a line (2) or a
// corner (4); else the square of LAT/LON. The squares are four-character squares, numbered as in
// core/four_character_squares.h.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct WorkedSquares {
  enum class From { kNone, kGridsquare, kVuccGrids, kLatLon };
  From from = From::kNone;
  std::array<int, 4> squares{};  // the distinct squares, squares[0..count)
  std::size_t count = 0;
  int field = -1;     // a GRIDSQUARE of 2 characters: the field alone, and no square
  std::string fault;  // not empty: the record's location cannot be used; the field and what is wrong
  bool located() const { return fault.empty() && (count > 0 || field >= 0); }
};

// The squares of a contact from its fields (nothing where the record has no such field; a blank
// value is none):
// - GRIDSQUARE, well formed of 4 to 10 characters: its first 4 (GRIDSQUARE_EXT, finer still, is not
//   read); of 2 characters: the field only, no square.
// - VUCC_GRIDS, for a station on a line or a corner: 2 or 4 squares of 4 or 6 characters, separated
//   by commas, whose four-character squares meet at a line or a corner (entries of 6 characters may
//   lie in one square). When the record has it, each of its squares counts, GRIDSQUARE or not; a
//   GRIDSQUARE beside it must name one of them (or their field). Counting only GRIDSQUARE's square
//   there would lose the others, the very fault award counters are known for.
// - else LAT and LON, both, in ADIF's location form (N041 42.870): the square of the point, a point
//   on an edge going north and east. 0 N 0 E exactly, what loggers write for a location they do not
//   know, is no location.
// With none of them, the fault is "no location (GRIDSQUARE, VUCC_GRIDS or LAT/LON)".
WorkedSquares WorkedSquaresOf(std::optional<std::string_view> gridsquare,
                              std::optional<std::string_view> vucc_grids, std::optional<std::string_view> lat,
                              std::optional<std::string_view> lon);
