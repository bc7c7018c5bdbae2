// Prints what gridcalc-cli answers for a fixed table of requests: the squares of points at every
// length from 2 to 10 characters, the centres and edges of squares of every length, and distances in
// batch with the long path and the exact geodesic, in each output format. These reach the arithmetic
// the screens never use (8 and 10 characters, the long path's search, the batch's own number paths), so
// the same program on every machine must print the same bytes here too; a test compares the output's
// digest with the one x86-64 gives.
//
// The requests are built from a fixed seed with integer arithmetic only, written as decimal text, so
// that the table itself is the same everywhere.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/cli_harness.h"

namespace {

std::mt19937_64 random_source{20261223};

long long Uniform(long long low, long long high) {  // inclusive; the modulo bias does not matter for a table
  return low + static_cast<long long>(random_source() % static_cast<std::uint64_t>(high - low + 1));
}

// A whole number of `unit`ths as signed decimal text: Decimal(-1234, 3) is "-1.234".
std::string Decimal(long long count, int places) {
  long long scale = 1;
  for (int i = 0; i < places; ++i)
    scale *= 10;
  const long long whole = (count < 0 ? -count : count) / scale;
  const long long part = (count < 0 ? -count : count) % scale;
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld.%0*lld", count < 0 ? "-" : "", whole, places, part);
  return text;
}

// A point as the command line takes it: random nine-decimal degrees, or a cell edge of a 6- or
// 8-character square (eighths and quarters of a degree are exact in binary, tenths of a square are
// not) a hair to either side or on it.
std::string RandomPoint() {
  // Each draw is a statement of its own: the order in which the operands of one expression are
  // evaluated differs between compilers for different machines, and the table must not.
  const long long kind = Uniform(0, 2);
  if (kind == 0) {
    const long long lat = Uniform(-90000000000, 89999999999);
    const long long lon = Uniform(-180000000000, 180000000000);
    return Decimal(lat, 9) + " " + Decimal(lon, 9);
  }
  if (kind == 1) {
    const long long lat = Uniform(-719, 719) * 125;
    const long long lat_hair = Uniform(-1, 1);
    const long long lon = Uniform(-719, 719) * 250;
    const long long lon_hair = Uniform(-1, 1);
    return Decimal(lat + lat_hair, 3) + " " + Decimal(lon + lon_hair, 3);
  }
  long long lat = Uniform(-899, 899) * 100;
  lat += Uniform(-1, 1);
  long long lon = Uniform(-1799, 1799) * 1000;
  lon += Uniform(-1, 1) * 5;
  return Decimal(lat < 0 ? -lat : lat, 4) + (lat < 0 ? "S " : "N ") + Decimal(lon < 0 ? -lon : lon, 5) +
         (lon < 0 ? "E" : "W");
}

std::string RandomSquare() {
  std::string square;
  const long long pairs = Uniform(1, 5);
  for (long long pair = 0; pair < pairs; ++pair) {
    const bool digits = pair % 2 == 1;
    const long long radix = pair == 0 ? 18 : (digits ? 10 : 24);
    for (int axis = 0; axis < 2; ++axis)
      square.push_back(static_cast<char>((digits ? '0' : (pair == 0 ? 'A' : 'a')) + Uniform(0, radix - 1)));
  }
  return square;
}

void Print(const std::string& request, const CliRun& run) {
  std::printf("> %s (exit %d)\n%s%s", request.c_str(), run.status, run.out.c_str(), run.err.c_str());
}

// Splits "lat lon" into its two arguments.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(' ', start);
    words.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return words;
}

}  // namespace

int main() {
  for (int i = 0; i < 500; ++i) {
    const std::string point = RandomPoint();
    for (const char* chars : {"2", "4", "6", "8", "10"}) {
      std::vector<std::string> arguments = {"square"};
      for (const std::string& word : Words(point))
        arguments.push_back(word);
      arguments.insert(arguments.end(), {"--chars", chars});
      Print("square " + point + " " + chars, RunCliWith(arguments));
    }
  }
  for (int i = 0; i < 400; ++i) {
    const std::string square = RandomSquare();
    Print("centre " + square, RunCliWith({"centre", square}));
    Print("centre --dms --format json " + square,
          RunCliWith({"--dms", "--format", "json", "centre", square}));
  }
  std::string pairs;
  for (int i = 0; i < 2000; ++i) {
    // Every fifth pair nearly antipodal, where the exact geodesic answers.
    if (i % 5 == 4) {
      const long long lat = Uniform(-60000000, 60000000);
      const long long lon = Uniform(-180000000, 0);
      const long long lat_off = Uniform(-300000, 300000);
      const long long lon_off = Uniform(-300000, 300000);
      pairs += Decimal(lat, 6) + " " + Decimal(lon, 6) + " " + Decimal(-lat + lat_off, 6) + " " +
               Decimal(lon + 180000000 + lon_off, 6) + "\n";
    } else if (i % 3 == 0) {
      const std::string first = RandomSquare();
      pairs += first + " " + RandomSquare() + "\n";
    } else {
      const std::string first = RandomPoint();
      pairs += first + " " + RandomPoint() + "\n";
    }
  }
  Print("batch --long-path --format json", RunCliWith({"--format", "json", "batch", "--long-path"}, pairs));
  Print("batch --long-path --format tsv --dms",
        RunCliWith({"--format", "tsv", "--dms", "batch", "--long-path"}, pairs));
  Print("batch --exact",
        RunCliWith({"batch", "--exact"}, pairs.substr(0, pairs.find('\n', pairs.size() / 3) + 1)));
  return 0;
}
