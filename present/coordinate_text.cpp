#include "present/coordinate_text.h"

#include <cmath>

#include "console/number_text.h"

namespace {

// Held in extended precision and compared there against the double argument, so a value that is the
// double nearest to a threshold is judged by its exact binary value.
constexpr long double kNoHemisphere = 1e-9L;
constexpr long double kNearAntimeridian = 179.999L;
constexpr long double kSecondsCarry = 59.99L;

}  // namespace

char LatHemiOf(double latitude, char previous) {
  char letter = previous;
  if (latitude > 0) letter = 'N';
  if (latitude < 0) letter = 'S';
  if (std::fabs(static_cast<long double>(latitude)) < kNoHemisphere) letter = ' ';
  return letter;
}

char LonHemiOf(double longitude, char previous) {
  char letter = previous;
  if (longitude > 0) letter = 'W';
  if (longitude < 0) letter = 'E';
  const long double magnitude = std::fabs(static_cast<long double>(longitude));
  if (magnitude < kNoHemisphere || magnitude > kNearAntimeridian) letter = ' ';
  return letter;
}

char EdgeHemi(char centre_letter, long double edge, bool is_lon) {
  const long double magnitude = std::fabs(edge);
  if (magnitude < kNoHemisphere) return ' ';
  if (is_lon && magnitude > kNearAntimeridian) return ' ';
  return centre_letter;
}

DmsParts DmsPartsOf(double value) {
  const double a = std::fabs(value);
  DmsParts parts;
  parts.deg = std::trunc(a);
  double min = static_cast<double>(static_cast<long double>(a - parts.deg) * 60);
  parts.sec = static_cast<double>(static_cast<long double>(min - std::trunc(min)) * 60);
  parts.min = std::trunc(min);
  // Seconds are written rounded to a whole second; those that would show as 60 carry like the ones
  // above 59.99, so the text never reads 59:60 or MM:60.
  if (static_cast<long double>(parts.sec) > kSecondsCarry || FixedText(parts.sec, 1, 0) == "60") {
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
  const long double d = deg;
  const long double m = min;
  const long double s = sec;
  const long double value = minus_typed ? (d - m / 60) - s / 3600 : (m / 60 + d) + s / 3600;
  return static_cast<double>(value);
}
