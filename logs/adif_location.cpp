/*
 * Checks a location's two halves by shape, then reads degrees from their digits and minutes as a
 * number, and joins them into signed degrees with an axis.
 */
#include "logs/adif_location.h"

#include "core/coordinate_text.h"
#include "core/number_text.h"

namespace {

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

char Upper(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

}  // namespace

bool IsAdifLocationDegrees(std::string_view text) {
  if (text.size() != 4) return false;
  const char letter = Upper(text[0]);
  return (letter == 'N' || letter == 'S' || letter == 'E' || letter == 'W') && IsDigit(text[1]) &&
         IsDigit(text[2]) && IsDigit(text[3]);
}
bool IsAdifLocationMinutes(std::string_view text) {
  // At least one decimal is needed: "42.8" passes, "42." does not.
  if (text.size() < 4 || text[2] != '.') return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 2 && !IsDigit(text[i])) return false;
  return true;
}

std::optional<AdifLocation> ReadAdifLocation(std::string_view text) {
  // Nine is four for the degrees, the blank and the shortest minutes; testing it first keeps
  // text[4] in range.
  if (text.size() < 9 || text[4] != ' ' || !IsAdifLocationDegrees(text.substr(0, 4)) ||
      !IsAdifLocationMinutes(text.substr(5)))
    return std::nullopt;
  const char letter = Upper(text[0]);
  const double degrees = (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
  // The minutes are nearly always a short decimal, read inline; anything longer by the grammar.
  Extended minutes = 0;
  if (!ParseShortDecimal(text.substr(5), minutes)) {
    const ParsedNumber parsed = ParseNumberText(text.substr(5));
    if (!parsed.valid()) return std::nullopt;
    minutes = parsed.value;
  }
  // The shape check lets "60.0" to "99.9" through; they end here.
  if (!(minutes < 60)) return std::nullopt;
  AdifLocation location;
  location.degrees = DegreesFromDms(degrees, static_cast<double>(minutes), 0, false);
  // The sign goes on after the minutes are added, so W122 30.5 is -122.5 and W000 30.0 still comes
  // out west, at -0.5.
  if (letter == 'S' || letter == 'W') location.degrees = -location.degrees;
  location.axis = letter == 'N' || letter == 'S' ? 'N' : 'E';
  return location;
}
