#include "cli/run_cli.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "core/echo_text.h"

namespace {

constexpr const char* kDescription =
    "Grid squares, distances and bearings on the WGS-84 ellipsoid, with the same digits as gridcalc.\n"
    "A POINT is a Maidenhead grid square of 2 to 10 characters (any case), `home` (the location stored\n"
    "in DB.DAT in the current directory by gridcalc; read, never written), or a latitude and a longitude\n"
    "in signed decimal degrees, North and East positive as in GeographicLib and GPS (41.7145 -72.7273),\n"
    "with hemisphere letters (41.7145N 72.7273W), as D:M:S (41:42:52N 72:43:38W) or with degree and\n"
    "minute marks (41°42'52\"N); the two may also be one argument joined by a comma (41.7145,-72.7273),\n"
    "so a decimal comma is not a decimal point (41,5 is 41 N 5 E).";

// The commands, in the order --help lists them.
constexpr CommandMaker kCommands[] = {
    MakeSquareCommand, MakeCentreCommand, MakeDistanceCommand, MakeBatchCommand,
    MakeAdifCommand,   MakeGridsCommand,  MakeEdiCommand,      MakePointCommand,
};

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
  std::string format = "text";
  OutputStyle style;
  app.add_option("--format", format,
                 "Output: text (default), tsv (tab-separated fields) or json (one object a line)")
      ->check(CLI::IsMember({"text", "tsv", "json"}));
  app.add_flag("--dms", style.dms, "Write coordinates as degrees:minutes:seconds with a hemisphere letter");
  std::vector<std::unique_ptr<CliCommand>> commands;
  for (const CommandMaker make : kCommands)
    commands.push_back(make(app));

  // A mistyped command would otherwise be reported only as a missing one.
  if (const std::string unknown = UnknownCommand(app, argc, argv); !unknown.empty()) {
    Complain(err, "unknown command \"" + unknown + "\" (" + CommandNames(app) + "); see --help");
    return exit_status::kUsage;
  }

  Output out(out_file);
  int status = exit_status::kDone;
  std::ostringstream help_out, help_err;
  try {
    app.parse(argc, argv);
    style.format = format == "json"  ? OutputFormat::kJson
                   : format == "tsv" ? OutputFormat::kTsv
                                     : OutputFormat::kText;
    const CliContext context{in, out, err, style};
    for (const std::unique_ptr<CliCommand>& command : commands)
      if (command->chosen()) status = command->Run(context);
  } catch (const CLI::ParseError& error) {
    // --help and --version are answers as the results are, and their writes are checked alike.
    status = app.exit(error, help_out, help_err) == 0 ? exit_status::kDone : exit_status::kUsage;
    out.buffer() = help_out.str();
    PassOnParserMessages(err, help_err.str());
  }
  if (!out.Flush()) {
    Complain(err, std::string("cannot write the results: ") + std::strerror(out.error()));
    return exit_status::kFailed;
  }
  return status;
}
