// gridcalc-cli adif measured beside its references in one run (the best of three runs of each), over
// two logs generated here:
// - WSJT-X-style records with both stations' 6-character squares: adif's records per second beside
//   gridcalc-cli batch over the same square pairs (target: at least half of batch's rate), and its peak
//   resident memory (target: under 8 MiB whatever the log's size, shown at a tenth of the records and at
//   all of them); beside them the peak memory of two hostile ADX documents (the same bound).
// - a logger's export shaped as N3FJP or Log4OM write theirs (a header, CR LF, upper-case tags, about
//   20 fields a record, the other station's square but not the own one): adif with no location to
//   compute beside the minimal pass-through scanner of adi_scan_reference.cpp over the same log (target:
//   within 1.2x its time), and adif --from (a distance into every record) beside batch over the same
//   pairs (target: at least 0.8x batch's rate), with the peak memory of both sizes (flat).
// The number of records is the first argument (1000000 by default); CI passes a small one. A second
// argument, "wsjtx" or "logger", runs one part only.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "core/grid_arithmetic.h"

namespace {

// The log, and the same pairs as batch lines "MY_GRIDSQUARE GRIDSQUARE".
void WriteLog(const std::string& log_path, const std::string& pairs_path, long count, std::uint64_t seed) {
  std::FILE* log = std::fopen(log_path.c_str(), "wb");
  std::FILE* pairs = std::fopen(pairs_path.c_str(), "wb");
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> lat(-89, 89), lon(-179, 179);
  std::fputs("WSJT-X ADIF Export<eoh>\n", log);
  for (long i = 0; i < count; ++i) {
    const std::string own = GridOfPoint(lat(rng), lon(rng)), other = GridOfPoint(lat(rng), lon(rng));
    std::fprintf(log,
                 "<call:5>K%04ld <gridsquare:6>%s <mode:3>FT8 <rst_sent:3>-10 <rst_rcvd:3>-07 "
                 "<qso_date:8>20240101 <time_on:6>120000 <qso_date_off:8>20240101 <time_off:6>120100 "
                 "<band:3>20m <freq:9>14.075123 <station_callsign:5>G4ABC <my_gridsquare:6>%s <eor>\n",
                 i % 10000, other.c_str(), own.c_str());
    std::fprintf(pairs, "%s %s\n", own.c_str(), other.c_str());
  }
  std::fclose(log);
  std::fclose(pairs);
}

// The ADX documents that took memory many times their size: one record of 5 million empty fields,
// and elements nested 3 million deep.
void WriteHostileAdx(const std::string& fields_path, const std::string& deep_path) {
  std::FILE* fields = std::fopen(fields_path.c_str(), "wb");
  std::fputs("<?xml version=\"1.0\"?><ADX><RECORDS><RECORD>", fields);
  for (int i = 0; i < 5000000; ++i)
    std::fputs("<a/>", fields);
  std::fputs("</RECORD></RECORDS></ADX>", fields);
  std::fclose(fields);
  std::FILE* deep = std::fopen(deep_path.c_str(), "wb");
  std::fputs("<?xml version=\"1.0\"?><ADX>", deep);
  for (int i = 0; i < 3000000; ++i)
    std::fputs("<a>", deep);
  for (int i = 0; i < 3000000; ++i)
    std::fputs("</a>", deep);
  std::fputs("</ADX>", deep);
  std::fclose(deep);
}

// The own station of the logger's log, given with --from.
constexpr const char* kLoggerFrom = "FN31PR";

// A logger's export and its pairs "FN31PR GRIDSQUARE" for batch. Each field is written with its true
// length; a few carry a type, as some loggers write them.
void WriteLoggerLog(const std::string& log_path, const std::string& pairs_path, long count,
                    std::uint64_t seed) {
  std::FILE* log = std::fopen(log_path.c_str(), "wb");
  std::FILE* pairs = std::fopen(pairs_path.c_str(), "wb");
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> lat(-89, 89), lon(-179, 179);
  std::uniform_int_distribution<int> minute(0, 59), report(1, 9);
  const auto field = [&](const char* name, const std::string& value, const char* type = "") {
    std::fprintf(log, "<%s:%zu%s>%s ", name, value.size(), type, value.c_str());
  };
  std::fputs(
      "ADIF export of a station log\r\n<ADIF_VER:5>3.1.4\r\n<PROGRAMID:6>Logger\r\n"
      "<PROGRAMVERSION:5>6.8.2\r\n<CREATED_TIMESTAMP:15>20240315 134502\r\n<EOH>\r\n",
      log);
  static const char* const kBands[] = {"160M", "80M", "40M", "20M", "15M", "10M"};
  static const char* const kFrequencies[] = {"1.840000",  "3.573000",  "7.074000",
                                             "14.074000", "21.074000", "28.074000"};
  static const char* const kModes[] = {"SSB", "CW", "FT8", "RTTY"};
  for (long i = 0; i < count; ++i) {
    const std::string other = GridOfPoint(lat(rng), lon(rng));
    char call[16], time_on[8], time_off[8];
    std::snprintf(call, sizeof call, "K%ldAB%03ld", i % 10, i % 1000);
    std::snprintf(time_on, sizeof time_on, "%02ld%02d00", i % 24, minute(rng));
    std::snprintf(time_off, sizeof time_off, "%02ld%02d30", i % 24, minute(rng));
    const std::size_t band = static_cast<std::size_t>(i % 6);
    field("CALL", call);
    field("QSO_DATE", "20240315", ":D");
    field("TIME_ON", time_on);
    field("TIME_OFF", time_off);
    field("BAND", kBands[band]);
    field("FREQ", kFrequencies[band], ":N");
    field("MODE", kModes[i % 4]);
    field("RST_SENT", std::to_string(50 + report(rng)));
    field("RST_RCVD", std::to_string(50 + report(rng)));
    field("NAME", "JOHN");
    field("QTH", "SPRINGFIELD");
    field("STATE", "MA");
    field("COUNTRY", "UNITED STATES");
    field("DXCC", "291");
    field("CQZ", "5");
    field("ITUZ", "8");
    field("CONT", "NA");
    field("GRIDSQUARE", other);
    field("OPERATOR", "G4ABC");
    field("STATION_CALLSIGN", "G4ABC");
    std::fputs("<EOR>\r\n", log);
    std::fprintf(pairs, "%s %s\n", kLoggerFrom, other.c_str());
  }
  std::fclose(log);
  std::fclose(pairs);
}

long FileBytes(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : 0;
}

Run Best(const Run& a, const Run& b) {
  return b.seconds < a.seconds ? b : a;
}

// WSJT-X-style records beside batch, and the hostile ADX documents' memory.
bool WsjtxFigures(const std::string& directory, long records) {
  const auto per_second = [&](const Run& run) { return static_cast<double>(records) / run.seconds; };
  const std::string log = directory + "/log.adi", pairs = directory + "/pairs.txt";
  const std::string tenth = directory + "/tenth.adi", tenth_pairs = directory + "/tenth.txt";
  WriteLog(log, pairs, records, 19);
  WriteLog(tenth, tenth_pairs, records / 10, 19);

  Run adif, batch;
  for (int round = 0; round < 3; ++round) {
    const Run a = Measure(GRIDCALC_CLI_BINARY, "adif", "-", log);
    const Run b = Measure(GRIDCALC_CLI_BINARY, "batch", "-", pairs);
    adif = round == 0 ? a : Best(adif, a);
    batch = round == 0 ? b : Best(batch, b);
  }
  const Run adif_tenth = Measure(GRIDCALC_CLI_BINARY, "adif", "-", tenth);
  const std::string fields = directory + "/fields.adx", deep = directory + "/deep.adx";
  WriteHostileAdx(fields, deep);
  const Run adx_fields = Measure(GRIDCALC_CLI_BINARY, "adif", "-", fields);
  const Run adx_deep = Measure(GRIDCALC_CLI_BINARY, "adif", "-", deep);

  std::printf("WSJT-X-style log: %ld records\n", records);
  std::printf("%-46s %14s %14s %s\n", "figure", "adif", "batch", "target");
  std::printf("%-46s %14.0f %14.0f %s\n", "records (square pairs) per second", per_second(adif),
              per_second(batch), "adif >= 0.5x batch");
  std::printf("%-46s %13.2fx %14s %s\n", "  ratio to batch", per_second(adif) / per_second(batch), "",
              ">= 0.5x");
  std::printf("%-46s %10ld KiB %10ld KiB %s\n", "peak resident memory, all the records", adif.peak_kib,
              batch.peak_kib, "< 8192 KiB");
  std::printf("%-46s %10ld KiB %14s %s\n", "peak resident memory, a tenth of the records",
              adif_tenth.peak_kib, "", "the same: flat");
  std::printf("%-46s %10ld KiB %14s %s\n", "peak resident memory, ADX of 5e6 empty fields",
              adx_fields.peak_kib, "", "< 8192 KiB");
  std::printf("%-46s %10ld KiB %14s %s\n", "peak resident memory, ADX nested 3e6 deep", adx_deep.peak_kib, "",
              "< 8192 KiB");
  std::printf("(exit statuses %d %d %d, ADX %d %d)\n", adif.status, adif_tenth.status, batch.status,
              adx_fields.status, adx_deep.status);
  return adif.status == 0 && adif_tenth.status == 0 && (batch.status == 0 || batch.status == 1) &&
         adx_fields.status == 1 && adx_deep.status == 1;
}

// The logger's export: the copy beside the pass-through scanner, the fill beside batch.
bool LoggerFigures(const std::string& directory, long records) {
  const auto per_second = [&](const Run& run) { return static_cast<double>(records) / run.seconds; };
  const std::string log = directory + "/logger.adi", pairs = directory + "/logger.txt";
  const std::string tenth = directory + "/logger-tenth.adi", tenth_pairs = directory + "/logger-tenth.txt";
  WriteLoggerLog(log, pairs, records, 23);
  WriteLoggerLog(tenth, tenth_pairs, records / 10, 23);
  const double megabytes = static_cast<double>(FileBytes(log)) / 1e6;
  const auto megabytes_per_second = [&](const Run& run) { return megabytes / run.seconds; };

  const std::vector<std::string> copy = {"adif", "-"};
  const std::vector<std::string> fill = {"adif", "--from", kLoggerFrom, "-"};
  const std::vector<std::string> batch_command = {"batch", "-"};
  Run reference, adif_copy, adif_fill, batch;
  for (int round = 0; round < 3; ++round) {
    const Run r = Measure(ADI_SCAN_REFERENCE_BINARY, {}, log), c = Measure(GRIDCALC_CLI_BINARY, copy, log),
              f = Measure(GRIDCALC_CLI_BINARY, fill, log),
              b = Measure(GRIDCALC_CLI_BINARY, batch_command, pairs);
    reference = round == 0 ? r : Best(reference, r);
    adif_copy = round == 0 ? c : Best(adif_copy, c);
    adif_fill = round == 0 ? f : Best(adif_fill, f);
    batch = round == 0 ? b : Best(batch, b);
  }
  const Run copy_tenth = Measure(GRIDCALC_CLI_BINARY, copy, tenth),
            fill_tenth = Measure(GRIDCALC_CLI_BINARY, fill, tenth);

  std::printf("logger-shaped log: %ld records, %.0f MB\n", records, megabytes);
  std::printf("%-46s %14s %14s %s\n", "figure", "adif", "reference", "target");
  std::printf("%-46s %13.3fs %13.3fs %s\n", "copy with no location to compute", adif_copy.seconds,
              reference.seconds, "within 1.2x the scanner's time");
  std::printf("%-46s %14.0f %14.0f %s\n", "  MB per second", megabytes_per_second(adif_copy),
              megabytes_per_second(reference), "");
  std::printf("%-46s %13.2fx %14s %s\n", "  time over the scanner's", adif_copy.seconds / reference.seconds,
              "", "<= 1.2x");
  std::printf("%-46s %14.0f %14.0f %s\n", "fill --from: records (pairs) per second, batch",
              per_second(adif_fill), per_second(batch), "adif >= 0.8x batch");
  std::printf("%-46s %13.2fx %14s %s\n", "  ratio to batch", per_second(adif_fill) / per_second(batch), "",
              ">= 0.8x");
  std::printf("%-46s %10ld KiB %10ld KiB %s\n", "peak resident memory of the copy, the scanner",
              adif_copy.peak_kib, reference.peak_kib, "< 8192 KiB");
  std::printf("%-46s %10ld KiB %14s %s\n", "  the same over a tenth of the records", copy_tenth.peak_kib, "",
              "the same: flat");
  std::printf("%-46s %10ld KiB %10ld KiB %s\n", "peak resident memory of the fill, batch", adif_fill.peak_kib,
              batch.peak_kib, "< 8192 KiB");
  std::printf("%-46s %10ld KiB %14s %s\n", "  the same over a tenth of the records", fill_tenth.peak_kib, "",
              "the same: flat");
  std::printf("(exit statuses %d %d %d %d, a tenth %d %d)\n", reference.status, adif_copy.status,
              adif_fill.status, batch.status, copy_tenth.status, fill_tenth.status);
  return reference.status == 0 && adif_copy.status == 0 && adif_fill.status == 0 &&
         (batch.status == 0 || batch.status == 1) && copy_tenth.status == 0 && fill_tenth.status == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string part = argc > 2 ? argv[2] : "";
  if (records < 10 || (part != "" && part != "wsjtx" && part != "logger")) {
    std::fprintf(stderr, "usage: gridcalc_cli_adif_bench [RECORDS >= 10 [wsjtx|logger]]\n");
    return 2;
  }
  char directory[] = "/tmp/gridcalc-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) return 1;
  bool ran = true;
  if (part != "logger") ran = WsjtxFigures(directory, records) && ran;
  if (part != "wsjtx") ran = LoggerFigures(directory, records) && ran;
  std::system(("rm -rf '" + std::string(directory) + "'").c_str());
  // Only a program that did not run at all is a failure here; no time or size is asserted.
  return ran ? 0 : 1;
}
