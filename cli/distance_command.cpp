// gridcalc-cli distance: the distance and both bearings between two points.
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/distance_options.h"
#include "cli/point_arguments.h"

namespace {

// CLI11 fills points_ and settings_ through references while parsing, and Run reads them
// afterwards, so the object must stay in place until Run has finished.
class DistanceCommand : public CliCommand {
 public:
  explicit DistanceCommand(CLI::App& app)
      : CliCommand(app.add_subcommand("distance", "Distance in km and statute miles and both bearings")) {
    command_->add_option("points", points_, "FROM TO (two POINTs)")->required();
    AddDistanceOptions(*command_, settings_);
  }

  int Run(const CliContext& context) override {
    std::vector<CliPoint> points;
    int status = exit_status::kDone;
    // On false, status holds the exit code to return; points is indexed only after this has
    // succeeded.
    if (!ArgumentPoints(points_, 2, points, context.err, status)) return status;
    const DistanceResult result = ComputeDistance(points[0], points[1], OptionsOf(settings_));
    // Checked before the writer is made, so a computation without an answer puts its message on
    // err and no result on out.
    if (const std::string message = UnansweredMessage(result); !message.empty()) {
      Complain(context.err, message);
      return exit_status::kFailed;
    }
    MakeResultWriter(context.style)->Distance(context.out.buffer(), result, 0);
    return exit_status::kDone;
  }

 private:
  std::vector<std::string> points_;
  DistanceSettings settings_;
};

}  // namespace

std::unique_ptr<CliCommand> MakeDistanceCommand(CLI::App& app) {
  return std::make_unique<DistanceCommand>(app);
}
