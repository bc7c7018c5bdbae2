#include "cli/point_text.h"

#include <cctype>
#include <cmath>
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
  if (letter == 'S' || letter == 's' || letter == 'W' || letter == 'w') {
    value = -value;
    exact = Negated(exact);
  }
  coordinate.value = value;
  coordinate.exact = exact;
  coordinate.axis = letter == 0                                                          ? 0
                    : (letter == 'N' || letter == 'n' || letter == 'S' || letter == 's') ? 'N'
                                                                                         : 'E';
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
