// gridcalc-cli point: turns a rotator, through hamlib's rotctld, to the bearing `distance` shows.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "cli/command.h"
#include "cli/point_arguments.h"
#include "core/number_text.h"
#include "rotator/rotator_azimuth.h"
#include "rotator/rotctld_client.h"

namespace {

struct PointSettings {
  std::vector<std::string> target;
  std::string from = "home";
  bool long_path = false;
  std::string rotctld = "localhost:4533";
  bool no_wait = false;
  double timeout = 90;
  double tolerance = 2;
};

constexpr int kDone = exit_status::kDone;
constexpr int kFailed = exit_status::kFailed;
// A few polls a second: enough to stop waiting soon after the rotator arrives, without flooding
// rotctld (which may share its rotator with other programs).
constexpr auto kPollInterval = std::chrono::milliseconds(250);

// False when the write failed (a full disk, a closed pipe).
bool Write(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

double JsonNumber(double value) {
  return ParseNumber(SignedText(value, 2));
}

// CLI::Range with NaN out of it: Range only asks whether a value is below or above its ends, and
// NaN is neither, so "--timeout nan" would pass and poison the deadline. Same help, same message.
CLI::Validator NumberInRange(double min, double max) {
  const CLI::Range range(min, max);
  CLI::Validator checked = range;
  checked.operation([range, min, max](std::string& input) {
    std::string message = range(input);
    double value = 0;
    if (message.empty() && CLI::detail::lexical_cast(input, value) && std::isnan(value))
      message = "Value " + input + " not in range " + std::to_string(min) + " to " + std::to_string(max);
    return message;
  });
  return checked;
}

// The report, in the chosen format: text writes the bearing at once and the position when it is
// known; tsv and json write one line at the end.
class Report {
 public:
  Report(OutputFormat format, std::FILE* out) : format_(format), out_(out) {}

  bool Sent(const std::string& bearing, double azimuth) {
    bearing_ = bearing;
    azimuth_ = azimuth;
    if (format_ != OutputFormat::kText) return true;
    return Write(out_, "bearing " + bearing + " degrees, sent as " + SignedText(azimuth, 2) + "\n");
  }

  bool Position(double az, bool reached) {
    switch (format_) {
      case OutputFormat::kText:
        return Write(out_, "position " + SignedText(az, 2) + (reached ? "" : " (still turning)") + "\n");
      case OutputFormat::kTsv:
        return Write(out_, bearing_ + "\t" + SignedText(azimuth_, 2) + "\t" + SignedText(az, 2) + "\t" +
                               (reached ? "reached" : "turning") + "\n");
      case OutputFormat::kJson: {
        nlohmann::ordered_json object;
        object["bearing"] = ParseNumber(bearing_);
        object["sent"] = JsonNumber(azimuth_);
        object["position"] = JsonNumber(az);
        object["reached"] = reached;
        return Write(out_, object.dump() + "\n");
      }
    }
    return false;
  }

 private:
  OutputFormat format_;
  std::FILE* out_;
  std::string bearing_;
  double azimuth_ = 0;
};

// Turns the rotator toward `target` from `from` (points already read and checked) and reports the
// bearing sent and the position reached on `out`; returns the exit status (0 done, 1 any failure,
// with its message on `err`).
int TurnRotator(const PointSettings& settings, const CliPoint& from, const CliPoint& target,
                OutputFormat format, std::FILE* out, std::FILE* err) {
  RotctldAddress address;
  std::string error;
  if (!ParseRotctldAddress(settings.rotctld, address, error)) {
    Complain(err, error);
    return kFailed;
  }
  // The bearing `distance` shows, to the same two decimals, so that the two commands agree.
  DistanceOptions options;
  options.long_path = settings.long_path;
  const DistanceResult result = ComputeDistance(from, target, options);
  if (result.answer.refusal != Refusal::kNone) {
    Complain(err, RefusalMessage(result));
    return kFailed;
  }
  const std::string bearing =
      FixedText(settings.long_path ? result.long_path.bearing12 : result.answer.result.bearing12, 1, 2);

  const auto deadline =
      RotctldClient::Clock::now() + std::chrono::duration_cast<RotctldClient::Clock::duration>(
                                        std::chrono::duration<double>(settings.timeout));
  RotctldClient client(deadline);
  if (!client.Connect(address, error)) {
    Complain(err, error);
    return kFailed;
  }
  DumpStateAnswer state(client.peer());
  PositionAnswer first(client.peer());
  if (!client.Exchange(state, error) || !client.Exchange(first, error)) {
    Complain(err, error);
    return kFailed;
  }
  const RotatorRange& range = state.range();
  RotatorPosition position = first.position();
  const std::optional<double> azimuth =
      AzimuthWithLeastTurning(ParseNumber(bearing), position.az, range.min_az, range.max_az);
  if (!azimuth) {
    Complain(err, "the bearing " + bearing + " is outside the rotator's range of " +
                      SignedText(range.min_az, 2) + " to " + SignedText(range.max_az, 2) + " degrees");
    return kFailed;
  }
  SetPositionAnswer set(client.peer(), *azimuth, position.el);
  if (!client.Exchange(set, error)) {
    Complain(err, error);
    return kFailed;
  }
  Report report(format, out);
  bool written = report.Sent(bearing, *azimuth);
  for (;;) {
    PositionAnswer now(client.peer());
    if (!client.Exchange(now, error)) {
      Complain(err, error);
      return kFailed;
    }
    position = now.position();
    const bool reached = AzimuthDifference(position.az, *azimuth) <= settings.tolerance;
    if (reached || settings.no_wait) {
      written = report.Position(position.az, reached) && written;
      break;
    }
    if (RotctldClient::Clock::now() + kPollInterval >= deadline) {
      Complain(err, "the rotator did not reach " + SignedText(*azimuth, 2) + " within " +
                        TrimmedFixedText(settings.timeout, 3) + " s (--timeout); it is at " +
                        SignedText(position.az, 2));
      return kFailed;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  if (!written) {
    Complain(err, std::string("cannot write the results: ") + std::strerror(errno));
    return kFailed;
  }
  return kDone;
}

class PointCommand : public CliCommand {
 public:
  explicit PointCommand(CLI::App& app)
      : CliCommand(app.add_subcommand("point",
                                      "Turn a rotator through hamlib's rotctld to the bearing to a point")) {
    command_->add_option("target", settings_.target, "TARGET (a POINT)")->required();
    command_->add_option("--from", settings_.from, "The point the bearing starts from (default home)");
    command_->add_flag("--long-path", settings_.long_path, "The long path's bearing");
    command_->add_option("--rotctld", settings_.rotctld, "rotctld's HOST[:PORT] (default localhost:4533)");
    command_->add_flag("--no-wait", settings_.no_wait, "Return once rotctld has taken the position");
    command_
        ->add_option("--timeout", settings_.timeout,
                     "Seconds for the whole run, and for any answer (default 90)")
        ->check(NumberInRange(0.001, 86400.0));
    command_
        ->add_option("--tolerance", settings_.tolerance,
                     "Degrees from the bearing that count as there (default 2)")
        ->check(NumberInRange(0.0, 180.0));
  }

  // The points are read before rotctld is asked anything.
  int Run(const CliContext& context) override {
    HomeLocation home;
    std::vector<CliPoint> points;
    std::string error;
    int status = kDone;
    if (!ReadPoints(Tokens(settings_.from), 1, home, points, error, status)) {
      Complain(context.err, "--from: " + error);
      return status;
    }
    if (!ReadPoints(ArgumentTokens(settings_.target), 2, home, points, error, status)) {
      Complain(context.err, error);
      return status;
    }
    return TurnRotator(settings_, points[0], points[1], context.style.format, context.out.file(),
                       context.err);
  }

 private:
  PointSettings settings_;
};

}  // namespace

std::unique_ptr<CliCommand> MakePointCommand(CLI::App& app) {
  return std::make_unique<PointCommand>(app);
}
