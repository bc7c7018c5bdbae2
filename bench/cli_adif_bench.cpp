// gridcalc-cli adif over a log of WSJT-X-style records with 6-character squares, beside gridcalc-cli
// batch over the same square pairs in the same run (the best of three runs of each): records per second
// of each (target: adif at least half of batch's rate), and adif's peak resident memory (target: under
// 8 MiB whatever the log's size, shown at a tenth of the records and at all of them). The number of
// records is the first argument (1000000 by default); CI passes a small one. Beside them, the peak memory
// of two hostile ADX documents (target: the same bound).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  if (records < 10) {
    std::fprintf(stderr, "usage: gridcalc_cli_adif_bench [RECORDS >= 10]\n");
    return 2;
  }
  const auto per_second = [&](const Run& run) { return static_cast<double>(records) / run.seconds; };
  char directory[] = "/tmp/gridcalc-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) return 1;
  const std::string log = std::string(directory) + "/log.adi", pairs = std::string(directory) + "/pairs.txt";
  const std::string tenth = std::string(directory) + "/tenth.adi",
                    tenth_pairs = std::string(directory) + "/tenth.txt";
  WriteLog(log, pairs, records, 19);
  WriteLog(tenth, tenth_pairs, records / 10, 19);

  const auto best = [](const Run& a, const Run& b) { return b.seconds < a.seconds ? b : a; };
  Run adif, batch;
  for (int round = 0; round < 3; ++round) {
    const Run a = Measure(GRIDCALC_CLI_BINARY, "adif", "-", log);
    const Run b = Measure(GRIDCALC_CLI_BINARY, "batch", "-", pairs);
    adif = round == 0 ? a : best(adif, a);
    batch = round == 0 ? b : best(batch, b);
  }
  const Run adif_tenth = Measure(GRIDCALC_CLI_BINARY, "adif", "-", tenth);
  const std::string fields = std::string(directory) + "/fields.adx",
                    deep = std::string(directory) + "/deep.adx";
  WriteHostileAdx(fields, deep);
  const Run adx_fields = Measure(GRIDCALC_CLI_BINARY, "adif", "-", fields);
  const Run adx_deep = Measure(GRIDCALC_CLI_BINARY, "adif", "-", deep);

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
  std::printf("(%ld records; exit statuses %d %d %d, ADX %d %d)\n", records, adif.status, adif_tenth.status,
              batch.status, adx_fields.status, adx_deep.status);
  std::system(("rm -rf '" + std::string(directory) + "'").c_str());
  // Only a program that did not run at all is a failure here; no time or size is asserted.
  return adif.status == 0 && adif_tenth.status == 0 && (batch.status == 0 || batch.status == 1) &&
                 adx_fields.status == 1 && adx_deep.status == 1
             ? 0
             : 1;
}
