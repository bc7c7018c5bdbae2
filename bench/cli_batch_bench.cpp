// gridcalc-cli batch over a file of random pairs, beside GeodSolve -i over the same pairs in the same
// run (the best of three runs of each): pairs per second of each (target: at least 10 times GeodSolve's, one
// process), and the peak resident memory of the batch (target: under 8 MiB whatever the input size, shown at
// a tenth of the pairs and at all of them). Then the same number of random grid-square pairs, which GeodSolve
// cannot read. The number of pairs is the first argument (1000000 by default); CI passes a small one.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/child_run.h"
#include "core/grid_arithmetic.h"
#include "core/number_text.h"

namespace {

// Random pairs "lat1 lon1 lat2 lon2" in decimal degrees, East positive, as both programs read them.
void WritePairs(const std::string& path, long count, std::uint64_t seed) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
  for (long i = 0; i < count; ++i)
    std::fprintf(file, "%s %s %s %s\n", FixedText(lat(rng), 1, 6).c_str(), FixedText(lon(rng), 1, 6).c_str(),
                 FixedText(lat(rng), 1, 6).c_str(), FixedText(lon(rng), 1, 6).c_str());
  std::fclose(file);
}

void WriteSquarePairs(const std::string& path, long count, std::uint64_t seed) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
  for (long i = 0; i < count; ++i)
    std::fprintf(file, "%s %s\n", GridOfPoint(lat(rng), lon(rng)).c_str(),
                 GridOfPoint(lat(rng), lon(rng)).c_str());
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  const long pairs = argc > 1 ? std::atol(argv[1]) : 1000000;
  const auto per_second = [&](const Run& run) { return static_cast<double>(pairs) / run.seconds; };
  if (pairs < 10) {
    std::fprintf(stderr, "usage: gridcalc_cli_batch_bench [PAIRS >= 10]\n");
    return 2;
  }
  char directory[] = "/tmp/gridcalc-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) return 1;
  const std::string all = std::string(directory) + "/pairs.txt";
  const std::string tenth = std::string(directory) + "/tenth.txt";
  const std::string squares = std::string(directory) + "/squares.txt";
  WritePairs(all, pairs, 13);
  WritePairs(tenth, pairs / 10, 13);
  WriteSquarePairs(squares, pairs, 14);

  // The best of three runs of each, taken in turn, so that a busy machine slows both alike.
  const auto best = [](const Run& a, const Run& b) { return b.seconds < a.seconds ? b : a; };
  Run cli, cli_tenth, geod, grid;
  for (int round = 0; round < 3; ++round) {
    const Run c = Measure(GRIDCALC_CLI_BINARY, "batch", "-", all);
    const Run g = Measure(GEODSOLVE_PROGRAM, "-i", nullptr, all);
    cli = round == 0 ? c : best(cli, c);
    geod = round == 0 ? g : best(geod, g);
  }
  cli_tenth = Measure(GRIDCALC_CLI_BINARY, "batch", "-", tenth);
  grid = Measure(GRIDCALC_CLI_BINARY, "batch", "-", squares);

  const double cli_rate = per_second(cli);
  const double geod_rate = per_second(geod);
  std::printf("%-46s %14s %14s %s\n", "figure", "gridcalc-cli", "reference", "target");
  std::printf("%-46s %14.0f %14.0f %s\n", "lat/lon pairs per second (batch, one process)", cli_rate,
              geod_rate, "10x GeodSolve -i");
  std::printf("%-46s %13.1fx %14s %s\n", "  ratio to GeodSolve -i", cli_rate / geod_rate, "", ">= 10x");
  std::printf("%-46s %10ld KiB %10ld KiB %s\n", "peak resident memory, all the pairs", cli.peak_kib,
              geod.peak_kib, "< 8192 KiB");
  std::printf("%-46s %10ld KiB %14s %s\n", "peak resident memory, a tenth of the pairs", cli_tenth.peak_kib,
              "", "the same: flat");
  std::printf("%-46s %14.0f %14s %s\n", "grid-square pairs per second", per_second(grid), "-", "");
  std::printf("%-46s %10ld KiB %14s %s\n", "peak resident memory, grid-square pairs", grid.peak_kib, "",
              "< 8192 KiB");
  std::printf("(%ld pairs; exit statuses %d %d %d %d: 1 means some random pair was refused)\n", pairs,
              cli.status, cli_tenth.status, geod.status, grid.status);
  std::system(("rm -rf '" + std::string(directory) + "'").c_str());
  // Only a program that did not run at all is a failure here; no time or size is asserted.
  const auto ran = [](const Run& run) { return run.status == 0 || run.status == 1; };
  return ran(cli) && ran(cli_tenth) && ran(grid) && geod.status == 0 ? 0 : 1;
}
