// gridcalc-cli adif: distances filled into ADIF logs, ADI or ADX, with every other byte kept.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>

#include "cli/adif_fill.h"
#include "cli/command.h"
#include "cli/point_arguments.h"
#include "core/replacement_file.h"
#include "logs/adi_copy.h"
#include "logs/adx_copy.h"

namespace {

constexpr std::size_t kHeadBytes = 4096;
constexpr std::size_t kLargeWrite = 1 << 14;

// Standard output, or a file named by -o: small pieces gathered into large writes, and a large one
// (the log's unchanged bytes, from the reader's buffer) written as it stands.
class FileSink : public AdifSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool Write(std::string_view bytes) override {
    if (bytes.size() >= kLargeWrite) {
      if (!Flush()) return false;
      if (file_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
      return !failed_;
    }
    buffer_.append(bytes);
    return buffer_.size() < 1 << 16 || Flush();
  }
  bool Flush() {
    if (!buffer_.empty() && file_ && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      failed_ = true;
    buffer_.clear();
    return !failed_;
  }

 private:
  std::FILE* file_;
  std::string buffer_;
  bool failed_ = false;
};

class ReplacementSink : public AdifSink {
 public:
  explicit ReplacementSink(ReplacementFile& file) : file_(file) {}
  bool Write(std::string_view bytes) override { return file_.Write(bytes); }

 private:
  ReplacementFile& file_;
};

// --check writes no log.
class NoSink : public AdifSink {
 public:
  bool Write(std::string_view) override { return true; }
};

// Each record planned, counted, and with --check compared; the --check lines go to `out`.
class FillHandler : public AdifRecordHandler {
 public:
  FillHandler(const AdifOptions& options, std::FILE* out, std::FILE* err)
      : options_(options), out_(out), err_(err) {}

  AdifEdit Record(std::size_t number, const AdifRecordValues& values) override {
    AdifRecordPlan plan = PlanAdifRecord(values, options_, number, check_lines_, &memo_);
    summary_.Add(plan, number, err_);
    if (check_lines_.size() >= 1 << 16) FlushCheckLines();
    return {std::move(plan.distance), std::move(plan.bearing)};
  }
  void Unreadable(std::size_t number, std::string_view field, std::string_view fault) override {
    summary_.AddUnreadable(number, field, fault, err_);
  }

  void FlushCheckLines() {
    if (!check_lines_.empty()) std::fwrite(check_lines_.data(), 1, check_lines_.size(), out_);
    check_lines_.clear();
  }
  const AdifSummary& summary() const { return summary_; }

 private:
  const AdifOptions& options_;
  std::FILE* out_;
  std::FILE* err_;
  AdifSummary summary_;
  std::string check_lines_;
  AdifPlanMemo memo_;
};

bool SameFile(std::FILE* a, const std::string& path) {
  struct stat one {
  }, other{};
  return fstat(fileno(a), &one) == 0 && stat(path.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

class AdifCommand : public CliCommand {
 public:
  explicit AdifCommand(CLI::App& app)
      : CliCommand(app.add_subcommand("adif", "Fill DISTANCE (and ANT_AZ) into an ADIF log, ADI or ADX")) {
    command_->add_option("file", file_, "FILE, or - for standard input (the default)");
    from_option_ =
        command_->add_option("--from", from_, "The own station's POINT for records that have none");
    command_->add_flag("--overwrite", options_.overwrite, "Replace a DISTANCE the record has");
    command_->add_flag("--bearing", options_.bearing, "Also fill ANT_AZ with the great-circle bearing");
    command_->add_option("--decimals", options_.decimals, "Decimals of the km written: 0 to 3 (default 1)")
        ->check(CLI::Range(0, 3));
    command_->add_flag("--check", options_.check,
                       "Write no log: one line for each record whose DISTANCE (or ANT_AZ) disagrees");
    CLI::Option* output = command_->add_option("-o", output_, "Write the log to FILE");
    command_->add_flag("--in-place", in_place_, "Replace FILE with the filled log")->excludes(output);
  }

  int Run(const CliContext& context) override {
    HomeLocation home;
    if (int status = exit_status::kDone;
        !FromPoint(from_option_->count() > 0, from_, home, options_.from, context.err, status))
      return status;
    options_.format = context.style.format;
    return RunAdif(context.in, context.out.file(), context.err);
  }

 private:
  int RunAdif(std::FILE* in, std::FILE* out, std::FILE* err);

  std::string file_ = "-";
  std::string from_;
  const CLI::Option* from_option_ = nullptr;
  std::string output_;
  bool in_place_ = false;
  AdifOptions options_;
};

int AdifCommand::RunAdif(std::FILE* in, std::FILE* out, std::FILE* err) {
  InputFile input(file_.empty() ? "-" : file_, in);
  const bool from_file = input.named();
  if (in_place_ && !from_file) {
    Complain(err, "--in-place needs the log's FILE");
    return exit_status::kUsage;
  }
  if (options_.check && (in_place_ || !output_.empty())) {
    Complain(err, "--check writes no log: it takes neither -o nor --in-place");
    return exit_status::kUsage;
  }
  if (std::string error; !input.Open(error)) {
    Complain(err, error);
    return exit_status::kFailed;
  }
  std::FILE* file = input.file();

  // A file-size limit must fail the write, not end the program before the temporary file is removed.
  std::signal(SIGXFSZ, SIG_IGN);
  ReplacementFile replacement;
  std::FILE* output_file = nullptr;
  NoSink no_sink;
  FileSink stdout_sink(out);
  ReplacementSink replacement_sink(replacement);
  AdifSink* sink = options_.check ? static_cast<AdifSink*>(&no_sink) : &stdout_sink;
  const std::string target = in_place_ ? file_ : output_;
  if (in_place_) {
    if (const int error = replacement.Open(file_.c_str()); error != 0) {
      Complain(err, file_ + ": cannot be replaced: " + std::strerror(error));
      return exit_status::kFailed;
    }
    sink = &replacement_sink;
  } else if (!output_.empty()) {
    if (from_file && SameFile(file, output_)) {
      Complain(err, "-o " + output_ + " is the log itself: use --in-place");
      return exit_status::kUsage;
    }
    output_file = std::fopen(output_.c_str(), "wb");
    if (output_file == nullptr) {
      Complain(err, output_ + ": " + std::strerror(errno));
      return exit_status::kFailed;
    }
  }
  FileSink output_sink(output_file);
  if (output_file) sink = &output_sink;

  FillHandler handler(options_, out, err);
  AdifCopy copy(*sink, handler);
  std::string first(kHeadBytes, '\0');
  first.resize(std::fread(first.data(), 1, first.size(), file));
  int read_error = 0;
  std::string xml_error;
  if (LooksLikeAdx(first))
    read_error = CopyAdx(file, std::move(first), copy, xml_error);
  else
    read_error = CopyAdi(file, std::move(first), copy);
  handler.FlushCheckLines();

  bool write_failed = copy.failed();
  if (!output_sink.Flush() || !stdout_sink.Flush()) write_failed = true;
  int write_error = write_failed ? (replacement.error() != 0 ? replacement.error() : errno) : 0;
  if (output_file && std::fclose(output_file) != 0 && write_error == 0) write_error = errno;
  if (!options_.check && !in_place_ && !output_file && std::fflush(out) != 0 && write_error == 0)
    write_error = errno;
  // A log that stops being XML has had its rest copied as it stands: reported, but the records before
  // it are filled all the same.
  const bool failed = read_error != 0 || write_error != 0;
  if (in_place_) {
    if (failed) {
      replacement.Abandon();
    } else if (const int error = replacement.Commit(); error != 0) {
      write_error = error;
    }
  }
  if (read_error != 0) Complain(err, input.ReadError(read_error));
  if (!xml_error.empty()) Complain(err, input.shown() + ": " + xml_error);
  if (write_error != 0) {
    const std::string where = target.empty() ? std::string("standard output") : target;
    Complain(err, "cannot write " + where + ": " + std::strerror(write_error) +
                      (in_place_ ? " (the log is left as it was)" : ""));
  }
  if (failed) return exit_status::kFailed;
  handler.summary().Write(err, options_.check, options_.bearing);
  const AdifSummary& summary = handler.summary();
  return summary.any_bad() || summary.any_disagreeing() || !xml_error.empty() ? exit_status::kFailed
                                                                              : exit_status::kDone;
}

}  // namespace

std::unique_ptr<CliCommand> MakeAdifCommand(CLI::App& app) {
  return std::make_unique<AdifCommand>(app);
}
