// gridcalc-cli centre: the centre and the four edges of a grid square.
#include <optional>
#include <string>

#include "cli/command.h"
#include "core/grid_arithmetic.h"

namespace {

// The parser writes the argument straight into grid_, so the object must outlive parsing and stay
// in place; the factory below therefore creates it on the heap.
class CentreCommand : public CliCommand {
 public:
  explicit CentreCommand(CLI::App& app)
      : CliCommand(app.add_subcommand("centre", "The centre and the four edges of a grid square")) {
    command_->alias("center");
    command_->add_option("grid", grid_, "GRID, 2 to 10 characters")->required();
  }

  int Run(const CliContext& context) override {
    // Checked before anything reaches the output buffer, so a bad square leaves only the message.
    const std::optional<std::string> square = NormalGridSquare(grid_);
    if (!square) {
      Complain(
          context.err,
          "\"" + grid_ + "\" is not a grid square (2 to 10 characters: AA-RR, 00-99, AA-XX, 00-99, AA-XX)");
      return exit_status::kFailed;
    }
    // Only appends to the context's buffer; flushing it is left to the caller.
    MakeResultWriter(context.style)->Centre(context.out.buffer(), *square);
    return exit_status::kDone;
  }

 private:
  std::string grid_;
};

}  // namespace

std::unique_ptr<CliCommand> MakeCentreCommand(CLI::App& app) {
  return std::make_unique<CentreCommand>(app);
}
