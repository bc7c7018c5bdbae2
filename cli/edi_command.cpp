// gridcalc-cli edi: an EDI contest log re-scored by the IARU Region 1 rule, its differences reported
// or, with --fix, corrected in a copy of the log (or in the log itself) that keeps every other byte.
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "core/echo_text.h"
#include "core/replacement_file.h"
#include "logs/edi_log.h"

namespace {

// A contest log is a few hundred kilobytes; anything far beyond is no log, and reading stays bounded.
constexpr std::size_t kLargestLog = 16 * 1024 * 1024;

// The whole of `file`; false with the message when it cannot be read.
bool ReadWhole(const InputFile& input, std::string& text, std::string& error) {
  char piece[1 << 16];
  for (;;) {
    const std::size_t count = std::fread(piece, 1, sizeof piece, input.file());
    text.append(piece, count);
    if (text.size() > kLargestLog) {
      error =
          input.shown() + ": larger than " + std::to_string(kLargestLog >> 20) + " MiB: not a contest log";
      return false;
    }
    if (count < sizeof piece) break;
  }
  if (std::ferror(input.file())) {
    error = input.ReadError(errno);
    return false;
  }
  return true;
}

bool WriteAllTo(std::FILE* file, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

// The corrected log written to -o's FILE or, with --in-place, over the log itself, as adif writes
// them (`read`: the size of the log as it was read); false with the message written.
bool WriteLogFile(const InputFile& input, std::size_t read, const std::string& path, bool in_place,
                  std::string_view text, std::FILE* err) {
  ReplacementFile replacement;
  if (!OpenLogFile(replacement, input, path, in_place, err)) return false;
  int error = replacement.Write(text) ? 0 : replacement.error();
  if (error == 0) {
    error = replacement.Commit(read);
  } else {
    replacement.Abandon();
  }
  if (error == 0) return true;
  ComplainNotWritten(err, path, error, in_place);
  return false;
}

class EdiCommand : public CliCommand {
 public:
  explicit EdiCommand(CLI::App& app)
      : CliCommand(app.add_subcommand(
            "edi", "An EDI contest log re-scored by the IARU Region 1 rule; --fix corrects it")) {
    command_->add_option("file", file_, "FILE, or - for standard input (the default)");
    CLI::Option* fix = command_->add_flag(
        "--fix", fix_, "Write the log with its points and claims corrected, every other byte kept");
    CLI::Option* output =
        command_->add_option("-o", output_, "With --fix: write the corrected log to FILE")->needs(fix);
    command_->add_flag("--in-place", in_place_, "With --fix: replace FILE itself, as adif --in-place does")
        ->needs(fix)
        ->excludes(output);
  }

  int Run(const CliContext& context) override;

 private:
  std::string file_ = "-";
  bool fix_ = false;
  std::string output_;
  bool in_place_ = false;
};

int EdiCommand::Run(const CliContext& context) {
  std::FILE* out = context.out.file();
  std::FILE* err = context.err;
  InputFile input(file_, context.in, InputFile::Kind::kLog);
  if (in_place_ && !input.named()) {
    Complain(err, "--in-place needs a FILE, not standard input");
    return exit_status::kUsage;
  }
  std::string text, error;
  if (!input.Open(error)) {
    Complain(err, error);
    return exit_status::kFailed;
  }
  if (!output_.empty() && IsTheInput(input, output_)) {
    Complain(err, "-o " + output_ + " is the log itself: use --in-place");
    return exit_status::kUsage;
  }
  if (!ReadWhole(input, text, error)) {
    Complain(err, error);
    return exit_status::kFailed;
  }

  const EdiCheck check = CheckEdiLog(text);
  for (const std::string& problem : check.problems)
    Complain(err, problem);
  for (const std::string& note : check.notes)
    Complain(err, note);
  if (!check.is_log) return exit_status::kFailed;
  const int read_status = check.problems.empty() ? exit_status::kDone : exit_status::kFailed;

  if (!fix_) {
    std::string report;
    for (const std::string& difference : check.differences)
      report += EscapedForTerminal(difference) + "\n";
    if (!WriteAllTo(out, report)) {
      Complain(err, std::string("cannot write the results: ") + std::strerror(errno));
      return exit_status::kFailed;
    }
    return check.differences.empty() ? read_status : exit_status::kFailed;
  }

  const std::string fixed = ApplyEdits(text, check.edits);
  if (in_place_) {
    // A log that needs nothing is not rewritten.
    if (!check.edits.empty() && !WriteLogFile(input, text.size(), file_, true, fixed, err))
      return exit_status::kFailed;
  } else if (!output_.empty()) {
    if (!WriteLogFile(input, text.size(), output_, false, fixed, err)) return exit_status::kFailed;
  } else if (!WriteAllTo(out, fixed)) {
    Complain(err, std::string("cannot write the log: ") + std::strerror(errno));
    return exit_status::kFailed;
  }
  Complain(err, std::to_string(check.contacts) + " contacts (" + std::to_string(check.duplicates) +
                    " duplicate, " + std::to_string(check.invalid) + " invalid), " +
                    std::to_string(check.corrected) + " corrected; QSO points claimed " +
                    check.claimed_points + ", computed " + check.computed_points);
  return read_status;
}

}  // namespace

std::unique_ptr<CliCommand> MakeEdiCommand(CLI::App& app) {
  return std::make_unique<EdiCommand>(app);
}
