// gridcalc-cli square: the grid square of a point.
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/point_arguments.h"

namespace {

class SquareCommand : public CliCommand {
 public:
  explicit SquareCommand(CLI::App& app)
      : CliCommand(app.add_subcommand("square", "The grid square of a point")) {
    command_->add_option("point", points_, "POINT (a latitude and a longitude, home, or a square)")
        ->required();
    // The check runs while the arguments are parsed, so Run sees only these five lengths; --chars
    // 5 ends with the usage status.
    command_->add_option("--chars", chars_, "Characters of the square: 2, 4, 6 (default), 8 or 10")
        ->check(CLI::IsMember({2, 4, 6, 8, 10}));
  }

  int Run(const CliContext& context) override {
    std::vector<CliPoint> points;
    int status = exit_status::kDone;
    // On failure the status set by this call is Run's result, and nothing is put in the buffer.
    if (!ArgumentPoints(points_, 1, points, context.err, status)) return status;
    const CliPoint& point = points.front();
    const std::unique_ptr<ResultWriter> writer = MakeResultWriter(context.style);
    // Fills only the buffer; RunCli flushes it after Run and reports a failed write.
    writer->Square(context.out.buffer(), point.lat, point.lon, SquareOfPoint(point, chars_));
    return exit_status::kDone;
  }

 private:
  // A list, because a point may take one argument (home) or two (41.7145 and -72.7273).
  std::vector<std::string> points_;
  int chars_ = 6;
};

}  // namespace

std::unique_ptr<CliCommand> MakeSquareCommand(CLI::App& app) {
  return std::make_unique<SquareCommand>(app);
}
