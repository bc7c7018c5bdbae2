// gridcalc-cli grids over a log of VHF contacts (6 m, 2 m, 70 cm and satellites; squares of 4 and 6
// characters, stations on lines and corners in VUCC_GRIDS, confirmations), beside gridcalc-cli adif
// filling the same log in the same run (the best of three runs of each): records per second of each
// (target: grids at least as fast as adif), and grids' peak resident memory at a tenth of the records
// and at all of them (target: flat), also with --award vucc and --missing. The number of records is the
// first argument (1000000 by default); CI passes a small one.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "core/grid_arithmetic.h"

namespace {

void WriteLog(const std::string& path, long count, std::uint64_t seed) {
  std::FILE* log = std::fopen(path.c_str(), "wb");
  std::mt19937_64 rng(seed);
  // Contacts round a station in FN31, as far as VHF and satellites reach.
  std::uniform_real_distribution<double> lat(30, 52), lon(-95, -60);
  std::uniform_int_distribution<int> percent(0, 99);
  const char* const bands[][2] = {{"6m", "50.313"}, {"2m", "144.174"}, {"70cm", "432.065"}};
  std::fputs("a VHF log for the benchmark<eoh>\n", log);
  for (long i = 0; i < count; ++i) {
    const int band = percent(rng) % 3;
    const std::string square = GridOfPoint(lat(rng), lon(rng));  // 6 characters, West positive
    std::string location = "<gridsquare:6>" + square;
    if (const int kind = percent(rng); kind < 5) {
      // On a line: this square and the one east of it.
      const std::string east =
          GridOfPoint(GridCentreOf(square.substr(0, 4)).lat, GridCentreOf(square.substr(0, 4)).lon - 2, 4);
      location = "<vucc_grids:9>" + square.substr(0, 4) + "," + east;
    } else if (kind < 40) {
      location = "<gridsquare:4>" + square.substr(0, 4);
    }
    std::fprintf(log,
                 "<call:5>K%04ld %s <mode:3>FT8 <rst_sent:3>-10 <rst_rcvd:3>-07 <qso_date:8>20240101 "
                 "<time_on:6>120000 <band:%zu>%s <freq:%zu>%s %s<lotw_qsl_rcvd:1>%c <qsl_rcvd:1>%c "
                 "<station_callsign:5>W1ABC <my_gridsquare:6>FN31pr <eor>\n",
                 i % 10000, location.c_str(), std::char_traits<char>::length(bands[band][0]), bands[band][0],
                 std::char_traits<char>::length(bands[band][1]), bands[band][1],
                 percent(rng) < 5 ? "<prop_mode:3>SAT " : "", percent(rng) < 40 ? 'Y' : 'N',
                 percent(rng) < 15 ? 'Y' : 'N');
  }
  std::fclose(log);
}

}  // namespace

int main(int argc, char** argv) {
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  if (records < 10) {
    std::fprintf(stderr, "usage: gridcalc_cli_grids_bench [RECORDS >= 10]\n");
    return 2;
  }
  const auto per_second = [&](const Run& run) { return static_cast<double>(records) / run.seconds; };
  char directory[] = "/tmp/gridcalc-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) return 1;
  const std::string log = std::string(directory) + "/log.adi", tenth = std::string(directory) + "/tenth.adi";
  WriteLog(log, records, 29);
  WriteLog(tenth, records / 10, 29);

  const std::vector<std::string> grids{"grids", "-"}, adif{"adif", "-"},
      award{"grids", "-", "--award", "vucc", "--missing", "500"};
  const auto best = [](const Run& a, const Run& b) { return b.seconds < a.seconds ? b : a; };
  Run counted, filled, awarded;
  for (int round = 0; round < 3; ++round) {
    const Run g = Measure(GRIDCALC_CLI_BINARY, grids, log);
    const Run a = Measure(GRIDCALC_CLI_BINARY, adif, log);
    const Run v = Measure(GRIDCALC_CLI_BINARY, award, log);
    counted = round == 0 ? g : best(counted, g);
    filled = round == 0 ? a : best(filled, a);
    awarded = round == 0 ? v : best(awarded, v);
  }
  const Run counted_tenth = Measure(GRIDCALC_CLI_BINARY, grids, tenth);
  const Run awarded_tenth = Measure(GRIDCALC_CLI_BINARY, award, tenth);

  std::printf("%-46s %14s %14s %s\n", "figure", "grids", "adif", "target");
  std::printf("%-46s %14.0f %14.0f %s\n", "records per second", per_second(counted), per_second(filled),
              "grids >= adif");
  std::printf("%-46s %13.2fx %14s %s\n", "  ratio to adif", per_second(counted) / per_second(filled), "",
              ">= 1x");
  std::printf("%-46s %14.0f %14s %s\n", "  with --award vucc --missing 500", per_second(awarded), "", "");
  std::printf("%-46s %10ld KiB %10ld KiB %s\n", "peak resident memory, all the records", counted.peak_kib,
              filled.peak_kib, "flat");
  std::printf("%-46s %10ld KiB %14s %s\n", "peak resident memory, a tenth of the records",
              counted_tenth.peak_kib, "", "the same: flat");
  std::printf("%-46s %10ld KiB %14s %s\n", "  --award vucc --missing 500, all the records", awarded.peak_kib,
              "", "");
  std::printf("%-46s %10ld KiB %14s %s\n", "  --award vucc --missing 500, a tenth", awarded_tenth.peak_kib,
              "", "the same: flat");
  std::printf("(%ld records; exit statuses %d %d %d %d %d)\n", records, counted.status, filled.status,
              awarded.status, counted_tenth.status, awarded_tenth.status);
  std::system(("rm -rf '" + std::string(directory) + "'").c_str());
  // Only a program that did not run at all is a failure here; no time or size is asserted.
  return counted.status == 0 && filled.status == 0 && awarded.status == 0 ? 0 : 1;
}
