#include "cli/point_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "core/coordinate_text.h"
#include "core/exact_degrees.h"
#include "core/grid_arithmetic.h"
#include "core/longitude.h"
#include "core/number_text.h"
#include "core/status_codes.h"
#include "logs/adif_location.h"

namespace {

constexpr std::string_view kDegreeSign = "\xC2\xB0";  // °
constexpr std::string_view kOrdinal = "\xC2\xBA";     // º, which many keyboards give for the degree sign
constexpr std::string_view kPrime = "\xE2\x80\xB2";   // ′
constexpr std::string_view kDoublePrime = "\xE2\x80\xB3";  // ″

constexpr std::string_view kNotACoordinate = " is not a latitude or longitude";

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');  // appended, not added to a literal: GCC 12 warns about that falsely
  return quoted.append(text).append(1, '"');
}

bool IsHemisphereLetter(char ch) {
  switch (ch) {
    case 'N':
    case 'n':
    case 'S':
    case 's':
    case 'E':
    case 'e':
    case 'W':
    case 'w':
      return true;
    default:
      return false;
  }
}

// Splits the body of a coordinate into degrees, minutes and seconds texts. Returns the number of
// parts (1 to 3), or 0 when the marks are out of order or a part is empty.
int SplitParts(std::string_view body, std::string_view parts[3]) {
  // Most coordinates are plain decimals: no colon, no quote and no byte that starts a mark.
  bool marked = false;
  for (char ch : body)
    marked = marked || ch == ':' || ch == '\'' || ch == '"' || ch == '\xC2' || ch == '\xE2';
  if (!marked) {
    parts[0] = body;
    return 1;
  }
  if (body.find(':') != std::string_view::npos) {
    int count = 0;
    while (count < 3) {
      const std::size_t colon = body.find(':');
      parts[count++] = body.substr(0, colon);
      if (colon == std::string_view::npos) break;
      body.remove_prefix(colon + 1);
      if (count == 3) return 0;  // a fourth part
    }
    for (int i = 0; i < count; ++i)
      if (parts[i].empty()) return 0;
    return count;
  }
  // Degrees, minutes and seconds each followed by its mark; the last mark may be left out.
  // (Letters as marks would be taken for hemispheres: the s of 52s is South.)
  const std::string_view marks[3][2] = {{kDegreeSign, kOrdinal}, {kPrime, "'"}, {kDoublePrime, "\""}};
  int count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < body.size() && count < 3;) {
    if (const char ch = body[i]; ch != '\xC2' && ch != '\xE2' && ch != '\'' && ch != '"') {
      ++i;  // no mark starts here
      continue;
    }
    bool matched = false;
    for (int unit = count; unit < 3 && !matched; ++unit) {
      for (std::string_view mark : marks[unit]) {
        if (body.substr(i, mark.size()) != mark) continue;
        if (unit != count || i == start) return 0;
        parts[count++] = body.substr(start, i - start);
        i += mark.size();
        start = i;
        matched = true;
        break;
      }
    }
    if (!matched) ++i;
  }
  if (start < body.size()) {
    if (count == 3) return 0;
    parts[count++] = body.substr(start);
  }
  return count;
}

// The coordinate a value and its exact form make with their hemisphere letter (0 for none).
void SetCoordinate(char letter, double value, ExactDegrees exact, CoordinateValue& coordinate) {
  if (letter == 'S' || letter == 's' || letter == 'W' || letter == 'w') {
    value = -value;
    exact = Negated(exact);
  }
  coordinate.value = value;
  coordinate.exact = exact;
  coordinate.axis = letter == 0                                                          ? 0
                    : (letter == 'N' || letter == 'n' || letter == 'S' || letter == 's') ? 'N'
                                                                                         : 'E';
}

}  // namespace

bool ParseAdifLocation(std::string_view text, CoordinateValue& coordinate) {
  const std::optional<AdifLocation> location = ReadAdifLocation(text);
  if (!location) return false;
  coordinate.value = location->degrees;
  coordinate.axis = location->axis;
  return true;
}

bool ParseCoordinate(std::string_view text, CoordinateValue& coordinate, std::string& error) {
  // A plain signed decimal, the form of nearly every line of a log, goes straight to the number
  // grammar; anything it does not take (a letter, a mark) goes the long way below.
  if (Extended value = 0; ParseShortDecimal(text, value)) {
    coordinate.value = static_cast<double>(value);
    coordinate.axis = 0;
    coordinate.exact = ExactDegreesOfText(text, coordinate.value);
    return true;
  }
  bool plain = !text.empty();
  for (char ch : text)
    if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+')) {
      plain = false;
      break;
    }
  if (plain) {
    const ParsedNumber number = ParseNumberText(text);
    const double value = static_cast<double>(number.value);
    if (number.valid() && std::isfinite(value)) {
      coordinate.value = value;
      coordinate.axis = 0;
      coordinate.exact = ExactDegreesOfText(text, value);
      return true;
    }
  }
  const auto fail = [&](std::string_view why) {
    error = Quoted(text) + std::string(why);
    return false;
  };
  if (ParseAdifLocation(text, coordinate)) return true;
  std::string_view body = text;
  char letter = 0;
  if (!body.empty() && IsHemisphereLetter(body.back())) {
    letter = body.back();
    body.remove_suffix(1);
  } else if (!body.empty() && IsHemisphereLetter(body.front())) {
    letter = body.front();
    body.remove_prefix(1);
  }
  if (body.empty()) return fail(kNotACoordinate);
  if (letter != 0 && (body.front() == '-' || body.front() == '+'))
    return fail(": a sign and a hemisphere letter together");
  std::string_view parts[3];
  const int count = SplitParts(body, parts);
  if (count == 0) return fail(kNotACoordinate);
  Extended values[3] = {0, 0, 0};
  for (int i = 0; i < count; ++i) {
    if (i > 0 && (parts[i].front() == '-' || parts[i].front() == '+')) return fail(kNotACoordinate);
    const ParsedNumber number = ParseNumberText(parts[i]);
    if (!number.valid() || parts[i].front() == ' ') return fail(kNotACoordinate);
    values[i] = number.value;
  }
  if (count > 1) {
    // Only the last part may have a fraction, and minutes and seconds stay below 60.
    for (int i = 0; i + 1 < count; ++i)
      if (values[i] != Trunc(values[i])) return fail(": only the last part may have decimals");
    for (int i = 1; i < count; ++i)
      if (!(values[i] < 60)) return fail(": minutes and seconds must be below 60");
  }
  const bool minus_typed = parts[0].front() == '-';
  double value = count == 1 ? static_cast<double>(values[0])
                            : DegreesFromDms(static_cast<double>(values[0]), static_cast<double>(values[1]),
                                             static_cast<double>(values[2]), minus_typed);
  if (!std::isfinite(value)) return fail(kNotACoordinate);
  ExactDegrees exact =
      count == 1 ? ExactDegreesOfText(parts[0], value)
                 : ExactDegreesOfDms(parts[0], parts[1], count == 3 ? parts[2] : "", minus_typed, value);
  SetCoordinate(letter, value, exact, coordinate);
  return true;
}

std::string StoredFileMessage(int status) {
  std::string reason;
  switch (status) {
    case status::kFileNotFound:
      reason = "there is no DB.DAT here, or it is empty (gridcalc creates it when it first runs)";
      break;
    case status::kPathNotFound:
      reason = "DB.DAT cannot be reached";
      break;
    case status::kTooManyOpenFiles:
      reason = "too many open files";
      break;
    case status::kAccessDenied:
      reason = "DB.DAT cannot be read (access denied, or not a regular file)";
      break;
    case status::kInvalidNumericFormat:
      reason =
          "DB.DAT is malformed (a line missing, a number that cannot be read, a point off the globe, a grid "
          "line that is no square, or too long)";
      break;
    default:
      reason = "DB.DAT could not be read";
      break;
  }
  return "home: " + reason + " (error " + std::to_string(status) + ")";
}

bool HomeLocation::Get(CliPoint& point, std::string& error) {
  if (!loaded_) {
    record_ = LoadStoredLocation(kStoredLocationFile);
    loaded_ = true;
  }
  if (record_.status != 0) {
    error = StoredFileMessage(record_.status);
    return false;
  }
  point.kind = CliPoint::Kind::kCoordinates;
  point.square.clear();
  point.lat = record_.lat;
  point.lon = record_.lon;
  return true;
}

CliPoint SquarePoint(std::string square) {
  const GridCentreValue centre = GridCentreOfSquare(square);
  CliPoint point;
  point.kind = CliPoint::Kind::kSquare;
  point.square = std::move(square);
  point.lat = centre.lat;
  point.lon = centre.lon;
  return point;
}

bool ReadPoint(const std::vector<std::string_view>& tokens, std::size_t& next, HomeLocation& home,
               CliPoint& point, std::string& error) {
  if (next >= tokens.size()) {
    error = "a point is missing";
    return false;
  }
  const std::string_view first = tokens[next];
  if (first == "home" || first == "HOME" || first == "Home") {
    ++next;
    return home.Get(point, error);
  }
  const bool letter_first =
      (first.front() >= 'A' && first.front() <= 'Z') || (first.front() >= 'a' && first.front() <= 'z');
  if (const std::optional<std::string> square = letter_first ? NormalGridSquare(first) : std::nullopt) {
    ++next;
    point = SquarePoint(*square);
    return true;
  }
  std::string_view lat_text = first;
  std::string_view lon_text;
  // ADIF locations, each split in two by its blank: joined again here.
  std::string joined_lat, joined_lon;
  if (IsAdifLocationDegrees(first) && next + 1 < tokens.size() && IsAdifLocationMinutes(tokens[next + 1])) {
    joined_lat.assign(first).append(1, ' ').append(tokens[next + 1]);
    lat_text = joined_lat;
    next += 2;
    if (next + 1 < tokens.size() && IsAdifLocationDegrees(tokens[next]) &&
        IsAdifLocationMinutes(tokens[next + 1])) {
      joined_lon.assign(tokens[next]).append(1, ' ').append(tokens[next + 1]);
      lon_text = joined_lon;
      next += 2;
    } else if (next < tokens.size()) {
      lon_text = tokens[next++];
    } else {
      error = Quoted(lat_text) + " needs a longitude after it";
      return false;
    }
  } else if (const std::size_t comma = first.find(','); comma != std::string_view::npos) {
    lat_text = first.substr(0, comma);
    lon_text = first.substr(comma + 1);
    ++next;
  } else if (next + 1 < tokens.size()) {
    lon_text = tokens[next + 1];
    next += 2;
    if (IsAdifLocationDegrees(lon_text) && next < tokens.size() && IsAdifLocationMinutes(tokens[next])) {
      joined_lon.assign(lon_text).append(1, ' ').append(tokens[next++]);
      lon_text = joined_lon;
    }
  } else {
    CoordinateValue alone;
    error = ParseCoordinate(first, alone, error)
                ? Quoted(first) + " needs a longitude after it"
                : Quoted(first) + " is not a grid square, a latitude or home";
    ++next;
    return false;
  }
  CoordinateValue lat, lon;
  if (!ParseCoordinate(lat_text, lat, error)) {
    const char lead = lat_text.empty() ? ' ' : lat_text.front();
    if (((lead >= 'A' && lead <= 'Z') || (lead >= 'a' && lead <= 'z')) && !IsHemisphereLetter(lead))
      error = Quoted(lat_text) + " is not a grid square, a latitude or home";
    return false;
  }
  if (!ParseCoordinate(lon_text, lon, error)) return false;
  if (lat.axis == 'E' && lon.axis == 'N') std::swap(lat, lon);  // 72.7W 41.7N
  if (lat.axis == 'E') {
    error = Quoted(lat_text) + " is a longitude where the latitude belongs";
    return false;
  }
  if (lon.axis == 'N') {
    error = Quoted(lon_text) + " is a latitude where the longitude belongs";
    return false;
  }
  if (!(std::fabs(lat.value) <= 90)) {
    error = "latitude " + std::string(lat_text) + " is beyond 90 degrees";
    return false;
  }
  if (!(std::fabs(lon.value) <= 180)) {
    error = "longitude " + std::string(lon_text) + " is beyond 180 degrees";
    return false;
  }
  point.kind = CliPoint::Kind::kCoordinates;
  point.square.clear();
  point.lat = lat.value;
  point.lon = WestFromTypedEast(lon.value);
  point.exact_lat = lat.exact;
  point.exact_lon = Negated(lon.exact);
  return true;
}

namespace {

constexpr std::uint64_t kPowersOfTen[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000,
                                          100000000000,
                                          1000000000000,
                                          10000000000000,
                                          100000000000000,
                                          1000000000000000,
                                          10000000000000000,
                                          100000000000000000,
                                          1000000000000000000,
                                          10000000000000000000u};
// Whether the number's value is a whole number, as `value == Trunc(value)` says: its digits after the
// point all zeros. (A short decimal that is not whole lies further from a whole number than half a
// unit in the last place of its extended value, so its value is not whole either.)
bool IsWhole(const ShortDecimalRead& number) {
  return number.decimals == 0 || number.mantissa % kPowersOfTen[number.decimals] == 0;
}

// The decimals ExactDegreesOfText keeps: its denominators stay at or below 10^15.
constexpr int kMostExactDecimals = 15;

// Divides both by the prime as often as both allow; a constant divisor, so no division instruction.
template <std::uint64_t kPrime>
void ReduceBy(std::uint64_t& numerator, std::uint64_t& denominator) {
  while (denominator % kPrime == 0 && numerator % kPrime == 0) {
    numerator /= kPrime;
    denominator /= kPrime;
  }
}

// The fraction in lowest terms, for a denominator made of the primes 2, 3 and 5 only.
void ReduceByTwoThreeFive(std::uint64_t& numerator, std::uint64_t& denominator) {
  if (numerator == 0) {
    denominator = 1;
    return;
  }
  const int twos = std::min(std::countr_zero(numerator), std::countr_zero(denominator));
  numerator >>= twos;
  denominator >>= twos;
  ReduceBy<3>(numerator, denominator);
  ReduceBy<5>(numerator, denominator);
}

// ExactDegreesOfText of a short decimal: the same fraction in lowest terms, found from its digits.
// The value is the text's correctly rounded reading, so it always lies within ExactDegreesOfText's
// tolerance of the fraction, and that comparison is left out.
ExactDegrees ExactOfShortDecimal(const ShortDecimalRead& number, double value) {
  ExactDegrees exact;
  exact.value = value;
  std::uint64_t numerator = number.mantissa;
  int decimals = number.decimals;
  if (numerator == 0) {
    exact.known = true;  // 0 / 1, whatever its sign
    return exact;
  }
  while (decimals > 0 && numerator % 10 == 0) {
    numerator /= 10;
    --decimals;
  }
  if (decimals > kMostExactDecimals || numerator > static_cast<std::uint64_t>(INT64_MAX)) return exact;
  std::uint64_t denominator = kPowersOfTen[decimals];
  ReduceByTwoThreeFive(numerator, denominator);
  exact.known = true;
  exact.numerator =
      number.negative ? -static_cast<std::int64_t>(numerator) : static_cast<std::int64_t>(numerator);
  exact.denominator = static_cast<std::int64_t>(denominator);
  return exact;
}

// Below this many decimals in all, degrees of at most 180 and minutes and seconds below 60 make a sum
// over 3600 * 10^9 that fits 64 bits, and ExactDegreesOfDms's own steps never overflow: its fraction,
// in lowest terms, is this one. Beyond it, ExactDegreesOfDms itself decides.
constexpr int kFastDmsDecimals = 9;

ExactDegrees ExactOfDms(const ShortDecimalRead parts[3], const std::string_view texts[3], int count,
                        bool minus_typed, double value) {
  const int decimals = parts[0].decimals + parts[1].decimals + (count == 3 ? parts[2].decimals : 0);
  if (decimals > kFastDmsDecimals)
    return ExactDegreesOfDms(texts[0], texts[1], count == 3 ? texts[2] : "", minus_typed, value);
  const auto scaled = [&](int i) {
    return parts[i].mantissa * kPowersOfTen[kFastDmsDecimals - parts[i].decimals];
  };
  std::uint64_t numerator = scaled(0) * 3600 + scaled(1) * 60 + (count == 3 ? scaled(2) : 0);
  std::uint64_t denominator = 3600 * kPowersOfTen[kFastDmsDecimals];
  ReduceByTwoThreeFive(numerator, denominator);
  ExactDegrees exact;
  exact.value = value;
  const std::int64_t signed_numerator =
      minus_typed ? -static_cast<std::int64_t>(numerator) : static_cast<std::int64_t>(numerator);
  // ExactDegreesOfDms's check that the fraction is this value's.
  const Extended quotient = Extended(signed_numerator) / Extended(static_cast<std::int64_t>(denominator));
  if (!(Abs(quotient - value) <= 1e-12_ext * (1 + Abs(Extended(value))))) return exact;
  exact.known = true;
  exact.numerator = signed_numerator;
  exact.denominator = static_cast<std::int64_t>(denominator);
  return exact;
}

// The unit of the mark at the start of `text` (0 degrees, 1 minutes, 2 seconds) and its length in
// `length`; -1 for none. The marks are SplitParts's.
int MarkAt(std::string_view text, std::size_t& length) {
  if (text.empty()) return -1;
  switch (text[0]) {
    case '\'':
      length = 1;
      return 1;
    case '"':
      length = 1;
      return 2;
    case '\xC2':
      length = kDegreeSign.size();
      return text.starts_with(kDegreeSign) || text.starts_with(kOrdinal) ? 0 : -1;
    case '\xE2':
      length = kPrime.size();
      return text.starts_with(kPrime) ? 1 : text.starts_with(kDoublePrime) ? 2 : -1;
    default:
      return -1;
  }
}

// The text from `i` on, which is at most its size: substr without its check.
std::string_view Rest(std::string_view text, std::size_t i) {
  return std::string_view(text.data() + i, text.size() - i);
}

// Where a coordinate's text ends in a line: a blank, the end, or the comma of a joined pair.
bool EndsCoordinate(std::string_view text, std::size_t i) {
  return i == text.size() || text[i] == ' ' || text[i] == '\t' || text[i] == ',';
}

// DegreesFromDms of the parts, in its order and at its precision, but with the whole minutes' share
// of a degree taken from a table of the same sixty quotients, and no division for seconds of zero
// (0 / 3600 is +0 as written): two of a coordinate's three divisions in the extended type are left out.
double CombinedDms(const ShortDecimalRead parts[3], int count, bool minus_typed) {
  const double deg = static_cast<double>(parts[0].value);
  const double min = static_cast<double>(parts[1].value);
  const double sec = count == 3 ? static_cast<double>(parts[2].value) : 0;
  if (!IsWhole(parts[1])) return DegreesFromDms(deg, min, sec, minus_typed);
  static const std::array<Extended, 60> kMinuteShares = [] {
    std::array<Extended, 60> shares;
    for (int m = 0; m < 60; ++m)
      shares[static_cast<std::size_t>(m)] = Extended(m) / 60;
    return shares;
  }();
  const Extended d = deg;
  const Extended& m_share = kMinuteShares[static_cast<std::size_t>(min)];  // whole and below 60
  const Extended s_share = sec == 0 ? Extended(0) : Extended(sec) / 3600;
  const Extended value = minus_typed ? (d - m_share) - s_share : (m_share + d) + s_share;
  return static_cast<double>(value);
}

// ParseCoordinate's reading of the coordinate at the start of `text`, up to a blank, a comma or the
// end, when it is at most 180 degrees and its numbers are short decimals: the length read, with the
// same value (and, when `exact_wanted`, the same exact fraction; else it is left unknown). 0 for
// anything else (a refusal, an exponent, long digits, more than 180 degrees), which ParseCoordinate
// then reads itself. One pass: the form is told by what follows each number.
// The coordinate of `count` parts read, with its hemisphere letter (0 for none): false where
// ParseCoordinate refuses it or it is beyond 180 degrees.
bool FinishCoordinate(const ShortDecimalRead parts[3], const std::string_view texts[3], int count,
                      char letter, bool exact_wanted, CoordinateValue& coordinate) {
  for (int k = 0; k + 1 < count; ++k)
    if (!IsWhole(parts[k])) return false;
  for (int k = 1; k < count; ++k)
    if (!(parts[k].value < 60)) return false;
  const bool minus_typed = parts[0].negative;
  double value = count == 1 ? static_cast<double>(parts[0].value) : CombinedDms(parts, count, minus_typed);
  if (!(std::fabs(value) <= 180)) return false;
  ExactDegrees exact;
  if (exact_wanted)
    exact = count == 1 ? ExactOfShortDecimal(parts[0], value)
                       : ExactOfDms(parts, texts, count, minus_typed, value);
  SetCoordinate(letter, value, exact, coordinate);
  return true;
}

// ScanCoordinate past its plainest form; `first`, when given, is the number the text starts with.
std::size_t ScanParts(std::string_view text, const ShortDecimalRead* first, bool exact_wanted,
                      CoordinateValue& coordinate) {
  ShortDecimalRead parts[3];
  std::string_view texts[3];
  const auto sign_at = [&](std::size_t at) {
    return at < text.size() && (text[at] == '-' || text[at] == '+');
  };
  int count = 0;
  std::size_t i = 0;
  char letter = 0;
  if (first != nullptr) {
    parts[0] = *first;
    texts[count++] = text.substr(0, first->length);
    i = first->length;
  } else if (!text.empty() && IsHemisphereLetter(text[0])) {
    letter = text[i++];
  }
  const bool sign_typed = sign_at(letter != 0 ? 1 : 0);
  char separator = 0;  // ':' or 'm' for the marks, as the first part's end chose
  for (;;) {
    if (count > 0) {  // a part read: the coordinate's end, or what leads to the next part
      if (EndsCoordinate(text, i) || (IsHemisphereLetter(text[i]) && EndsCoordinate(text, i + 1))) break;
      std::size_t mark_length = 0;
      if (text[i] == ':' && separator != 'm' && count < 3) {
        separator = ':';
        ++i;
      } else if (separator != ':' && MarkAt(Rest(text, i), mark_length) == count - 1) {
        separator = 'm';
        i += mark_length;
        // The last mark may be left out, so a number may follow, unless the seconds had theirs.
        if (count == 3 || EndsCoordinate(text, i) ||
            (IsHemisphereLetter(text[i]) && EndsCoordinate(text, i + 1)))
          break;
      } else {
        break;
      }
      if (sign_at(i)) return 0;
    }
    if (!ReadShortDecimalAt(Rest(text, i), parts[count])) return 0;
    texts[count] = std::string_view(text.data() + i, parts[count].length);
    i += parts[count++].length;
  }
  // A letter last is the hemisphere's; one at each end is no coordinate.
  if (i < text.size() && IsHemisphereLetter(text[i]) && EndsCoordinate(text, i + 1)) {
    if (letter != 0) return 0;
    letter = text[i++];
  }
  if (!EndsCoordinate(text, i) || (letter != 0 && sign_typed)) return 0;
  return FinishCoordinate(parts, texts, count, letter, exact_wanted, coordinate) ? i : 0;
}

bool IsDigit(char ch) {
  return static_cast<unsigned>(ch - '0') < 10;
}

// The two usual shapes of a coordinate in parts, whole degrees (read already), two digits of minutes
// and the seconds: 128:39:49.943W and 128°39′49.943″W (º for the degree sign, ' and " for the primes,
// the last mark perhaps left out). Read straight through, without ScanParts's search for what may
// follow each number; 0 for any other shape (or a refusal), which ScanParts then reads.
std::size_t ScanUsualDms(std::string_view text, const ShortDecimalRead& degrees, bool exact_wanted,
                         CoordinateValue& coordinate) {
  const std::size_t n = text.size();
  std::size_t i = degrees.length;  // below n: the degrees do not end the coordinate
  // Byte by byte: the marks are two or three bytes, which a call to memcmp would cost many times over.
  const auto marked_at = [&](std::size_t at, std::string_view mark) {
    if (n - at < mark.size()) return false;
    for (std::size_t k = 0; k < mark.size(); ++k)
      if (text[at + k] != mark[k]) return false;
    return true;
  };
  bool marked = false;
  if (text[i] == ':') {
    ++i;
  } else if (marked_at(i, kDegreeSign) || marked_at(i, kOrdinal)) {
    marked = true;
    i += kDegreeSign.size();
  } else {
    return 0;
  }
  if (n - i < 3 || !IsDigit(text[i]) || !IsDigit(text[i + 1])) return 0;
  ShortDecimalRead parts[3];
  parts[0] = degrees;
  parts[1].mantissa = static_cast<std::uint64_t>((text[i] - '0') * 10 + (text[i + 1] - '0'));
  parts[1].value = static_cast<Extended>(parts[1].mantissa);
  parts[1].length = 2;
  const std::size_t minutes_at = i;
  i += 2;
  if (!marked && text[i] == ':') {
    ++i;
  } else if (marked && text[i] == '\'') {
    ++i;
  } else if (marked && marked_at(i, kPrime)) {
    i += kPrime.size();
  } else {
    return 0;
  }
  if (i == n || text[i] == '-' || text[i] == '+' || !ReadShortDecimalAt(Rest(text, i), parts[2])) return 0;
  const std::size_t seconds_at = i;
  i += parts[2].length;
  if (marked && i < n && text[i] == '"') {
    ++i;
  } else if (marked && marked_at(i, kDoublePrime)) {
    i += kDoublePrime.size();
  }
  char letter = 0;
  if (i < n && IsHemisphereLetter(text[i]) && EndsCoordinate(text, i + 1)) letter = text[i++];
  if (!EndsCoordinate(text, i) || (letter != 0 && (text[0] == '-' || text[0] == '+'))) return 0;
  // The parts' texts make only the exact fraction.
  std::string_view texts[3];
  if (exact_wanted) {
    texts[0] = text.substr(0, degrees.length);
    texts[1] = text.substr(minutes_at, 2);
    texts[2] = text.substr(seconds_at, parts[2].length);
  }
  return FinishCoordinate(parts, texts, 3, letter, exact_wanted, coordinate) ? i : 0;
}

std::size_t ScanCoordinate(std::string_view text, bool exact_wanted, CoordinateValue& coordinate) {
  // Most coordinates are a decimal alone or with its hemisphere letter after it, read here without
  // the parts and marks of the other forms.
  ShortDecimalRead first;
  if (!ReadShortDecimalAt(text, first)) return ScanParts(text, nullptr, exact_wanted, coordinate);
  std::size_t end = first.length;
  char letter = 0;
  if (end < text.size() && IsHemisphereLetter(text[end]) && EndsCoordinate(text, end + 1))
    letter = text[end++];
  else if (!EndsCoordinate(text, end)) {
    const std::size_t read = ScanUsualDms(text, first, exact_wanted, coordinate);
    return read != 0 ? read : ScanParts(text, &first, exact_wanted, coordinate);
  }
  if (letter != 0 && (text[0] == '-' || text[0] == '+')) return 0;
  const double value = static_cast<double>(first.value);
  if (!(std::fabs(value) <= 180)) return 0;
  if (letter != 0) {
    SetCoordinate(letter, value, exact_wanted ? ExactOfShortDecimal(first, value) : ExactDegrees{},
                  coordinate);
    return end;
  }
  coordinate.value = value;
  coordinate.axis = 0;
  if (exact_wanted) coordinate.exact = ExactOfShortDecimal(first, value);
  return end;
}

// The same for a whole word: false unless it is all one coordinate.
bool ScanWord(std::string_view word, bool exact_wanted, CoordinateValue& coordinate) {
  return !word.empty() && ScanCoordinate(word, exact_wanted, coordinate) == word.size();
}

bool IsLetter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// An ADIF location in the two words its blank splits it into, as ReadPoint joins them again.
bool AdifLocationOf(std::string_view degrees, std::string_view minutes, CoordinateValue& coordinate) {
  std::string joined(degrees);
  return ParseAdifLocation(joined.append(1, ' ').append(minutes), coordinate);
}

// The blank-separated word of `line` at `i`, which is no blank.
std::string_view WordAt(std::string_view line, std::size_t i) {
  std::size_t end = i;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t')
    ++end;
  return line.substr(i, end - i);
}

std::size_t SkipBlanks(std::string_view line, std::size_t i) {
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
    ++i;
  return i;
}

// An ADIF location at `i` with the one blank between its two words, as it lies in the line: the very
// text AdifLocationOf joins them into, read by ParseAdifLocation where it is. The length read, or 0 for
// anything else (two blanks, a refusal), which the words then decide.
std::size_t ScanAdifLocation(std::string_view line, std::size_t i, CoordinateValue& coordinate) {
  if (line.size() - i < 9 || line[i + 4] != ' ') return 0;
  const std::size_t end = i + 5 + WordAt(line, i + 5).size();
  return ParseAdifLocation(line.substr(i, end - i), coordinate) ? end - i : 0;
}

// A point whose first word begins with a letter (a square, a hemisphere letter first, an ADIF
// location) at `i`, read word for word as ReadPoint reads it; false where ReadPoint would not give
// the point, or would from `home`. `i` moves past it.
bool ReadLetterPoint(std::string_view line, std::size_t& i, bool exact_wanted, CliPoint& point,
                     CoordinateValue& lat, CoordinateValue& lon) {
  const std::string_view first = WordAt(line, i);
  if (first == "home" || first == "HOME" || first == "Home") return false;
  i = SkipBlanks(line, i + first.size());
  if (const std::optional<std::string> square = NormalGridSquare(first)) {
    point = SquarePoint(*square);
    return true;
  }
  const auto adif_at = [&](std::string_view degrees, std::size_t& at, CoordinateValue& coordinate,
                           bool& found) {
    found = false;
    if (!IsAdifLocationDegrees(degrees) || at == line.size()) return true;
    const std::string_view minutes = WordAt(line, at);
    if (!IsAdifLocationMinutes(minutes)) return true;
    found = true;
    at = SkipBlanks(line, at + minutes.size());
    return AdifLocationOf(degrees, minutes, coordinate);
  };
  bool adif = false;
  if (!adif_at(first, i, lat, adif)) return false;
  std::string_view lon_text;
  if (adif) {
    if (i == line.size() || line[i] == '#') return false;
    lon_text = WordAt(line, i);
    i = SkipBlanks(line, i + lon_text.size());
  } else if (const std::size_t comma = first.find(','); comma != std::string_view::npos) {
    if (!ScanWord(first.substr(0, comma), exact_wanted, lat)) return false;
    lon_text = first.substr(comma + 1);
    return ScanWord(lon_text, exact_wanted, lon);
  } else {
    if (!ScanWord(first, exact_wanted, lat) || i == line.size() || line[i] == '#') return false;
    lon_text = WordAt(line, i);
    i = SkipBlanks(line, i + lon_text.size());
  }
  bool lon_adif = false;
  if (!adif_at(lon_text, i, lon, lon_adif)) return false;
  return lon_adif || ScanWord(lon_text, exact_wanted, lon);
}

}  // namespace

bool ReadLinePoints(std::string_view line, std::size_t wanted, bool exact_wanted,
                    std::vector<CliPoint>& points) {
  const std::size_t first_new = points.size();
  const auto give_up = [&] {
    points.resize(first_new);
    return false;
  };
  std::size_t i = SkipBlanks(line, 0);
  for (std::size_t read = 0; read < wanted; ++read) {
    if (i == line.size() || line[i] == '#') return give_up();  // a word's start is the start of a comment
    CliPoint& point = points.emplace_back();
    CoordinateValue lat, lon;
    if (const std::size_t adif_length = IsLetter(line[i]) ? ScanAdifLocation(line, i, lat) : 0;
        adif_length != 0) {
      // The usual line of ADIF locations: two of them, read straight through.
      const std::size_t lon_at = SkipBlanks(line, i + adif_length);
      const std::size_t lon_length = lon_at == line.size() ? 0 : ScanAdifLocation(line, lon_at, lon);
      if (lon_length != 0) {
        i = SkipBlanks(line, lon_at + lon_length);
      } else if (!ReadLetterPoint(line, i, exact_wanted, point, lat, lon)) {
        return give_up();
      }
    } else if (IsLetter(line[i])) {
      if (!ReadLetterPoint(line, i, exact_wanted, point, lat, lon)) return give_up();
      if (point.kind == CliPoint::Kind::kSquare) continue;
    } else {
      // Digits first: a coordinate, then its comma and the longitude in the same word, or a blank
      // and the longitude's word, which may be an ADIF location.
      const std::size_t lat_length = ScanCoordinate(line.substr(i), exact_wanted, lat);
      if (lat_length == 0) return give_up();
      i += lat_length;
      const bool joined = i < line.size() && line[i] == ',';
      i = joined ? i + 1 : SkipBlanks(line, i);
      if (!joined && i < line.size() && IsLetter(line[i])) {
        const std::string_view lon_text = WordAt(line, i);
        std::size_t after = SkipBlanks(line, i + lon_text.size());
        if (IsAdifLocationDegrees(lon_text) && after < line.size() &&
            IsAdifLocationMinutes(WordAt(line, after))) {
          const std::string_view minutes = WordAt(line, after);
          if (!AdifLocationOf(lon_text, minutes, lon)) return give_up();
          i = SkipBlanks(line, after + minutes.size());
        } else if (ScanWord(lon_text, exact_wanted, lon)) {
          i = after;
        } else {
          return give_up();
        }
      } else {
        const std::size_t lon_length = ScanCoordinate(line.substr(i), exact_wanted, lon);
        if (lon_length == 0 || (i + lon_length < line.size() && line[i + lon_length] == ','))
          return give_up();
        i = SkipBlanks(line, i + lon_length);
      }
    }
    if (lat.axis == 'E' && lon.axis == 'N') std::swap(lat, lon);
    if (lat.axis == 'E' || lon.axis == 'N' || !(std::fabs(lat.value) <= 90) || !(std::fabs(lon.value) <= 180))
      return give_up();
    point.lat = lat.value;
    point.lon = WestFromTypedEast(lon.value);
    if (exact_wanted) {
      point.exact_lat = lat.exact;
      point.exact_lon = Negated(lon.exact);
    }
  }
  return i == line.size() || line[i] == '#' ? true : give_up();
}
