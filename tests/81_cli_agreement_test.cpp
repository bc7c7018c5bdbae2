// The two faces agree: on a seeded sample of points, squares and pairs, the screens driven in-process
// by their keys and gridcalc-cli show the same digits, refusals included.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid_arithmetic.h"
#include "core/number_text.h"
#include "screens/calc_state.h"
#include "screens/flows.h"
#include "tests/cli_harness.h"
#include "tests/fixtures.h"
#include "tests/screen_harness.h"

namespace {

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The text of a row between two columns (1-based, `end` excluded), trimmed.
std::string Cells(int row, int begin, int end = 81) {
  const std::string text = Row(row);
  if (static_cast<int>(text.size()) < begin) return "";
  return Trim(std::string_view(text).substr(begin - 1, end - begin));
}

// The text after `marker` up to `stop` on a row.
std::string After(int row, std::string_view marker, std::string_view stop) {
  const std::string text = Row(row);
  const std::size_t start = text.find(marker);
  if (start == std::string::npos) return "(no " + std::string(marker) + ")";
  const std::size_t from = start + marker.size();
  return text.substr(from, text.find(stop, from) - from);
}

// The box writes hemisphere words where the command line writes letters.
std::string Letters(std::string text) {
  for (const auto& [word, letter] : {std::pair{"North", "N"}, {"South", "S"}, {"West", "W"}, {"East", "E"}}) {
    const std::size_t at = text.find(word);
    if (at != std::string::npos) text.replace(at, std::string_view(word).size(), letter);
  }
  return Trim(text);
}

// A coordinate as a user types it on the screens (West positive there) and as the command line
// takes it (East positive); the same decimal text, so the same double.
struct Typed {
  std::string lat, lon_west, lon_east;
};

Typed RandomPoint(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
  const std::string lat_text = FixedText(lat(rng), 1, 4);
  const std::string lon_text = FixedText(lon(rng), 1, 4);
  const std::string east = lon_text.front() == '-' ? lon_text.substr(1) : "-" + lon_text;
  return {lat_text, lon_text, east};
}

std::string RandomSquare(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
  return GridOfPoint(lat(rng), lon(rng), rng() % 2 == 0 ? 4 : 6);
}

class CliAgreement : public ScreenTest {
 protected:
  bool RunOption(char option, void (*flow)(), const std::string& script, bool dms = false) {
    ResetCalcState();
    ResetConsole();
    CalcState.UseDms = dms;
    CalcState.Choice = static_cast<std::uint8_t>(option);
    keys.Type(script);
    return Run(flow);
  }

  // The report's distance and bearing lines as the command line's text writes them; or the refusal.
  std::string ReportedDistance(const std::string& from, const std::string& to) {
    if (Row(10).find("Cannot compute antipodal distances!") != std::string::npos) return "antipodal";
    if (Row(10).find("The distance is zero!") != std::string::npos) return "the distance is zero";
    return from + " to " + to + ": " + After(9, "Distance = ", " km") + " km (" + After(9, "km (", " miles") +
           " miles), bearings " + After(10, " = ", " degrees") + " and " + After(11, " = ", " degrees") +
           " degrees\n";
  }

  // What the command line shows, less the note of the exact geodesic that the screens do not write.
  static std::string Cli(const std::vector<std::string>& arguments) {
    CliRun run = RunCliWith(arguments);
    if (const std::size_t note = run.out.find(" (exact geodesic)"); note != std::string::npos)
      run.out.erase(note, 17);
    if (run.status == 0) return run.out;
    if (run.err.find("antipodal") != std::string::npos) return "antipodal";
    if (run.err.find("the distance is zero") != std::string::npos) return "the distance is zero";
    return "status " + std::to_string(run.status) + ": " + run.err;
  }
};

// Option 4 against `distance LAT LON LAT LON`, with the refusals and the 180th meridian among them.
TEST_F(CliAgreement, OptionFourAndDistanceBetweenCoordinates) {
  std::mt19937_64 rng(1304);
  std::vector<std::pair<Typed, Typed>> pairs;
  for (int i = 0; i < 60; ++i)
    pairs.emplace_back(RandomPoint(rng), RandomPoint(rng));
  pairs.push_back({{"0", "0", "0"}, {"0", "180", "-180"}});         // antipodal
  pairs.push_back({{"90", "10", "-10"}, {"90", "170", "-170"}});    // the same pole
  pairs.push_back({{"40", "75", "-75"}, {"40", "75", "-75"}});      // the same point
  pairs.push_back({{"40", "179", "-179"}, {"40", "-179", "179"}});  // across 180
  pairs.push_back({{"45", "90", "-90"}, {"46", "90", "-90"}});      // one meridian: 360.00
  pairs.push_back({{"10", "-180", "180"}, {"20", "30", "-30"}});    // -180 taken as 180
  for (const auto& [a, b] : pairs) {
    ASSERT_TRUE(RunOption('4', DistanceBetweenLatLons,
                          a.lat + "\r" + a.lon_west + "\r" + b.lat + "\r" + b.lon_west + "\rq"));
    const std::string screen = ReportedDistance(After(6, "QTH #1 = ", "\x01"), After(7, "QTH #2 = ", "\x01"));
    EXPECT_EQ(Cli({"distance", a.lat, a.lon_east, b.lat, b.lon_east}), screen)
        << a.lat << " " << a.lon_west << " to " << b.lat << " " << b.lon_west;
  }
}

// Option 2 against `distance home LAT LON`: the stored coordinates as point 1.
TEST_F(CliAgreement, OptionTwoAndDistanceFromHome) {
  WriteStoredFile(kFn31prFile);
  std::mt19937_64 rng(1302);
  std::vector<Typed> points = {{"41.714", "72.727", "-72.727"}, {"-41.714", "-107.273", "107.273"}};
  for (int i = 0; i < 30; ++i)
    points.push_back(RandomPoint(rng));
  for (const Typed& p : points) {
    ASSERT_TRUE(RunOption('2', DistanceFromYourLatLon, p.lat + "\r" + p.lon_west + "\rq"));
    const std::string screen = ReportedDistance(After(6, "QTH #1 = ", "\x01"), After(7, "QTH #2 = ", "\x01"));
    EXPECT_EQ(Cli({"distance", "home", p.lat, p.lon_east}), screen) << p.lat << " " << p.lon_west;
  }
}

// Option 3 against `distance GRID GRID`.
TEST_F(CliAgreement, OptionThreeAndDistanceBetweenSquares) {
  std::mt19937_64 rng(1303);
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"FN31PR", "IO91"}, {"FN31", "FN32"}, {"JJ00", "JJ00"}, {"AA00AA", "RR99XX"}};
  for (int i = 0; i < 60; ++i)
    pairs.emplace_back(RandomSquare(rng), RandomSquare(rng));
  for (const auto& [a, b] : pairs) {
    ASSERT_TRUE(RunOption('3', DistanceBetweenGrids, a + "\r" + b + "\rq"));
    const std::string screen = ReportedDistance(After(7, "From ", " to "), After(7, " to ", ":"));
    EXPECT_EQ(Cli({"distance", a, b}), screen) << a << " to " << b;
  }
}

// Option 5 against `square LAT LON`.
TEST_F(CliAgreement, OptionFiveAndSquare) {
  std::mt19937_64 rng(1305);
  std::vector<Typed> points = {
      {"90", "180", "-180"}, {"-90", "0", "0"}, {"42", "71", "-71"}, {"0", "-180", "180"}};
  for (int i = 0; i < 60; ++i)
    points.push_back(RandomPoint(rng));
  for (const Typed& p : points) {
    ASSERT_TRUE(RunOption('5', GridOfLatLon, p.lat + "\r" + p.lon_west + "\rq"));
    EXPECT_EQ(Cli({"square", p.lat, p.lon_east}), After(6, "Grid Square ", " ") + "\n")
        << p.lat << " " << p.lon_west;
  }
}

// Option 6 against `centre GRID`, in decimal degrees and in degrees/minutes/seconds.
TEST_F(CliAgreement, OptionSixAndCentre) {
  std::mt19937_64 rng(1306);
  std::vector<std::string> squares = {"JJ00AA", "AA00", "RR99", "AJ01AA", "IA80XA", "FN31PR", "FN31"};
  for (int i = 0; i < 40; ++i)
    squares.push_back(RandomSquare(rng));
  for (const std::string& square : squares) {
    for (bool dms : {false, true}) {
      ASSERT_TRUE(RunOption('6', LatLonOfGrid, square + "\rq", dms));
      const bool narrow = square.size() == 4 && !dms;
      const std::string box = "square  " + After(6, "Grid Square ", " ") + "\n" + "centre  " +
                              Letters(Cells(10, 30, 53)) + "  " + Letters(Cells(11, 30, 53)) + "\n" +
                              "north   " + Letters(Cells(5, 59)) + "\n" + "south   " +
                              Letters(Cells(14, 59)) + "\n" + "west    " +
                              Letters(Cells(16, narrow ? 18 : 16, narrow ? 51 : 49)) + "\n" + "east    " +
                              Letters(Cells(16, narrow ? 51 : 49)) + "\n";
      std::vector<std::string> arguments = {"centre", square};
      if (dms) arguments.push_back("--dms");
      EXPECT_EQ(Cli(arguments), box) << square << (dms ? " dms" : "");
    }
  }
}

}  // namespace
