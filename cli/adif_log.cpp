/*
 * Copies a log from a file or stream to one chosen sink, filling in distances and bearings on the
 * way. RunAdif checks the settings, picks the sink, reads a first block to tell ADX from ADI, and
 * hands block and stream to CopyAdx or CopyAdi. CopyAdi plans each readable record and passes it
 * through whole, or has WriteAdiRecord splice the new values in. AdifRun carries the sink, record
 * count, summary and pending --check lines through the copy. The sinks may still hold bytes when
 * the copy ends, so flushing comes before a replacement is committed.
 */
#include "cli/adif_log.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "cli/adif_grammar.h"
#include "core/echo_text.h"
#include "core/replacement_file.h"

namespace {

// Exit statuses. kBadData also covers files that cannot be opened; kUsage is returned only for
// refused option combinations, before any of the log is copied.
constexpr int kDone = 0;
constexpr int kBadData = 1;
constexpr int kUsage = 2;
constexpr std::size_t kHeadBytes = 4096;

// Needs a lower-case letter and no capital: "call" passes, "Call" and "CALL" do not.
bool HasLower(std::string_view name) {
  bool lower = false, upper = false;
  for (char ch : name) {
    lower = lower || (ch >= 'a' && ch <= 'z');
    upper = upper || (ch >= 'A' && ch <= 'Z');
  }
  return lower && !upper;
}

// Empty text counts as blank, so a record whose <EOR> touches its last value gets fields added
// with no separator.
bool IsBlankText(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The record with the plan's fields in it. An added field goes just before <EOR>, in the case of the
// record's tags and the blank text that stands before its <EOR> (or between its last two fields).
void WriteAdiRecord(const AdiUnit& unit, const AdifRecordPlan& plan, AdifRun& run) {
  // The unit must have at least one field, because fields.back() is taken below; CopyAdi copies
  // units without fields itself.
  const std::string_view text = unit.text;
  const AdiField* distance = nullptr;
  for (const AdiField& field : unit.fields)
    if (!distance && AdifNameOf(field.name) == AdifName::kDistance) distance = &field;
  std::size_t position = 0;
  // Replaces the length digits and the value, and keeps what stands between them, such as a type
  // indicator. With a plan of 118.4, <DISTANCE:3:N>120 becomes <DISTANCE:5:N>118.4.
  if (!plan.distance.empty() && distance) {
    run.Write(text.substr(0, distance->length_begin));
    run.Write(std::to_string(plan.distance.size()));
    run.Write(text.substr(distance->length_end, distance->value_begin - distance->length_end));
    run.Write(plan.distance);
    position = distance->value_begin + distance->value.size();
  }
  run.Write(text.substr(position, unit.end_tag - position));
  // In the case most of the record's tags are written in.
  std::size_t lower_tags = 0;
  for (const AdiField& field : unit.fields)
    lower_tags += HasLower(field.name) ? 1 : 0;
  // A strict majority is needed: 3 lower-case tags of 5 give lower case, 2 of 4 give upper case.
  const bool lower = lower_tags * 2 > unit.fields.size();
  const AdiField& last = unit.fields.back();
  const std::size_t last_end = last.value_begin + last.value.size();
  std::string_view separator = text.substr(last_end, unit.end_tag - last_end);
  // Text such as a remark before <EOR> must not be repeated after every added field, so the gap
  // between the last two fields serves instead, or one space if that is not blank either.
  if (!IsBlankText(separator)) {
    separator = " ";
    if (unit.fields.size() > 1) {
      const AdiField& before = unit.fields[unit.fields.size() - 2];
      const std::size_t before_end = before.value_begin + before.value.size();
      const std::string_view gap = text.substr(before_end, last.tag_begin - before_end);
      if (IsBlankText(gap)) separator = gap;
    }
  }
  // The text before <EOR> is already written, so the separator follows each added field. If that
  // text is a newline, the new field gets a line of its own and <EOR> stays on the next.
  const auto add = [&](const char* upper_name, const char* lower_name, const std::string& value) {
    if (value.empty()) return;
    run.Write("<");
    run.Write(lower ? lower_name : upper_name);
    run.Write(":");
    run.Write(std::to_string(value.size()));
    run.Write(">");
    run.Write(value);
    run.Write(separator);
  };
  if (!distance) add("DISTANCE", "distance", plan.distance);
  add("ANT_AZ", "ant_az", plan.bearing);
  run.Write(text.substr(unit.end_tag));
}

// Standard output, or a file named by -o.
// The many small pieces of a record gathered into large writes.
class FileSink : public AdifSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool Write(std::string_view bytes) override {
    buffer_.append(bytes);
    // Below 65536 gathered bytes this reports success without touching the file, so a write error
    // may surface only at a later Flush.
    return buffer_.size() < 1 << 16 || Flush();
  }
  // A failure is remembered: once one fwrite falls short, this returns false from then on, even
  // with an empty buffer.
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

// Holds only a reference; RunAdif owns the ReplacementFile and decides between Commit and Abandon.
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

// A message on standard error, the log's name and bytes escaped.
void Complain(std::FILE* err, const std::string& message) {
  std::fprintf(err, "gridcalc-cli: %s\n", EscapedForTerminal(message).c_str());
}

// Compares device and inode, so another path or a link to the same file is recognised. A path that
// does not exist yet gives false.
bool SameFile(std::FILE* a, const std::string& path) {
  struct stat one {
  }, other{};
  return fstat(fileno(a), &one) == 0 && stat(path.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

}  // namespace

// Judges only the bytes passed in; empty or all-blank input gives false and is therefore read as
// ADI.
bool LooksLikeAdx(std::string_view first) {
  if (first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);
  while (!first.empty() &&
         (first.front() == ' ' || first.front() == '\t' || first.front() == '\r' || first.front() == '\n'))
    first.remove_prefix(1);
  const auto starts = [&](std::string_view prefix) {
    return first.size() >= prefix.size() && SameAdifName(first.substr(0, prefix.size()), prefix);
  };
  return starts("<?xml") || starts("<ADX");
}

int CopyAdi(std::FILE* in, std::string first, AdifRun& run) {
  AdiReader reader(in, std::move(first));
  AdiUnit unit;
  AdifRecordValues values;
  while (reader.Next(unit) && !run.write_failed) {
    if (unit.result == AdiScanResult::kBad) {
      // A bad stretch may arrive as several units; only the first takes a record number and a
      // summary entry, while the text of each is copied.
      if (!unit.continued) run.summary.AddUnreadable(++run.records, unit.fault_field, unit.fault, run.err);
      run.Write(unit.text);
      continue;
    }
    if (unit.result != AdiScanResult::kRecord || unit.fields.empty()) {
      run.Write(unit.text);
      continue;
    }
    // The same values object serves every record, so it is emptied before this record's fields are
    // noted.
    values.Clear();
    for (const AdiField& field : unit.fields)
      values.Note(field.name, field.value);
    const AdifRecordPlan plan = PlanAdifRecord(values, run.options, ++run.records, run.check_lines);
    run.summary.Add(plan, run.records, run.err);
    if (plan.distance.empty() && plan.bearing.empty())
      run.Write(unit.text);
    else
      WriteAdiRecord(unit, plan, run);
    // Keeps memory bounded on long logs; RunAdif flushes what is left after the copy.
    if (run.check_lines.size() >= 1 << 16) run.FlushCheckLines();
  }
  return reader.error();
}

int RunAdif(const AdifSettings& settings, const AdifOptions& options, std::FILE* in, std::FILE* out,
            std::FILE* err) {
  const bool from_file = !settings.file.empty() && settings.file != "-";
  if (settings.in_place && !from_file) {
    Complain(err, "--in-place needs the log's FILE");
    return kUsage;
  }
  if (options.check && (settings.in_place || !settings.output.empty())) {
    Complain(err, "--check writes no log: it takes neither -o nor --in-place");
    return kUsage;
  }
  std::FILE* file = in;
  if (from_file) {
    file = std::fopen(settings.file.c_str(), "rb");
    if (file == nullptr) {
      Complain(err, std::string(settings.file) + ": " + std::strerror(errno));
      return kBadData;
    }
  }
  // Closes the log on every return path, but only if it was opened here; `in` remains the
  // caller's.
  struct Closer {
    std::FILE* file;
    bool own;
    ~Closer() {
      if (own) std::fclose(file);
    }
  } closer{file, from_file};

  // A file-size limit must fail the write, not end the program before the temporary file is removed.
  std::signal(SIGXFSZ, SIG_IGN);
  ReplacementFile replacement;
  std::FILE* output_file = nullptr;
  NoSink no_sink;
  FileSink stdout_sink(out);
  ReplacementSink replacement_sink(replacement);
  AdifSink* sink = options.check ? static_cast<AdifSink*>(&no_sink) : &stdout_sink;
  const std::string target = settings.in_place ? settings.file : settings.output;
  if (settings.in_place) {
    if (const int error = replacement.Open(settings.file.c_str()); error != 0) {
      Complain(err, std::string(settings.file) + ": cannot be replaced: " + std::strerror(error));
      return kBadData;
    }
    sink = &replacement_sink;
  } else if (!settings.output.empty()) {
    // Must come before the fopen below, whose "wb" mode would empty the log before it was read.
    if (from_file && SameFile(file, settings.output)) {
      Complain(err, "-o " + std::string(settings.output) + " is the log itself: use --in-place");
      return kUsage;
    }
    output_file = std::fopen(settings.output.c_str(), "wb");
    if (output_file == nullptr) {
      Complain(err, std::string(settings.output) + ": " + std::strerror(errno));
      return kBadData;
    }
  }
  // Without -o this wraps a null file; it is then never chosen as the sink, and its final Flush
  // succeeds on an empty buffer.
  FileSink output_sink(output_file);
  if (output_file) sink = &output_sink;

  AdifRun run{options, *sink, out, err, {}, 0, {}, false};
  // A stream such as a pipe cannot be rewound, so the block read to detect the format is handed on
  // to the copier as the log's beginning.
  std::string first(kHeadBytes, '\0');
  first.resize(std::fread(first.data(), 1, first.size(), file));
  int read_error = 0;
  std::string xml_error;
  if (LooksLikeAdx(first))
    read_error = CopyAdx(file, std::move(first), run, xml_error);
  else
    read_error = CopyAdi(file, std::move(first), run);
  run.FlushCheckLines();

  if (!output_sink.Flush() || !stdout_sink.Flush()) run.write_failed = true;
  const std::string source = from_file ? std::string(settings.file) : std::string("standard input");
  int write_error = run.write_failed ? (replacement.error() != 0 ? replacement.error() : errno) : 0;
  // fclose writes out what stdio still holds, so a full disk may show up only here. An earlier
  // error number is kept.
  if (output_file && std::fclose(output_file) != 0 && write_error == 0) write_error = errno;
  if (!options.check && !settings.in_place && !output_file && std::fflush(out) != 0 && write_error == 0)
    write_error = errno;
  // A log that stops being XML has had its rest copied as it stands: reported, but the records before
  // it are filled all the same.
  const bool failed = read_error != 0 || write_error != 0;
  if (settings.in_place) {
    // A read error also abandons the replacement, since the copy would lack the rest of the log.
    if (failed) {
      replacement.Abandon();
    } else if (const int error = replacement.Commit(); error != 0) {
      write_error = error;
    }
  }
  if (read_error != 0) Complain(err, source + ": " + std::strerror(read_error));
  if (!xml_error.empty()) Complain(err, source + ": " + xml_error);
  if (write_error != 0) {
    const std::string where = target.empty() ? std::string("standard output") : std::string(target);
    Complain(err, "cannot write " + where + ": " + std::strerror(write_error) +
                      (settings.in_place ? " (the log is left as it was)" : ""));
  }
  if (failed) return kBadData;
  run.summary.Write(err, options.check);
  // These findings do not hold back the filled log; they only turn the exit status into 1.
  return run.summary.any_bad() || run.summary.any_disagreeing() || !xml_error.empty() ? kBadData : kDone;
}
