/*
 * Computes what the program answers about a pair of points and turns it, or a square, a square's
 * box, a bad input or a table of bands, into text, tab-separated fields or JSON. ComputeDistance
 * gathers the geodesy and the contest score into one DistanceResult. The public methods of
 * ResultWriter then prepare what the formats share and hand it to the virtual Write methods of the
 * writer that MakeResultWriter chose. Output is appended to the caller's string. Longitudes stay
 * West positive throughout and are turned to East positive just as a signed decimal is written.
 */
#include "cli/results.h"

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/c_locale.h"
#include "core/coordinate_text.h"
#include "core/echo_text.h"
#include "core/grid_arithmetic.h"
#include "core/long_path.h"
#include "core/longitude.h"
#include "core/number_text.h"

namespace {

// Also picks the compile-time PutFixed in AppendHumanCoordinate, so a changed value moves both
// together.
constexpr int kPointDecimals = 4;  // the report's coordinates
constexpr int kFieldDecimals = 6;  // coordinates for programs, as fine as the box shows them

// A number in JSON from its text, so that the digits are the screens'.
nlohmann::ordered_json Number(const std::string& text) {
  // The text is already rounded, so the parsed double prints back with those digits, less trailing
  // zeros: "52.50" comes out as 52.5. The C locale is passed because under a decimal-comma locale
  // parsing would stop at the point.
  return strtod_l(text.c_str(), nullptr, CLocale());
}

// "41:43:45 N", "072:42:30 W", or without a letter when the value has none.
std::string DmsWithLetter(double value, bool is_lat, char letter) {
  std::string text = DmsText(DmsPartsOf(value), is_lat);
  text.pop_back();  // the separating blank
  // A blank is the mark for no letter. A zero character would be written as it is, so
  // FieldCoordinate replaces its default 0 before calling here.
  if (letter != ' ') text += std::string(" ") + letter;
  return text;
}

// Two overloads let the template below take a double or an Extended without converting either.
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
  // With degrees, minutes and seconds `decimals` plays no part, and an Extended value is narrowed
  // to double first.
  if (style.dms) {
    out.Put(DmsWithLetter(static_cast<double>(value), is_lat, letter));
    return;
  }
  // Batch points come with kPointDecimals and take the precision fixed at compile time; a square's
  // box comes with 1 or 6 decimals and takes the run-time one. The sign is dropped in both, since
  // the letter carries the direction.
  if (decimals == kPointDecimals) {
    out.PutFixed<kPointDecimals>(Magnitude(value));
  } else {
    out.PutFixed(Magnitude(value), 1, decimals);
  }
  if (letter != ' ') {
    out.Put(' ');
    out.Put(letter);
  }
}

std::string HumanCoordinate(const OutputStyle& style, const Extended& value, bool is_lat, char letter,
                            int decimals) {
  // The inner braces end the assembly before `text` is returned, so whatever its destructor does
  // to the string happens before the return value is formed.
  std::string text;
  {
    TextAssembly assembly(text);
    AppendHumanCoordinate(assembly, style, value, is_lat, letter, decimals);
  }
  return text;
}

// A coordinate for programs: signed decimal degrees, North and East positive (lon given West positive),
// or with --dms the degrees/minutes/seconds text and its letter (`letter`, or the value's own when 0).
std::string FieldCoordinate(const OutputStyle& style, const Extended& value, bool is_lat, int decimals,
                            char letter = 0) {
  // `letter` counts just for the dms form and `decimals` just for the decimal one. A caller that
  // wants no letter must pass a blank, because 0 asks for the value's own letter. In the decimal
  // form a longitude of 72.7273 West, held as positive, comes out as -72.727300 at 6 decimals.
  if (style.dms) {
    if (letter == 0)
      letter = is_lat ? TextLatLetter(static_cast<double>(value)) : TextLonLetter(static_cast<double>(value));
    return DmsWithLetter(static_cast<double>(value), is_lat, letter);
  }
  return SignedText(is_lat ? value : EastFromWest(value), decimals);
}

// Takes the longitude West positive. With --dms the text forms are added beside the numbers,
// whereas a tab-separated field is replaced by its text form. The object keeps insertion order, so
// the order of these assignments is the order of the keys in the output.
void PutCoordinates(nlohmann::ordered_json& object, const OutputStyle& style, const Extended& lat,
                    const Extended& lon, int decimals) {
  object["lat"] = Number(SignedText(lat, decimals));
  object["lon"] = Number(SignedText(EastFromWest(lon), decimals));
  if (style.dms) {
    object["lat_dms"] = FieldCoordinate(style, lat, true, decimals);
    object["lon_dms"] = FieldCoordinate(style, lon, false, decimals);
  }
}

// Bytes of a bad line that are not UTF-8 are replaced rather than refused.
std::string JsonLine(const nlohmann::ordered_json& object) {
  // An indent of -1 keeps the object on one line, which the one-object-a-line format depends on,
  // and `false` lets UTF-8 through unescaped. Without the replace handler dump would throw on a
  // malformed byte.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Empty fields keep their place: a pair only a contest rule answers has no ellipsoid's fields.
std::string Joined(std::initializer_list<std::string> fields) {
  std::string line;
  // A flag rather than a test for an empty `line`: with a first field that is empty, that test
  // would drop its tab and shift the later columns, so {"", "a"} must give a tab and then "a".
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) line += '\t';
    line += field;
    first = false;
  }
  return line;
}

// The locator a station at the point would send: its 6-character square, or the square as given (a
// finer one cut to its 6 characters).
std::string RuleLocator(const CliPoint& point) {
  // Shorter squares pass unchanged, since substr stops at the end: 4 characters stay 4, and 8 are
  // cut to 6.
  if (point.kind == CliPoint::Kind::kSquare) return point.square.substr(0, 6);
  return SquareOfPoint(point, 6);
}

}  // namespace

std::string SquareDisplayForm(std::string_view square) {
  std::string display(square);
  // The first four characters keep their case and letters after them are lowered, so FN31PR
  // becomes FN31pr. Digits are left alone, and the ASCII arithmetic does not depend on the locale.
  for (std::size_t i = 4; i < display.size(); ++i)
    if (display[i] >= 'A' && display[i] <= 'Z') display[i] = static_cast<char>(display[i] - 'A' + 'a');
  return display;
}

// The doubles pass through the limiters while the typed fractions go along unchanged. RuleLocator
// comes through here for coordinates, so points meant for a contest rule need to have been read
// with their exact fractions.
std::string SquareOfPoint(const CliPoint& point, int characters) {
  return GridOfPoint(GridLatitudeLimited(point.lat), GridLongitudeLimited(point.lon), characters,
                     point.exact_lat, point.exact_lon);
}

// Both points are taken by value and kept in the result, so the writers print the same coordinates
// the calculation used. The score is worked out whether or not the ellipsoid refuses the pair,
// which is how a refused pair can still have an answer.
DistanceResult ComputeDistance(CliPoint from, CliPoint to, const DistanceOptions& options) {
  DistanceResult result;
  result.from = std::move(from);
  result.to = std::move(to);
  // Changes the stored points in place. It has to come before the four values are copied out below
  // and before RuleLocator reads the points, or the parts of the result would rest on different
  // longitudes.
  for (CliPoint* point : {&result.from, &result.to})
    point->lon = ComputedLongitude(*point);
  const double lat1 = result.from.lat, lon1 = result.from.lon, lat2 = result.to.lat, lon2 = result.to.lon;

  // Runs even when the exact geodesic is asked for, because its refusal decides whether there is
  // anything to replace.
  result.answer = FindDistanceBearing(lat1, lon1, lat2, lon2);
  // Asked for the exact geodesic, every pair the formula would answer takes it; the refusals stay.
  if (options.exact && result.answer.refusal == Refusal::kNone) {
    result.answer.method = Method::kExactGeodesic;
    result.answer.result = ExactDistanceBearing(lat1, lon1, lat2, lon2);
  }
  result.zero_distance = RefusedAsZeroDistance(result.answer.refusal);
  // Kept apart from has_long_path: a refused pair has no long path, yet the tab-separated line
  // must know it was asked for to hold its columns open.
  result.long_path_asked = options.long_path;
  if (options.rule) {
    result.rule = options.rule;
    result.score = IaruRegion1Score(RuleLocator(result.from), RuleLocator(result.to));
  }
  if (options.long_path && result.answer.refusal == Refusal::kNone) {
    result.has_long_path = true;
    result.long_path = LongPathOf(lat1, lon1, lat2, lon2);
  }
  return result;
}

// Any method other than the exact geodesic is reported as "formula".
const char* MethodName(const DistanceResult& result) {
  return result.answer.method == Method::kExactGeodesic ? "exact" : "formula";
}

// Meant for a refused pair. It knows just two causes, so a result without a refusal would also be
// called antipodal.
std::string RefusalMessage(const DistanceResult& result) {
  return result.zero_distance ? "the distance is zero: no bearings"
                              : "antipodal points: no single distance and bearings";
}

std::string UnansweredMessage(const DistanceResult& result) {
  if (Answered(result)) return {};
  // When a rule was asked for and the pair is still unanswered, the locators are reported as the
  // cause, ahead of any refusal by the ellipsoid. A 2-character square, for instance, reaches the
  // rule as 2 characters.
  if (result.rule)
    return std::string("the rule ") + ContestRuleName(*result.rule) + " needs locators of 4 or 6 characters";
  return RefusalMessage(result);
}

namespace {

// A default-made value is four empty strings, which the tab-separated writer uses as four empty
// columns.
struct DistanceTexts {
  std::string km, miles, bearing12, bearing21;
};

// The braces fill the members in declaration order, so the two must be changed together. Miles
// come from the unrounded kilometres, so the rounding of one does not carry into the other.
DistanceTexts TextsOf(const DistanceBearing& value) {
  return {FixedText(value.distance_km, 1, 3), FixedText(value.distance_km / kKmPerMile, 1, 3),
          FixedText(value.bearing12, 1, 2), FixedText(value.bearing21, 1, 2)};
}

struct RuleTexts {
  std::string name, km, points;
};

// Dereferences the rule, so callers test `result.rule` first.
RuleTexts RuleTextsOf(const DistanceResult& result) {
  return {ContestRuleName(*result.rule), FixedText(result.score.km, 1, 2),
          std::to_string(result.score.points)};
}

// Looks at the ellipsoid alone. It is not the opposite of Answered: a pair can be refused here and
// still be answered by a contest rule.
bool Refused(const DistanceResult& result) {
  return result.answer.refusal != Refusal::kNone;
}

// A square is shown by its name, without the centre the distance was measured from; JsonPoint
// gives both.
void AppendHumanPoint(TextAssembly& out, const OutputStyle& style, const CliPoint& point) {
  if (point.kind == CliPoint::Kind::kSquare) {
    out.Put(SquareDisplayForm(point.square));
    return;
  }
  AppendHumanCoordinate(out, style, point.lat, true, TextLatLetter(point.lat), kPointDecimals);
  out.Put(", ");
  AppendHumanCoordinate(out, style, point.lon, false, TextLonLetter(point.lon), kPointDecimals);
}

// "5372.683 km (3338.431 miles), bearings 52.50 and 288.10 degrees"
void AppendHumanDistance(TextAssembly& out, const DistanceBearing& value) {
  out.PutFixed<3>(value.distance_km);
  out.Put(" km (");
  out.PutFixed<3>(value.distance_km / kKmPerMile);
  out.Put(" miles), bearings ");
  out.PutFixed<2>(value.bearing12);
  out.Put(" and ");
  out.PutFixed<2>(value.bearing21);
  out.Put(" degrees");
}

nlohmann::ordered_json JsonPoint(const OutputStyle& style, const CliPoint& point) {
  nlohmann::ordered_json object;
  if (point.kind == CliPoint::Kind::kSquare) object["square"] = SquareDisplayForm(point.square);
  PutCoordinates(object, style, point.lat, point.lon, kFieldDecimals);
  return object;
}

}  // namespace

// Everything a square's box shows, formed once for every format. The edges are formed in extended
// precision, as the box forms them (West positive: the west edge is the centre plus the half-width).
struct ResultWriter::Box {
  // Members are initialised in declaration order, and the letters read `centre`, so it must stay
  // declared before them. Squares of up to 4 characters have edges on whole degrees and centres on
  // whole or half degrees, so one decimal is exact; finer ones have fractions that need more.
  explicit Box(std::string_view square)
      : display(SquareDisplayForm(square)),
        centre(GridCentreOfSquare(square)),
        decimals(square.size() <= 4 ? 1 : 6),
        lat_letter(TextLatLetter(centre.lat)),
        lon_letter(TextLonLetter(centre.lon)) {
    // For FN31 the centre is 41.5 N, 73 W and the half sizes are 0.5 and 1 degree, giving north
    // 42, south 41, west 74 and east 72.
    const GridHalfSize half = GridHalfSizeOf(square.size());
    north = centre.lat + half.lat;
    south = centre.lat - half.lat;
    west = centre.lon + half.lon;
    east = centre.lon - half.lon;
  }

  std::string display;
  GridCentreValue centre;
  int decimals;
  // Taken from the centre and good for the edges too, because the equator and the prime meridian
  // run along square borders and never through a square. An edge can at most lie on one, as the
  // south and west edges of JJ00 do, and then it gets no letter.
  char lat_letter, lon_letter;
  Extended north, south, west, east;

  // An edge's letter: none on the equator, the prime meridian or the 180th meridian.
  char LatEdgeLetter(const Extended& edge) const { return TextEdgeLetter(lat_letter, edge, false); }
  char LonEdgeLetter(const Extended& edge) const { return TextEdgeLetter(lon_letter, edge, true); }
};

// `lat` and `lon` are the point that was asked about, longitude West positive, not the centre of
// the square.
void ResultWriter::Square(std::string& out, double lat, double lon, std::string_view square) const {
  WriteSquare(out, lat, lon, SquareDisplayForm(square));
}

void ResultWriter::Centre(std::string& out, std::string_view square) const {
  WriteCentre(out, Box(square));
}

// Unanswered pairs end here as an error line, so a WriteDistance that meets a refused pair can
// count on a contest rule having answered it.
void ResultWriter::Distance(std::string& out, const DistanceResult& result, std::size_t line) const {
  if (!Answered(result)) {
    Error(out, line, UnansweredMessage(result));
    return;
  }
  WriteDistance(out, result, line);
}

void ResultWriter::GridBands(std::string& out, const std::vector<GridBandRow>& rows,
                             const GridsLayout& layout) const {
  WriteGridBands(out, rows, layout);
}

namespace {

// A missing square's distance and bearing as `distance` writes them: 3 and 2 decimals.
std::string MissingKm(const MissingSquare& square) {
  return FixedText(square.km, 1, 3);
}
std::string MissingBearing(const MissingSquare& square) {
  // NaN stands for a missing bearing. The empty string carries that on: the sentence leaves the
  // bearing out, the tab-separated field stays empty and JSON gets null.
  return std::isnan(square.bearing) ? std::string() : FixedText(square.bearing, 1, 2);
}

// `text` right-aligned in `width` columns.
std::string Column(const std::string& text, std::size_t width) {
  // Text too long for its column is returned whole, never cut. The size test also keeps the
  // unsigned subtraction from wrapping.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// For people: the square alone, the box as labelled lines, a distance as a sentence.
class TextWriter final : public ResultWriter {
 public:
  explicit TextWriter(const OutputStyle& style) : ResultWriter(style) {}

  // The line number is dropped in this format. Messages pass through EscapedForTerminal here and
  // in the tab-separated writer, while JSON relies on the escaping done by dump.
  void Error(std::string& out, std::size_t, std::string_view message) const override {
    out.append("error: ").append(EscapedForTerminal(message)).append(1, '\n');
  }

 private:
  void WriteSquare(std::string& out, double, double, const std::string& display) const override {
    out.append(display).append(1, '\n');
  }

  void WriteCentre(std::string& out, const Box& box) const override {
    const auto lat_text = [&](const Extended& value) {
      return HumanCoordinate(style_, value, true, box.LatEdgeLetter(value), box.decimals);
    };
    const auto lon_text = [&](const Extended& value) {
      return HumanCoordinate(style_, value, false, box.LonEdgeLetter(value), box.decimals);
    };
    // Labels are padded to 8 characters so the values line up. FN31 gives "north   42.0 N" and
    // "west    74.0 W".
    out += "square  " + box.display + "\n" + "centre  " +
           HumanCoordinate(style_, box.centre.lat, true, box.lat_letter, box.decimals) + "  " +
           HumanCoordinate(style_, box.centre.lon, false, box.lon_letter, box.decimals) + "\n" + "north   " +
           lat_text(box.north) + "\n" + "south   " + lat_text(box.south) + "\n" + "west    " +
           lon_text(box.west) + "\n" + "east    " + lon_text(box.east) + "\n";
  }

  void WriteDistance(std::string& out, const DistanceResult& result, std::size_t) const override {
    // Assembled in one piece into the output: a batch writes a million of these.
    TextAssembly text(out);
    AppendHumanPoint(text, style_, result.from);
    text.Put(" to ");
    AppendHumanPoint(text, style_, result.to);
    text.Put(": ");
    // The points are already written, so a refused pair reads as the two points, the reason, and
    // then the rule's score.
    if (Refused(result)) {
      text.Put(RefusalMessage(result));
    } else {
      AppendHumanDistance(text, result.answer.result);
      if (result.has_long_path) {
        text.Put("; long path ");
        AppendHumanDistance(text, result.long_path);
      }
      if (result.answer.method == Method::kExactGeodesic) text.Put(" (exact geodesic)");
    }
    if (result.rule) {
      // "; iaru-r1 43.17 km, 44 points"
      const RuleTexts rule = RuleTextsOf(result);
      text.Put("; " + rule.name + " " + rule.km + " km, " + rule.points +
               (result.score.points == 1 ? " point" : " points"));
    }
    text.Put('\n');
  }

  void WriteGridBands(std::string& out, const std::vector<GridBandRow>& rows,
                      const GridsLayout& layout) const override {
    const std::string confirmed =
        layout.confirmed_by == "any" ? "squares confirmed" : layout.confirmed_by + " confirmed";
    // Headings and rows must end in the same columns: 22, 41 and 56, then 68 and 82 with the
    // award. The rows get there with 6 + 16, 19, 15, 12 and 14. "squares confirmed" fills its 17
    // exactly; a longer label pushes the later headings right.
    out += "band    squares worked  " + Column(confirmed, 17) + "  fields worked";
    out += layout.award ? "  VUCC needs  still needed\n" : "\n";
    for (const GridBandRow& row : rows) {
      out += row.band + std::string(row.band.size() < 6 ? 6 - row.band.size() : 0, ' ') +
             Column(std::to_string(row.squares_worked), 16) +
             Column(std::to_string(row.squares_confirmed), 19) +
             Column(std::to_string(row.fields_worked), 15);
      if (layout.award)
        out += Column(std::to_string(row.threshold), 12) + Column(std::to_string(row.needed), 14);
      out += "\n";
      // `missing_asked` tells a list that was asked for and is empty, reported as "0 squares",
      // from one not asked for. The squares are printed in the order they arrive, so "nearest
      // first" rests on the caller having sorted them.
      if (!row.missing_asked) continue;
      out += "  " + std::to_string(row.missing.size()) + (row.missing.size() == 1 ? " square" : " squares") +
             " not worked within " + TrimmedFixedText(layout.missing_km, 3) + " km" +
             (row.missing.empty() ? "\n" : ", nearest first:\n");
      for (const MissingSquare& square : row.missing) {
        const std::string bearing = MissingBearing(square);
        out += "  " + square.square + Column(MissingKm(square), 12) + " km" +
               (bearing.empty() ? std::string() : "  bearing " + Column(bearing, 6)) + "\n";
      }
    }
  }
};

// Tab-separated fields without a header, every coordinate signed decimal degrees, North and East positive.
class TsvWriter final : public ResultWriter {
 public:
  explicit TsvWriter(const OutputStyle& style) : ResultWriter(style) {}

  void Error(std::string& out, std::size_t, std::string_view message) const override {
    out.append("error\t").append(EscapedForTerminal(message)).append(1, '\n');
  }

 private:
  void WriteSquare(std::string& out, double lat, double lon, const std::string& display) const override {
    out += Joined({FieldCoordinate(style_, lat, true, kFieldDecimals),
                   FieldCoordinate(style_, lon, false, kFieldDecimals), display}) +
           "\n";
  }

  // Edges pass their own letter so that one on the equator or a zero-letter meridian can have
  // none; the default would choose a letter from the value. It shows just with --dms.
  void WriteCentre(std::string& out, const Box& box) const override {
    out += Joined({box.display, FieldCoordinate(style_, box.centre.lat, true, box.decimals),
                   FieldCoordinate(style_, box.centre.lon, false, box.decimals),
                   FieldCoordinate(style_, box.north, true, box.decimals, box.LatEdgeLetter(box.north)),
                   FieldCoordinate(style_, box.south, true, box.decimals, box.LatEdgeLetter(box.south)),
                   FieldCoordinate(style_, box.west, false, box.decimals, box.LonEdgeLetter(box.west)),
                   FieldCoordinate(style_, box.east, false, box.decimals, box.LonEdgeLetter(box.east))}) +
           "\n";
  }

  void WriteDistance(std::string& out, const DistanceResult& result, std::size_t) const override {
    // A pair only a rule answers keeps every column, the ellipsoid's empty.
    const bool refused = Refused(result);
    const DistanceTexts shortest = refused ? DistanceTexts{} : TextsOf(result.answer.result);
    out += Joined({FieldCoordinate(style_, result.from.lat, true, kFieldDecimals),
                   FieldCoordinate(style_, result.from.lon, false, kFieldDecimals),
                   FieldCoordinate(style_, result.to.lat, true, kFieldDecimals),
                   FieldCoordinate(style_, result.to.lon, false, kFieldDecimals), shortest.km, shortest.miles,
                   shortest.bearing12, shortest.bearing21, refused ? "" : MethodName(result)});
    // Keeps the column count the same for every answered line of a run: 9, plus 4 with the long
    // path and 3 with a rule. Without a rule a refused pair never gets here, so the empty
    // long-path columns are needed just when a rule is set.
    if (result.has_long_path || (result.long_path_asked && result.rule)) {
      const DistanceTexts longest = result.has_long_path ? TextsOf(result.long_path) : DistanceTexts{};
      out.append(1, '\t').append(Joined({longest.km, longest.miles, longest.bearing12, longest.bearing21}));
    }
    if (result.rule) {
      const RuleTexts rule = RuleTextsOf(result);
      out.append(1, '\t').append(Joined({rule.name, rule.km, rule.points}));
    }
    out.append(1, '\n');
  }

  void WriteGridBands(std::string& out, const std::vector<GridBandRow>& rows,
                      const GridsLayout& layout) const override {
    for (const GridBandRow& row : rows) {
      out += Joined({row.band, std::to_string(row.squares_worked), std::to_string(row.squares_confirmed),
                     std::to_string(row.fields_worked)});
      if (layout.award) out += "\t" + std::to_string(row.threshold) + "\t" + std::to_string(row.needed);
      out += "\n";
      // These lines follow their band's line and also start with the band; the second field holds
      // a square where the band's line has a count. No test of `missing_asked` is made, as an
      // empty list writes nothing.
      for (const MissingSquare& square : row.missing)
        out += Joined({row.band, square.square, MissingKm(square), MissingBearing(square)}) + "\n";
    }
  }
};

// One JSON object a line; in a batch with the input line's number.
class JsonWriter final : public ResultWriter {
 public:
  explicit JsonWriter(const OutputStyle& style) : ResultWriter(style) {}

  void Error(std::string& out, std::size_t line, std::string_view message) const override {
    nlohmann::ordered_json object;
    if (line != 0) object["line"] = line;
    object["error"] = std::string(message);
    out += JsonLine(object);
  }

 private:
  void WriteSquare(std::string& out, double lat, double lon, const std::string& display) const override {
    nlohmann::ordered_json object;
    PutCoordinates(object, style_, lat, lon, kFieldDecimals);
    object["square"] = display;
    out += JsonLine(object);
  }

  void WriteCentre(std::string& out, const Box& box) const override {
    nlohmann::ordered_json object;
    object["square"] = box.display;
    PutCoordinates(object, style_, box.centre.lat, box.centre.lon, box.decimals);
    // Edges are plain numbers even with --dms, which adds text for the centre alone. With the
    // longitudes turned East positive, FN31 has west -74 and east -72.
    object["north"] = Number(SignedText(box.north, box.decimals));
    object["south"] = Number(SignedText(box.south, box.decimals));
    object["west"] = Number(SignedText(EastFromWest(box.west), box.decimals));
    object["east"] = Number(SignedText(EastFromWest(box.east), box.decimals));
    out += JsonLine(object);
  }

  void WriteDistance(std::string& out, const DistanceResult& result, std::size_t line) const override {
    nlohmann::ordered_json object;
    if (line != 0) object["line"] = line;
    object["from"] = JsonPoint(style_, result.from);
    object["to"] = JsonPoint(style_, result.to);
    // The distance keys are absent for a refused pair, not null, so a reader should look for
    // "refusal" first.
    if (Refused(result)) {
      // Only a rule answers this pair.
      object["refusal"] = RefusalMessage(result);
    } else {
      // Goes through the same rounded texts as the tab-separated columns, so both formats agree to
      // the last digit.
      const DistanceTexts shortest = TextsOf(result.answer.result);
      object["km"] = Number(shortest.km);
      object["miles"] = Number(shortest.miles);
      object["bearing"] = Number(shortest.bearing12);
      object["back_bearing"] = Number(shortest.bearing21);
      object["method"] = MethodName(result);
    }
    if (result.has_long_path) {
      const DistanceTexts longest = TextsOf(result.long_path);
      object["long_path"] = {{"km", Number(longest.km)},
                             {"miles", Number(longest.miles)},
                             {"bearing", Number(longest.bearing12)},
                             {"back_bearing", Number(longest.bearing21)}};
    }
    if (result.rule) {
      const RuleTexts rule = RuleTextsOf(result);
      object["rule"] = rule.name;
      object["rule_km"] = Number(rule.km);
      object["points"] = result.score.points;
    }
    out += JsonLine(object);
  }

  void WriteGridBands(std::string& out, const std::vector<GridBandRow>& rows,
                      const GridsLayout& layout) const override {
    for (const GridBandRow& row : rows) {
      nlohmann::ordered_json object;
      object["band"] = row.band;
      object["squares_worked"] = row.squares_worked;
      object["squares_confirmed"] = row.squares_confirmed;
      object["fields_worked"] = row.fields_worked;
      if (layout.award) {
        object["threshold"] = row.threshold;
        object["needed"] = row.needed;
      }
      if (row.missing_asked) {
        // Made an array explicitly, so that an empty list is written as [] and not as null.
        nlohmann::ordered_json missing = nlohmann::ordered_json::array();
        for (const MissingSquare& square : row.missing) {
          const std::string bearing = MissingBearing(square);
          // The braces of name and value pairs become one object in the array. A default-made JSON
          // value is null, which stands for the absent bearing.
          missing.push_back({{"square", square.square},
                             {"km", Number(MissingKm(square))},
                             {"bearing", bearing.empty() ? nlohmann::ordered_json() : Number(bearing)}});
        }
        object["missing"] = std::move(missing);
      }
      out += JsonLine(object);
    }
  }
};

}  // namespace

std::unique_ptr<ResultWriter> MakeResultWriter(const OutputStyle& style) {
  // There is no default case, so a compiler can warn when a new format is not handled. The return
  // after the switch gives a value outside the enumerators the text writer.
  switch (style.format) {
    case OutputFormat::kText:
      return std::make_unique<TextWriter>(style);
    case OutputFormat::kTsv:
      return std::make_unique<TsvWriter>(style);
    case OutputFormat::kJson:
      return std::make_unique<JsonWriter>(style);
  }
  return std::make_unique<TextWriter>(style);
}
