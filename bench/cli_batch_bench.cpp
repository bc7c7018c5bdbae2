// gridcalc-cli batch over a file of random pairs, beside GeodSolve -i over the same pairs in the same
// run (the best of three runs of each, taken in turn): pairs per second of each (target: at least 10
// times GeodSolve's, one process), and the peak resident memory of the batch (target: under 8 MiB
// whatever the input size, shown at a tenth of the pairs and at all of them). Then the same pairs in
// every other point form, each timed beside the plain decimals: hemisphere letters and D:M:S, which
// GeodSolve reads too (target: 10 times GeodSolve on the same text), and the degree and minute marks,
// the comma pair, the ADIF location and grid squares of 2 to 10 characters, which it cannot read
// (target: within 1.2 times the plain form's time). The number of pairs is the first argument
// (1000000 by default); CI passes a small one.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "core/grid_arithmetic.h"
#include "core/number_text.h"

namespace {

struct Pair {
  double lat1, lon1, lat2, lon2;  // East positive, six decimals as written
};

std::vector<Pair> RandomPairs(long count, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
  std::vector<Pair> pairs(static_cast<std::size_t>(count));
  const auto six = [](double value) { return std::round(value * 1e6) / 1e6; };
  for (Pair& pair : pairs)
    pair = {six(lat(rng)), six(lon(rng)), six(lat(rng)), six(lon(rng))};
  return pairs;
}

// A coordinate in one of the forms; `letters` is "NS" or "EW".
enum class Form { kPlain, kLetters, kDms, kMarks, kComma, kAdif, kSquares };

std::string Coordinate(double value, const char* letters, Form form) {
  const char letter = value < 0 ? letters[1] : letters[0];
  char text[64];
  if (form == Form::kLetters) {
    std::snprintf(text, sizeof text, "%s%c", FixedText(std::fabs(value), 1, 6).c_str(), letter);
  } else if (form == Form::kDms || form == Form::kMarks) {
    const long long milliseconds = std::llround(std::fabs(value) * 3600000);  // of arc
    const long long degrees = milliseconds / 3600000, minutes = milliseconds / 60000 % 60;
    const long long seconds = milliseconds / 1000 % 60, thousandths = milliseconds % 1000;
    std::snprintf(text, sizeof text,
                  form == Form::kDms ? "%lld:%02lld:%02lld.%03lld%c"
                                     : "%lld\xC2\xB0%02lld\xE2\x80\xB2%02lld.%03lld\xE2\x80\xB3%c",
                  degrees, minutes, seconds, thousandths, letter);
  } else if (form == Form::kAdif) {
    const long long thousandths = std::llround(std::fabs(value) * 60000);  // of a minute
    std::snprintf(text, sizeof text, "%c%03lld %02lld.%03lld", letter, thousandths / 60000,
                  thousandths / 1000 % 60, thousandths % 1000);
  } else {
    return FixedText(value, 1, 6);
  }
  return text;
}

void WriteForm(const std::string& path, const std::vector<Pair>& pairs, Form form) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  long line = 0;
  for (const Pair& p : pairs) {
    if (form == Form::kSquares) {
      const int characters = static_cast<int>(2 + 2 * (line++ % 5));  // 2, 4, 6, 8, 10
      std::fprintf(file, "%s %s\n", GridOfPoint(p.lat1, -p.lon1, characters).c_str(),
                   GridOfPoint(p.lat2, -p.lon2, characters).c_str());
      continue;
    }
    const std::string a = Coordinate(p.lat1, "NS", form), b = Coordinate(p.lon1, "EW", form);
    const std::string c = Coordinate(p.lat2, "NS", form), d = Coordinate(p.lon2, "EW", form);
    std::fprintf(file, form == Form::kComma ? "%s,%s %s,%s\n" : "%s %s %s %s\n", a.c_str(), b.c_str(),
                 c.c_str(), d.c_str());
  }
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
  struct Case {
    Case(const char* case_name, Form case_form, bool reads)
        : name(case_name), form(case_form), geodsolve_reads(reads) {}
    const char* name;
    Form form;
    bool geodsolve_reads;
    std::string path;
    Run cli, geod;
  };
  std::vector<Case> cases = {{"decimal degrees", Form::kPlain, true},
                             {"hemisphere letters", Form::kLetters, true},
                             {"D:M:S with letters", Form::kDms, true},
                             {"degree, minute, second marks", Form::kMarks, false},
                             {"comma pairs", Form::kComma, false},
                             {"ADIF locations", Form::kAdif, false},
                             {"grid squares, 2 to 10 characters", Form::kSquares, false}};
  {
    // Freed before any run: a child forked from this process would count its pages as its own.
    const std::vector<Pair> all = RandomPairs(pairs, 13);
    for (Case& c : cases) {
      c.path = std::string(directory) + "/form" + std::to_string(static_cast<int>(c.form)) + ".txt";
      WriteForm(c.path, all, c.form);
    }
  }
  const std::string tenth = std::string(directory) + "/tenth.txt";
  WriteForm(tenth, RandomPairs(pairs / 10, 13), Form::kPlain);

  // The best of three runs of each, taken in turn, so that a busy machine slows all alike.
  const auto best = [](const Run& a, const Run& b) { return b.seconds < a.seconds ? b : a; };
  for (int round = 0; round < 3; ++round)
    for (Case& c : cases) {
      const Run run = Measure(GRIDCALC_CLI_BINARY, "batch", "-", c.path);
      c.cli = round == 0 ? run : best(c.cli, run);
      if (!c.geodsolve_reads) continue;
      const Run geod = Measure(GEODSOLVE_PROGRAM, "-i", nullptr, c.path);
      c.geod = round == 0 ? geod : best(c.geod, geod);
    }
  const Run cli_tenth = Measure(GRIDCALC_CLI_BINARY, "batch", "-", tenth);

  const Case& plain = cases.front();
  std::printf("%-46s %14s %14s %s\n", "figure", "gridcalc-cli", "reference", "target");
  std::printf("%-46s %14.0f %14.0f %s\n", "lat/lon pairs per second (batch, one process)",
              per_second(plain.cli), per_second(plain.geod), "10x GeodSolve -i");
  std::printf("%-46s %13.1fx %14s %s\n", "  ratio to GeodSolve -i", plain.geod.seconds / plain.cli.seconds,
              "", ">= 10x");
  std::printf("%-46s %10ld KiB %10ld KiB %s\n", "peak resident memory, all the pairs", plain.cli.peak_kib,
              plain.geod.peak_kib, "< 8192 KiB");
  std::printf("%-46s %10ld KiB %14s %s\n", "peak resident memory, a tenth of the pairs", cli_tenth.peak_kib,
              "", "the same: flat");
  std::printf(
      "\nthe same pairs in each form (pairs per second; GeodSolve -i over the same text where it reads "
      "it)\n");
  std::printf("%-34s %12s %12s %12s %12s %s\n", "form", "gridcalc-cli", "GeodSolve", "x GeodSolve",
              "time / plain", "target");
  bool ran = cli_tenth.status == 0 || cli_tenth.status == 1;
  for (const Case& c : cases) {
    const double to_plain = c.cli.seconds / plain.cli.seconds;
    if (c.geodsolve_reads)
      std::printf("%-34s %12.0f %12.0f %11.1fx %12.2f %s\n", c.name, per_second(c.cli), per_second(c.geod),
                  c.geod.seconds / c.cli.seconds, to_plain, ">= 10x GeodSolve");
    else
      std::printf("%-34s %12.0f %12s %12s %12.2f %s\n", c.name, per_second(c.cli), "-", "", to_plain,
                  "<= 1.2x plain");
    std::printf("%-34s %8ld KiB\n", "  peak resident memory", c.cli.peak_kib);
    // Only a program that did not run at all is a failure here; no time or size is asserted. A
    // random pair may be refused (status 1: a nearly antipodal pair the formula cannot answer).
    ran = ran && (c.cli.status == 0 || c.cli.status == 1) && (!c.geodsolve_reads || c.geod.status == 0);
  }
  std::printf("(%ld pairs)\n", pairs);
  std::system(("rm -rf '" + std::string(directory) + "'").c_str());
  return ran ? 0 : 1;
}
