// The location form of ADIF logs (LAT, LON, MY_LAT, MY_LON): XDDD MM.MMM, a hemisphere letter (any
// case), three digits of degrees, one blank and the minutes, two digits below 60 and their decimals
// (N041 42.870): the same value as the degrees:minutes form 41:42.870N.
#pragma once

#include <optional>
#include <string_view>

struct AdifLocation {
  double degrees = 0;  // North and East positive
  char axis = 'N';     // 'N' for a latitude (N or S), 'E' for a longitude (E or W)
};

// The two halves a blank splits a location into, "N041" and "42.870" (a command line's tokens).
bool IsAdifLocationDegrees(std::string_view text);
bool IsAdifLocationMinutes(std::string_view text);

// The location a text writes, or nothing for anything else. The range is not checked (W200 00.000
// is read as -200).
std::optional<AdifLocation> ReadAdifLocation(std::string_view text);
