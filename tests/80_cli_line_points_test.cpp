// A batch line read in one pass (ReadLinePoints) against ReadPoint's reading of the same words: the
// same points, exact fractions and all, for every point form; the lines it leaves to ReadPoint; and a
// whole batch in every form against `distance`, which reads its points the general way only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/point_text.h"
#include "tests/cli_harness.h"
#include "tests/line_words.h"

namespace {

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSameExact(const ExactDegrees& a, const ExactDegrees& b, const std::string& line) {
  EXPECT_EQ(a.known, b.known) << line;
  EXPECT_TRUE(SameBits(a.value, b.value)) << line;
  EXPECT_EQ(a.numerator, b.numerator) << line;
  EXPECT_EQ(a.denominator, b.denominator) << line;
}

// Lines of two points in each form, and of one (as after --from).
const std::vector<std::string> kTwoPoints = {
    "-43.378471 66.692877 33.134745 125.761018",
    "43.378471S 66.692877E 33.134745N 125.761018E",
    "66.692877E 43.378471S 125.761018e 33.134745n",  // longitude first, with both letters
    "S43.378471 E66.692877 N33.134745 W125.761018",
    "43:22:42.496S 66:41:34.357E 33:08:05.082N 125:45:39.665E",
    "-43:22:42.496 66:41 33:08:05 -125:45:39.665",
    "-0:30 0:0:0.5 -0 -0",
    "41.0:30.00:15 66:41.0E 12:59.999 -180:0:0",  // whole parts written with decimals
    "43\xC2\xB0"
    "22\xE2\x80\xB2"
    "42.496\xE2\x80\xB3S 66\xC2\xB0"
    "41'34.357\"E 33\xC2\xBA"
    "08\xE2\x80\xB2N 125\xC2\xB0W",
    "41\xC2\xB0"
    "42 72\xC2\xB0"
    "43\xE2\x80\xB2"
    "38 0 0",
    "-43.378471,66.692877 33.134745,125.761018",
    "43.378471S,66.692877E 125.761018E,33.134745N",
    "S043 22.708 E066 41.573 N033 08.085 W125 45.661",
    "s004 34.637 e056  41.406 N029 57.233\tW128 39.832",  // any case, more blanks than one
    "4:34:38.201S 56:41:24.364E 29\xC2\xB0"
    "57\xE2\x80\xB2"
    "13.986\xE2\x80\xB3N 128\xC2\xB0"
    "39'49.943\"W",
    "+4:34:38.201 -56:41:24 29\xC2\xBA"
    "57\xE2\x80\xB2"
    "13.986 128\xC2\xB0"
    "39\xE2\x80\xB2",
    "S043 22.708 66.5 n033 08.085 w125 45.661",
    "FN31pr JO22",
    "fn31PR21rm RR99XX99XX",
    "FN31 41.7N 72.7W",
    "41.75 -72.75 16.7 10  # edges a double misses",
    "41.749999999999999 0 41:42:30 72:55:00W",
    "41:42:52.1234567891N 72W 0 0",
    "\t 90 180\t-90 -180 ",
    "+45 .5 5. -0.",
};
const std::vector<std::string> kOnePoint = {"51.5 -0.125",
                                            "51:30N 0:07:30W",
                                            "51.5N,0.125W",
                                            "N051 30.000 W000 07.500",
                                            "IO91wm",
                                            "51\xC2\xB0"
                                            "30'N 0\xC2\xB0"
                                            "7.5'W # W1AW"};
// Lines ReadPoint refuses or reads from DB.DAT, or numbers beyond the short form: left to ReadPoint.
const std::vector<std::string> kLeftToReadPoint = {
    "home FN31",
    "41.5 -72 HOME",
    "91 0 0 0",
    "0 181 0 0",
    "41N 72N 0 0",
    "72W 41W 0 0",
    "-41N 72W 0 0",
    "N-41 72W 0 0",
    "41:60 0 0 0",
    "41.5:30 0 0 0",
    "41:30:15:2 0 0 0",
    "41:-30 0 0 0",
    "41:30' 0 0 0",
    "41\xC2\xB0:30 0 0 0",
    "41\xC2\xB0"
    "30\xE2\x80\xB3 0 0 0",
    "41'30 0 0 0",
    "4:34:60S 0 0 0",
    "4:34:-5 0 0 0",
    "-4:34:38N 0 0 0",
    "4:34:38x 0 0 0",
    "4\xC2\xB0"
    "34\xE2\x80\xB2"
    "38\xE2\x80\xB3\xE2\x80\xB3 0 0 0",
    "S004 34.637 W200 00.000 0 0",
    "N41E 0 0 0",
    "1e3 2 3 4",
    "41.5,72,5 0 0",
    "41.5, 72 0 0",
    "41.5 -72 0",
    "41.5 -72 0 0 0",
    "FN31 FN31 FN31",
    "FN31pr IO91#W1AW",
    "N041 62.000 0 0 0",
    "12345678901234567890 0 0 0",
    "41.5 -72 0 0#",
    "",
    "# only a comment",
};

void ExpectAsReadPoint(const std::string& line, std::size_t wanted, bool exact_wanted) {
  std::vector<CliPoint> points;
  const bool read = ReadLinePoints(line, wanted, exact_wanted, points);
#if GRIDCALC_SOFT_EXTENDED
  if (!read) return;  // the short decimal form is the x87 type's: numbers go the general way here
#endif
  ASSERT_TRUE(read) << line;
  ASSERT_EQ(points.size(), wanted) << line;
  const std::vector<std::string_view> words = LineWords(line);
  HomeLocation home;
  std::size_t next = 0;
  std::string error;
  for (std::size_t k = 0; k < wanted; ++k) {
    CliPoint point;
    ASSERT_TRUE(ReadPoint(words, next, home, point, error)) << line << ": " << error;
    EXPECT_EQ(point.kind, points[k].kind) << line;
    EXPECT_EQ(point.square, points[k].square) << line;
    EXPECT_TRUE(SameBits(point.lat, points[k].lat) && SameBits(point.lon, points[k].lon)) << line;
    if (exact_wanted) {
      ExpectSameExact(point.exact_lat, points[k].exact_lat, line);
      ExpectSameExact(point.exact_lon, points[k].exact_lon, line);
    } else {
      EXPECT_FALSE(points[k].exact_lat.known || points[k].exact_lon.known) << line;
    }
  }
  EXPECT_EQ(next, words.size()) << line;
}

}  // namespace

TEST(ReadLinePoints, EveryFormGivesReadPointsPoints) {
  for (bool exact : {false, true}) {
    for (const std::string& line : kTwoPoints)
      ExpectAsReadPoint(line, 2, exact);
    for (const std::string& line : kOnePoint)
      ExpectAsReadPoint(line, 1, exact);
  }
#if !GRIDCALC_SOFT_EXTENDED
  // The typed fraction decides an edge: 41:42:30 is 41 + 17/24 exactly.
  std::vector<CliPoint> points;
  ASSERT_TRUE(ReadLinePoints("41:42:30N 72:55W", 1, true, points));
  EXPECT_TRUE(points[0].exact_lat.known);
  EXPECT_EQ(points[0].exact_lat.numerator, 1001);
  EXPECT_EQ(points[0].exact_lat.denominator, 24);
  EXPECT_EQ(points[0].exact_lon.numerator, 875);  // West positive
  EXPECT_EQ(points[0].exact_lon.denominator, 12);
#endif
}

TEST(ReadLinePoints, LeavesRefusalsHomeAndLongNumbersToReadPoint) {
  for (const std::string& line : kLeftToReadPoint) {
    std::vector<CliPoint> points(1);  // the --from point, which must stay as it is
    EXPECT_FALSE(ReadLinePoints(line, 2, true, points)) << line;
    EXPECT_EQ(points.size(), 1u) << line;
  }
}

// Every line of a batch, in every form and with the contest rule (whose squares read the exact
// fractions), gives what `distance` gives for the same points, results and refusals alike.
TEST(ReadLinePoints, BatchInEveryFormAnswersAsDistanceDoes) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--rule", "iaru-r1"}}) {
    std::string input;
    std::vector<std::string> lines = kTwoPoints;
    lines.insert(lines.end(), kLeftToReadPoint.begin(), kLeftToReadPoint.end());
    for (const std::string& line : lines)
      input += line + "\n";
    std::vector<std::string> batch = {"batch"};
    batch.insert(batch.end(), arguments.begin(), arguments.end());
    const CliRun run = RunCliWith(batch, input);
    std::vector<std::string> results;
    for (std::size_t start = 0; start < run.out.size();) {
      const std::size_t end = run.out.find('\n', start);
      results.push_back(run.out.substr(start, end - start + 1));
      start = end + 1;
    }
    ASSERT_EQ(results.size(), lines.size()) << run.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string line = lines[i];  // without its comment, which starts a word
      for (std::size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1))
        if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') {
          line.resize(at);
          break;
        }
      if (line.find_first_not_of(" \t") == std::string::npos) continue;  // no points for `distance`
      std::vector<std::string> distance = {"distance"};
      distance.insert(distance.end(), arguments.begin(), arguments.end());
      distance.insert(distance.end(), {"--", line});
      const CliRun alone = RunCliWith(distance);
      const std::string expected = alone.status == 0 ? alone.out
                                   : alone.err.rfind("gridcalc-cli: ", 0) == 0
                                       ? "error: " + alone.err.substr(14)
                                       : alone.err;
      EXPECT_EQ(results[i], expected) << lines[i];
    }
  }
}
