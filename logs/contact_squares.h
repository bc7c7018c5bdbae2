// The grid squares and fields one contact of a log was worked in, from the worked station's fields, as
// a map shades them: GRIDSQUARE's square; each square of VUCC_GRIDS, for a station on a line or a
// corner; else the square of its location (LAT/LON), as the ADIF location reading found it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ContactSquares {
  std::vector<std::string> squares;  // four-character squares, upper case, each once
  std::vector<std::string> fields;   // their fields, and a field given alone (GRIDSQUARE of 2), each once
};

// The worked station's point, North and East positive, when the record's location was read from
// LAT/LON.
struct ContactPointDegrees {
  double lat = 0;
  double lon = 0;
};

// From the values of GRIDSQUARE and VUCC_GRIDS (nothing where the record has no such field or it is
// blank) and, for neither, the point of the record's location:
// - VUCC_GRIDS: each of its squares (4 or 6 characters, separated by commas), cut to four;
// - else GRIDSQUARE of 4 to 10 characters: its first four; of 2: the field only;
// - else the point's square.
// A value that is no square gives nothing for it.
ContactSquares ContactSquaresOf(std::optional<std::string_view> gridsquare,
                                std::optional<std::string_view> vucc_grids,
                                std::optional<ContactPointDegrees> point);
