// `gridcalc-cli adif`: distances filled into ADIF logs, ADI or ADX, with every other byte kept.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/adif_fill.h"

// Where the log goes: standard output, another file, or the replacement of the file read.
class AdifSink {
 public:
  virtual ~AdifSink() = default;
  // False once a write has failed.
  virtual bool Write(std::string_view bytes) = 0;
};

// One run over one log: the options, the counts, and where the log and the --check lines go.
struct AdifRun {
  const AdifOptions& options;
  AdifSink& sink;
  std::FILE* out;  // the --check lines
  std::FILE* err;
  AdifSummary summary;
  std::size_t records = 0;
  std::string check_lines;
  bool write_failed = false;

  void Write(std::string_view bytes) {
    if (!write_failed && !sink.Write(bytes)) write_failed = true;
  }
  void FlushCheckLines() {
    if (!check_lines.empty()) std::fwrite(check_lines.data(), 1, check_lines.size(), out);
    check_lines.clear();
  }
};

// Copies an ADI log from `in` (`first` its bytes read already) to the run's sink, filling its records.
// Returns 0 or the error number of a failed read.
int CopyAdi(std::FILE* in, std::string first, AdifRun& run);
// The same for an ADX log. Where the log stops being well-formed XML its rest is copied as it stands
// and `error` says where.
int CopyAdx(std::FILE* in, std::string first, AdifRun& run, std::string& error);

// Whether the bytes that begin a log are XML (ADX) rather than ADI: after a byte order mark and
// blanks, "<?xml" or "<ADX".
bool LooksLikeAdx(std::string_view first);

struct AdifSettings {
  std::string file = "-";
  std::string output;
  bool in_place = false;
};

// Runs the command over the log of `settings`; returns the exit status.
int RunAdif(const AdifSettings& settings, const AdifOptions& options, std::FILE* in, std::FILE* out,
            std::FILE* err);
