// gridcalc-cli batch's one-pass reading of a line against ReadPoint's word-by-word reading, for any
// bytes: wherever the one pass takes a line, ReadPoint takes the same words and makes exactly the same
// points of them (every double bit for bit, the exact fractions too when they are asked for). Where
// the one pass gives up, batch reads the line with ReadPoint itself, so a refusal stays ReadPoint's.
// The first byte chooses one point (as after --from) or two, and whether exact fractions are wanted.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/point_text.h"
#include "fuzz/printable.h"
#include "tests/line_words.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "line_points_fuzz: %s: \"%s\"\n", what, Printable(line).c_str());
  std::abort();
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameExact(const ExactDegrees& a, const ExactDegrees& b) {
  return a.known == b.known && SameBits(a.value, b.value) && a.numerator == b.numerator &&
         a.denominator == b.denominator;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t wanted = (data[0] & 1) != 0 ? 1 : 2;
  const bool exact_wanted = (data[0] & 2) != 0;
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<CliPoint> fast(1);  // a point already there, as --from puts it first, must stay
  if (!ReadLinePoints(line, wanted, exact_wanted, fast)) {
    if (fast.size() != 1) Fail("points left behind by a line given up", line);
    return 0;
  }
  if (fast.size() != 1 + wanted) Fail("not the points wanted", line);

  const std::vector<std::string_view> words = LineWords(line);
  HomeLocation home;  // never read: the one pass leaves `home` to ReadPoint
  std::size_t next = 0;
  std::string error;
  for (std::size_t k = 0; k < wanted; ++k) {
    CliPoint point;
    if (!ReadPoint(words, next, home, point, error)) Fail(("ReadPoint refuses it: " + error).c_str(), line);
    const CliPoint& one_pass = fast[1 + k];
    if (point.kind != one_pass.kind || point.square != one_pass.square) Fail("another kind of point", line);
    if (!SameBits(point.lat, one_pass.lat) || !SameBits(point.lon, one_pass.lon)) Fail("another point", line);
    if (exact_wanted &&
        (!SameExact(point.exact_lat, one_pass.exact_lat) || !SameExact(point.exact_lon, one_pass.exact_lon)))
      Fail("another exact fraction", line);
  }
  if (next != words.size()) Fail("words left over that ReadPoint would refuse", line);
  return 0;
}
