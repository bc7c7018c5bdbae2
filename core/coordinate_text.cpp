#include "core/coordinate_text.h"

#include <cmath>

#include "core/number_text.h"

namespace {

// Held in extended precision and compared there against the double argument, so a value that is the
// double nearest to a threshold is judged by its exact binary value.
const Extended kNoHemisphere = 1e-9_ext;
const Extended kNearAntimeridian = 179.999_ext;
const Extended kSecondsCarry = 59.99_ext;

}  // namespace

char LatHemiOf(double latitude, char previous) {
  char letter = previous;
  if (latitude > 0) letter = 'N';
  if (latitude < 0) letter = 'S';
  if (Abs(latitude) < kNoHemisphere) letter = ' ';
  return letter;
}

char LonHemiOf(double longitude, char previous) {
  char letter = previous;
  if (longitude > 0) letter = 'W';
  if (longitude < 0) letter = 'E';
  const Extended magnitude = Abs(longitude);
  if (magnitude < kNoHemisphere || magnitude > kNearAntimeridian) letter = ' ';
  return letter;
}

char EdgeHemi(char centre_letter, const Extended& edge, bool is_lon) {
  const Extended magnitude = Abs(edge);
  if (magnitude < kNoHemisphere) return ' ';
  if (is_lon && magnitude > kNearAntimeridian) return ' ';
  return centre_letter;
}

char TextLatLetter(double latitude) {
  return latitude > 0 ? 'N' : (latitude < 0 ? 'S' : ' ');
}

char TextLonLetter(double longitude) {
  if (std::fabs(longitude) == 180) return ' ';
  return longitude > 0 ? 'W' : (longitude < 0 ? 'E' : ' ');
}

char TextEdgeLetter(char centre_letter, const Extended& edge, bool is_lon) {
  const Extended magnitude = Abs(edge);
  if (magnitude < kNoHemisphere) return ' ';
  if (is_lon && Abs(magnitude - 180) < kNoHemisphere) return ' ';
  return centre_letter;
}

DmsParts DmsPartsOf(double value) {
  const double a = std::fabs(value);
  DmsParts parts;
  parts.deg = std::trunc(a);
  double min = static_cast<double>(Extended(a - parts.deg) * 60);
  parts.sec = static_cast<double>(Extended(min - std::trunc(min)) * 60);
  parts.min = std::trunc(min);
  // Seconds are written rounded to a whole second; those that would show as 60 carry like the ones
  // above 59.99, so the text never reads 59:60 or MM:60.
  if (Extended(parts.sec) > kSecondsCarry || FixedText(parts.sec, 1, 0) == "60") {
    parts.sec = 0;
    parts.min = parts.min + 1;
    if (parts.min == 60) {
      parts.min = 0;
      parts.deg = parts.deg + 1;
    }
  }
  return parts;
}

std::string DmsText(const DmsParts& parts, bool is_lat) {
  std::string text;
  if (!is_lat && parts.deg < 100) text += '0';
  if (parts.deg < 10) text += '0';
  text += FixedText(parts.deg, 1, 0) + ':';
  if (parts.min < 10) text += '0';
  text += FixedText(parts.min, 1, 0) + ':';
  // The leading zero goes by the seconds as written, so 9.5 to 10 shows as 10 rather than 010.
  const std::string seconds = FixedText(parts.sec, 1, 0);
  if (seconds.size() < 2) text += '0';
  text += seconds + ' ';
  return text;
}

double DegreesFromDms(double deg, double min, double sec, bool minus_typed) {
  const Extended d = deg;
  const Extended m = min;
  const Extended s = sec;
  const Extended value = minus_typed ? (d - m / 60) - s / 3600 : (m / 60 + d) + s / 3600;
  return static_cast<double>(value);
}
