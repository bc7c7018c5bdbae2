#include "cli/adif_fill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "cli/plumbing.h"
#include "core/echo_text.h"
#include "core/grid_arithmetic.h"
#include "core/long_path.h"
#include "core/longitude.h"
#include "core/number_text.h"

namespace {

// A logged ANT_AZ further than this from the bearing disagrees with it.
constexpr double kBearingTolerance = 5;
// A logged DISTANCE disagrees when it is further than half the unit of its last digit, and at least this.
constexpr double kDistanceTolerance = 1;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() &&
         (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// The value of a field that is there and not blank. Inline: a record asks for up to ten.
[[gnu::always_inline]] inline std::optional<std::string_view> Given(const AdifRecordValues& values,
                                                                    AdifName name) {
  const std::optional<std::string_view> value = values.Get(name);
  if (!value || Trimmed(*value).empty()) return std::nullopt;
  return Trimmed(*value);
}

enum class Found { kYes, kNone, kBad };

// A station's location from its square (and the square's extension to 10 characters), else from its
// latitude and longitude. `memo`: the own station's, whose last square is not read again.
Found StationPoint(const AdifRecordValues& values, AdifName grid_name, AdifName ext_name, AdifName lat_name,
                   AdifName lon_name, CliPoint& point, AdifRecordPlan& plan, AdifPlanMemo* memo) {
  std::string& fault = plan.fault;
  if (const std::optional<std::string_view> grid = Given(values, grid_name)) {
    std::string_view text = *grid;
    std::string extended;  // the square with its extension, where there is one
    const std::optional<std::string_view> ext = Given(values, ext_name);
    // The extension carries characters 9 and 10, so it means something after 8 characters only; the
    // 11th and 12th of a 12-character square are more than a square here is read to.
    if (ext && text.size() == 8) {
      extended.append(text).append(ext->substr(0, 2));
      text = extended;
      plan.cut_square = plan.cut_square || ext->size() > 2;
    }
    if (memo && !memo->own_square.empty() && memo->own_square == text) {
      plan.coarse = plan.coarse || memo->own_coarse;
      point = memo->own_point;
      return Found::kYes;
    }
    std::optional<std::string> square = NormalGridSquare(text);
    if (!square) {
      fault = std::string(ext && text.size() == 10 ? AdifNameText(ext_name) : AdifNameText(grid_name)) +
              ": \"" + std::string(text) + "\" is not a grid square";
      return Found::kBad;
    }
    const bool coarse = square->size() <= 4;
    plan.coarse = plan.coarse || coarse;
    point = SquarePoint(std::move(*square));
    if (memo) {
      memo->own_square = text;
      memo->own_point = point;
      memo->own_coarse = coarse;
    }
    return Found::kYes;
  }
  const std::optional<std::string_view> lat = Given(values, lat_name), lon = Given(values, lon_name);
  if (!lat && !lon) return Found::kNone;
  for (const auto& [text, name, axis] : {std::tuple{lat, lat_name, 'N'}, std::tuple{lon, lon_name, 'E'}}) {
    if (!text) {
      fault = std::string(AdifNameText(name)) + ": missing beside " +
              AdifNameText(name == lat_name ? lon_name : lat_name);
      return Found::kBad;
    }
    CoordinateValue coordinate;
    if (!ParseAdifLocation(*text, coordinate) || coordinate.axis != axis ||
        !(std::fabs(coordinate.value) <= (axis == 'N' ? 90 : 180))) {
      fault = std::string(AdifNameText(name)) + ": \"" + std::string(*text) + "\" is not an ADIF location (" +
              (axis == 'N' ? "N041 42.870" : "W072 43.638") + ")";
      return Found::kBad;
    }
    if (axis == 'N') point.lat = coordinate.value;
    if (axis == 'E') point.lon = WestFromTypedEast(coordinate.value);
  }
  // N000 00.000 E000 00.000 is what loggers write for a location they do not know.
  if (point.lat == 0 && point.lon == 0) {
    plan.unknown_location = true;
    return Found::kNone;
  }
  point.kind = CliPoint::Kind::kCoordinates;
  point.square.clear();
  return Found::kYes;
}

// The point where the 2 or 4 squares of VUCC_GRIDS meet: the mean of their centres, when they are
// neighbours of one size.
Found VuccPoint(std::string_view list, CliPoint& point, std::string& fault) {
  std::vector<CliPoint> squares;
  const auto bad = [&](const std::string& why) {
    fault = "VUCC_GRIDS: \"" + std::string(list) + "\" " + why;
    return Found::kBad;
  };
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::optional<std::string> square = NormalGridSquare(Trimmed(list.substr(start, comma - start)));
    if (!square || squares.size() == 4) return bad("is not 2 or 4 grid squares");
    squares.push_back(SquarePoint(*square));
    start = comma + 1;
  }
  if (squares.size() != 2 && squares.size() != 4) return bad("is not 2 or 4 grid squares");
  const GridHalfSize half = GridHalfSizeOf(squares.front().square.size());
  const double height = static_cast<double>(half.lat) * 2, width = static_cast<double>(half.lon) * 2;
  // Across the 180th meridian the western squares are taken a turn further west.
  double lat_sum = 0, lon_sum = 0;
  const double west = squares.front().lon;
  for (const CliPoint& square : squares) {
    double lon = square.lon;
    if (lon - west > 180) lon -= 360;
    if (west - lon > 180) lon += 360;
    lat_sum += square.lat;
    lon_sum += lon;
  }
  const double count = static_cast<double>(squares.size());
  const double lat = lat_sum / count, lon = lon_sum / count;
  for (std::size_t i = 0; i < squares.size(); ++i) {
    double square_lon = squares[i].lon;
    if (square_lon - lon > 180) square_lon -= 360;
    if (lon - square_lon > 180) square_lon += 360;
    const bool repeated =
        std::any_of(squares.begin(), squares.begin() + static_cast<std::ptrdiff_t>(i),
                    [&](const CliPoint& other) { return other.square == squares[i].square; });
    if (squares[i].square.size() != squares.front().square.size() || repeated ||
        std::fabs(squares[i].lat - lat) > height * 0.51 || std::fabs(square_lon - lon) > width * 0.51)
      return bad("are not squares that meet");
  }
  point.kind = CliPoint::Kind::kCoordinates;
  point.square.clear();
  point.lat = lat;
  point.lon = lon > 180 ? lon - 360 : lon <= -180 ? lon + 360 : lon;
  return Found::kYes;
}

// FixedText(value, 1, decimals), written inline for the 0 to 3 decimals --decimals takes: every record
// filled writes one or two.
std::string DecimalsText(double value, int decimals) {
  std::string text;
  {
    TextAssembly out(text);
    switch (decimals) {
      case 0:
        out.PutFixed<0>(value);
        break;
      case 1:
        out.PutFixed<1>(value);
        break;
      case 2:
        out.PutFixed<2>(value);
        break;
      case 3:
        out.PutFixed<3>(value);
        break;
      default:
        out.PutFixed(value, 1, decimals);
    }
  }
  return text;
}

// Half the unit of the last digit written in `text` (0.5 for "1234", 0.05 for "1234.5").
double HalfLastDigit(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::size_t decimals = point == std::string_view::npos ? 0 : text.size() - point - 1;
  return 0.5 * std::pow(10.0, -static_cast<double>(decimals));
}

void AppendCheckLine(std::string& out, const AdifOptions& options, std::size_t number, std::string_view call,
                     const char* field, std::string_view logged, const std::string& computed) {
  const std::string shown_call = EscapedForTerminal(call), shown_logged = EscapedForTerminal(logged);
  switch (options.format) {
    case OutputFormat::kText:
      out += "record " + std::to_string(number) + " " + (shown_call.empty() ? "-" : shown_call) + ": " +
             field + " logged " + shown_logged + ", computed " + computed + "\n";
      break;
    case OutputFormat::kTsv:
      out += std::to_string(number) + "\t" + shown_call + "\t" + field + "\t" + shown_logged + "\t" +
             computed + "\n";
      break;
    case OutputFormat::kJson: {
      nlohmann::ordered_json object;
      object["record"] = number;
      object["call"] = std::string(call);
      object["field"] = field;
      object["logged"] = std::string(logged);
      object["computed"] = std::strtod(computed.c_str(), nullptr);
      out += object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
      break;
    }
  }
}

// The worked station's location: its square, else its latitude and longitude, else where the squares
// of VUCC_GRIDS meet.
Found WorkedPoint(const AdifRecordValues& values, CliPoint& point, AdifRecordPlan& plan) {
  Found found = StationPoint(values, AdifName::kGridsquare, AdifName::kGridsquareExt, AdifName::kLat,
                             AdifName::kLon, point, plan, nullptr);
  if (found == Found::kNone)
    if (const std::optional<std::string_view> vucc = Given(values, AdifName::kVuccGrids)) {
      found = VuccPoint(*vucc, point, plan.fault);
      plan.coarse = true;
    }
  return found;
}

// The distance and bearing from `own` to `other` as `distance` computes them, or the memo's answer for
// the same pair of points. Without `with_bearing` the bearing is not computed (and is 0), the distance
// and the refusal being the same.
AdifPlanMemo::Pair Answer(const CliPoint& own, const CliPoint& other, bool long_path, bool with_bearing,
                          AdifPlanMemo* memo) {
  AdifPlanMemo::Pair pair{};
  pair.from_kind = own.kind;
  pair.to_kind = other.kind;
  pair.from_lat = own.lat;
  pair.from_lon = own.lon;
  pair.to_lat = other.lat;
  pair.to_lon = other.lon;
  pair.long_path = long_path;
  pair.with_bearing = with_bearing;
  AdifPlanMemo::Pair* slot = nullptr;
  if (memo) {
    std::uint64_t hash = (long_path ? 1 : 0) | (with_bearing ? 2 : 0);
    for (const double value : {pair.from_lat, pair.from_lon, pair.to_lat, pair.to_lon})
      hash = (hash ^ std::bit_cast<std::uint64_t>(value)) * 0x9E3779B97F4A7C15;
    // The slot is below the table's size, so it fits size_t on 32-bit machines too (armhf).
    slot = &memo->pairs[static_cast<std::size_t>((hash >> 32) & (AdifPlanMemo::kPairSlots - 1))];
    // The same bits give the same answer: the arithmetic is a function of the two points alone.
    const auto same = [](double a, double b) {
      return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    if (slot->known && slot->from_kind == pair.from_kind && slot->to_kind == pair.to_kind &&
        same(slot->from_lat, pair.from_lat) && same(slot->from_lon, pair.from_lon) &&
        same(slot->to_lat, pair.to_lat) && same(slot->to_lon, pair.to_lon) && slot->long_path == long_path &&
        slot->with_bearing == with_bearing)
      return *slot;
  }
  // As ComputeDistance computes it (neither the exact geodesic nor a rule), with no point copied.
  const double lon1 = ComputedLongitude(own), lon2 = ComputedLongitude(other);
  // A long path is computed by LongPathOf, which needs only the short path's refusal.
  const DistanceBearingAnswer answer = with_bearing ? FindDistanceBearing(own.lat, lon1, other.lat, lon2)
                                                    : FindDistance(own.lat, lon1, other.lat, lon2);
  pair.known = true;
  pair.answered = answer.refusal == Refusal::kNone;
  pair.zero_distance = RefusedAsZeroDistance(answer.refusal);
  if (pair.answered) {
    const DistanceBearing value = long_path ? LongPathOf(own.lat, lon1, other.lat, lon2) : answer.result;
    pair.distance_km = value.distance_km;
    pair.bearing = value.bearing12;
  }
  if (slot) *slot = pair;
  return pair;
}

}  // namespace

bool WorkedStationOf(const AdifRecordValues& values, CliPoint& point, std::string& fault) {
  AdifRecordPlan plan;
  const bool found = WorkedPoint(values, point, plan) == Found::kYes;
  fault = plan.fault;
  return found;
}

bool OwnStationOf(const AdifRecordValues& values, CliPoint& point, std::string& fault) {
  AdifRecordPlan plan;
  const bool found = StationPoint(values, AdifName::kMyGridsquare, AdifName::kMyGridsquareExt,
                                  AdifName::kMyLat, AdifName::kMyLon, point, plan, nullptr) == Found::kYes;
  fault = plan.fault;
  return found;
}

AdifRecordPlan PlanAdifRecord(const AdifRecordValues& values, const AdifOptions& options, std::size_t number,
                              std::string& check_lines, AdifPlanMemo* memo) {
  using Outcome = AdifRecordPlan::Outcome;
  AdifRecordPlan plan;
  const std::optional<std::string_view> logged = values.Get(AdifName::kDistance);
  const bool has_distance = logged && !Trimmed(*logged).empty();
  const std::optional<std::string_view> logged_az = Given(values, AdifName::kAntAz);
  const bool want_distance = options.check ? has_distance : !has_distance || options.overwrite;
  const bool want_bearing = options.bearing && (options.check ? logged_az.has_value() : !logged_az);
  if (!want_distance && !want_bearing) {
    plan.outcome = options.check ? Outcome::kUnchecked : Outcome::kHadDistance;
    return plan;
  }

  CliPoint own, other;
  Found found = StationPoint(values, AdifName::kMyGridsquare, AdifName::kMyGridsquareExt, AdifName::kMyLat,
                             AdifName::kMyLon, own, plan, memo);
  // The station of --from, read once for the whole log.
  const CliPoint* own_point = &own;
  if (found == Found::kNone && options.from) {
    own_point = &*options.from;
    found = Found::kYes;
  }
  if (found == Found::kYes) found = WorkedPoint(values, other, plan);
  // A record with its DISTANCE stays one whether or not its ANT_AZ can be filled: --bearing moves no
  // record from one count to another.
  const auto had_distance = [&] {
    plan = AdifRecordPlan();
    plan.outcome = Outcome::kHadDistance;
    return plan;
  };
  if (found != Found::kYes) {
    if (!options.check && !want_distance) return had_distance();
    plan.outcome = found == Found::kBad ? Outcome::kBad : Outcome::kNoLocation;
    plan.coarse = plan.cut_square = false;
    plan.unknown_location = plan.unknown_location && found == Found::kNone;
    return plan;
  }
  plan.unknown_location = false;

  const std::optional<std::string_view> path = Given(values, AdifName::kAntPath);
  const bool long_path = path && (*path == "L" || *path == "l");
  const AdifPlanMemo::Pair answer = Answer(*own_point, other, long_path, want_bearing, memo);
  double distance_km = 0;
  std::optional<double> bearing;
  if (answer.answered) {
    distance_km = answer.distance_km;
    bearing = answer.bearing;
  } else if (!answer.zero_distance) {
    if (!options.check && !want_distance) return had_distance();
    plan.outcome = Outcome::kAntipodal;
    plan.coarse = plan.cut_square = false;
    return plan;
  }
  std::string distance_text = DecimalsText(distance_km, options.decimals);
  std::string bearing_text =
      bearing && want_bearing ? DecimalsText(*bearing, options.decimals) : std::string();

  if (options.check) {
    plan.outcome = Outcome::kChecked;
    const std::string_view call = values.Get(AdifName::kCall).value_or("");
    if (want_distance) {
      const std::string_view text = Trimmed(*logged);
      const ParsedNumber number_logged = ParseNumberText(text);
      const double tolerance = std::max(HalfLastDigit(text), kDistanceTolerance);
      if (!number_logged.valid() ||
          !(std::fabs(static_cast<double>(number_logged.value) - distance_km) <= tolerance)) {
        plan.disagrees = true;
        AppendCheckLine(check_lines, options, number, call, "DISTANCE", text, distance_text);
      }
    }
    if (want_bearing && bearing) {
      const ParsedNumber az = ParseNumberText(*logged_az);
      const double difference = std::fmod(std::fabs(static_cast<double>(az.value) - *bearing), 360.0);
      if (!az.valid() || !(std::min(difference, 360 - difference) <= kBearingTolerance)) {
        plan.disagrees = true;
        AppendCheckLine(check_lines, options, number, call, "ANT_AZ", *logged_az, bearing_text);
      }
    }
    return plan;
  }
  if (want_distance) plan.distance = std::move(distance_text);
  if (want_bearing) plan.bearing = std::move(bearing_text);
  plan.outcome = !want_distance ? Outcome::kHadDistance
                 : has_distance ? Outcome::kReplaced
                                : Outcome::kFilled;
  return plan;
}

void AdifSummary::Add(const AdifRecordPlan& plan, std::size_t number, std::FILE* err) {
  using Outcome = AdifRecordPlan::Outcome;
  ++read_;
  switch (plan.outcome) {
    case Outcome::kFilled:
      ++filled_;
      break;
    case Outcome::kReplaced:
      ++replaced_;
      break;
    case Outcome::kHadDistance:
      ++had_distance_;
      break;
    case Outcome::kNoLocation:
      ++no_location_;
      if (plan.unknown_location) ++unknown_location_;
      break;
    case Outcome::kAntipodal:
      ++antipodal_;
      Complain(err, "record " + std::to_string(number) + ": antipodal points: no single distance");
      break;
    case Outcome::kBad:
      ++bad_;
      Complain(err, "record " + std::to_string(number) + ": " + plan.fault);
      break;
    case Outcome::kChecked:
      ++checked_;
      break;
    case Outcome::kUnchecked:
      break;
  }
  if (plan.coarse && (plan.outcome == Outcome::kFilled || plan.outcome == Outcome::kReplaced)) ++coarse_;
  if (plan.cut_square &&
      (!plan.distance.empty() || !plan.bearing.empty() || plan.outcome == Outcome::kChecked))
    ++cut_square_;
  if (!plan.bearing.empty()) ++bearings_;
  if (plan.disagrees) ++disagreeing_;
}

void AdifSummary::AddUnreadable(std::size_t number, std::string_view field, std::string_view fault,
                                std::FILE* err) {
  ++read_;
  ++bad_;
  const std::string where = field.empty() ? std::string() : std::string(field) + ": ";
  Complain(err, "record " + std::to_string(number) + ": " + where + std::string(fault));
}

namespace {
const char* Records(std::size_t count) {
  return count == 1 ? "record" : "records";
}
}  // namespace

void AdifSummary::Write(std::FILE* err, bool check, bool bearing) const {
  // The counts that are there only when something happened.
  std::string unknown, cut;
  if (unknown_location_ > 0)
    unknown =
        " (" + std::to_string(unknown_location_) + " with the unknown location N000 00.000 E000 00.000)";
  if (cut_square_ > 0) cut = ", " + std::to_string(cut_square_) + " with a square cut to 10 characters";
  if (check) {
    std::fprintf(err,
                 "gridcalc-cli: adif: %zu %s read, %zu checked, %zu disagreeing, %zu without a location%s%s, "
                 "%zu bad\n",
                 read_, Records(read_), checked_, disagreeing_, no_location_, unknown.c_str(), cut.c_str(),
                 bad_);
    return;
  }
  std::string antipodal, replaced, bearings;
  if (replaced_ > 0) replaced = ", " + std::to_string(replaced_) + " replaced";
  if (antipodal_ > 0) antipodal = ", " + std::to_string(antipodal_) + " antipodal (no single distance)";
  if (bearing) bearings = ", " + std::to_string(bearings_) + " ANT_AZ filled";
  std::fprintf(err,
               "gridcalc-cli: adif: %zu %s read, %zu filled%s, %zu already had a distance, %zu without a "
               "location%s, %zu from 4- or 2-character squares%s%s%s, %zu bad\n",
               read_, Records(read_), filled_, replaced.c_str(), had_distance_, no_location_, unknown.c_str(),
               coarse_, cut.c_str(), antipodal.c_str(), bearings.c_str(), bad_);
}
