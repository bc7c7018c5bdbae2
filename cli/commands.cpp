#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/adif_log.h"
#include "cli/edi_command.h"
#include "cli/line_reader.h"
#include "cli/point_command.h"
#include "cli/point_text.h"
#include "cli/results.h"
#include "core/echo_text.h"
#include "core/grid_arithmetic.h"
#include "core/longitude.h"
#include "core/number_text.h"

namespace {

constexpr int kDone = 0;
constexpr int kBadData = 1;
constexpr int kUsage = 2;

constexpr const char* kDescription =
    "Grid squares, distances and bearings on the WGS-84 ellipsoid, with the same digits as gridcalc.\n"
    "A POINT is a Maidenhead grid square of 2 to 10 characters (any case), `home` (the location stored\n"
    "in DB.DAT in the current directory by gridcalc; read, never written), or a latitude and a longitude\n"
    "in signed decimal degrees, North and East positive as in GeographicLib and GPS (41.7145 -72.7273),\n"
    "with hemisphere letters (41.7145N 72.7273W), as D:M:S (41:42:52N 72:43:38W) or with degree and\n"
    "minute marks (41°42'52\"N); the two may also be one argument joined by a comma (41.7145,-72.7273),\n"
    "so a decimal comma is not a decimal point (41,5 is 41 N 5 E).";

// Standard output, written a buffer at a time. Every write is checked; after the first that fails
// nothing more is written, and the run is to end.
class Output {
 public:
  explicit Output(std::FILE* file) : file_(file) {}
  // The buffer, for results written straight into it; FlushWhenFull after each.
  std::string& buffer() { return buffer_; }
  // False when a write failed, now or before.
  bool FlushWhenFull() { return buffer_.size() < 1 << 16 ? !failed() : Flush(); }
  // False when any write failed (a full disk, a closed pipe, a closed descriptor).
  bool Flush() {
    if (failed()) return false;
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) Fail();
    buffer_.clear();
    if (!failed() && std::fflush(file_) != 0) Fail();
    return !failed();
  }
  // The error number of the failed write; EIO when the stream gave none.
  int error() const { return error_; }

 private:
  bool failed() const { return error_ != 0; }
  void Fail() { error_ = errno != 0 ? errno : EIO; }

  std::FILE* file_;
  std::string buffer_;
  int error_ = 0;
};

void SplitTokens(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
      ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
}

std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  SplitTokens(line, tokens);
  return tokens;
}

std::vector<std::string_view> Views(const std::vector<std::string>& arguments) {
  std::vector<std::string_view> views;
  for (const std::string& argument : arguments)
    for (std::string_view token : Tokens(argument))
      views.push_back(token);
  return views;
}

// Whether a '#' at `i` begins a batch line's comment: at the start of the line or after a blank, as
// GeodSolve's --comment-delimiter allows; the comment runs to the end of the line. A '#' inside a token
// is part of it.
bool CommentAt(std::string_view line, std::size_t i) {
  return line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t');
}

// The line without its comment; `commented` says whether it had one.
std::string_view WithoutComment(std::string_view line, bool& commented) {
  for (std::size_t i = line.find('#'); i != std::string_view::npos; i = line.find('#', i + 1))
    if (CommentAt(line, i)) {
      commented = true;
      return line.substr(0, i);
    }
  commented = false;
  return line;
}

struct Settings {
  std::string format = "text";
  bool dms = false;
  int chars = 6;
  std::vector<std::string> points;
  std::string grid;
  bool long_path = false;
  bool exact = false;
  bool has_from = false;  // --from was given, even as ""
  std::string from;
  std::string file;
  std::string rule;
};

DistanceOptions OptionsOf(const Settings& settings) {
  return {settings.exact, settings.long_path, ContestRuleNamed(settings.rule)};
}

OutputStyle StyleOf(const Settings& settings) {
  OutputStyle style;
  style.format = settings.format == "json"  ? OutputFormat::kJson
                 : settings.format == "tsv" ? OutputFormat::kTsv
                                            : OutputFormat::kText;
  style.dms = settings.dms;
  return style;
}

// A message on standard error, what came from outside escaped; false when it could not be written.
bool Complain(std::FILE* err, std::string_view message) {
  return std::fprintf(err, "gridcalc-cli: %s\n", EscapedForTerminal(message).c_str()) >= 0;
}

// The argument parser's messages, a line at a time, escaped as Complain escapes them.
void PassOnParserMessages(std::FILE* err, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::fprintf(err, "%s\n", EscapedForTerminal(std::string_view(text).substr(start, end - start)).c_str());
    start = end + 1;
  }
}

// Reads every point of `tokens`; false with a message (and the status it deserves) otherwise.
bool ReadPoints(const std::vector<std::string_view>& tokens, std::size_t wanted, HomeLocation& home,
                std::vector<CliPoint>& points, std::string& error, int& status) {
  std::size_t next = 0;
  while (points.size() < wanted) {
    if (next >= tokens.size()) {
      error = wanted == 1 ? "a point is missing" : "two points are needed";
      status = kUsage;
      return false;
    }
    CliPoint point;
    if (!ReadPoint(tokens, next, home, point, error)) {
      status = kBadData;
      return false;
    }
    points.push_back(point);
  }
  if (next < tokens.size()) {
    error = "unexpected \"" + std::string(tokens[next]) + "\" after the point" + (wanted == 1 ? "" : "s");
    status = kUsage;
    return false;
  }
  return true;
}

// The points of the command's arguments; false (with the message written and the status set) when
// they are not `wanted` good points.
bool ArgumentPoints(const Settings& settings, std::size_t wanted, std::vector<CliPoint>& points,
                    std::FILE* err, int& status) {
  HomeLocation home;
  std::string error;
  if (ReadPoints(Views(settings.points), wanted, home, points, error, status)) return true;
  Complain(err, error);
  return false;
}

int RunSquare(const Settings& settings, const ResultWriter& writer, Output& out, std::FILE* err) {
  std::vector<CliPoint> points;
  int status = kDone;
  if (!ArgumentPoints(settings, 1, points, err, status)) return status;
  const CliPoint& point = points.front();
  writer.Square(out.buffer(), point.lat, point.lon, SquareOfPoint(point, settings.chars));
  return kDone;
}

int RunCentre(const Settings& settings, const ResultWriter& writer, Output& out, std::FILE* err) {
  const std::optional<std::string> square = NormalGridSquare(settings.grid);
  if (!square) {
    Complain(err, "\"" + settings.grid +
                      "\" is not a grid square (2 to 10 characters: AA-RR, 00-99, AA-XX, 00-99, AA-XX)");
    return kBadData;
  }
  writer.Centre(out.buffer(), *square);
  return kDone;
}

int RunDistance(const Settings& settings, const ResultWriter& writer, Output& out, std::FILE* err) {
  std::vector<CliPoint> points;
  int status = kDone;
  if (!ArgumentPoints(settings, 2, points, err, status)) return status;
  const DistanceResult result = ComputeDistance(points[0], points[1], OptionsOf(settings));
  if (const std::string message = UnansweredMessage(result); !message.empty()) {
    Complain(err, message);
    return kBadData;
  }
  writer.Distance(out.buffer(), result, 0);
  return kDone;
}

// The point of --from, when it is given (an empty one is no point); false (with the message written and the
// status set) when it is not one good point.
bool FromPoint(bool given, const std::string& text, HomeLocation& home, std::optional<CliPoint>& from,
               std::FILE* err, int& status) {
  if (!given) return true;
  std::vector<CliPoint> points;
  std::string error;
  if (!ReadPoints(Tokens(text), 1, home, points, error, status)) {
    Complain(err, "--from: " + error);
    return false;
  }
  from = points.front();
  return true;
}

int RunAdifCommand(const Settings& settings, const AdifSettings& adif, AdifOptions options, std::FILE* in,
                   std::FILE* out, std::FILE* err) {
  HomeLocation home;
  if (int status = kDone; !FromPoint(settings.has_from, settings.from, home, options.from, err, status))
    return status;
  options.format = StyleOf(settings).format;
  return RunAdif(adif, options, in, out, err);
}

int RunBatch(const Settings& settings, const ResultWriter& writer, std::FILE* in, Output& out,
             std::FILE* err) {
  const DistanceOptions options = OptionsOf(settings);
  HomeLocation home;
  std::optional<CliPoint> from;
  if (int status = kDone; !FromPoint(settings.has_from, settings.from, home, from, err, status))
    return status;
  std::FILE* file = in;
  const bool own_file = !settings.file.empty() && settings.file != "-";
  if (own_file) {
    file = std::fopen(settings.file.c_str(), "rb");
    if (file == nullptr) {
      Complain(err, settings.file + ": " + std::strerror(errno));
      return kBadData;
    }
  }
  LineReader reader(file);
  std::string_view line;
  bool too_long = false;
  std::size_t number = 0;
  bool any_bad = false;
  std::vector<CliPoint> points;
  std::vector<std::string_view> tokens;
  std::string error;
  while (reader.Next(line, too_long)) {
    ++number;
    points.clear();
    int status = kDone;
    bool good = false;
    if (too_long) {
      error = "the line is longer than " + std::to_string(kLongestLine) + " characters";
    } else if (ReadLinePoints(line, from ? 1 : 2, options.rule.has_value(), points)) {
      if (from) points.insert(points.begin(), *from);
      good = true;
    } else {
      points.clear();
      bool commented = false;
      SplitTokens(WithoutComment(line, commented), tokens);
      if (tokens.empty()) {
        // Answered as an empty line is, so that every input line keeps its one result line.
        error = commented ? "the line is only a comment" : "the line is empty";
      } else {
        if (from) points.push_back(*from);
        good = ReadPoints(tokens, 2, home, points, error, status);
      }
    }
    if (good) {
      const DistanceResult result = ComputeDistance(std::move(points[0]), std::move(points[1]), options);
      writer.Distance(out.buffer(), result, number);
      // A failed write ends the batch: the rest of the input would be read for no reader.
      if (!out.FlushWhenFull()) break;
      error = UnansweredMessage(result);
      if (error.empty()) continue;
    } else {
      writer.Error(out.buffer(), number, error);
      if (!out.FlushWhenFull()) break;
    }
    any_bad = true;
    if (!Complain(err, "line " + std::to_string(number) + ": " + error)) break;
  }
  const int read_error = reader.error();
  if (own_file) std::fclose(file);
  if (read_error != 0) {
    Complain(err,
             (own_file ? settings.file : std::string("standard input")) + ": " + std::strerror(read_error));
    return kBadData;
  }
  return any_bad ? kBadData : kDone;
}

// The points of `point` are read before rotctld is asked anything.
int RunPoint(const Settings& settings, const PointSettings& point, std::FILE* out, std::FILE* err) {
  HomeLocation home;
  std::vector<CliPoint> points;
  std::string error;
  int status = kDone;
  if (!ReadPoints(Tokens(point.from), 1, home, points, error, status)) {
    Complain(err, "--from: " + error);
    return status;
  }
  if (!ReadPoints(Views(point.target), 2, home, points, error, status)) {
    Complain(err, error);
    return status;
  }
  return RunPointCommand(point, points[0], points[1], StyleOf(settings).format, out, err);
}

// The first argument that is neither an option nor a value of --format, when it names none of the
// subcommands registered with `app` (nor an alias of one); "" otherwise.
std::string UnknownCommand(const CLI::App& app, int argc, const char* const* argv) {
  const std::vector<const CLI::App*> commands = app.get_subcommands({});
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--format") ++i;
    if (argument.empty() || argument.front() == '-') continue;
    for (const CLI::App* command : commands)
      if (command->check_name(argument)) return {};
    return argument;
  }
  return {};
}

// The names of the registered subcommands, in their order: "square, centre, distance or batch".
std::string CommandNames(const CLI::App& app) {
  const std::vector<const CLI::App*> commands = app.get_subcommands({});
  std::string names;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) names += i + 1 == commands.size() ? " or " : ", ";
    names += commands[i]->get_name();
  }
  return names;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::FILE* in, std::FILE* out_file, std::FILE* err) {
  CLI::App app(kDescription, "gridcalc-cli");
  app.set_version_flag("--version", std::string("gridcalc-cli ") + GRIDCALC_VERSION);
  app.require_subcommand(1, 1);
  app.fallthrough();
  Settings settings;
  app.add_option("--format", settings.format,
                 "Output: text (default), tsv (tab-separated fields) or json (one object a line)")
      ->check(CLI::IsMember({"text", "tsv", "json"}));
  app.add_flag("--dms", settings.dms,
               "Write coordinates as degrees:minutes:seconds with a hemisphere letter");

  CLI::App* square = app.add_subcommand("square", "The grid square of a point");
  square->add_option("point", settings.points, "POINT (a latitude and a longitude, home, or a square)")
      ->required();
  square->add_option("--chars", settings.chars, "Characters of the square: 2, 4, 6 (default), 8 or 10")
      ->check(CLI::IsMember({2, 4, 6, 8, 10}));

  CLI::App* centre = app.add_subcommand("centre", "The centre and the four edges of a grid square");
  centre->alias("center");
  centre->add_option("grid", settings.grid, "GRID, 2 to 10 characters")->required();

  CLI::App* distance = app.add_subcommand("distance", "Distance in km and statute miles and both bearings");
  distance->add_option("points", settings.points, "FROM TO (two POINTs)")->required();
  CLI::App* batch =
      app.add_subcommand("batch", "One distance for every line of a file (FROM TO, or TO with --from)");
  const CLI::Option* from = batch->add_option("--from", settings.from, "The point every line starts from");
  batch->add_option("file", settings.file, "FILE, or - for standard input (the default)");
  for (CLI::App* command : {distance, batch}) {
    command->add_flag("--long-path", settings.long_path,
                      "Also the long path: the rest of the geodesic the other way round");
    command->add_flag("--exact", settings.exact,
                      "GeographicLib's exact geodesic for every pair instead of the formula");
    command
        ->add_option("--rule", settings.rule,
                     "A contest's distance and points too: iaru-r1 (IARU Region 1, per km)")
        ->check(CLI::IsMember({"iaru-r1"}));
  }

  AdifSettings adif_settings;
  AdifOptions adif_options;
  CLI::App* adif = app.add_subcommand("adif", "Fill DISTANCE (and ANT_AZ) into an ADIF log, ADI or ADX");
  adif->add_option("file", adif_settings.file, "FILE, or - for standard input (the default)");
  const CLI::Option* adif_from =
      adif->add_option("--from", settings.from, "The own station's POINT for records that have none");
  adif->add_flag("--overwrite", adif_options.overwrite, "Replace a DISTANCE the record has");
  adif->add_flag("--bearing", adif_options.bearing, "Also fill ANT_AZ with the great-circle bearing");
  adif->add_option("--decimals", adif_options.decimals, "Decimals of the km written: 0 to 3 (default 1)")
      ->check(CLI::Range(0, 3));
  adif->add_flag("--check", adif_options.check,
                 "Write no log: one line for each record whose DISTANCE (or ANT_AZ) disagrees");
  CLI::Option* output = adif->add_option("-o", adif_settings.output, "Write the log to FILE");
  adif->add_flag("--in-place", adif_settings.in_place, "Replace FILE with the filled log")->excludes(output);
  EdiSettings edi_settings;
  CLI::App* edi = AddEdiCommand(app, edi_settings);
  PointSettings point_settings;
  CLI::App* point = AddPointCommand(app, point_settings);

  // A mistyped command would otherwise be reported only as a missing one.
  if (const std::string unknown = UnknownCommand(app, argc, argv); !unknown.empty()) {
    Complain(err, "unknown command \"" + unknown + "\" (" + CommandNames(app) + "); see --help");
    return kUsage;
  }

  Output out(out_file);
  int status = kDone;
  std::ostringstream help_out, help_err;
  try {
    app.parse(argc, argv);
    settings.has_from = from->count() > 0;
    const std::unique_ptr<ResultWriter> writer = MakeResultWriter(StyleOf(settings));
    if (*square) status = RunSquare(settings, *writer, out, err);
    if (*centre) status = RunCentre(settings, *writer, out, err);
    if (*distance) status = RunDistance(settings, *writer, out, err);
    if (*batch) status = RunBatch(settings, *writer, in, out, err);
    if (*adif) {
      settings.has_from = adif_from->count() > 0;
      status = RunAdifCommand(settings, adif_settings, adif_options, in, out_file, err);
    }
    if (*edi) status = RunEdi(edi_settings, in, out_file, err);
    if (*point) status = RunPoint(settings, point_settings, out_file, err);
  } catch (const CLI::ParseError& error) {
    // --help and --version are answers as the results are, and their writes are checked alike.
    status = app.exit(error, help_out, help_err) == 0 ? kDone : kUsage;
    out.buffer() = help_out.str();
    PassOnParserMessages(err, help_err.str());
  }
  if (!out.Flush()) {
    Complain(err, std::string("cannot write the results: ") + std::strerror(out.error()));
    return kBadData;
  }
  return status;
}
