// gridcalc-cli in-process: the point forms, every command and format, bad arguments with their
// messages and statuses, batches of mixed lines, JSON read back, and `home` from DB.DAT.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli_harness.h"
#include "tests/fixtures.h"
#include "tests/screen_harness.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream stream(line);
  for (std::string field; std::getline(stream, field, '\t');)
    fields.push_back(field);
  return fields;
}

struct ArgumentCase {
  std::vector<std::string> arguments;
  std::string out;  // exact standard output
  int status;
  std::string err;  // a part of standard error ("" when it must be empty)
};

void ExpectCases(const std::vector<ArgumentCase>& cases) {
  for (const ArgumentCase& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments)
      shown += argument + " ";
    const CliRun run = RunCliWith(c.arguments);
    EXPECT_EQ(run.status, c.status) << shown << run.err;
    EXPECT_EQ(run.out, c.out) << shown;
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "") << shown;
    } else {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << shown << "\nstderr: " << run.err;
    }
  }
}

TEST(CliSquare, EveryPointFormGivesTheSameSquare) {
  ExpectCases({
      {{"square", "41.7147", "-72.7272"}, "FN31pr\n", 0, ""},
      {{"square", "41.7147N", "72.7272W"}, "FN31pr\n", 0, ""},
      {{"square", "n41.7147", "w72.7272"}, "FN31pr\n", 0, ""},
      {{"square", "72.7272W", "41.7147N"}, "FN31pr\n", 0, ""},  // both lettered: either order
      {{"square", "41.7147,-72.7272"}, "FN31pr\n", 0, ""},
      {{"square", "41:42:53N", "72:43:38W"}, "FN31pr\n", 0, ""},
      {{"square", "41:42.9", "-72:43.6"}, "FN31pr\n", 0, ""},
      {{"square", "41\u00B042\u203253\u2033N", "72\u00B043\u203238\u2033W"}, "FN31pr\n", 0, ""},
      {{"square", "41\u00B042'53\"N", "-72\u00B043'38\""}, "FN31pr\n", 0, ""},
      {{"square", "fn31pr"}, "FN31pr\n", 0, ""},  // a square: the square holding its centre
      {{"square", "41.7147", "-72.7272", "--chars", "2"}, "FN\n", 0, ""},
      {{"square", "41.7147", "-72.7272", "--chars", "4"}, "FN31\n", 0, ""},
      {{"square", "41.7147", "-72.7272", "--chars", "8"}, "FN31pr21\n", 0, ""},
      {{"square", "41.7147", "-72.7272", "--chars", "10"}, "FN31pr21rm\n", 0, ""},
      {{"--format", "tsv", "square", "41.7147", "-72.7272"}, "41.714700\t-72.727200\tFN31pr\n", 0, ""},
      {{"square", "41.7147", "-72.7272", "--format", "tsv", "--dms"},
       "41:42:53 N\t072:43:38 W\tFN31pr\n",
       0,
       ""},
  });
}

// Option 5's results at the edges and the poles: the two limits, the exact cells, the prime meridian.
TEST(CliSquare, EdgesAndPolesAreOptionFivesSquares) {
  ExpectCases({
      {{"square", "90", "180"}, "AR09ax\n", 0, ""},  // 89.999999 and 179.99999 West
      {{"square", "90", "-180"}, "AR09ax\n", 0, ""},
      {{"square", "-90", "0"}, "JA00aa\n", 0, ""},
      {{"square", "0", "0"}, "JJ00aa\n", 0, ""},
      {{"square", "42", "-71"}, "FN42ma\n", 0, ""},
      {{"square", "41", "-71"}, "FN41ma\n", 0, ""},
      {{"square", "40", "-70"}, "FN50aa\n", 0, ""},
      {{"square", "-33.5", "151.25"}, "QF56pm\n", 0, ""},
      {{"square", "48.1234", "11.5678"}, "JN58sc\n", 0, ""},
  });
}

TEST(CliSquare, BadPointsAndArgumentsSayWhy) {
  ExpectCases({
      {{"square", "91", "0"}, "", 1, "latitude 91 is beyond 90 degrees"},
      {{"square", "0", "180.5"}, "", 1, "longitude 180.5 is beyond 180 degrees"},
      {{"square", "41.7"}, "", 1, "\"41.7\" needs a longitude after it"},
      {{"square", "41.7x", "-72"}, "", 1, "\"41.7x\" is not a latitude or longitude"},
      {{"square", "FN3", "-72"}, "", 1, "\"FN3\" is not a grid square, a latitude or home"},
      {{"square", "41.7N", "72.7N"}, "", 1, "\"72.7N\" is a latitude where the longitude belongs"},
      {{"square", "72.7W", "41.7"}, "", 1, "\"72.7W\" is a longitude where the latitude belongs"},
      {{"square", "-41.7N", "72W"}, "", 1, "a sign and a hemisphere letter together"},
      {{"square", "41:61:00N", "72W"}, "", 1, "minutes and seconds must be below 60"},
      {{"square", "41.5:30", "72W"}, "", 1, "only the last part may have decimals"},
      {{"square", "1:2:3:4", "72W"}, "", 1, "is not a latitude or longitude"},
      {{"square", "41", "-72", "7"}, "", 2, "unexpected \"7\" after the point"},
      {{"square"}, "", 2, "point is required"},
      {{"square", "1", "2", "--chars", "5"}, "", 2, "--chars"},
      {{"--format", "xml", "square", "1", "2"}, "", 2, "--format"},
      {{}, "", 2, "A subcommand is required"},
      {{"bogus", "1", "2"}, "", 2, "unknown command \"bogus\""},
      {{"--format", "tsv", "distnce", "FN31", "FN32"}, "", 2, "unknown command \"distnce\""},
  });
}

TEST(CliCentre, CentreAndEdgesAsTheBoxShowsThem) {
  ExpectCases({
      {{"centre", "FN31PR"},
       "square  FN31pr\ncentre  41.729167 N  72.708333 W\nnorth   41.750000 N\nsouth   41.708333 N\n"
       "west    72.750000 W\neast    72.666667 W\n",
       0,
       ""},
      {{"center", "fn31", "--dms"},
       "square  FN31\ncentre  41:30:00 N  073:00:00 W\nnorth   42:00:00 N\nsouth   41:00:00 N\n"
       "west    074:00:00 W\neast    072:00:00 W\n",
       0,
       ""},
      // On the equator and the prime meridian an edge has no hemisphere, and 180 none either.
      {{"centre", "JJ00AA", "--format", "tsv"},
       "JJ00aa\t0.020833\t0.041667\t0.041667\t0.000000\t0.000000\t0.083333\n",
       0,
       ""},
      {{"centre", "AA00", "--format", "tsv"}, "AA00\t-89.5\t-179.0\t-89.0\t-90.0\t-180.0\t-178.0\n", 0, ""},
      {{"centre", "RR99"},
       "square  RR99\ncentre  89.5 N  179.0 E\nnorth   90.0 N\nsouth   89.0 N\nwest    178.0 E\neast    "
       "180.0\n",
       0,
       ""},
      {{"centre", "AJ01AA", "--dms", "--format", "tsv"},  // a whole degree reached from just below
       "AJ01aa\t01:01:15 N\t179:57:30 W\t01:02:30 N\t01:00:00 N\t180:00:00\t179:55:00 W\n",
       0,
       ""},
      {{"centre", "FN", "--format", "tsv"}, "FN\t45.0\t-70.0\t50.0\t40.0\t-80.0\t-60.0\n", 0, ""},
      {{"centre", "FN31pr21rm", "--format", "tsv"},
       "FN31pr21rm\t41.714670\t-72.727257\t41.714757\t41.714583\t-72.727431\t-72.727083\n",
       0,
       ""},
      {{"centre", "FN3"}, "", 1, "\"FN3\" is not a grid square"},
      {{"centre", "SA00"}, "", 1, "is not a grid square"},
      {{"centre"}, "", 2, "grid is required"},
  });
}

TEST(CliDistance, TheReportsDigitsAndItsRefusals) {
  ExpectCases({
      {{"distance", "40", "-75", "51.5", "-0.125"},
       "40.0000 N, 75.0000 W to 51.5000 N, 0.1250 W: 5701.123 km (3542.514 miles), bearings 50.55 and 288.28 "
       "degrees\n",
       0,
       ""},
      {{"distance", "FN31PR", "io91"},
       "FN31pr to IO91: 5372.683 km (3338.431 miles), bearings 52.50 and 288.10 degrees\n",
       0,
       ""},
      {{"distance", "fn31", "fn32", "--format", "tsv"},
       "41.500000\t-73.000000\t42.500000\t-73.000000\t111.073\t69.018\t360.00\t180.00\tformula\n",
       0,
       ""},
      {{"distance", "-33.9", "18.4", "35.7", "139.7", "--format", "tsv"},
       "-33.900000\t18.400000\t35.700000\t139.700000\t14731.556\t9153.764\t70.40\t254.32\tformula\n",
       0,
       ""},
      {{"distance", "40", "-179", "40", "179", "--format", "tsv"},  // the short way across 180
       "40.000000\t-179.000000\t40.000000\t179.000000\t170.784\t106.120\t270.64\t89.36\tformula\n",
       0,
       ""},
      {{"distance", "10", "-20", "-10", "150", "--format", "tsv"},
       "10.000000\t-20.000000\t-10.000000\t150.000000\t18940.143\t11768.859\t90.82\t270.82\tformula\n",
       0,
       ""},
      {{"distance", "--dms", "40", "-75", "51.5", "-0.125"},
       "40:00:00 N, 075:00:00 W to 51:30:00 N, 000:07:30 W: 5701.123 km (3542.514 miles), bearings 50.55 and "
       "288.28 degrees\n",
       0,
       ""},
      // Near the antipode the report switches to the exact geodesic, and so does the command line.
      {{"distance", "0", "0", "0.01", "-179.99", "--format", "tsv"},
       "0.000000\t0.000000\t0.010000\t-179.990000\t20002.817\t12429.174\t359.07\t0.93\texact\n",
       0,
       ""},
      {{"distance", "FN31", "fn31"}, "", 1, "the distance is zero"},
      {{"distance", "0", "0", "0", "180"}, "", 1, "antipodal"},
      {{"distance", "10", "-20", "-10", "160"}, "", 1, "antipodal"},
      {{"distance", "90", "10", "90", "170"}, "", 1, "the distance is zero"},  // the same pole
      {{"distance", "90", "0", "-90", "0"}, "", 1, "antipodal"},
      {{"distance", "40", "180", "40", "-180"}, "", 1, "the distance is zero"},  // both 180 West
      {{"distance", "10", "20", "10", "20.000000001"},
       "",
       1,
       "the distance is zero"},  // too close for bearings
      {{"distance", "FN31"}, "", 2, "two points are needed"},
      {{"distance", "FN31", "FN32", "FN33"}, "", 2, "unexpected \"FN33\""},
  });
}

TEST(CliDistance, ExactGeodesicAndLongPath) {
  const CliRun exact = RunCliWith({"distance", "40", "-75", "51.5", "-0.125", "--exact", "--format", "tsv"});
  ASSERT_EQ(exact.status, 0) << exact.err;
  const std::vector<std::string> fields = Fields(Lines(exact.out).at(0));
  ASSERT_EQ(fields.size(), 9u);
  EXPECT_EQ(fields[8], "exact");
  EXPECT_EQ(fields[4], "5701.123");  // GeographicLib's 5701.122951 km
  EXPECT_NE(RunCliWith({"distance", "FN31", "IO91", "--exact"}).out.find("(exact geodesic)"),
            std::string::npos);
  EXPECT_EQ(RunCliWith({"distance", "FN31", "FN31", "--exact"}).status, 1);

  // Along the equator and along a meridian the long path is the rest of that circle.
  ExpectCases({
      {{"distance", "0", "0", "0", "90", "--long-path", "--format", "tsv"},
       "0.000000\t0.000000\t0.000000\t90.000000\t10018.754\t6225.365\t90.00\t270.00\tformula\t30056."
       "263\t18676.096\t270."
       "00\t90.00\n",
       0,
       ""},
      {{"distance", "0", "0", "45", "0", "--long-path", "--format", "tsv"},
       "0.000000\t0.000000\t45.000000\t0.000000\t4984.944\t3097.501\t360.00\t180.00\tformula\t35022."
       "919\t21762.233\t180."
       "00\t360.00\n",
       0,
       ""},
  });
}

// The long path is the geodesic that leaves point 1 near the reversed bearing and passes through point
// 2 the long way round, not the reversed short path: FN31PR to IO91 turns the beam 0.18 degrees further
// and comes back 0.44 degrees off the reversed back bearing (GeographicLib's own solution).
TEST(CliDistance, TheLongPathIsTheGeodesicThroughPointTwo) {
  const CliRun run = RunCliWith({"distance", "FN31PR", "IO91", "--long-path", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result["long_path"]["bearing"], 232.68);
  EXPECT_EQ(result["long_path"]["back_bearing"], 107.66);
  // The same line back: the geodesic from point 1 on that bearing reaches point 2 after that length
  // (to the digits shown: 0.005 degree is some 3 km out at the far end, so only roughly here).
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  double lat = 0, lon = 0, miss = 0;
  wgs84.Direct(result["from"]["lat"], result["from"]["lon"], result["long_path"]["bearing"],
               static_cast<double>(result["long_path"]["km"]) * 1000, lat, lon);
  wgs84.Inverse(lat, lon, result["to"]["lat"], result["to"]["lon"], miss);
  EXPECT_LT(miss, 5000);
}

// Due north is 360.00 whichever way the pair is computed: the formula, --exact, a pair switched to the
// exact geodesic near the antipode, and the long path.
TEST(CliDistance, DueNorthIs360InEveryMethod) {
  const struct {
    std::vector<std::string> arguments;
    std::size_t field;  // of the tsv line: 6 and 7 the bearings, 11 and 12 the long path's
    const char* shown;
  } cases[] = {
      {{"45", "90", "46", "90"}, 6, "360.00"},                  // formula
      {{"45", "90", "46", "90", "--exact"}, 6, "360.00"},       // exact
      {{"0", "0", "0.5", "180"}, 6, "360.00"},                  // switched: over the North Pole
      {{"0", "0", "0.5", "180"}, 7, "360.00"},                  // and back over it
      {{"46", "90", "45", "90", "--exact"}, 7, "360.00"},       // the bearing back
      {{"46", "90", "45", "90", "--long-path"}, 11, "360.00"},  // long path: north over the pole
      {{"0", "0", "45", "0", "--long-path"}, 12, "360.00"},     // arriving from the south
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--format", "tsv", "distance"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CliRun run = RunCliWith(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> fields = Fields(Lines(run.out).at(0));
    ASSERT_GT(fields.size(), c.field) << run.out;
    EXPECT_EQ(fields[c.field], c.shown) << run.out;
  }
}

// In text every coordinate carries its hemisphere letter, however near 180 or a pole, unless it is
// exactly 0 or, for a longitude, exactly 180 (or an edge lying on those lines).
TEST(CliText, EveryCoordinateCarriesItsLetterUnlessExactlyOnZeroOr180) {
  const struct {
    std::vector<std::string> arguments;
    const char* start;  // the beginning of standard output
  } cases[] = {
      {{"distance", "10", "179.9995", "20", "-179.9995"}, "10.0000 N, 179.9995 E to 20.0000 N, 179.9995 W: "},
      {{"distance", "89.99999", "-179.99999", "-90", "0.00000001"},
       "90.0000 N, 180.0000 W to 90.0000 S, 0.0000 E: "},
      {{"distance", "90", "180", "-0.00000001", "-180"}, "90.0000 N, 180.0000 to 0.0000 S, 180.0000: "},
      {{"distance", "0", "0", "1", "-180", "--dms"}, "00:00:00, 000:00:00 to 01:00:00 N, 180:00:00: "},
      {{"distance", "--dms", "-89.9999999", "179.9999999", "0", "-0.0000001"},
       "90:00:00 S, 180:00:00 E to 00:00:00, 000:00:00 W: "},
      {{"centre", "AA00aa00aa"},
       "square  AA00aa00aa\ncentre  89.999913 S  179.999826 W\nnorth   89.999826 S\nsouth   90.000000 S\n"
       "west    180.000000\neast    179.999653 W\n"},
      {{"centre", "RR99xx99xx", "--dms"}, "square  RR99xx99xx\ncentre  90:00:00 N  179:59:59 E\n"},
      {{"--format", "tsv", "--dms", "square", "0.0000001", "179.9999"}, "00:00:00 N\t180:00:00 E\t"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCliWith(c.arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, std::string(c.start).size()), c.start);
  }
}

TEST(CliBatch, EveryLineGetsOneResultInOrderAndBadLinesSayWhy) {
  const std::string input =
      "FN31PR IO91\n"
      "40 -75 51.5 -0.125\r\n"  // a CR LF line
      "FN31 nonsense\n"         // bad point
      "\n"                      // empty
      "FN31 FN31\n"             // refused
      "41.7N 72.7W, JJ00\n"     // a stray comma makes "72.7W," no longitude
      "91 0 FN31\n"             // out of range
      + std::string(2000, '7') +
      "\n"                // longer than any request
      "  FN31\tFN32  \n"  // tabs and blanks around
      "FN31 FN32";        // no line end at the end
  const CliRun run = RunCliWith({"batch"}, input);
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 10u) << run.out;
  EXPECT_EQ(lines[0], "FN31pr to IO91: 5372.683 km (3338.431 miles), bearings 52.50 and 288.10 degrees");
  EXPECT_EQ(
      lines[1],
      "40.0000 N, 75.0000 W to 51.5000 N, 0.1250 W: 5701.123 km (3542.514 miles), bearings 50.55 and 288.28 "
      "degrees");
  EXPECT_EQ(lines[2], "error: \"nonsense\" is not a grid square, a latitude or home");
  EXPECT_EQ(lines[3], "error: the line is empty");
  EXPECT_EQ(lines[4], "error: the distance is zero: no bearings");
  EXPECT_EQ(lines[5].substr(0, 7), "error: ");
  EXPECT_EQ(lines[6], "error: latitude 91 is beyond 90 degrees");
  EXPECT_EQ(lines[7], "error: the line is longer than 1024 characters");
  EXPECT_EQ(lines[8], "FN31 to FN32: 111.073 km (69.018 miles), bearings 360.00 and 180.00 degrees");
  EXPECT_EQ(lines[9], lines[8]);
  const std::vector<std::string> messages = Lines(run.err);
  ASSERT_EQ(messages.size(), 6u) << run.err;
  EXPECT_EQ(messages[0], "gridcalc-cli: line 3: \"nonsense\" is not a grid square, a latitude or home");
  EXPECT_EQ(messages[2], "gridcalc-cli: line 5: the distance is zero: no bearings");
  EXPECT_EQ(messages[5], "gridcalc-cli: line 8: the line is longer than 1024 characters");

  const CliRun good =
      RunCliWith({"batch", "--from", "FN31PR", "--format", "tsv", "-"}, "IO91\n51.5 -0.125\n");
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.err, "");
  EXPECT_EQ(good.out, RunCliWith({"distance", "FN31PR", "IO91", "--format", "tsv"}).out +
                          RunCliWith({"distance", "FN31PR", "51.5", "-0.125", "--format", "tsv"}).out);
  EXPECT_EQ(RunCliWith({"batch", "--from", "FN31", "-"}, "IO91 IO92\n").out,
            "error: unexpected \"IO92\" after the points\n");
  EXPECT_EQ(RunCliWith({"batch", "--from", "91 0"}).status, 1);
  EXPECT_EQ(RunCliWith({"batch", "/nonexistent/pairs.txt"}).status, 1);
  const CliRun directory = RunCliWith({"batch", "/"});
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.err, "gridcalc-cli: /: Is a directory\n");
  EXPECT_EQ(RunCliWith({"batch"}, "").out, "");  // no lines, no results
}

// A line over the limit is refused wherever it stands: first in the read buffer (where it is gathered)
// or after another line, and whether or not a CR follows its 1024th character.
TEST(CliBatch, ALineOverTheLimitIsRefusedWhereverItStands) {
  const std::string body(1024, '7');
  for (const std::string& tail : {std::string("\r7"), std::string("\r\r"), std::string("7\r")}) {
    const std::string long_line = body + tail + "\n";
    const CliRun run = RunCliWith({"batch"}, long_line + long_line);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    for (const std::string& line : lines)
      EXPECT_EQ(line, "error: the line is longer than 1024 characters") << tail.size();
  }
  // 1024 characters and a CR LF is no longer than the limit, first or not.
  const CliRun fits = RunCliWith({"batch"}, body + "\r\n" + body + "\r\n");
  for (const std::string& line : Lines(fits.out))
    EXPECT_EQ(line, "error: \"" + body + "\" is not a grid square, a latitude or home");
}

TEST(CliBatch, AnEmptyFromIsAUsageError) {
  for (const char* from : {"", " "}) {
    const CliRun run = RunCliWith({"batch", "--from", from}, "IO91\n");
    EXPECT_EQ(run.status, 2) << "'" << from << "'";
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "gridcalc-cli: --from: a point is missing\n");
  }
}

// Whatever came from outside (a line of a log, an argument) is echoed escaped in text, tsv and the
// messages, so that a line cannot retitle the terminal or move its cursor; JSON escapes it its own way.
TEST(CliEscapes, OutsideBytesAreEchoedEscaped) {
  struct EchoCase {
    std::string token, shown;
  };
  const EchoCase cases[] = {
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {"\xC2\x9B"
       "2J",
       "\\u009b2J"},
      {"\x9b"
       "2J\x7f",
       "\\x9b2J\\x7f"},
      {"\\x1b", "\\\\x1b"},
  };
  for (const EchoCase& c : cases) {
    const std::string reason = "\"" + c.shown + "\" is not a grid square, a latitude or home";
    const CliRun text = RunCliWith({"batch"}, "FN31 " + c.token + "\n");
    EXPECT_EQ(text.out, "error: " + reason + "\n");
    EXPECT_EQ(text.err, "gridcalc-cli: line 1: " + reason + "\n");
    EXPECT_EQ(RunCliWith({"batch", "--format", "tsv"}, "FN31 " + c.token + "\n").out,
              "error\t" + reason + "\n");
    EXPECT_EQ(RunCliWith({"distance", "FN31", c.token}).err, "gridcalc-cli: " + reason + "\n");
    EXPECT_EQ(RunCliWith({"centre", c.token}).err.substr(0, 16 + c.shown.size()),
              "gridcalc-cli: \"" + c.shown + "\"");
    EXPECT_EQ(RunCliWith({c.token}).err.substr(0, 32 + c.shown.size()),
              "gridcalc-cli: unknown command \"" + c.shown + "\"");
    EXPECT_EQ(RunCliWith({"batch", "/nonexistent/" + c.token}).err,
              "gridcalc-cli: /nonexistent/" + c.shown + ": No such file or directory\n");
    // The argument parser's own messages, one line at a time.
    const CliRun parser = RunCliWith({"--format", c.token, "square", "FN31"});
    EXPECT_EQ(parser.status, 2);
    EXPECT_NE(parser.err.find(c.shown), std::string::npos) << parser.err;
    for (const char ch : parser.err)
      EXPECT_TRUE(ch == '\n' || (ch >= ' ' && ch < '\x7f')) << parser.err;
  }
  const nlohmann::json json =
      nlohmann::json::parse(RunCliWith({"batch", "--format", "json"}, "FN31 \x1b]0;title\x07\n").out);
  EXPECT_EQ(json["error"], "\"\x1b]0;title\x07\" is not a grid square, a latitude or home");
}

// A comment from a '#' at the start of a line or after a blank to the end of the line is ignored, on
// the one-pass path for plain decimals and on the general one alike; a '#' inside a token is not one. A
// line that is only a comment is answered as an empty line is: an error result line of its own, so
// that result line N still answers input line N.
TEST(CliBatch, ACommentAfterABlankIsIgnoredAndALineOfOnlyACommentIsAnsweredAsAnEmptyOne) {
  struct CommentCase {
    std::string line;
    std::string same_as;  // the line whose result it gets, or the result itself when it begins "error: "
  };
  const std::vector<CommentCase> cases = {
      {"FN31pr IO91 # W1AW", "FN31pr IO91"},
      {"FN31pr IO91\t# W1AW", "FN31pr IO91"},
      {"FN31pr IO91 #", "FN31pr IO91"},
      {"FN31pr IO91 #W1AW # twice", "FN31pr IO91"},
      {"  FN31pr\tIO91  \t # W1AW", "FN31pr IO91"},
      {"41.7145N 72.7273W IO91 # lettered", "41.7145N 72.7273W IO91"},
      {"40 -75 51.5 -0.125 # plain decimals", "40 -75 51.5 -0.125"},
      {"40 -75 51.5 -0.125\t#", "40 -75 51.5 -0.125"},
      {"0 -0 -0 0 # zeros", "0 -0 -0 0"},
      {"-90 0 90 180 # the poles", "-90 0 90 180"},
      {"40 -75 51.5 -0.125 # 1 2 3 4", "40 -75 51.5 -0.125"},
      {"40 -75 # 51.5 -0.125", "40 -75"},       // the comment's numbers are not read
      {"FN31 FN31 # W1AW", "FN31 FN31"},        // still refused
      {"FN31pr IO91 # W1AW\r", "FN31pr IO91"},  // before a CR LF line end
      {"# W1AW", "error: the line is only a comment"},
      {"#", "error: the line is only a comment"},
      {"   # indented", "error: the line is only a comment"},
      {"\t#\t", "error: the line is only a comment"},
      {"", "error: the line is empty"},
      {" \t ", "error: the line is empty"},
      {"FN31pr IO91#W1AW", "error: \"IO91#W1AW\" is not a grid square, a latitude or home"},
      {"40 -75 51.5 -0.125#", "error: \"-0.125#\" is not a latitude or longitude"},
      {"40 -75 51.5 #-0.125", "error: \"51.5\" needs a longitude after it"},
  };
  std::string input, plain;
  for (const CommentCase& c : cases) {
    input += c.line + "\n";
    plain += (c.same_as.rfind("error: ", 0) == 0 ? "" : c.same_as) + "\n";
  }
  const CliRun run = RunCliWith({"batch"}, input);
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = Lines(run.out);
  const std::vector<std::string> expected = Lines(RunCliWith({"batch"}, plain).out);
  ASSERT_EQ(lines.size(), cases.size()) << run.out;
  ASSERT_EQ(expected.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string& same_as = cases[i].same_as;
    EXPECT_EQ(lines[i], same_as.rfind("error: ", 0) == 0 ? same_as : expected[i]) << cases[i].line;
  }
  EXPECT_NE(run.err.find("gridcalc-cli: line 15: the line is only a comment\n"), std::string::npos)
      << run.err;

  // With --from, and in every format.
  const CliRun from = RunCliWith({"batch", "--from", "FN31pr", "--format", "json"}, "IO91 # W1AW\n# W1AW\n");
  EXPECT_EQ(from.status, 1);
  EXPECT_EQ(Lines(from.out).at(0) + "\n",
            RunCliWith({"batch", "--from", "FN31pr", "--format", "json"}, "IO91\n").out);
  EXPECT_EQ(Lines(from.out).at(1), "{\"line\":2,\"error\":\"the line is only a comment\"}");
  EXPECT_EQ(RunCliWith({"batch", "--format", "tsv"}, "# W1AW\n").out, "error\tthe line is only a comment\n");
  EXPECT_EQ(RunCliWith({"batch", "--from", "40 -75"}, "51.5 -0.125 # W1AW\n").out,
            RunCliWith({"batch", "--from", "40 -75"}, "51.5 -0.125\n").out);
}

// Lines of plain decimals, which a batch reads in one pass, against the same text read the general
// way by `distance`: signs, leading zeros, a bare point, tabs, the range edges and just past them, too
// few and too many numbers, and --from.
TEST(CliBatch, PlainDecimalLinesReadAsTheGeneralReadingReadsThem) {
  std::mt19937_64 rng(80);
  const std::vector<std::string> latitudes = {
      "0",  "-0", "90",         "-90",       "90.0000001",         "-90.5", "+45", "045.50",
      ".5", "5.", "-12.345678", "89.999999", "1234567890123456789"};
  const std::vector<std::string> longitudes = {"0",          "-0",   "180",       "-180",
                                               "180.000001", "-181", "+72.7273",  "-072.7273",
                                               ".25",        "179.", "-0.000001", "12345678901234567890"};
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
  const auto pick = [&](const std::vector<std::string>& list, double random) {
    const std::size_t i = std::uniform_int_distribution<std::size_t>(0, list.size())(rng);
    return i < list.size() ? list[i] : std::to_string(random);
  };
  const std::string blanks[] = {" ", "\t", "  ", " \t "};
  for (bool from : {false, true}) {
    std::string input;
    std::vector<std::string> requests;
    for (int i = 0; i < 400; ++i) {
      const int count = (from ? 2 : 4) + (i % 10 == 0 ? 1 : i % 10 == 1 ? -1 : 0);
      std::string line = i % 3 == 0 ? " " : "";
      for (int k = 0; k < count; ++k) {
        if (k > 0) line += blanks[std::uniform_int_distribution<int>(0, 3)(rng)];
        line += k % 2 == 0 ? pick(latitudes, lat(rng)) : pick(longitudes, lon(rng));
      }
      requests.push_back(line);
      input += line + (i % 4 == 0 ? "\r\n" : "\n");
    }
    std::vector<std::string> batch_arguments = {"batch"};
    if (from) batch_arguments.insert(batch_arguments.end(), {"--from", "FN31pr"});
    const std::vector<std::string> lines = Lines(RunCliWith(batch_arguments, input).out);
    ASSERT_EQ(lines.size(), requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
      const CliRun alone = RunCliWith({"distance", "--", from ? "FN31pr " + requests[i] : requests[i]});
      const std::string expected = alone.status == 0 ? alone.out
                                   : alone.err.rfind("gridcalc-cli: ", 0) == 0
                                       ? "error: " + alone.err.substr(14)
                                       : alone.err;
      EXPECT_EQ(lines[i] + "\n", expected) << requests[i];
    }
  }
}

TEST(CliJson, EveryObjectParsesBackWithItsFields) {
  const nlohmann::json square =
      nlohmann::json::parse(RunCliWith({"square", "41.7147N", "72.7272W", "--format", "json"}).out);
  EXPECT_EQ(square, nlohmann::json::parse(R"({"lat":41.7147,"lon":-72.7272,"square":"FN31pr"})"));

  const nlohmann::json centre =
      nlohmann::json::parse(RunCliWith({"centre", "FN31PR", "--format", "json", "--dms"}).out);
  EXPECT_EQ(centre["square"], "FN31pr");
  EXPECT_EQ(centre["lat"], 41.729167);
  EXPECT_EQ(centre["lon"], -72.708333);
  EXPECT_EQ(centre["lat_dms"], "41:43:45 N");
  EXPECT_EQ(centre["west"], -72.75);
  EXPECT_EQ(centre["east"], -72.666667);

  const CliRun batch =
      RunCliWith({"batch", "--format", "json", "--long-path"}, "FN31PR IO91\nFN31 \xff\n0 0 0 180\n");
  EXPECT_EQ(batch.status, 1);
  const std::vector<std::string> lines = Lines(batch.out);
  ASSERT_EQ(lines.size(), 3u);
  const nlohmann::json first = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(first["line"], 1);
  EXPECT_EQ(first["from"]["square"], "FN31pr");
  EXPECT_EQ(first["from"]["lat"], 41.729167);
  EXPECT_EQ(first["to"]["lon"], -1.0);
  EXPECT_EQ(first["km"], 5372.683);
  EXPECT_EQ(first["miles"], 3338.431);
  EXPECT_EQ(first["bearing"], 52.5);
  EXPECT_EQ(first["back_bearing"], 288.1);
  EXPECT_EQ(first["method"], "formula");
  EXPECT_EQ(first["long_path"]["bearing"], 232.68);
  // A byte that is not UTF-8 in a bad line is replaced, and the line still gets its object.
  const nlohmann::json second = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(second["line"], 2);
  EXPECT_TRUE(second["error"].is_string());
  EXPECT_EQ(
      nlohmann::json::parse(lines[2]),
      nlohmann::json::parse(R"({"line":3,"error":"antipodal points: no single distance and bearings"})"));
}

TEST(CliUsage, HelpAndVersionOnStandardOutput) {
  const CliRun help = RunCliWith({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_NE(help.out.find("North and East positive"), std::string::npos);
  EXPECT_NE(help.out.find("a decimal comma is not a decimal point"), std::string::npos);
  for (const char* command : {"square", "centre", "distance", "batch", "--format", "--dms"})
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
  EXPECT_NE(RunCliWith({"batch", "--help"}).out.find("--from"), std::string::npos);
  const CliRun version = RunCliWith({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.substr(0, 13), "gridcalc-cli ");
}

// `home` reads DB.DAT of the current directory (the test's own) and never changes it.
class CliHome : public ScreenTest {};

TEST_F(CliHome, TheStoredLocationWithTheScreensErrorsAsMessages) {
  EXPECT_EQ(RunCliWith({"distance", "home", "IO91"}).status, 1);
  EXPECT_NE(RunCliWith({"distance", "home", "IO91"}).err.find("there is no DB.DAT here, or it is empty"),
            std::string::npos);
  EXPECT_FALSE(StoredFileExists());

  const std::string stored = kFn31prFile;
  WriteStoredFile(stored);
  const CliRun home = RunCliWith({"distance", "home", "IO91"});
  EXPECT_EQ(home.status, 0) << home.err;
  EXPECT_EQ(home.out, RunCliWith({"distance", "41.714", "-72.727", "IO91"}).out);
  EXPECT_EQ(home.out.substr(0, 26), "41.7140 N, 72.7270 W to IO");
  EXPECT_EQ(RunCliWith({"batch", "--from", "home"}, "IO91\nIO92\n").status, 0);
  EXPECT_EQ(RunCliWith({"square", "home"}).out, "FN31pr\n");
  EXPECT_EQ(ReadStoredFile(), stored);

  WriteStoredFile("North\r\n 1\r\nFN31PR\r\n");
  EXPECT_NE(RunCliWith({"square", "home"})
                .err.find("DB.DAT is malformed (a line missing, a number that cannot be read, a point off "
                          "the globe, a grid line that is no square, or too long) (error 106)"),
            std::string::npos);
  WriteStoredFile(" 1e999\r\n 1\r\nFN31PR\r\n");
  EXPECT_EQ(RunCliWith({"square", "home"}).status, 1);
  WriteStoredFile(" 95\r\n 1\r\nFN31PR\r\n");  // edited by hand: off the globe
  EXPECT_NE(RunCliWith({"square", "home"}).err.find("error 106"), std::string::npos);
  // Broken files: no square on the grid line, a crash's zeros, one line end.
  const std::string broken_files[] = {" 1\r\n 2\r\nZZ99ZZ\r\n", " 1\r\n 2\r\nFN\r\n", std::string(58, '\0'),
                                      "\r\n"};
  for (const std::string& broken : broken_files) {
    WriteStoredFile(broken);
    const CliRun run = RunCliWith({"distance", "home", "FN31pr"});
    EXPECT_EQ(run.status, 1) << testing::PrintToString(broken);
    EXPECT_EQ(run.out, "") << testing::PrintToString(broken);
    EXPECT_NE(run.err.find("DB.DAT is malformed"), std::string::npos) << run.err;
  }

  // A FIFO in its place would block a plain open; it is refused at once.
  std::remove("DB.DAT");
  ASSERT_EQ(mkfifo("DB.DAT", 0600), 0);
  const CliRun fifo = RunCliWith({"square", "home"});
  EXPECT_EQ(fifo.status, 1);
  EXPECT_NE(fifo.err.find("not a regular file"), std::string::npos);
}

}  // namespace
