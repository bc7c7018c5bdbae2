// The points of the command line: a grid square, a latitude and a longitude in one of their text
// forms, or `home`, the stored location.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/exact_degrees.h"
#include "core/stored_file.h"

// One coordinate as typed: its value in degrees, North and East positive, and what its hemisphere
// letter said it is ('N' a latitude, 'E' a longitude, 0 no letter).
struct CoordinateValue {
  double value = 0;
  char axis = 0;
  ExactDegrees exact;  // the typed digits, North and East positive, for the square of the point
};

// Signed decimal degrees (-72.7273), with a hemisphere letter before or after (72.7273W, W72.7273),
// degrees:minutes[:seconds] (41:42:52N) or degrees, minutes and seconds marked with the degree sign
// and primes (41°42′52″N, 41°42'52"N). The number grammar is the screens' own, so a decimal point in
// every locale. Returns false with a message for anything else.
// An ADIF location is taken too: see ParseAdifLocation.
bool ParseCoordinate(std::string_view text, CoordinateValue& coordinate, std::string& error);

// The location form of ADIF logs (LAT, LON, MY_LAT, MY_LON) as ReadAdifLocation reads it
// (logs/adif_location.h): N041 42.870. False for anything else.
bool ParseAdifLocation(std::string_view text, CoordinateValue& coordinate);

struct CliPoint {
  enum class Kind { kSquare, kCoordinates };
  Kind kind = Kind::kCoordinates;
  std::string square;  // upper case, for a square
  double lat = 0;      // the point used: a square's centre, or the coordinates; North positive
  double lon = 0;      // West positive, as the arithmetic takes it
  // Typed coordinates as typed (lon West positive), from which the square's cells are decided.
  ExactDegrees exact_lat, exact_lon;
};

// The centre of a square, upper case and well formed (as NormalGridSquare gives it).
CliPoint SquarePoint(std::string square);

// DB.DAT in the current directory, read once on first use and never written.
class HomeLocation {
 public:
  // The stored latitude and longitude, or false with the message the fault deserves.
  bool Get(CliPoint& point, std::string& error);

 private:
  bool loaded_ = false;
  StoredLocationRecord record_;
};

// What a fault of DB.DAT means, by the status the screens would end with.
std::string StoredFileMessage(int status);

// Reads one point from tokens[next...] and moves `next` past it: `home`, a square, "LAT,LON", or a
// latitude and a longitude as two tokens (in either order when both carry their hemisphere letters).
// An ADIF location, which a blank splits in two tokens, is read as one coordinate.
// Coordinates are checked against -90..90 and -180..180.
bool ReadPoint(const std::vector<std::string_view>& tokens, std::size_t& next, HomeLocation& home,
               CliPoint& point, std::string& error);

// The usual line of a batch, read in one pass where it lies: `wanted` points (two, or one after
// --from) in any of the forms ReadPoint takes but `home`, blank-separated and perhaps followed by a
// comment, appended to `points`. True only with the very points ReadPoint makes of the line's words,
// their exact fractions too when `exact_wanted` (only a square decided from a typed point reads them,
// and a batch without a contest rule need not find them; else they are left unknown); false, with
// `points` as it was, for anything else (a refusal, `home`, a number beyond the short decimal form),
// which ReadPoint then reads and explains.
bool ReadLinePoints(std::string_view line, std::size_t wanted, bool exact_wanted,
                    std::vector<CliPoint>& points);
