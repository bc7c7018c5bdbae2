// gridcalc-cli grids over whole logs: a small log of the cases loggers get wrong, read as ADI and as
// ADX alike; bad records named; an unreadable log; the VUCC award's rules named by record; --missing;
// and a generated log of 100,000 contacts against a count of its own written here, from what the
// generator put into each record rather than from reading it back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/cli_harness.h"

namespace {

// One ADI record of the given fields.
std::string Record(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string text;
  for (const auto& [name, value] : fields)
    text += "<" + name + ":" + std::to_string(value.size()) + ">" + value + " ";
  return text + "<EOR>\n";
}

// The cases: lines and corners, 6-character VUCC_GRIDS, fields A and R, a band from FREQ only,
// satellites apart, each confirmation, one square worked again and again, and bad records.
const std::vector<std::vector<std::pair<std::string, std::string>>> kCases = {
    {{"CALL", "K1A"}, {"BAND", "2m"}, {"GRIDSQUARE", "FN31pr"}, {"LOTW_QSL_RCVD", "Y"}},
    {{"CALL", "K1B"}, {"BAND", "2M"}, {"GRIDSQUARE", "FN31"}, {"QSL_RCVD", "Y"}},            // FN31 again
    {{"CALL", "K1C"}, {"BAND", "2m"}, {"GRIDSQUARE", "fn31ab"}, {"EQSL_QSL_RCVD", "Y"}},     // and again
    {{"CALL", "K1D"}, {"BAND", "2m"}, {"VUCC_GRIDS", "EN98,FN08"}, {"QSL_RCVD", "Y"}},       // a line
    {{"CALL", "K1E"}, {"BAND", "2m"}, {"VUCC_GRIDS", "FN20xx,FN21xa,FN30ax,FN31aa"}},        // a corner
    {{"CALL", "K1F"}, {"FREQ", "144.174"}, {"GRIDSQUARE", "AA00"}, {"LOTW_QSL_RCVD", "N"}},  // field A
    {{"CALL", "K1G"}, {"FREQ", "50.313"}, {"GRIDSQUARE", "RR99"}, {"EQSL_QSL_RCVD", "Y"}},   // field R
    {{"CALL", "K1H"}, {"FREQ", "50.313"}, {"GRIDSQUARE", "JO"}},                             // a field only
    {{"CALL", "K1I"}, {"BAND", "70cm"}, {"PROP_MODE", "SAT"}, {"GRIDSQUARE", "DM79"}, {"LOTW_QSL_RCVD", "Y"}},
    {{"CALL", "K1J"}, {"BAND", "2m"}, {"PROP_MODE", "SAT"}, {"GRIDSQUARE", "EM10"}},
    {{"CALL", "K1K"}, {"BAND", "6m"}, {"LAT", "N041 42.870"}, {"LON", "W072 43.638"}, {"QSL_RCVD", "V"}},
    {{"CALL", "K1L"}, {"BAND", "6m"}, {"GRIDSQUARE", "FN31"}, {"VUCC_GRIDS", "FN31,FN41"}},
    // Bad: no location, an impossible square, no band, a band that is none.
    {{"CALL", "K1M"}, {"BAND", "2m"}},
    {{"CALL", "K1N"}, {"BAND", "2m"}, {"GRIDSQUARE", "FZ31"}},
    {{"CALL", "K1O"}, {"GRIDSQUARE", "FN31"}},
    {{"CALL", "K1P"}, {"BAND", "2 m"}, {"FREQ", "100"}, {"GRIDSQUARE", "FN31"}},
};

std::string CasesAdi() {
  std::string log = "made for a test <EOH>\n";
  for (const auto& fields : kCases)
    log += Record(fields);
  return log;
}

std::string CasesAdx() {
  std::string log = "<?xml version=\"1.0\"?>\n<ADX><HEADER></HEADER><RECORDS>\n";
  for (const auto& fields : kCases) {
    log += "<RECORD>";
    for (const auto& [name, value] : fields)
      log += "<" + name + ">" + value + "</" + name + ">";
    log += "</RECORD>\n";
  }
  return log + "</RECORDS></ADX>\n";
}

const char* const kCasesJson =
    "{\"band\":\"6m\",\"squares_worked\":3,\"squares_confirmed\":2,\"fields_worked\":3}\n"
    "{\"band\":\"2m\",\"squares_worked\":7,\"squares_confirmed\":3,\"fields_worked\":3}\n"
    "{\"band\":\"SAT\",\"squares_worked\":2,\"squares_confirmed\":1,\"fields_worked\":2}\n";

TEST(CliGrids, TheCasesLoggersGetWrongAsAdiAndAsAdx) {
  for (const std::string& log : {CasesAdi(), CasesAdx()}) {
    const CliRun run = RunCliWith({"--format", "json", "grids"}, log);
    EXPECT_EQ(run.status, 1);  // bad records
    EXPECT_EQ(run.out, kCasesJson);
    EXPECT_EQ(run.err,
              "gridcalc-cli: record 13: no location (GRIDSQUARE, VUCC_GRIDS or LAT/LON)\n"
              "gridcalc-cli: record 14: GRIDSQUARE: \"FZ31\" is not a grid square\n"
              "gridcalc-cli: record 15: no band (BAND or FREQ)\n"
              "gridcalc-cli: record 16: BAND: \"2 m\" is not an ADIF band\n"
              "gridcalc-cli: grids: 16 records read, 12 counted, 0 on other bands or modes, 4 bad\n");
  }
}

TEST(CliGrids, ConfirmationsByKindAndOneBand) {
  struct Case {
    std::vector<std::string> options;
    const char* out;
  } const cases[] = {
      {{"--confirmed", "lotw"}, "2m\t7\t1\t3\n"},  // FN31 by LoTW; AA00's N is no confirmation
      {{"--confirmed", "card"}, "2m\t7\t3\t3\n"},  // FN31 and the line EN98, FN08
      {{"--confirmed", "eqsl"}, "2m\t7\t1\t3\n"},
      {{"--confirmed", "any"}, "2m\t7\t3\t3\n"},
      {{"--confirmed", "any", "--mode", "FT8"}, "2m\t0\t0\t0\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"--format", "tsv", "grids", "--band", "2m"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCliWith(arguments, CasesAdi());
    EXPECT_EQ(run.out, c.out) << c.options[1];
  }
  const CliRun six =
      RunCliWith({"--format", "tsv", "grids", "--band", "6M", "--confirmed", "card"}, CasesAdi());
  EXPECT_EQ(six.out, "6m\t3\t1\t3\n");  // FN31 by a V card; RR99 only by eQSL
  const CliRun satellite = RunCliWith({"--format", "tsv", "grids", "--band", "sat"}, CasesAdi());
  EXPECT_EQ(satellite.out, "SAT\t2\t1\t2\n");
}

TEST(CliGrids, ModesAndTheTextTable) {
  const std::string log =
      "<EOH>\n" + Record({{"BAND", "6m"}, {"MODE", "FT8"}, {"GRIDSQUARE", "FN31"}}) +
      Record({{"BAND", "6m"}, {"MODE", "MFSK"}, {"SUBMODE", "FT4"}, {"GRIDSQUARE", "FN32"}}) +
      Record({{"BAND", "6m"}, {"MODE", "SSB"}, {"GRIDSQUARE", "FN33"}, {"QSL_RCVD", "Y"}});
  const CliRun ft8 = RunCliWith({"--format", "tsv", "grids", "--mode", "ft8"}, log);
  EXPECT_EQ(ft8.status, 0);
  EXPECT_EQ(ft8.out, "6m\t1\t0\t1\n");
  EXPECT_EQ(ft8.err, "gridcalc-cli: grids: 3 records read, 1 counted, 2 on other bands or modes, 0 bad\n");
  EXPECT_EQ(RunCliWith({"--format", "tsv", "grids", "--mode", "FT4"}, log).out, "6m\t1\t0\t1\n");
  const CliRun text = RunCliWith({"grids"}, log);
  EXPECT_EQ(text.out,
            "band    squares worked  squares confirmed  fields worked\n"
            "6m                   3                  1              1\n");
}

TEST(CliGrids, AnUnreadableLogAndBadOptions) {
  const CliRun missing = RunCliWith({"grids", "/nonexistent/log.adi"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "gridcalc-cli: /nonexistent/log.adi: No such file or directory\n");
  const CliRun broken = RunCliWith({"grids"}, "<?xml version=\"1.0\"?><ADX><RECORDS><RECORD></ADX>");
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.out, "");
  EXPECT_NE(broken.err.find("standard input: "), std::string::npos) << broken.err;
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"grids", "--band", "2 m"},
                                                    {"grids", "--band", "4m", "--award", "vucc"},
                                                    {"grids", "--missing", "nan"},
                                                    {"grids", "--missing", "-1"},
                                                    {"grids", "--award", "dxcc"},
                                                    {"grids", "--confirmed", "yes"}})
    EXPECT_EQ(RunCliWith(arguments, CasesAdi()).status, 2) << arguments[1] << " " << arguments[2];
}

TEST(CliGrids, TheAwardsRulesNameTheContactsNotCredited) {
  const std::string home = "FN31pr", far = "FN34pr";  // 333 km north
  const std::string log =
      "<EOH>\n" +
      Record({{"BAND", "6m"}, {"GRIDSQUARE", "FN42"}, {"MY_GRIDSQUARE", home}, {"QSL_RCVD", "Y"}}) +
      Record({{"BAND", "6m"}, {"GRIDSQUARE", "FN43"}, {"MY_GRIDSQUARE", far}, {"QSL_RCVD", "Y"}}) +
      Record({{"BAND", "6m"}, {"GRIDSQUARE", "FN44"}, {"MY_GRIDSQUARE", far}, {"QSL_RCVD", "Y"}}) +
      Record({{"BAND", "6m"}, {"GRIDSQUARE", "FN45"}, {"MY_GRIDSQUARE", home}, {"QSL_RCVD", "Y"}}) +
      Record({{"BAND", "6m"}, {"GRIDSQUARE", "FN46"}, {"MY_GRIDSQUARE", home}, {"QSO_DATE", "19821231"}}) +
      Record({{"BAND", "6m"}, {"GRIDSQUARE", "FN47"}, {"QSO_DATE", "19830101"}}) +
      Record({{"BAND", "4m"}, {"GRIDSQUARE", "FN48"}, {"MY_GRIDSQUARE", home}}) +
      Record(
          {{"BAND", "13cm"}, {"GRIDSQUARE", "FN31"}, {"MY_LAT", "N041 42.000"}, {"MY_LON", "W072 43.000"}}) +
      Record(
          {{"BAND", "13cm"}, {"GRIDSQUARE", "FN32"}, {"MY_LAT", "N041 42.100"}, {"MY_LON", "W072 43.000"}}) +
      Record(
          {{"BAND", "13cm"}, {"GRIDSQUARE", "FN33"}, {"MY_LAT", "N041 42.200"}, {"MY_LON", "W072 43.000"}});
  const CliRun run = RunCliWith({"--format", "json", "grids", "--award", "vucc"}, log);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(
      run.out,
      "{\"band\":\"6m\",\"squares_worked\":3,\"squares_confirmed\":2,\"fields_worked\":1,\"threshold\":100,"
      "\"needed\":98}\n"
      "{\"band\":\"13cm\",\"squares_worked\":2,\"squares_confirmed\":0,\"fields_worked\":1,\"threshold\":10,"
      "\"needed\":10}\n");
  // A tenth of a minute of latitude is 185 m: the third place is 370 m from the first.
  EXPECT_EQ(
      run.err,
      "gridcalc-cli: record 5: QSO_DATE 19821231 is before 1983-01-01: VUCC does not credit it\n"
      "gridcalc-cli: records 2-3: 6m from FN34pr, 333.292 km from FN31pr: VUCC does not credit it (places "
      "no more than 200 km apart)\n"
      "gridcalc-cli: record 10: 13cm from FN31pq, 0.370 km from FN31pq: VUCC does not credit it (one "
      "place, a circle 300 m across)\n"
      "gridcalc-cli: 6m: 1 contact says nothing of where it was made from (MY_GRIDSQUARE, MY_LAT/MY_LON; "
      "or --from): counted without the VUCC rule on where the operator stood\n"
      "gridcalc-cli: grids: 10 records read, 5 counted, 1 on other bands or modes, 1 before 1983 and 3 "
      "beyond the limit on where the operator stood, which VUCC does not credit, 0 bad\n");
  // Measured from the station given, the other place is the one not credited.
  const CliRun from =
      RunCliWith({"--format", "tsv", "grids", "--award", "vucc", "--band", "6m", "--from", far}, log);
  EXPECT_EQ(from.out, "6m\t3\t2\t1\t100\t98\n");  // FN43, FN44 and FN47 (from --from now)
  EXPECT_NE(from.err.find("records 1, 4: 6m from FN31pr"), std::string::npos) << from.err;
}

TEST(CliGrids, MissingSquaresNearestFirst) {
  const std::string log = "<EOH>\n" + Record({{"BAND", "2m"}, {"GRIDSQUARE", "FN31"}}) +
                          Record({{"BAND", "2m"}, {"GRIDSQUARE", "FN30"}});
  const CliRun run = RunCliWith({"--format", "json", "grids", "--missing", "200", "--from", "FN31"}, log);
  EXPECT_EQ(run.status, 0);
  const nlohmann::json band = nlohmann::json::parse(run.out);
  EXPECT_EQ(band["squares_worked"], 2);
  std::vector<std::string> squares;
  double last_km = 0;
  for (const nlohmann::json& square : band["missing"]) {
    squares.push_back(square["square"]);
    EXPECT_LE(last_km, square["km"].get<double>());
    last_km = square["km"];
    // Each as `distance` gives it from the station to the square.
    const nlohmann::json distance = nlohmann::json::parse(
        RunCliWith({"--format", "json", "distance", "FN31", square["square"].get<std::string>()}).out);
    EXPECT_EQ(square["km"], distance["km"]) << square;
    EXPECT_EQ(square["bearing"], distance["bearing"]) << square;
  }
  // A degree north is 111 km, two degrees east or west 167, both 200.3: FN30 and FN31 are worked.
  EXPECT_EQ(squares, (std::vector<std::string>{"FN32", "FN21", "FN41", "FN22", "FN42"}));
  EXPECT_LE(last_km, 200);

  // The station's own square, unworked, is at 0 km with no bearing.
  const char* const own =
      "{\"band\":\"2m\",\"squares_worked\":1,\"squares_confirmed\":0,\"fields_worked\":1,\"missing\":[{"
      "\"square\":\"FN32\",\"km\":0.0,\"bearing\":null}]}\n";
  const std::string one =
      "<EOH>\n" + Record({{"BAND", "2m"}, {"GRIDSQUARE", "FN31"}, {"MY_GRIDSQUARE", "FN32"}});
  EXPECT_EQ(RunCliWith({"--format", "json", "grids", "--missing", "10", "--from", "FN32"}, one).out, own);
  // Without --from (and no home here), from where the log's contacts were made.
  EXPECT_EQ(RunCliWith({"--format", "json", "grids", "--missing", "10"}, one).out, own);
  // For people: the band's line, then its missing squares below it.
  const std::string confirmed =
      "<EOH>\n" + Record({{"BAND", "2m"}, {"GRIDSQUARE", "FN31"}, {"QSL_RCVD", "Y"}});
  EXPECT_EQ(RunCliWith({"grids", "--award", "vucc", "--missing", "120", "--from", "FN31"}, confirmed).out,
            "band    squares worked  squares confirmed  fields worked  VUCC needs  still needed\n"
            "2m                   1                  1              1         100            99\n"
            "  2 squares not worked within 120 km, nearest first:\n"
            "  FN30     111.054 km  bearing 180.00\n"
            "  FN32     111.073 km  bearing 360.00\n");
  const CliRun nowhere = RunCliWith({"grids", "--missing", "10"}, log);
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_NE(nowhere.err.find("--missing: no station to measure from"), std::string::npos) << nowhere.err;
}

// A square by its column (0 to 179, west to east) and row (0 to 179, south to north), written here
// from the definition of the locator.
std::string SquareName(int column, int row) {
  return {static_cast<char>('A' + column / 10), static_cast<char>('A' + row / 10),
          static_cast<char>('0' + column % 10), static_cast<char>('0' + row % 10)};
}

// An ADIF location of a coordinate, "N041 42.870".
std::string AdifLocation(double value, bool latitude) {
  const char letter = latitude ? (value < 0 ? 'S' : 'N') : (value < 0 ? 'W' : 'E');
  // In thousandths of a minute first, so that 59.9996 is the next degree, never 60.000 minutes.
  const long long thousandths = std::llround(std::fabs(value) * 60000);
  char text[32];
  std::snprintf(text, sizeof text, "%c%03lld %02lld.%03lld", letter, thousandths / 60000,
                thousandths / 1000 % 60, thousandths % 1000);
  return text;
}

TEST(CliGrids, AGeneratedLogAgainstAnIndependentCount) {
  struct Band {
    const char* name;
    const char* freq;
  } const bands[] = {
      {"10m", "28.074"}, {"6m", "50.313"}, {"2m", "144.174"}, {"70cm", "432.065"}, {"23cm", "1296.2"}};
  constexpr int kBands = 5, kSatellite = 5;  // the satellite column after the bands
  constexpr int kContacts = 100000;
  std::mt19937 random(29);
  std::uniform_int_distribution<int> percent(0, 99), any_band(0, kBands - 1);
  // A few thousand squares, so that squares are worked again and again; fields A and R included.
  std::uniform_int_distribution<int> column_of(0, 178), row_of(0, 178), near_column(40, 100),
      near_row(120, 150);

  std::map<int, std::set<std::pair<int, int>>> worked;
  std::map<int, std::map<std::pair<int, int>, int>> confirmed;  // bits: 1 LoTW, 2 card, 4 eQSL
  std::map<int, std::set<std::pair<int, int>>> fields;
  std::size_t bad = 0;
  std::string log = "generated <EOH>\n";
  for (int i = 0; i < kContacts; ++i) {
    std::vector<std::pair<std::string, std::string>> fields_of_record{{"CALL", "K" + std::to_string(i)}};
    const int band = any_band(random);
    const bool satellite = percent(random) < 5;
    const int column_kind = satellite ? kSatellite : band;
    if (percent(random) < 30)
      fields_of_record.emplace_back("FREQ", bands[band].freq);
    else
      fields_of_record.emplace_back("BAND", bands[band].name);
    if (satellite) fields_of_record.emplace_back("PROP_MODE", "SAT");
    const bool wide = percent(random) < 10;
    const int column = wide ? column_of(random) : near_column(random),
              row = wide ? row_of(random) : near_row(random);
    std::vector<std::pair<int, int>> squares;
    const int kind = percent(random);
    if (kind < 2) {
      ++bad;  // no location
      log += Record(fields_of_record);
      continue;
    } else if (kind < 45) {
      fields_of_record.emplace_back("GRIDSQUARE", SquareName(column, row));
      squares.emplace_back(column, row);
    } else if (kind < 65) {
      fields_of_record.emplace_back("GRIDSQUARE", SquareName(column, row) + "mk");
      squares.emplace_back(column, row);
    } else if (kind < 72) {
      fields_of_record.emplace_back("GRIDSQUARE", SquareName(column, row).substr(0, 2));
      fields[column_kind].emplace(column / 10, row / 10);
    } else if (kind < 80) {
      fields_of_record.emplace_back("VUCC_GRIDS",
                                    SquareName(column, row) + "," + SquareName(column + 1, row));
      squares = {{column, row}, {column + 1, row}};
    } else if (kind < 85) {
      fields_of_record.emplace_back(
          "VUCC_GRIDS", SquareName(column, row) + "xx," + SquareName(column, row + 1) + "xa," +
                            SquareName(column + 1, row) + "ax," + SquareName(column + 1, row + 1) + "aa");
      squares = {{column, row}, {column + 1, row}, {column, row + 1}, {column + 1, row + 1}};
    } else {
      // Inside the square, off its edges.
      const double lat = -90 + row + 0.1 + 0.8 * percent(random) / 100.0;
      const double lon = -180 + 2 * column + 0.1 + 1.8 * percent(random) / 100.0;
      fields_of_record.emplace_back("LAT", AdifLocation(lat, true));
      fields_of_record.emplace_back("LON", AdifLocation(lon, false));
      squares.emplace_back(column, row);
    }
    int bits = 0;
    if (percent(random) < 30) {
      fields_of_record.emplace_back("LOTW_QSL_RCVD", "Y");
      bits |= 1;
    }
    if (percent(random) < 15) {
      fields_of_record.emplace_back("QSL_RCVD", "Y");
      bits |= 2;
    } else if (percent(random) < 10) {
      fields_of_record.emplace_back("QSL_RCVD", "R");  // requested, not received
    }
    if (percent(random) < 20) {
      fields_of_record.emplace_back("EQSL_QSL_RCVD", "Y");
      bits |= 4;
    }
    for (const auto& square : squares) {
      worked[column_kind].insert(square);
      confirmed[column_kind][square] |= bits;
      fields[column_kind].emplace(square.first / 10, square.second / 10);
    }
    log += Record(fields_of_record);
  }

  const char* const names[] = {"10m", "6m", "2m", "70cm", "23cm", "SAT"};
  for (const auto& [confirmation, mask] :
       {std::pair<const char*, int>{"any", 7}, {"lotw", 1}, {"card", 2}, {"eqsl", 4}}) {
    std::string expected;
    for (int kind = 0; kind <= kSatellite; ++kind) {
      std::size_t confirmed_squares = 0;
      for (const auto& [square, bits] : confirmed[kind])
        if ((bits & mask) != 0) ++confirmed_squares;
      expected += std::string(names[kind]) + "\t" + std::to_string(worked[kind].size()) + "\t" +
                  std::to_string(confirmed_squares) + "\t" + std::to_string(fields[kind].size()) + "\n";
    }
    const CliRun run = RunCliWith({"--format", "tsv", "grids", "--confirmed", confirmation}, log);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, expected) << confirmation;
    EXPECT_NE(run.err.find(", " + std::to_string(bad) + " bad\n"), std::string::npos)
        << bad << " bad records expected";
  }
}

}  // namespace
