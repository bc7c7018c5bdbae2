// Coordinates as text, as pure functions: hemisphere letters, the degrees/minutes/seconds form and
// its reading back. The screens (through CalcState) and the command line share them.
#pragma once

#include <string>

#include "core/extended.h"

// The hemisphere letter of a latitude: 'N', 'S', or the blank ' ' within 1e-9 of the equator;
// `previous` for a NaN, which is neither above nor below zero.
char LatHemiOf(double latitude, char previous);
// The same for a longitude, West positive: 'W', 'E', or ' ' within 1e-9 of the prime meridian or
// beyond 179.999.
char LonHemiOf(double longitude, char previous);
// The hemisphere letter of a grid square's edge: the centre's letter, or ' ' for an edge on the
// equator or the prime meridian (within 1e-9) or, for a longitude, beyond 179.999.
char EdgeHemi(char centre_letter, const Extended& edge, bool is_lon);

// The letters of text output, where the letter is all that tells the sign: a latitude's 'N' or 'S'
// unless it is exactly 0, a longitude's (West positive) 'W' or 'E' unless it is exactly 0 or exactly
// 180 either way, ' ' there. Near 180 the letter matters most: 179.9995 E and W are 110 m apart.
char TextLatLetter(double latitude);
char TextLonLetter(double longitude);
// The same for an edge of a square, formed in floating point from its centre: an edge lies on a
// multiple of the square's size, so one within 1e-9 of the equator, the prime meridian or the 180th
// meridian lies on it and has ' '; any other has the centre's letter.
char TextEdgeLetter(char centre_letter, const Extended& edge, bool is_lon);

// The components of |value| as WriteDms writes them: whole degrees and minutes, the seconds unrounded
// (0 when they were carried into the minutes).
struct DmsParts {
  double deg = 0;
  double min = 0;
  double sec = 0;
};
DmsParts DmsPartsOf(double value);
// "DD:MM:SS " for a latitude, "DDD:MM:SS " for a longitude, the seconds rounded to a whole second.
std::string DmsText(const DmsParts& parts, bool is_lat);

// The signed degrees of a degrees/minutes/seconds entry. `minus_typed`: the degrees text began with
// '-', so the minutes and seconds count away from zero too (and "-0" stays a negative zero).
// Evaluated at extended precision in a fixed order; the result is rounded once to a double.
double DegreesFromDms(double deg, double min, double sec, bool minus_typed);
