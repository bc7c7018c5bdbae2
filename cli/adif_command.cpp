// gridcalc-cli adif: distances filled into ADIF logs, ADI or ADX, with every other byte kept.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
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

// How much of the log is read ahead to tell ADX from ADI. The copier is handed these bytes along
// with the file, so standard input never has to be rewound.
constexpr std::size_t kHeadBytes = 4096;
constexpr std::size_t kLargeWrite = 1 << 14;

// Standard output: small pieces gathered into large writes, and a large one (the log's unchanged
// bytes, from the reader's buffer) written as it stands.
class FileSink : public AdifSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool Write(std::string_view bytes) override {
    if (bytes.size() >= kLargeWrite) {
      // The gathered pieces go out first, or this large one would overtake bytes written before
      // it.
      if (!Flush()) return false;
      if (file_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
      return !failed_;
    }
    buffer_.append(bytes);
    // Below 65536 gathered bytes nothing reaches the file, so a failing output may show only at a
    // later Write or at the last Flush.
    return buffer_.size() < 1 << 16 || Flush();
  }
  // Must be called once after the last Write, since no destructor does it. The buffer is emptied
  // even when the write fell short, so no byte goes out twice.
  bool Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      failed_ = true;
    buffer_.clear();
    return !failed_;
  }

 private:
  std::FILE* file_;
  std::string buffer_;
  // Never reset: after one short write every later Flush returns false.
  bool failed_ = false;
};

// Passes the copy on to a ReplacementFile it does not own: RunAdif opens that file, then commits
// or abandons it.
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
    // Counted before the texts are moved out below: Add looks at whether plan.distance and
    // plan.bearing are empty to count bearings and cut squares.
    summary_.Add(plan, number, err_);
    // Keeps the waiting lines near 64 KiB however long the log is; RunAdif writes the remainder
    // after the copy.
    if (check_lines_.size() >= 1 << 16) FlushCheckLines();
    // Most records of a log with no location to compute have nothing to write: no string moved then.
    AdifEdit edit;
    if (!plan.distance.empty()) edit.distance = std::move(plan.distance);
    if (!plan.bearing.empty()) edit.bearing = std::move(plan.bearing);
    return edit;
  }
  // The summary counts such a record as both read and bad, so the command ends with kFailed even
  // if the other records were filled.
  void Unreadable(std::size_t number, std::string_view field, std::string_view fault) override {
    summary_.AddUnreadable(number, field, fault, err_);
  }
  // A field that PlanAdifRecord starts to read has to join kFillNames too, or a reader may pass
  // over it.
  const AdifNameSet& Names() const override { return kFillNames; }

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
  // Lives as long as the handler, so squares and pairs of points are remembered across the records
  // of one log.
  AdifPlanMemo memo_;
};

class AdifCommand : public CliCommand {
 public:
  explicit AdifCommand(CLI::App& app)
      : CliCommand(app.add_subcommand("adif", "Fill DISTANCE (and ANT_AZ) into an ADIF log, ADI or ADX")) {
    command_->add_option("file", file_, "FILE, or - for standard input (the default)");
    // The option itself is kept so that Run can tell by its count whether --from was given,
    // whatever its text.
    from_option_ =
        command_->add_option("--from", from_, "The own station's POINT for records that have none");
    command_->add_flag("--overwrite", options_.overwrite, "Replace a DISTANCE the record has");
    command_->add_flag("--bearing", options_.bearing, "Also fill ANT_AZ with the great-circle bearing");
    command_->add_option("--decimals", options_.decimals, "Decimals of the km written: 0 to 3 (default 1)")
        ->check(CLI::Range(0, 3));
    command_->add_flag("--check", options_.check,
                       "Write no log: one line for each record whose DISTANCE (or ANT_AZ) disagrees");
    CLI::Option* output = command_->add_option("-o", output_, "Write the log to FILE");
    // The parser refuses --in-place together with -o, so RunAdif has at most one target.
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
  // An empty FILE is read as standard input, like "-".
  InputFile input(file_.empty() ? "-" : file_, in, InputFile::Kind::kLog);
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

  // A file-size limit must fail the write to standard output, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  ReplacementFile replacement;
  NoSink no_sink;
  FileSink stdout_sink(out);
  ReplacementSink replacement_sink(replacement);
  // --check with a target was refused above, so the file sink chosen below never takes the place
  // of NoSink.
  AdifSink* sink = options_.check ? static_cast<AdifSink*>(&no_sink) : &stdout_sink;
  const bool to_file = in_place_ || !output_.empty();
  // Stays empty when the log goes to standard output; the message for a failed write relies on
  // that.
  const std::string target = in_place_ ? file_ : output_;
  if (!in_place_ && !output_.empty() && IsTheInput(input, output_)) {
    Complain(err, "-o " + output_ + " is the log itself: use --in-place");
    return exit_status::kUsage;
  }
  if (to_file) {
    if (!OpenLogFile(replacement, input, target, in_place_, err)) return exit_status::kFailed;
    sink = &replacement_sink;
  }

  // The --check lines and stdout_sink share `out` without mixing, because with --check the copy
  // goes to NoSink.
  FillHandler handler(options_, out, err);
  AdifCopy copy(*sink, handler);
  std::string first(kHeadBytes, '\0');
  // Cut to what was really read: a log of 300 bytes leaves 300 here, not 4096 padded with zeros.
  first.resize(std::fread(first.data(), 1, first.size(), file));
  int read_error = 0;
  std::string xml_error;
  // The content decides the form, not the file's name. `first` is moved into the copier and must
  // not be used afterwards.
  if (LooksLikeAdx(first))
    read_error = CopyAdx(file, std::move(first), copy, xml_error);
  else
    read_error = CopyAdi(file, std::move(first), copy);
  handler.FlushCheckLines();

  bool write_failed = copy.failed();
  // Small pieces may still be waiting in the sink. With a file target or --check its buffer is
  // empty and this does nothing.
  if (!stdout_sink.Flush()) write_failed = true;
  int write_error = write_failed ? (replacement.error() != 0 ? replacement.error() : errno) : 0;
  // Bytes held by stdio may fail only now, on a full disk for instance. An error found earlier is
  // kept.
  if (!options_.check && !to_file && std::fflush(out) != 0 && write_error == 0) write_error = errno;
  // A log that stops being XML has had its rest copied as it stands: reported, but the records before
  // it are filled all the same.
  bool failed = read_error != 0 || write_error != 0;
  if (to_file) {
    // A log cut short by a read or write error must not take the target's place.
    if (failed) {
      replacement.Abandon();
    } else if (const int error = replacement.Commit(static_cast<std::uint64_t>(ftello(file))); error != 0) {
      // Commit can fail after every write succeeded, and `failed` was worked out before it, so
      // both are set here.
      write_error = error;
      failed = true;
    }
  }
  if (read_error != 0) Complain(err, input.ReadError(read_error));
  // Broken XML alone does not set `failed`: the target is committed and the summary written, but
  // the exit status is still kFailed.
  if (!xml_error.empty()) Complain(err, input.shown() + ": " + xml_error);
  if (write_error != 0)
    ComplainNotWritten(err, target.empty() ? "standard output" : target, write_error, in_place_);
  // No summary after a failed copy, since its counts would describe a log that was not delivered.
  if (failed) return exit_status::kFailed;
  handler.summary().Write(err, options_.check, options_.bearing);
  const AdifSummary& summary = handler.summary();
  // kFailed does not mean that nothing was written: with 1 bad record among 100, the log is
  // delivered with that record unchanged.
  return summary.any_bad() || summary.any_disagreeing() || !xml_error.empty() ? exit_status::kFailed
                                                                              : exit_status::kDone;
}

}  // namespace

std::unique_ptr<CliCommand> MakeAdifCommand(CLI::App& app) {
  return std::make_unique<AdifCommand>(app);
}
