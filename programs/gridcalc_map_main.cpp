// gridcalc-map: an azimuthal-equidistant map from the station, through the map library, with
// gridcalc-cli's point forms and its distance and bearing for the targets.
#include <limits.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/adif_fill.h"
#include "cli/point_text.h"
#include "cli/results.h"
#include "core/echo_text.h"
#include "core/four_character_squares.h"
#include "core/long_path.h"
#include "core/longitude.h"
#include "core/number_text.h"
#include "logs/adi_copy.h"
#include "logs/adif_band.h"
#include "logs/adif_copy.h"
#include "logs/adx_copy.h"
#include "logs/worked_squares.h"
#include "map/drawing.h"
#include "map/world_data.h"

namespace {

// Exit statuses. kUsage is for options that cannot be accepted; kBadData is for a point, log,
// world data or output that fails once the options have passed.
constexpr int kDone = 0;
constexpr int kBadData = 1;
constexpr int kUsage = 2;

constexpr const char* kDescription =
    "An azimuthal-equidistant map from a point on WGS-84: straight lines from the centre are the\n"
    "bearings, rings are distances, and the rim of a whole-earth map is the antipode. A POINT is one of\n"
    "gridcalc-cli's: a grid square, `home` (DB.DAT in the current directory), or a latitude and a\n"
    "longitude, North and East positive (41.7145 -72.7273, 41.7145N 72.7273W, 41:42:52N 72:43:38W).\n"
    "The file's extension chooses the format: .svg, .pdf or .png.";

// Page sizes in points, and the pixels a page has on a PNG.
struct Page {
  // Run compares this with --page exactly, so a name added here must also go into the IsMember
  // list in main, and the other way round.
  const char* name;
  double width, height;
};
// All upright. The first entry is also the default for SVG and PDF, taken as kPages[0], so A4 has
// to stay first.
constexpr Page kPages[] = {{"A4", 595.276, 841.890}, {"A3", 841.890, 1190.551}, {"letter", 612, 792}};
constexpr double kPngPixelsPerPoint = 150.0 / 72;  // 150 pixels to the inch
constexpr double kPngDefaultSize = 1200;

// The command line as main fills it in. The initial values are what Run sees for an option that
// was not given: size 0 and an empty page, adif, band or title mean "not given", and radius_km 0
// stands for the whole earth, since --radius accepts nothing below 10.
struct Settings {
  std::vector<std::string> targets;
  std::string from = "home";
  std::string output;
  int size = 0;
  std::string page;
  double radius_km = 0;
  std::string rings = "auto";
  std::string units = "km";
  std::string grid = "auto";
  bool no_borders = false;
  bool long_path = false;
  std::string adif;
  std::string band;
  std::string title;
  std::string format = "text";
};

// The message can carry text from the arguments or from a log, so it is escaped before it reaches
// the terminal.
bool Complain(std::string_view message) {
  return std::fprintf(stderr, "gridcalc-map: %s\n", EscapedForTerminal(message).c_str()) >= 0;
}

// Splits at blanks inside the arguments as well as between them, so a latitude and a longitude
// read the same as one quoted argument or as two. The views point into the strings of `arguments`,
// which must outlive them.
std::vector<std::string_view> Tokens(const std::vector<std::string>& arguments) {
  std::vector<std::string_view> tokens;
  for (const std::string& argument : arguments) {
    std::string_view rest = argument;
    while (!rest.empty()) {
      const std::size_t start = rest.find_first_not_of(" \t");
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start);
      // With no blank left, find_first_of gives npos, and the minimum turns that into the end of
      // the string.
      const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
      tokens.push_back(rest.substr(0, end));
      rest.remove_prefix(end);
    }
  }
  return tokens;
}

// Every point of `arguments`, each with the text it was given as.
bool ReadPoints(const std::vector<std::string>& arguments, HomeLocation& home, std::vector<CliPoint>& points,
                std::vector<std::string>& texts, std::string& error) {
  const std::vector<std::string_view> tokens = Tokens(arguments);
  std::size_t next = 0;
  // ReadPoint moves `next` past the tokens it used, and the tokens from `first` up to there are
  // joined again by single spaces. `points` and `texts` grow together, so Run can use one index
  // for both.
  while (next < tokens.size()) {
    const std::size_t first = next;
    CliPoint point;
    if (!ReadPoint(tokens, next, home, point, error)) return false;
    std::string text;
    for (std::size_t i = first; i < next; ++i) {
      if (i > first) text += ' ';
      text += tokens[i];
    }
    points.push_back(point);
    texts.push_back(text);
  }
  return true;
}

// CliPoint counts longitude West positive and GeoPoint East positive; points on their way to the
// map have to pass through here or they land mirrored.
GeoPoint GeoOf(const CliPoint& point) {
  return {point.lat, EastFromWest(point.lon)};
}

std::string DistanceText(double km, MapUnits units) {
  const std::string kilometres = FixedText(km, 1, 3) + " km";
  const std::string miles = FixedText(km / kKmPerMile, 1, 3) + " mi";
  switch (units) {
    case MapUnits::kKm:
      return kilometres;
    case MapUnits::kMiles:
      return miles;
    case MapUnits::kBoth:
      break;
  }
  return kilometres + " (" + miles + ")";
}

// "FN31pr  41.7292 N  72.7083 W"
std::string CentreText(const CliPoint& centre) {
  // The number is written without its sign and the letter carries it. Longitude is still West
  // positive here, so above 0 is W; zero reads as N and E.
  const std::string lat = FixedText(std::fabs(centre.lat), 1, 4) + "\u00B0 " + (centre.lat < 0 ? "S" : "N");
  const std::string lon = FixedText(std::fabs(centre.lon), 1, 4) + "\u00B0 " + (centre.lon > 0 ? "W" : "E");
  return SquareDisplayForm(SquareOfPoint(centre, 6)) + "  " + lat + "  " + lon;
}

// The directory the program itself is in, where a build tree keeps the map's data beside it.
std::string ProgramDirectory() {
  // readlink does not end the text with a null, so the string is built from the length it returns.
  // If the link cannot be read, the current directory stands in.
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string directory(path, static_cast<std::size_t>(length));
  return directory.substr(0, directory.rfind('/'));
}

// Reads a log, copying nothing: each record's worked station, where it has a location, becomes a
// contact, and its squares and fields are gathered.
class ContactCollector : public AdifRecordHandler, public AdifSink {
 public:
  // The log's name and the request are held by reference, so both must outlive the collector.
  ContactCollector(const std::string& log, std::optional<std::size_t> band, MapRequest& request)
      : log_(log), band_(band), request_(request) {}

  AdifEdit Record(std::size_t number, const AdifRecordValues& values) override {
    // With a band set, a record with no BAND, or with one that AdifBandNamed does not know, is
    // left out as well: its empty result differs from the band asked for.
    if (band_) {
      const std::optional<std::string_view> band = values.Get(AdifName::kBand);
      if (!band || AdifBandNamed(Trimmed(*band)) != band_) return {};
    }
    // The point, as gridcalc-cli adif reads the worked station; the squares and fields it counts in,
    // as grids counts them.
    CliPoint point;
    std::string fault;
    // An empty fault means the record simply gives no location, and it is passed over silently;
    // only a location that is given but faulty is reported.
    if (!WorkedStationOf(values, point, fault)) {
      if (!fault.empty()) Complain(log_ + ": record " + std::to_string(number) + ": " + fault);
      return {};
    }
    // Many contacts share a place (a square's centre): each place is kept once, with its count, so
    // that a long log costs as many places as it has, not as many contacts.
    const GeoPoint place = GeoOf(point);
    // The key is the exact pair of doubles, so contacts merge only when their coordinates are
    // identical. Two contacts at one square's centre make one entry with the count 2.
    ++places_[{place.lat, place.lon}];
    const WorkedSquares worked =
        WorkedSquaresOf(values.Get(AdifName::kGridsquare), values.Get(AdifName::kVuccGrids),
                        values.Get(AdifName::kLat), values.Get(AdifName::kLon));
    // The place counted above stays even when the squares cannot be told; such a contact is
    // plotted but shades nothing.
    if (!worked.fault.empty()) return {};
    for (std::size_t i = 0; i < worked.count; ++i) {
      // The sets drop repeats, so a square worked many times is shaded once, and its field with
      // it.
      squares_.insert(worked.squares[i]);
      fields_.insert(FieldOfSquare(worked.squares[i]));
    }
    // A negative field means there is none to add beyond those of the squares.
    if (worked.field >= 0) fields_.insert(worked.field);
    return {};
  }
  void Unreadable(std::size_t number, std::string_view field, std::string_view fault) override {
    Complain(log_ + ": record " + std::to_string(number) +
             (field.empty() ? "" : " (" + std::string(field) + ")") +
             " cannot be read: " + std::string(fault));
  }
  // The copier's output is dropped here and reported as written, since only the records matter.
  bool Write(std::string_view) override { return true; }

  // The places, squares and fields into the request.
  void Finish() {
    // Appends to the request, so it must run once, after the whole log has been read. The map and
    // sets hand their entries over in ascending order, whatever the order of the log.
    for (const auto& [place, count] : places_)
      request_.contacts.push_back({{place.first, place.second}, count});
    for (const int square : squares_)
      request_.squares.push_back(SquareOfNumber(square));
    for (const int field : fields_)
      request_.fields.push_back(FieldOfNumber(field));
  }

 private:
  // Text of nothing but blanks gives an empty view. For " 20m " the first kept character is at 1
  // and the last at 3, so the length is 3 - 1 + 1 = 3.
  static std::string_view Trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
  }

  const std::string& log_;
  std::optional<std::size_t> band_;  // only the contacts on this band of ADIF's enumeration
  MapRequest& request_;
  std::map<std::pair<double, double>, std::size_t> places_;
  std::set<int> squares_, fields_;  // as four_character_squares.h numbers them
};

// The contacts of the log at `path` into the request; false with the message written when the log
// cannot be read.
bool ReadLog(const std::string& path, const std::string& band, MapRequest& request) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    Complain(path + ": " + std::strerror(errno));
    return false;
  }
  // Set before any record is read, so a log without a single plotted contact still counts as a
  // log.
  request.has_log = true;
  // An empty optional means every band. AdifBandNamed gives the same for an unknown name, which
  // would silently drop the filter, so Run refuses such a name before calling this.
  ContactCollector collector(path, band.empty() ? std::nullopt : AdifBandNamed(band), request);
  // The collector serves as both ends: it is handed the records through Record and the copied text
  // through Write.
  AdifCopy copy(collector, collector);
  // Up to 4096 bytes are read to tell ADX from ADI. The file position is then past them, so they
  // are handed on to the copier; without them the start of the log would be lost.
  std::string first(4096, '\0');
  first.resize(std::fread(first.data(), 1, first.size(), file));
  std::string xml_error;
  const int error = LooksLikeAdx(first) ? CopyAdx(file, std::move(first), copy, xml_error)
                                        : CopyAdi(file, std::move(first), copy);
  std::fclose(file);
  // Returning before Finish keeps a half-read log out of the request.
  if (error != 0) {
    Complain(path + ": " + std::strerror(error));
    return false;
  }
  // Faulty XML is reported but does not fail the log: what was gathered still goes on the map.
  if (!xml_error.empty()) Complain(path + ": " + xml_error);
  collector.Finish();
  return true;
}

// "auto" succeeds and leaves `rings` empty; "500,1000,2000" gives three values in the order typed.
// Empty text is refused, because no ring was read.
bool ParseRings(const std::string& text, std::vector<double>& rings) {
  if (text == "auto") return true;
  std::stringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) {
    const ParsedNumber number = ParseNumberText(item);
    // The comparisons are negated so that a NaN is refused too. The upper limit is the same as
    // that of --radius.
    if (!number.valid() || !(number.value > 0) || !(number.value <= 20004)) return false;
    rings.push_back(static_cast<double>(number.value));
  }
  return !rings.empty();
}

// Turns the settings into a MapRequest and has WriteMap draw it. Each failure is complained about
// and ends the run at once, so no map is begun until the points, the log and the world data have
// all been read. The format is settled first because the size depends on it.
int Run(const Settings& settings) {
  MapFormat format;
  if (!MapFormatOfPath(settings.output, format)) {
    Complain("-o " + settings.output + ": the file's name must end in .svg, .pdf or .png");
    return kUsage;
  }
  MapRequest request;
  if (!ParseRings(settings.rings, request.rings_km)) {
    Complain("--rings " + settings.rings + ": auto, or distances in km above 0 separated by commas");
    return kUsage;
  }
  // main has already limited --units and --grid to the listed words, so the last branch of each
  // chain stands for the default, km or auto.
  request.units = settings.units == "mi"     ? MapUnits::kMiles
                  : settings.units == "both" ? MapUnits::kBoth
                                             : MapUnits::kKm;
  request.grid = settings.grid == "fields"    ? MapGrid::kFields
                 : settings.grid == "squares" ? MapGrid::kSquares
                 : settings.grid == "none"    ? MapGrid::kNone
                                              : MapGrid::kAuto;
  request.borders = !settings.no_borders;
  request.radius_km = settings.radius_km;

  // The size: a page in points for SVG and PDF (a PNG of it at 150 pixels to the inch), or a square.
  if (!settings.page.empty()) {
    for (const Page& page : kPages)
      if (settings.page == page.name) {
        // A4 as a PNG: 595.276 x 150/72 = 1240.158 and 841.890 x 150/72 = 1753.938, which become
        // 1240 by 1754 whole pixels. SVG and PDF keep the fractions of a point.
        const double scale = format == MapFormat::kPng ? kPngPixelsPerPoint : 1;
        request.width = std::round(page.width * scale * 1000) / 1000;
        request.height = std::round(page.height * scale * 1000) / 1000;
        if (format == MapFormat::kPng) {
          request.width = std::round(request.width);
          request.height = std::round(request.height);
        }
      }
  } else if (settings.size > 0) {
    request.width = request.height = settings.size;
  } else if (format == MapFormat::kPng) {
    request.width = request.height = kPngDefaultSize;
  } else {
    request.width = kPages[0].width;
    request.height = kPages[0].height;
  }

  HomeLocation home;
  std::string error;
  std::vector<CliPoint> centres, targets;
  std::vector<std::string> centre_texts, target_texts;
  // Two points in --from, such as "FN31 JO22", are a usage error, while a single one that cannot
  // be read is bad data.
  if (!ReadPoints({settings.from}, home, centres, centre_texts, error) || centres.size() != 1) {
    Complain("--from: " + (centres.size() > 1 ? "one point, not " + std::to_string(centres.size()) : error));
    return centres.size() > 1 ? kUsage : kBadData;
  }
  if (!ReadPoints(settings.targets, home, targets, target_texts, error)) {
    Complain(error);
    return kBadData;
  }
  const CliPoint& centre = centres[0];
  request.centre = GeoOf(centre);
  request.centre_text = CentreText(centre);
  // A centre given as a square is titled as it was given; other centres are named by the
  // six-character square they lie in.
  request.title = settings.title.empty() ? "Map from " + (centre.kind == CliPoint::Kind::kSquare
                                                              ? SquareDisplayForm(centre.square)
                                                              : SquareDisplayForm(SquareOfPoint(centre, 6)))
                                         : settings.title;

  DistanceOptions options;
  options.long_path = settings.long_path;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const DistanceResult result = ComputeDistance(centre, targets[i], options);
    // An empty message means the distance was answered. One target without an answer ends the run,
    // so a map never appears with a target missing.
    if (const std::string message = UnansweredMessage(result); !message.empty()) {
      Complain(target_texts[i] + ": " + message);
      return kBadData;
    }
    MapTarget target;
    target.point = target_texts[i];
    target.position = GeoOf(result.to);
    target.km = result.answer.result.distance_km;
    target.bearing = result.answer.result.bearing12;
    target.km_text = FixedText(target.km, 1, 3);
    target.bearing_text = FixedText(target.bearing, 1, 2);
    target.label =
        target.point + "  " + DistanceText(target.km, request.units) + "  " + target.bearing_text + "\u00B0";
    // The long path is present only when --long-path asked for it through the options and the
    // result has one; otherwise the target's long-path fields are left as they were.
    if (result.has_long_path) {
      target.long_path = true;
      target.long_path_bearing = result.long_path.bearing12;
      target.long_path_km = result.long_path.distance_km;
    }
    request.targets.push_back(target);
  }

  // Has to come before ReadLog, which would take an unknown band for no filter and plot the whole
  // log.
  if (!settings.band.empty() && !AdifBandNamed(settings.band)) {
    Complain("--band " + settings.band + ": not a band of ADIF's enumeration (160m, 20m, 6m, 2m, 70cm, ...)");
    return kUsage;
  }
  if (!settings.adif.empty() && !ReadLog(settings.adif, settings.band, request)) return kBadData;

  WorldData world;
  if (!LoadWorldData(ProgramDirectory(), world, error)) {
    Complain(error);
    return kBadData;
  }
  MapLegend legend;
  if (!WriteMap(request, world, format, settings.output, legend, error)) {
    Complain(error);
    return kBadData;
  }
  // The legend is filled in by WriteMap, so it can only be printed afterwards; if printing fails,
  // the map has already been written.
  if (settings.format == "json") {
    const std::string json = LegendJson(legend);
    // Standard output is buffered, so a full disk may show only at the flush; both results are
    // checked.
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() || std::fflush(stdout) != 0) {
      Complain("cannot write the legend");
      return kBadData;
    }
  }
  return kDone;
}

}  // namespace

// Binds each option to a field of Settings, lets CLI11 parse and check them, then hands over to
// Run. The checks here are what Run relies on for known words and for ranges.
int main(int argc, char** argv) {
  CLI::App app(kDescription, "gridcalc-map");
  app.set_version_flag("--version", std::string("gridcalc-map ") + GRIDCALC_VERSION);
  Settings settings;
  app.add_option("targets", settings.targets,
                 "TARGET POINTs, each drawn as a path from the centre with its label");
  app.add_option("--from", settings.from, "The centre's POINT (default: home)");
  app.add_option("-o", settings.output, "FILE.svg, FILE.pdf or FILE.png")->required();
  // Kept so that --page can exclude it; Run would otherwise have to choose between two sizes.
  CLI::Option* size =
      app.add_option("--size", settings.size, "A square drawing of PX pixels (points for SVG and PDF)")
          ->check(CLI::Range(200, 10000));
  app.add_option("--page", settings.page, "A page: A4 (default for SVG and PDF), A3 or letter")
      ->check(CLI::IsMember({"A4", "A3", "letter"}))
      ->excludes(size);
  app.add_option("--radius", settings.radius_km, "A regional map out to KM (default: the whole earth)")
      ->check(CLI::Range(10.0, 20004.0));
  app.add_option("--rings", settings.rings, "Rings at round distances (auto) or at KM,KM,...");
  app.add_option("--units", settings.units, "Distances labelled in km (default), mi or both")
      ->check(CLI::IsMember({"km", "mi", "both"}));
  app.add_option("--grid", settings.grid, "Maidenhead grid: auto (default), fields, squares or none")
      ->check(CLI::IsMember({"auto", "fields", "squares", "none"}));
  app.add_flag("--no-borders", settings.no_borders, "No country borders");
  app.add_flag("--long-path", settings.long_path, "Also each target's long path, the other way round");
  // Kept so that --band can require it: a band without a log to filter is refused while parsing.
  CLI::Option* adif = app.add_option("--adif", settings.adif,
                                     "An ADIF log (ADI or ADX): its contacts plotted, their squares shaded");
  app.add_option("--band", settings.band, "With --adif, only the contacts on BAND (20m, 2m, 70cm)")
      ->needs(adif);
  app.add_option("--title", settings.title,
                 "The map's title (default: \"Map from\" and the centre's square)");
  app.add_option("--format", settings.format,
                 "text (default: print nothing) or json: the legend on standard output")
      ->check(CLI::IsMember({"text", "json"}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 also throws for --help and --version, and exit prints their text and returns 0. Its
    // various codes for real errors all become kUsage.
    return app.exit(error) == 0 ? kDone : kUsage;
  }
  return Run(settings);
}
