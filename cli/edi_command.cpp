#include "cli/edi_command.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/edi_log.h"
#include "core/echo_text.h"
#include "core/status_codes.h"
#include "core/stored_file.h"

namespace {

constexpr int kDone = 0;
constexpr int kBadData = 1;
constexpr int kUsage = 2;

// A contest log is a few hundred kilobytes; anything far beyond is no log, and reading stays bounded.
constexpr std::size_t kLargestLog = 16 * 1024 * 1024;

void Say(std::FILE* err, const std::string& message) {
  std::fprintf(err, "gridcalc-cli: %s\n", message.c_str());
}

// The whole of `file`; false with the message when it cannot be read.
bool ReadWhole(std::FILE* file, const std::string& name, std::string& text, std::string& error) {
  char piece[1 << 16];
  for (;;) {
    const std::size_t count = std::fread(piece, 1, sizeof piece, file);
    text.append(piece, count);
    if (text.size() > kLargestLog) {
      error = name + ": larger than " + std::to_string(kLargestLog >> 20) + " MiB: not a contest log";
      return false;
    }
    if (count < sizeof piece) break;
  }
  if (std::ferror(file)) {
    error = name + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// What a failed save's status means.
std::string SaveFailure(int status) {
  switch (status) {
    case status::kFileNotFound:
    case status::kPathNotFound:
      return "no such directory";
    case status::kAccessDenied:
      return "access denied";
    case status::kTooManyOpenFiles:
      return "too many open files";
    case status::kDiskWriteError:
      return "the disk is full or cannot be written";
    default:
      return "status " + std::to_string(status);
  }
}

bool WriteAllTo(std::FILE* file, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

}  // namespace

CLI::App* AddEdiCommand(CLI::App& app, EdiSettings& settings) {
  CLI::App* edi =
      app.add_subcommand("edi", "An EDI contest log re-scored by the IARU Region 1 rule; --fix corrects it");
  edi->add_option("file", settings.file, "FILE, or - for standard input (the default)");
  CLI::Option* fix = edi->add_flag(
      "--fix", settings.fix, "Write the log with its points and claims corrected, every other byte kept");
  CLI::Option* output =
      edi->add_option("-o", settings.output, "With --fix: write the corrected log to FILE")->needs(fix);
  edi->add_flag("--in-place", settings.in_place,
                "With --fix: replace FILE itself, as safely as DB.DAT is saved")
      ->needs(fix)
      ->excludes(output);
  return edi;
}

int RunEdi(const EdiSettings& settings, std::FILE* in, std::FILE* out, std::FILE* err) {
  const bool from_input = settings.file == "-";
  if (settings.in_place && from_input) {
    Say(err, "--in-place needs a FILE, not standard input");
    return kUsage;
  }
  // Names from the command line are escaped as the file's own bytes are.
  const std::string name = from_input ? std::string("standard input") : EscapedForTerminal(settings.file);
  std::string text, error;
  std::FILE* file = from_input ? in : std::fopen(settings.file.c_str(), "rb");
  if (file == nullptr) {
    Say(err, name + ": " + std::strerror(errno));
    return kBadData;
  }
  const bool read = ReadWhole(file, name, text, error);
  if (!from_input) std::fclose(file);
  if (!read) {
    Say(err, error);
    return kBadData;
  }

  const EdiCheck check = CheckEdiLog(text);
  for (const std::string& problem : check.problems)
    Say(err, problem);
  for (const std::string& note : check.notes)
    Say(err, note);
  if (!check.is_log) return kBadData;
  const int read_status = check.problems.empty() ? kDone : kBadData;

  if (!settings.fix) {
    std::string report;
    for (const std::string& difference : check.differences)
      report += difference + "\n";
    if (!WriteAllTo(out, report)) {
      Say(err, std::string("cannot write the results: ") + std::strerror(errno));
      return kBadData;
    }
    return check.differences.empty() ? read_status : kBadData;
  }

  const std::string fixed = ApplyEdits(text, check.edits);
  if (settings.in_place || !settings.output.empty()) {
    const std::string& target = settings.in_place ? settings.file : settings.output;
    const std::string shown = EscapedForTerminal(target);
    // A log that needs nothing is not rewritten.
    if (!(settings.in_place && check.edits.empty()))
      if (const int status = SaveStoredFile(target.c_str(), fixed); status != 0) {
        Say(err, "cannot write " + shown + ": " + SaveFailure(status) + "; it is as it was");
        return kBadData;
      }
  } else if (!WriteAllTo(out, fixed)) {
    Say(err, std::string("cannot write the log: ") + std::strerror(errno));
    return kBadData;
  }
  Say(err, std::to_string(check.contacts) + " contacts (" + std::to_string(check.duplicates) +
               " duplicate, " + std::to_string(check.invalid) + " invalid), " +
               std::to_string(check.corrected) + " corrected; QSO points claimed " + check.claimed_points +
               ", computed " + check.computed_points);
  return read_status;
}
