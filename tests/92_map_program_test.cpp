// gridcalc-map itself: the three formats of one map, each readable (the SVG by expat, the PDF by
// pdfinfo) and agreeing in the legend; its targets and its refusals.
#include <expat.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/fixtures.h"
#include "tests/map_harness.h"

namespace {

// The text goes in as one final chunk, so an element left open or an empty text counts as an error
// too. The result is stored first because the parser must still be freed.
bool ParsesAsXml(const std::string& text) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  const bool good = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return good;
}

TEST(MapProgram, TheThreeFormatsOfOneMapAgreeInTheLegend) {
  ScratchDirectory scratch;
  nlohmann::json legends[3];
  const char* const names[] = {"map.svg", "map.pdf", "map.png"};
  for (int i = 0; i < 3; ++i) {
    // The single quotes keep the latitude and longitude together as one target; the legend shows
    // the point without them.
    const MapRun run =
        RunMapProgram(std::string("--from FN31pr JO62 '-33.87 151.21' --size 800 --long-path -o ") +
                          names[i] + " --format json",
                      scratch.path());
    // A failed run ends the test here with its error text, before the parser can throw on output
    // that is not JSON.
    ASSERT_EQ(run.status, 0) << run.err;
    legends[i] = nlohmann::json::parse(run.out);
  }
  // Parsed values are compared, so spacing and key order do not matter. The three runs differ in
  // their -o name, so a legend that named its file or format would fail here.
  EXPECT_EQ(legends[0], legends[1]);
  EXPECT_EQ(legends[0], legends[2]);
  const nlohmann::json& legend = legends[0];
  EXPECT_EQ(legend["size"]["width"], 800);
  ASSERT_EQ(legend["targets"].size(), 2u);
  // The distance command's own digits.
  EXPECT_EQ(legend["targets"][0]["point"], "JO62");
  // Compared exactly: a legend that carried more decimals than these would not be equal.
  EXPECT_EQ(legend["targets"][0]["km"], 6222.091);
  EXPECT_EQ(legend["targets"][0]["bearing"], 47.24);
  EXPECT_EQ(legend["targets"][1]["point"], "-33.87 151.21");

  EXPECT_TRUE(ParsesAsXml(ReadWholeFile(scratch.path() + "/map.svg")));
  const std::string png = ReadWholeFile(scratch.path() + "/map.png");
  // The eight bytes of the PNG signature. A shorter file gives a shorter string and fails the
  // comparison.
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const std::string info_path = scratch.path() + "/pdfinfo";
  ASSERT_EQ(std::system(("pdfinfo '" + scratch.path() + "/map.pdf' >'" + info_path + "' 2>&1").c_str()), 0);
  std::string info;  // blanks squeezed: pdfinfo aligns its values
  // A blank is dropped when the last character kept is a blank, so "Pages:      1" becomes "Pages:
  // 1"; line ends stay.
  for (const char ch : ReadWholeFile(info_path))
    if (ch != ' ' || info.empty() || info.back() != ' ') info += ch;
  EXPECT_NE(info.find("Pages: 1"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size: 800 x 800 pts"), std::string::npos) << info;
}

TEST(MapProgram, APageIsItsSizeInPoints) {
  ScratchDirectory scratch;
  const MapRun run = RunMapProgram("--from JO62 --page A4 -o map.pdf --format json", scratch.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json legend = nlohmann::json::parse(run.out);
  // A4 is 210 x 297 mm, and a point is 1/72 inch: 210 / 25.4 * 72 = 595.28 and 297 / 25.4 * 72 =
  // 841.89.
  EXPECT_NEAR(legend["size"]["width"].get<double>(), 595.28, 0.01);
  EXPECT_NEAR(legend["size"]["height"].get<double>(), 841.89, 0.01);
  // The status of a pipeline is that of its last command, so 0 means that grep found the name.
  ASSERT_EQ(std::system(("pdfinfo '" + scratch.path() + "/map.pdf' | grep -q 'A4'").c_str()), 0);
}

TEST(MapProgram, HomeIsTheDefaultCentre) {
  ScratchDirectory scratch;
  // The file has to be in the run's directory before the first run, which gives no --from.
  WriteWholeFile(scratch.path() + "/DB.DAT", kFn31prFile);
  const MapRun home = RunMapProgram("JO62 -o home.png --size 400 --format json", scratch.path());
  ASSERT_EQ(home.status, 0) << home.err;
  const MapRun given =
      RunMapProgram("--from '41.714 -72.727' JO62 -o given.png --size 400 --format json", scratch.path());
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(home.out, given.out);
  // Not the 6222.091 km of the first test: the centre here is the stored 41.714 -72.727, not the
  // point that FN31pr stands for.
  EXPECT_EQ(nlohmann::json::parse(home.out)["targets"][0]["km"], 6224.375);
}

TEST(MapProgram, RefusesWhatItCannotDraw) {
  ScratchDirectory scratch;
  // Status 2 goes with a bad option value or file ending, 1 with a point or a file that fails. No
  // log.adi exists here, so the last case also shows that a bad band is reported ahead of a
  // missing log.
  const struct {
    const char* arguments;
    int status;
    const char* message;
  } cases[] = {
      {"--from FN31pr -o map.gif", 2, "must end in .svg, .pdf or .png"},
      {"--from FN31pr --rings 0,10 -o map.png", 2, "--rings"},
      {"--from FN31pr XX99 -o map.png", 1, "XX99"},
      {"--from FN31pr FN31pr -o map.png", 1, "the distance is zero"},
      {"-o map.png", 1, "DB.DAT"},
      {"--from FN31pr -o /nonexistent/map.png", 1, "/nonexistent/map.png"},
      {"--from FN31pr --adif log.adi --band 21m -o map.png", 2, "--band 21m: not a band"},
  };
  for (const auto& entry : cases) {
    const MapRun run = RunMapProgram(entry.arguments, scratch.path());
    // EXPECT rather than ASSERT, so one wrong case does not hide those after it.
    EXPECT_EQ(run.status, entry.status) << entry.arguments << ": " << run.err;
    EXPECT_NE(run.err.find(entry.message), std::string::npos) << entry.arguments << ": " << run.err;
  }
}

}  // namespace

namespace {

// The number in each ADIF tag is the length of its value and must change with it: "S033 52.200" is
// 11 characters.
TEST(MapProgram, ALogsContactsAndWorkedSquaresAreCounted) {
  ScratchDirectory scratch;
  // A square (twice: two contacts at one place), a square with its extension, LAT/LON alone, a station on a
  // line (VUCC_GRIDS), one with no location, one whose square is none, a field alone.
  WriteWholeFile(scratch.path() + "/log.adi",
                 "Test log<eoh>\n"
                 "<call:4>W1AW <gridsquare:6>FN31pr <band:3>20m <eor>\n"
                 "<call:4>W1XX <gridsquare:6>FN31PR <band:3>20m <eor>\n"
                 "<call:4>JA1A <gridsquare:8>PM95ab12 <gridsquare_ext:2>CD <band:3>20M <eor>\n"
                 "<call:4>VK2A <lat:11>S033 52.200 <lon:11>E151 12.600 <band:3>15m <eor>\n"
                 "<call:4>W5XX <vucc_grids:9>EM10,EM11 <band:2>6m <eor>\n"
                 "<call:4>K0NO <band:2>6m <eor>\n"
                 "<call:4>K0BD <gridsquare:4>ZZ99 <band:2>6m <eor>\n"
                 "<call:3>ZL1 <gridsquare:2>RF <band:3>20m <eor>\n");
  // Without a band, six of the eight records have a place. Their squares are FN31, PM95, QF56
  // (from LAT/LON), EM10 and EM11; RF adds a fifth field but no square. On 20m the two FN31
  // contacts, PM95 and RF give 4, 2 and 3. Bands match in either case, in the log (20M) and in the
  // option (6M).
  const struct {
    const char* band;
    int contacts, squares, fields;
  } cases[] = {{"", 6, 5, 5}, {"--band 20m", 4, 2, 3}, {"--band 6M", 1, 2, 1}, {"--band 2m", 0, 0, 0}};
  for (const auto& entry : cases) {
    const MapRun run = RunMapProgram(
        std::string("--from IO91wm --adif log.adi ") + entry.band + " -o map.png --size 400 --format json",
        scratch.path());
    // Holds for 2m as well: a band without contacts is no error.
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json legend = nlohmann::json::parse(run.out);
    EXPECT_EQ(legend["contacts"], entry.contacts) << entry.band;
    EXPECT_EQ(legend["squares"], entry.squares) << entry.band;
    EXPECT_EQ(legend["fields"], entry.fields) << entry.band;
  }
  // The record that names no square is reported with its number; the map is drawn all the same.
  const MapRun run = RunMapProgram("--from IO91wm --adif log.adi -o map.png --size 400", scratch.path());
  EXPECT_EQ(run.status, 0);
  // K0BD is the seventh record; the header before <eoh> is not counted.
  EXPECT_NE(run.err.find("record 7: GRIDSQUARE: \"ZZ99\" is not a grid square"), std::string::npos)
      << run.err;
  // A log that cannot be read is a failure of the run, while --band without --adif is a usage
  // error.
  EXPECT_EQ(RunMapProgram("--from IO91wm --adif missing.adi -o map.png", scratch.path()).status, 1);
  EXPECT_EQ(RunMapProgram("--from IO91wm --band 20m -o map.png", scratch.path()).status, 2);
}

}  // namespace
