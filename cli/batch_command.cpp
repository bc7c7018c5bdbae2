// gridcalc-cli batch: one distance for every line of a file, a result line for every input line.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cli/distance_options.h"
#include "cli/line_reader.h"
#include "cli/point_arguments.h"
#include "cli/point_text.h"

namespace {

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

class BatchCommand : public CliCommand {
 public:
  explicit BatchCommand(CLI::App& app)
      : CliCommand(app.add_subcommand("batch",
                                      "One distance for every line of a file (FROM TO, or TO with --from)")) {
    from_option_ = command_->add_option("--from", from_, "The point every line starts from");
    command_->add_option("file", file_, "FILE, or - for standard input (the default)");
    AddDistanceOptions(*command_, settings_);
  }

  int Run(const CliContext& context) override;

 private:
  std::string from_;
  const CLI::Option* from_option_ = nullptr;
  std::string file_ = "-";
  DistanceSettings settings_;
};

int BatchCommand::Run(const CliContext& context) {
  const DistanceOptions options = OptionsOf(settings_);
  HomeLocation home;
  std::optional<CliPoint> from;
  if (int status = exit_status::kDone;
      !FromPoint(from_option_->count() > 0, from_, home, from, context.err, status))
    return status;
  InputFile input(file_.empty() ? "-" : file_, context.in);
  if (std::string error; !input.Open(error)) {
    Complain(context.err, error);
    return exit_status::kFailed;
  }
  const std::unique_ptr<ResultWriter> writer = MakeResultWriter(context.style);
  Output& out = context.out;
  LineReader reader(input.file());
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
    int status = exit_status::kDone;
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
      writer->Distance(out.buffer(), result, number);
      // A failed write ends the batch: the rest of the input would be read for no reader.
      if (!out.FlushWhenFull()) break;
      if (Answered(result)) continue;
      error = UnansweredMessage(result);
    } else {
      writer->Error(out.buffer(), number, error);
      if (!out.FlushWhenFull()) break;
    }
    any_bad = true;
    if (!Complain(context.err, "line " + std::to_string(number) + ": " + error)) break;
  }
  if (const int read_error = reader.error(); read_error != 0) {
    Complain(context.err, input.ReadError(read_error));
    return exit_status::kFailed;
  }
  return any_bad ? exit_status::kFailed : exit_status::kDone;
}

}  // namespace

std::unique_ptr<CliCommand> MakeBatchCommand(CLI::App& app) {
  return std::make_unique<BatchCommand>(app);
}
