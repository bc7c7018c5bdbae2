#include "cli/results.h"

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/c_locale.h"
#include "core/coordinate_text.h"
#include "core/grid_arithmetic.h"
#include "core/long_path.h"
#include "core/number_text.h"

namespace {

constexpr int kPointDecimals = 4;  // the report's coordinates
constexpr int kFieldDecimals = 6;  // coordinates for programs, as fine as the box shows them

// |value| with `decimals`, and a minus sign only when the text is not zero.
std::string SignedText(const Extended& value, int decimals) {
  std::string text = FixedText(Abs(value), 1, decimals);
  if (value < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(0, 1, '-');
  return text;
}

// A number in JSON from its text, so that the digits are the screens'.
nlohmann::ordered_json Number(const std::string& text) {
  return strtod_l(text.c_str(), nullptr, CLocale());
}

// "41:43:45 N", "072:42:30 W", or without a letter when the value has none.
std::string DmsWithLetter(double value, bool is_lat, char letter) {
  std::string text = DmsText(DmsPartsOf(value), is_lat);
  text.pop_back();  // the separating blank
  if (letter != ' ') text += std::string(" ") + letter;
  return text;
}

double Magnitude(double value) {
  return std::fabs(value);
}
Extended Magnitude(const Extended& value) {
  return Abs(value);
}

// A magnitude and its letter for people: "41.729167 N", or the degrees/minutes/seconds form. The points
// of a batch are doubles and stay doubles: no trip through the extended type for each of them.
template <typename Real>
void AppendHumanCoordinate(TextAssembly& out, const OutputStyle& style, const Real& value, bool is_lat,
                           char letter, int decimals) {
  if (style.dms) {
    out.Put(DmsWithLetter(static_cast<double>(value), is_lat, letter));
    return;
  }
  out.PutFixed(Magnitude(value), 1, decimals);
  if (letter != ' ') {
    out.Put(' ');
    out.Put(letter);
  }
}

std::string HumanCoordinate(const OutputStyle& style, const Extended& value, bool is_lat, char letter,
                            int decimals) {
  std::string text;
  {
    TextAssembly assembly(text);
    AppendHumanCoordinate(assembly, style, value, is_lat, letter, decimals);
  }
  return text;
}

// A coordinate for programs: signed decimal degrees, North and East positive (lon given West positive),
// or with --dms the degrees/minutes/seconds text and its letter.
std::string FieldCoordinate(const OutputStyle& style, const Extended& value, bool is_lat, int decimals) {
  if (style.dms) {
    const char letter =
        is_lat ? LatHemiOf(static_cast<double>(value), ' ') : LonHemiOf(static_cast<double>(value), ' ');
    return DmsWithLetter(static_cast<double>(value), is_lat, letter);
  }
  return SignedText(is_lat ? value : -value, decimals);
}

void PutCoordinates(nlohmann::ordered_json& object, const OutputStyle& style, const Extended& lat,
                    const Extended& lon, int decimals) {
  object["lat"] = Number(SignedText(lat, decimals));
  object["lon"] = Number(SignedText(-lon, decimals));
  if (style.dms) {
    object["lat_dms"] = FieldCoordinate(style, lat, true, decimals);
    object["lon_dms"] = FieldCoordinate(style, lon, false, decimals);
  }
}

// Bytes of a bad line that are not UTF-8 are replaced rather than refused.
std::string JsonLine(const nlohmann::ordered_json& object) {
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string Joined(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += '\t';
    line += field;
  }
  return line;
}

double ReversedBearing(double bearing) {
  double reversed = bearing + 180;
  if (reversed >= 360) reversed -= 360;
  return reversed;
}

}  // namespace

std::string SquareDisplayForm(std::string_view square) {
  std::string display(square);
  for (std::size_t i = 4; i < display.size(); ++i)
    if (display[i] >= 'A' && display[i] <= 'Z') display[i] = static_cast<char>(display[i] - 'A' + 'a');
  return display;
}

std::string SquareOfPoint(double lat, double lon, int characters) {
  return GridOfPoint(GridLatitudeLimited(lat), GridLongitudeLimited(lon), characters);
}

std::string SquareResult(const OutputStyle& style, double lat, double lon, std::string_view square) {
  const std::string display = SquareDisplayForm(square);
  switch (style.format) {
    case OutputFormat::kText:
      return display + "\n";
    case OutputFormat::kTsv:
      return Joined({FieldCoordinate(style, lat, true, kFieldDecimals),
                     FieldCoordinate(style, lon, false, kFieldDecimals), display}) +
             "\n";
    case OutputFormat::kJson: {
      nlohmann::ordered_json object;
      PutCoordinates(object, style, lat, lon, kFieldDecimals);
      object["square"] = display;
      return JsonLine(object);
    }
  }
  return {};
}

std::string CentreResult(const OutputStyle& style, std::string_view square) {
  const GridCentreValue centre = GridCentreOfSquare(square);
  const GridHalfSize half = GridHalfSizeOf(square.size());
  const int decimals = square.size() <= 4 ? 1 : 6;
  const char lat_letter = LatHemiOf(centre.lat, ' ');
  const char lon_letter = LonHemiOf(centre.lon, ' ');
  // The edges are formed in extended precision, as the box forms them (West positive: the west edge
  // is the centre plus the half-width).
  const Extended north = centre.lat + half.lat;
  const Extended south = centre.lat - half.lat;
  const Extended west = centre.lon + half.lon;
  const Extended east = centre.lon - half.lon;
  const std::string display = SquareDisplayForm(square);
  switch (style.format) {
    case OutputFormat::kText: {
      const auto lat_text = [&](const Extended& value) {
        return HumanCoordinate(style, value, true, EdgeHemi(lat_letter, value, false), decimals);
      };
      const auto lon_text = [&](const Extended& value) {
        return HumanCoordinate(style, value, false, EdgeHemi(lon_letter, value, true), decimals);
      };
      return "square  " + display + "\n" + "centre  " +
             HumanCoordinate(style, centre.lat, true, lat_letter, decimals) + "  " +
             HumanCoordinate(style, centre.lon, false, lon_letter, decimals) + "\n" + "north   " +
             lat_text(north) + "\n" + "south   " + lat_text(south) + "\n" + "west    " + lon_text(west) +
             "\n" + "east    " + lon_text(east) + "\n";
    }
    case OutputFormat::kTsv:
      return Joined({display, FieldCoordinate(style, centre.lat, true, decimals),
                     FieldCoordinate(style, centre.lon, false, decimals),
                     FieldCoordinate(style, north, true, decimals),
                     FieldCoordinate(style, south, true, decimals),
                     FieldCoordinate(style, west, false, decimals),
                     FieldCoordinate(style, east, false, decimals)}) +
             "\n";
    case OutputFormat::kJson: {
      nlohmann::ordered_json object;
      object["square"] = display;
      PutCoordinates(object, style, centre.lat, centre.lon, decimals);
      object["north"] = Number(SignedText(north, decimals));
      object["south"] = Number(SignedText(south, decimals));
      object["west"] = Number(SignedText(-west, decimals));
      object["east"] = Number(SignedText(-east, decimals));
      return JsonLine(object);
    }
  }
  return {};
}

DistanceResult ComputeDistance(CliPoint from, CliPoint to, const DistanceOptions& options) {
  DistanceResult result;
  result.from = std::move(from);
  result.to = std::move(to);
  // The coordinate options keep either side of the 180th meridian as West.
  for (CliPoint* point : {&result.from, &result.to})
    if (point->kind == CliPoint::Kind::kCoordinates && point->lon == -180) point->lon = 180;
  const double lat1 = result.from.lat, lon1 = result.from.lon, lat2 = result.to.lat, lon2 = result.to.lon;

  result.answer = FindDistanceBearing(lat1, lon1, lat2, lon2);
  // Asked for the exact geodesic, every pair the formula would answer takes it; the refusals stay.
  if (options.exact && result.answer.refusal == Refusal::kNone) {
    result.answer.method = Method::kExactGeodesic;
    result.answer.result = ExactDistanceBearing(lat1, lon1, lat2, lon2);
  }
  result.zero_distance = RefusedAsZeroDistance(result.answer.refusal);
  if (options.long_path && result.answer.refusal == Refusal::kNone) {
    result.has_long_path = true;
    result.long_path.distance_km = static_cast<double>(
        Extended(GreatEllipseCircumferenceKm(lat1, lon1, lat2, lon2)) - result.answer.result.distance_km);
    result.long_path.bearing12 = ReversedBearing(result.answer.result.bearing12);
    result.long_path.bearing21 = ReversedBearing(result.answer.result.bearing21);
  }
  return result;
}

const char* MethodName(const DistanceResult& result) {
  return result.answer.method == Method::kExactGeodesic ? "exact" : "formula";
}

std::string RefusalMessage(const DistanceResult& result) {
  return result.zero_distance ? "the distance is zero: no bearings"
                              : "antipodal points: no single distance and bearings";
}

namespace {

struct DistanceTexts {
  std::string km, miles, bearing12, bearing21;
};

DistanceTexts TextsOf(const DistanceBearing& value) {
  return {FixedText(value.distance_km, 1, 3), FixedText(value.distance_km / kKmPerMile, 1, 3),
          FixedText(value.bearing12, 1, 2), FixedText(value.bearing21, 1, 2)};
}

void AppendHumanPoint(TextAssembly& out, const OutputStyle& style, const CliPoint& point) {
  if (point.kind == CliPoint::Kind::kSquare) {
    out.Put(SquareDisplayForm(point.square));
    return;
  }
  AppendHumanCoordinate(out, style, point.lat, true, LatHemiOf(point.lat, ' '), kPointDecimals);
  out.Put(", ");
  AppendHumanCoordinate(out, style, point.lon, false, LonHemiOf(point.lon, ' '), kPointDecimals);
}

// "5372.683 km (3338.431 miles), bearings 52.50 and 288.10 degrees"
void AppendHumanDistance(TextAssembly& out, const DistanceBearing& value) {
  out.PutFixed(value.distance_km, 1, 3);
  out.Put(" km (");
  out.PutFixed(value.distance_km / kKmPerMile, 1, 3);
  out.Put(" miles), bearings ");
  out.PutFixed(value.bearing12, 1, 2);
  out.Put(" and ");
  out.PutFixed(value.bearing21, 1, 2);
  out.Put(" degrees");
}

nlohmann::ordered_json JsonPoint(const OutputStyle& style, const CliPoint& point) {
  nlohmann::ordered_json object;
  if (point.kind == CliPoint::Kind::kSquare) object["square"] = SquareDisplayForm(point.square);
  PutCoordinates(object, style, point.lat, point.lon, kFieldDecimals);
  return object;
}

}  // namespace

namespace {

// The tab-separated or JSON line of a distance.
std::string DistanceFields(const OutputStyle& style, const DistanceResult& result, std::size_t line) {
  const DistanceTexts shortest = TextsOf(result.answer.result);
  const DistanceTexts longest = result.has_long_path ? TextsOf(result.long_path) : DistanceTexts{};
  switch (style.format) {
    case OutputFormat::kText:
      break;
    case OutputFormat::kTsv: {
      std::string text = Joined({FieldCoordinate(style, result.from.lat, true, kFieldDecimals),
                                 FieldCoordinate(style, result.from.lon, false, kFieldDecimals),
                                 FieldCoordinate(style, result.to.lat, true, kFieldDecimals),
                                 FieldCoordinate(style, result.to.lon, false, kFieldDecimals), shortest.km,
                                 shortest.miles, shortest.bearing12, shortest.bearing21, MethodName(result)});
      if (result.has_long_path)
        text.append(1, '\t').append(
            Joined({longest.km, longest.miles, longest.bearing12, longest.bearing21}));
      return text + "\n";
    }
    case OutputFormat::kJson: {
      nlohmann::ordered_json object;
      if (line != 0) object["line"] = line;
      object["from"] = JsonPoint(style, result.from);
      object["to"] = JsonPoint(style, result.to);
      object["km"] = Number(shortest.km);
      object["miles"] = Number(shortest.miles);
      object["bearing"] = Number(shortest.bearing12);
      object["back_bearing"] = Number(shortest.bearing21);
      object["method"] = MethodName(result);
      if (result.has_long_path)
        object["long_path"] = {{"km", Number(longest.km)},
                               {"miles", Number(longest.miles)},
                               {"bearing", Number(longest.bearing12)},
                               {"back_bearing", Number(longest.bearing21)}};
      return JsonLine(object);
    }
  }
  return {};
}

}  // namespace

void AppendDistanceLine(std::string& out, const OutputStyle& style, const DistanceResult& result,
                        std::size_t line) {
  if (result.answer.refusal != Refusal::kNone) {
    out.append(ErrorLine(style, line, RefusalMessage(result)));
    return;
  }
  if (style.format == OutputFormat::kText) {
    // Assembled in one piece into the output: a batch writes a million of these.
    TextAssembly text(out);
    AppendHumanPoint(text, style, result.from);
    text.Put(" to ");
    AppendHumanPoint(text, style, result.to);
    text.Put(": ");
    AppendHumanDistance(text, result.answer.result);
    if (result.has_long_path) {
      text.Put("; long path ");
      AppendHumanDistance(text, result.long_path);
    }
    if (result.answer.method == Method::kExactGeodesic) text.Put(" (exact geodesic)");
    text.Put('\n');
    return;
  }
  out.append(DistanceFields(style, result, line));
}

std::string ErrorLine(const OutputStyle& style, std::size_t line, std::string_view message) {
  switch (style.format) {
    case OutputFormat::kText:
      return "error: " + std::string(message) + "\n";
    case OutputFormat::kTsv:
      return "error\t" + std::string(message) + "\n";
    case OutputFormat::kJson: {
      nlohmann::ordered_json object;
      if (line != 0) object["line"] = line;
      object["error"] = std::string(message);
      return JsonLine(object);
    }
  }
  return {};
}
