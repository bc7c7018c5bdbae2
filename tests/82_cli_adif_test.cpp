// gridcalc-cli adif over whole logs: the corpus comes back byte for byte once the added fields are
// taken out; the distances are `distance`'s; the peers' faults show; bad records are copied and named.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/grid_arithmetic.h"
#include "core/number_text.h"
#include "tests/cli_harness.h"

namespace {

std::string ReadCorpus(const std::string& name) {
  std::ifstream file(std::string(GRIDCALC_ADIF_CORPUS) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool StartsWithName(const std::string& text, std::size_t at, std::string_view name) {
  if (text.size() - std::min(text.size(), at) < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != name[i]) return false;
  return true;
}

std::size_t SkipBlanks(const std::string& text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
    ++at;
  return at;
}

std::size_t SkipNumber(const std::string& text, std::size_t at) {
  const std::size_t start = at;
  while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.'))
    ++at;
  return at > start ? at : std::string::npos;
}

// The end of an added field at `at` (ADI "<distance:6>5429.6" and the blanks after it, or ADX the
// blanks before "<DISTANCE>5429.6</DISTANCE>"), or npos.
std::size_t AddedFieldEnd(const std::string& text, std::size_t at, bool xml, const char* name) {
  if (xml) {
    std::size_t i = SkipBlanks(text, at);
    const std::string open = std::string("<") + name + ">", close = std::string("</") + name + ">";
    if (!StartsWithName(text, i, open)) return std::string::npos;
    i = SkipNumber(text, i + open.size());
    return i != std::string::npos && StartsWithName(text, i, close) ? i + close.size() : std::string::npos;
  }
  const std::string open = std::string("<") + name + ":";
  if (!StartsWithName(text, at, open)) return std::string::npos;
  std::size_t i = SkipNumber(text, at + open.size());
  if (i == std::string::npos || text[i] != '>') return std::string::npos;
  i = SkipNumber(text, i + 1);
  return i == std::string::npos ? i : SkipBlanks(text, i);
}

// The output without the fields adif adds: DISTANCE and ANT_AZ, with their blank text, where they
// stand at the end of a record (before <EOR>, or last in an ADX RECORD).
std::string WithoutAddedFields(const std::string& text, std::size_t& removed) {
  removed = 0;
  std::string result;
  for (std::size_t i = 0; i < text.size();) {
    bool taken = false;
    for (const bool xml : {false, true}) {
      for (const char* name : {"distance", "ant_az"}) {
        std::size_t end = AddedFieldEnd(text, i, xml, name);
        if (end == std::string::npos) continue;
        // Only at the end of the record: perhaps an ANT_AZ, then the record's end.
        std::size_t after = end;
        if (const std::size_t az = AddedFieldEnd(text, after, xml, "ant_az"); az != std::string::npos)
          after = az;
        if (!StartsWithName(text, xml ? SkipBlanks(text, after) : after, xml ? "</record>" : "<eor>"))
          continue;
        ++removed;
        i = end;
        taken = true;
        break;
      }
      if (taken) break;
    }
    if (!taken) result += text[i++];
  }
  return result;
}

// The value of the first `name` field of each record of an ADI text.
std::vector<std::string> AdiValues(const std::string& text, const std::string& name) {
  std::vector<std::string> values;
  std::string lower_name = "<" + name + ":";
  for (char& ch : lower_name)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::string value;
  bool found = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (StartsWithName(text, i, "<eor>")) {
      values.push_back(found ? value : std::string());
      found = false;
    } else if (!found && StartsWithName(text, i, lower_name)) {
      std::size_t j = i + lower_name.size();
      const std::size_t length = std::stoul(text.substr(j));
      j = text.find('>', j) + 1;
      value = text.substr(j, length);
      found = true;
    }
  }
  return values;
}

// XDDD MM.MMM for `value` (East positive for a longitude).
std::string AdifLocation(double value, char positive, char negative) {
  const double magnitude = std::fabs(value);
  const double degrees = std::floor(magnitude);
  char text[32];
  std::snprintf(text, sizeof text, "%c%03d %06.3f", value < 0 ? negative : positive,
                static_cast<int>(degrees), (magnitude - degrees) * 60);
  return text;
}

std::string Field(const std::string& name, const std::string& value) {
  return "<" + name + ":" + std::to_string(value.size()) + ">" + value + " ";
}

// The km that `distance` writes for the same points (--format tsv, third field from the fifth).
std::string DistanceKm(const std::vector<std::string>& arguments, bool long_path = false) {
  std::vector<std::string> command = {"--format", "tsv", "distance"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (long_path) command.push_back("--long-path");
  const CliRun run = RunCliWith(command);
  std::vector<std::string> fields;
  std::istringstream stream(run.out);
  for (std::string field; std::getline(stream, field, '\t');)
    fields.push_back(field);
  if (fields.size() < (long_path ? 10u : 5u)) return "(distance failed: " + run.err + ")";
  return long_path ? fields[9] : fields[4];
}

TEST(AdifCorpus, EveryByteButTheAddedFieldsComesBack) {
  struct Case {
    const char* file;
    std::size_t added;            // fields added with --bearing
    std::size_t distances_added;  // and without
  };
  for (const Case& c : {Case{"wsjtx.adi", 10, 5}, Case{"logger.adi", 9, 4}, Case{"export.adx", 7, 3}}) {
    const std::string log = ReadCorpus(c.file);
    ASSERT_FALSE(log.empty()) << c.file;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"adif", "--bearing"}, std::vector<std::string>{"adif", "-"}}) {
      const CliRun run = RunCliWith(arguments, log);
      EXPECT_EQ(run.status, 0) << c.file << run.err;
      std::size_t removed = 0;
      EXPECT_EQ(WithoutAddedFields(run.out, removed), log) << c.file;
      EXPECT_EQ(removed, arguments[1] == "--bearing" ? c.added : c.distances_added) << c.file << "\n"
                                                                                    << run.out;
    }
  }
}

TEST(AdifCorpus, AddedFieldsAreWrittenAsTheRecordsTags) {
  const CliRun lower = RunCliWith({"adif"}, ReadCorpus("wsjtx.adi"));
  EXPECT_NE(lower.out.find("<my_gridsquare:6>IO91wm <distance:6>5464.4 <eor>\n"), std::string::npos)
      << lower.out;
  const CliRun upper = RunCliWith({"adif", "--bearing"}, ReadCorpus("logger.adi"));
  EXPECT_NE(upper.out.find("<APP_LOGGER_RATING:1>5\r\n<DISTANCE:5>932.0\r\n<ANT_AZ:4>77.9\r\n<EOR>"),
            std::string::npos)
      << upper.out;
}

// Each point form a record can hold, against `distance` for the same points, at 3 decimals.
TEST(AdifPoints, DistancesAreDistancesDigits) {
  struct Case {
    std::string fields;
    std::vector<std::string> points;
    bool long_path;
  };
  const std::vector<Case> cases = {
      {Field("MY_GRIDSQUARE", "IO91wm") + Field("GRIDSQUARE", "FN31pr"), {"IO91wm", "FN31pr"}, false},
      {Field("my_gridsquare", "io91WM") + Field("gridsquare", "fn31"), {"IO91wm", "FN31"}, false},
      {Field("MY_GRIDSQUARE", "IO91wm") + Field("GRIDSQUARE", "FN31pr") + Field("ANT_PATH", "L"),
       {"IO91wm", "FN31pr"},
       true},
      // _EXT: characters 9 and 10
      {Field("MY_GRIDSQUARE", "IO91wm23") + Field("MY_GRIDSQUARE_EXT", "ab") +
           Field("GRIDSQUARE", "KP34ab12") + Field("GRIDSQUARE_EXT", "cd"),
       {"IO91wm23ab", "KP34ab12cd"},
       false},
      // ADIF locations, as the point forms read them too
      {Field("MY_LAT", "N051 30.000") + Field("MY_LON", "W000 07.500") + Field("LAT", "S033 52.140") +
           Field("LON", "E151 12.630"),
       {"N051", "30.000", "W000", "07.500", "S033", "52.140", "E151", "12.630"},
       false},
      {Field("MY_LAT", "N051 30.000") + Field("MY_LON", "W000 07.500") + Field("LAT", "S033 52.140") +
           Field("LON", "E151 12.630"),
       {"51:30N", "0:7.5W", "33:52.14S", "151:12.63E"},
       false},
      // the square wins over the coordinates of the same station
      {Field("MY_GRIDSQUARE", "IO91wm") + Field("MY_LAT", "N001 00.000") + Field("MY_LON", "E001 00.000") +
           Field("GRIDSQUARE", "JO62qm"),
       {"IO91wm", "JO62qm"},
       false},
      // VUCC_GRIDS: the point where the squares meet
      {Field("MY_GRIDSQUARE", "IO91wm") + Field("VUCC_GRIDS", "JO62,JO72"), {"IO91wm", "52.5,14"}, false},
      {Field("MY_GRIDSQUARE", "IO91wm") + Field("VUCC_GRIDS", "FN31, FN32,FN41,FN42"),
       {"IO91wm", "42,-72"},
       false},
      {Field("MY_GRIDSQUARE", "IO91wm") + Field("VUCC_GRIDS", "RL99,AL09"), {"IO91wm", "29.5,180"}, false},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCliWith({"adif", "--decimals", "3"}, c.fields + "<EOR>\n");
    EXPECT_EQ(run.status, 0) << c.fields << run.err;
    const std::vector<std::string> distances = AdiValues(run.out, "DISTANCE");
    ASSERT_EQ(distances.size(), 1u) << c.fields;
    EXPECT_EQ(distances[0], DistanceKm(c.points, c.long_path)) << c.fields;
  }
}

TEST(AdifPoints, RandomSquarePairsAgreeWithDistance) {
  std::mt19937_64 rng(19);
  std::uniform_real_distribution<double> lat(-89, 89), lon(-179, 179);
  std::string log;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < 200; ++i) {
    const std::string a = GridOfPoint(lat(rng), lon(rng), i % 2 ? 6 : 8),
                      b = GridOfPoint(lat(rng), lon(rng), 6);
    pairs.emplace_back(a, b);
    log += Field("MY_GRIDSQUARE", a) + Field("GRIDSQUARE", b) + "<EOR>\n";
  }
  for (const char* decimals : {"0", "1", "3"}) {
    const CliRun run = RunCliWith({"adif", "--decimals", decimals}, log);
    const std::vector<std::string> distances = AdiValues(run.out, "DISTANCE");
    ASSERT_EQ(distances.size(), pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const std::string km = DistanceKm({pairs[i].first, pairs[i].second});
      if (decimals[0] == '3') {
        EXPECT_EQ(distances[i], km) << pairs[i].first << " " << pairs[i].second;
      }
      EXPECT_NEAR(std::stod(distances[i]), std::stod(km), 0.5 * std::pow(10.0, -std::stoi(decimals)) + 1e-9);
    }
  }
}

// A log's records repeat their own square and their pairs of squares, one after another and apart, on
// the long path or the short one, from --from or their own square: each gets the answer a log of that
// record alone gets.
TEST(AdifPoints, RepeatedSquaresAndPairsGetEachRecordsOwnAnswer) {
  const std::vector<std::string> own = {"JO62QM", "JO62", "FN31PR", "", "JO62QM"};
  const std::vector<std::string> other = {"IO91WM", "FN31PR", "IO91WM", "PF95", "JO62QM", "IO91"};
  std::vector<std::string> records;
  for (std::size_t i = 0; i < 80; ++i) {
    std::string record;
    if (!own[(i / 3) % own.size()].empty()) record += Field("MY_GRIDSQUARE", own[(i / 3) % own.size()]);
    record += Field("GRIDSQUARE", other[(i / 2) % other.size()]);
    if (i % 3 == 1) record += Field("ANT_PATH", "L");
    records.push_back(record + "<EOR>\n");
  }
  std::string log;
  for (const std::string& record : records)
    log += record;
  const std::vector<std::string> options = {"adif", "--from", "KN08", "--bearing", "--decimals", "3", "-"};
  const CliRun whole = RunCliWith(options, log);
  std::string alone;
  for (const std::string& record : records)
    alone += RunCliWith(options, record).out;
  EXPECT_EQ(whole.out, alone);
  EXPECT_EQ(AdiValues(whole.out, "DISTANCE").size(), records.size());
}

// The faults of other programs: a log with the peer's figure in DISTANCE is flagged by --check as far
// as the fault predicts, and gridcalc's own figure is the ellipsoid's geodesic between the centres.
TEST(AdifPeerFaults, TheFaultsShowAsPredicted) {
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  const auto centre = [](const std::string& square) { return GridCentreOfSquare(*NormalGridSquare(square)); };
  const auto geodesic_km = [&](double lat1, double lon1, double lat2, double lon2) {
    double metres = 0;
    wgs84.Inverse(lat1, -lon1, lat2, -lon2, metres);
    return metres / 1000;
  };
  const auto sphere_km = [](double radius, double lat1, double lon1, double lat2, double lon2) {
    const double rad = M_PI / 180;
    const double h =
        std::pow(std::sin((lat2 - lat1) * rad / 2), 2) +
        std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::pow(std::sin((lon2 - lon1) * rad / 2), 2);
    return 2 * radius * std::asin(std::sqrt(h));
  };
  constexpr double kKmPerDegreeLat = 111.2;
  struct Case {
    const char* fault;
    std::string own, other;
    double peer_km;
    double predicted;  // how far the peer's figure is from the geodesic, at least
  };
  // The station 300 km due south of the other's square: a square placed north is that much further.
  const GridCentreValue io91wm = centre("IO91wm"), jo62qm = centre("JO62qm"), fn31pr = centre("FN31pr");
  const GridCentreValue fn31pr21 = centre("FN31pr21");
  const double south = fn31pr.lat - 300 / kKmPerDegreeLat;
  const double south8 = fn31pr21.lat - 300 / kKmPerDegreeLat;
  const std::vector<Case> cases = {
      {"6-character centre 2.32 km north", "FN31pr", "",
       geodesic_km(south, fn31pr.lon, fn31pr.lat + 2.32 / kKmPerDegreeLat, fn31pr.lon), 2.2},
      {"8-character centre 10.89 km north", "FN31pr21", "",
       geodesic_km(south8, fn31pr21.lon, fn31pr21.lat + 10.89 / kKmPerDegreeLat, fn31pr21.lon), 10.7},
      {"6365 km sphere and south-west corners", "IO91wm", "JO62qm",
       sphere_km(6365, io91wm.lat - 1.0 / 48, io91wm.lon + 1.0 / 24, jo62qm.lat - 1.0 / 48,
                 jo62qm.lon + 1.0 / 24),
       3},
      {"miles written for km", "IO91wm", "FN31pr",
       geodesic_km(io91wm.lat, io91wm.lon, fn31pr.lat, fn31pr.lon) / 1.609344, 2000},
  };
  for (const Case& c : cases) {
    std::string own = Field("MY_GRIDSQUARE", c.own);
    double lat1 = centre(c.own).lat, lon1 = centre(c.own).lon;
    const GridCentreValue other = c.other.empty() ? centre(c.own) : centre(c.other);
    if (c.other.empty()) {
      // The own station is the point due south, as coordinates; the other station is the square.
      lat1 = c.own.size() == 8 ? south8 : south;
      own = Field("MY_LAT", AdifLocation(lat1, 'N', 'S')) + Field("MY_LON", AdifLocation(-lon1, 'E', 'W'));
    }
    const std::string square = c.other.empty() ? c.own : c.other;
    const std::string record = own + Field("GRIDSQUARE", square);
    const CliRun filled = RunCliWith({"adif", "--decimals", "3"}, record + "<EOR>\n");
    ASSERT_EQ(filled.status, 0) << c.fault << filled.err;
    const double ours = std::stod(AdiValues(filled.out, "DISTANCE").at(0));
    const double truth = geodesic_km(lat1, lon1, other.lat, other.lon);
    EXPECT_NEAR(ours, truth, 0.01) << c.fault;
    EXPECT_GE(std::fabs(c.peer_km - ours), c.predicted) << c.fault;

    const CliRun check =
        RunCliWith({"adif", "--check"}, record + Field("CALL", "W1AW") +
                                            Field("DISTANCE", FixedText(c.peer_km, 1, 0)) + "<EOR>\n");
    EXPECT_EQ(check.status, 1) << c.fault << check.out << check.err;
    EXPECT_NE(check.out.find("record 1 W1AW: DISTANCE logged " + FixedText(c.peer_km, 1, 0) + ", computed "),
              std::string::npos)
        << c.fault << check.out;
  }
}

TEST(AdifCheck, OnlyDisagreeingRecordsAreListed) {
  const std::string station = Field("MY_GRIDSQUARE", "IO91wm") + Field("GRIDSQUARE", "FN31pr");  // 5429.61 km
  const std::string log =
      Field("CALL", "G1A") + station + Field("DISTANCE", "5429.6") + "<EOR>\n" + Field("CALL", "G2B") +
      station + Field("DISTANCE", "5430") + "<EOR>\n" +                         // within 1 km
      Field("CALL", "G3C") + station + Field("DISTANCE", "5431") + "<EOR>\n" +  // 1.39 km off
      Field("CALL", "G4D") + station + "<EOR>\n" +                              // nothing to check
      Field("CALL", "G5E") + station + Field("DISTANCE", "far") + "<EOR>\n" + Field("CALL", "G6F") + station +
      Field("DISTANCE", "5429.6") + Field("ANT_AZ", "280") + "<EOR>\n" +  // 8.6 degrees off
      Field("CALL", "G7G") + station + Field("DISTANCE", "5429.6") + Field("ANT_AZ", "290") + "<EOR>\n";
  const CliRun plain = RunCliWith({"adif", "--check"}, log);
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.out,
            "record 3 G3C: DISTANCE logged 5431, computed 5429.6\n"
            "record 5 G5E: DISTANCE logged far, computed 5429.6\n");
  EXPECT_NE(plain.err.find("7 records read, 6 checked, 2 disagreeing"), std::string::npos) << plain.err;
  const CliRun bearing = RunCliWith({"--format", "tsv", "adif", "--check", "--bearing"}, log);
  EXPECT_EQ(bearing.out,
            "3\tG3C\tDISTANCE\t5431\t5429.6\n"
            "5\tG5E\tDISTANCE\tfar\t5429.6\n"
            "6\tG6F\tANT_AZ\t280\t288.6\n");
  const CliRun agreeing = RunCliWith(
      {"adif", "--check"}, Field("CALL", "G1A") + station + Field("DISTANCE", "5429.6") + "<EOR>\n");
  EXPECT_EQ(agreeing.status, 0);
  EXPECT_EQ(agreeing.out, "");
}

TEST(AdifFill, OverwriteReplacesInPlaceAndBearingFillsWhatIsMissing) {
  const std::string station = Field("MY_GRIDSQUARE", "IO91wm") + Field("GRIDSQUARE", "FN31pr");
  const std::string log = "<Distance:4:N>1234 " + station + "<eor>\n" + station + Field("ANT_AZ", "10") +
                          "<eor>\n" + "<distance:0>" + station + "<eor>\n";
  const CliRun kept = RunCliWith({"adif", "--bearing"}, log);
  EXPECT_EQ(kept.out, "<Distance:4:N>1234 " + station + "<ANT_AZ:5>288.6 <eor>\n" + station +
                          Field("ANT_AZ", "10") + "<DISTANCE:6>5429.6 <eor>\n" + "<distance:6>5429.6" +
                          station + "<ANT_AZ:5>288.6 <eor>\n");
  EXPECT_NE(kept.err.find("3 records read, 2 filled, 1 already had a distance"), std::string::npos)
      << kept.err;
  const CliRun replaced = RunCliWith({"adif", "--overwrite", "--decimals", "0"}, log);
  EXPECT_EQ(replaced.out, "<Distance:4:N>5430 " + station + "<eor>\n" + station + Field("ANT_AZ", "10") +
                              "<DISTANCE:4>5430 <eor>\n" + "<distance:4>5430" + station + "<eor>\n");
  EXPECT_NE(replaced.err.find("2 filled, 1 replaced"), std::string::npos) << replaced.err;
}

// Bad records between good ones: each copied as it stands and named with its field, the good ones
// filled, the status 1 at the end.
TEST(AdifBadRecords, AreCopiedAndNamedBetweenGoodOnes) {
  const std::string good = Field("MY_GRIDSQUARE", "IO91wm") + Field("GRIDSQUARE", "FN31pr");
  const std::string filled = good + "<DISTANCE:6>5429.6 ";
  struct Bad {
    std::string record;
    std::string message;
  };
  const std::vector<Bad> bad = {
      {Field("MY_GRIDSQUARE", "IO91wm") + Field("GRIDSQUARE", "ZZ99"),
       "GRIDSQUARE: \"ZZ99\" is not a grid square"},
      {Field("MY_GRIDSQUARE", "IO9") + Field("GRIDSQUARE", "FN31"),
       "MY_GRIDSQUARE: \"IO9\" is not a grid square"},
      {Field("MY_GRIDSQUARE", "IO91wm12") + Field("MY_GRIDSQUARE_EXT", "z9") + Field("GRIDSQUARE", "FN31"),
       "MY_GRIDSQUARE_EXT: \"IO91wm12z9\" is not a grid square"},
      {Field("MY_GRIDSQUARE", "IO91wm") + Field("LAT", "41.7") + Field("LON", "W072 43.638"),
       "LAT: \"41.7\" is not an ADIF location"},
      {Field("MY_GRIDSQUARE", "IO91wm") + Field("LAT", "N041 42.870"), "LON: missing beside LAT"},
      {Field("MY_GRIDSQUARE", "IO91wm") + Field("VUCC_GRIDS", "FN31,FN33"),
       "VUCC_GRIDS: \"FN31,FN33\" are not squares that meet"},
      {Field("MY_GRIDSQUARE", "IO91wm") + "<GRIDSQUARE:40>FN31 ",
       "GRIDSQUARE: the field's length runs past the end of the record"},
      {Field("MY_GRIDSQUARE", "IO91wm") + "<GRIDSQUARE:x>FN31 ",
       "GRIDSQUARE: the field's length is not a number"},
  };
  for (const Bad& b : bad) {
    const std::string log = "head <EOH>\n" + good + "<EOR>\n" + b.record + "<EOR>\n" + good + "<EOR>\n" +
                            Field("CALL", "NOLOC") + "<EOR>\n";
    const CliRun run = RunCliWith({"adif"}, log);
    EXPECT_EQ(run.status, 1) << b.record;
    EXPECT_EQ(run.out, "head <EOH>\n" + filled + "<EOR>\n" + b.record + "<EOR>\n" + filled + "<EOR>\n" +
                           Field("CALL", "NOLOC") + "<EOR>\n")
        << b.record;
    EXPECT_NE(run.err.find("record 2: " + b.message), std::string::npos) << run.err;
    EXPECT_NE(
        run.err.find("4 records read, 2 filled, 0 already had a distance, 1 without a location, 0 from 4- or "
                     "2-character squares, 1 bad"),
        std::string::npos)
        << run.err;
  }
  // An unterminated last record is copied too.
  const CliRun open_end = RunCliWith({"adif"}, good + "<EOR>\n" + good);
  EXPECT_EQ(open_end.status, 1);
  EXPECT_EQ(open_end.out, filled + "<EOR>\n" + good);
  EXPECT_NE(open_end.err.find("record 2: the record has no <EOR>"), std::string::npos) << open_end.err;
}

TEST(AdifOptions, RefusedCombinations) {
  EXPECT_EQ(RunCliWith({"adif", "--in-place"}).status, 2);
  EXPECT_EQ(RunCliWith({"adif", "--decimals", "4"}).status, 2);
  EXPECT_EQ(RunCliWith({"adif", "--check", "-o", "/dev/null"}).status, 2);
  EXPECT_EQ(RunCliWith({"adif", "x.adi", "-o", "y", "--in-place"}).status, 2);
  // --from, in any point form, for records without the own station
  const std::string record = Field("GRIDSQUARE", "FN31pr") + "<EOR>\n";
  const CliRun from = RunCliWith({"adif", "--decimals", "3", "--from", "N051 30.000 W000 07.500"}, record);
  EXPECT_EQ(AdiValues(from.out, "DISTANCE").at(0), DistanceKm({"51:30N", "0:7.5W", "FN31pr"}));
  const CliRun none = RunCliWith({"adif"}, record);
  EXPECT_EQ(none.out, record);
  EXPECT_EQ(none.status, 0);
}

}  // namespace

namespace {

TEST(AdifAdx, OverwriteCheckAndBrokenXml) {
  const std::string head = "<?xml version=\"1.0\"?>\n<ADX><RECORDS>\n";
  const std::string station = "<MY_GRIDSQUARE>IO91wm</MY_GRIDSQUARE><GRIDSQUARE>FN31pr</GRIDSQUARE>";
  const std::string log = head + "<RECORD><CALL>A1</CALL><DISTANCE>12</DISTANCE>" + station + "</RECORD>\n" +
                          "<RECORD><DISTANCE/>" + station + "</RECORD>\n</RECORDS></ADX>\n";
  const CliRun replaced = RunCliWith({"adif", "--overwrite"}, log);
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(replaced.out, head + "<RECORD><CALL>A1</CALL><DISTANCE>5429.6</DISTANCE>" + station +
                              "</RECORD>\n" + "<RECORD><DISTANCE>5429.6</DISTANCE>" + station +
                              "</RECORD>\n</RECORDS></ADX>\n");
  const CliRun check = RunCliWith({"adif", "--check"}, log);
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "record 1 A1: DISTANCE logged 12, computed 5429.6\n");
  // Where the log stops being XML, the rest is copied as it stands and the fault reported.
  const std::string broken =
      head + "<RECORD>" + station + "</RECORD>\n<RECORD><CALL>x</WRONG></RECORD>\ntail";
  const CliRun run = RunCliWith({"adif"}, broken);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, head + "<RECORD>" + station +
                         "<DISTANCE>5429.6</DISTANCE></RECORD>\n<RECORD><CALL>x</WRONG></RECORD>\ntail");
  EXPECT_NE(run.err.find("not well-formed XML at line 4"), std::string::npos) << run.err;
}

}  // namespace

namespace {

const std::string kStation = Field("MY_GRIDSQUARE", "IO91wm") + Field("GRIDSQUARE", "FN31pr");  // 5429.6 km

// A value is data whatever it holds: a comment with <EOR> in it does not end its record, and the
// record's own station is used, not --from.
TEST(AdifRecords, AValueHoldingEorIsData) {
  const std::string record =
      Field("MY_GRIDSQUARE", "IO91wm") + "<COMMENT:14>tnx <EOR> agn " + Field("GRIDSQUARE", "FN31pr");
  const CliRun run = RunCliWith({"adif", "--from", "JO62qm"}, record + "<EOR>\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, record + "<DISTANCE:6>5429.6 <EOR>\n");
  EXPECT_NE(run.err.find("1 record read, 1 filled"), std::string::npos) << run.err;
}

// N000 00.000 E000 00.000 is what loggers write when they do not know a location: such a station has
// none, and the summary says how many records that made.
TEST(AdifSummary, TheUnknownLocationIsNoLocation) {
  const std::string zero = Field("LAT", "N000 00.000") + Field("LON", "E000 00.000");
  const std::string my_zero = Field("MY_LAT", "N000 00.000") + Field("MY_LON", "E000 00.000");
  const std::string equator =
      Field("MY_GRIDSQUARE", "IO91wm") + Field("LAT", "N000 00.000") + Field("LON", "E010 00.000");
  const std::string log = Field("MY_GRIDSQUARE", "IO91wm") + zero + "<EOR>\n" + kStation + "<EOR>\n" +
                          my_zero + Field("GRIDSQUARE", "FN31pr") + "<EOR>\n" + equator + "<EOR>\n";
  const CliRun run = RunCliWith({"adif", "--decimals", "3"}, log);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(AdiValues(run.out, "DISTANCE"), (std::vector<std::string>{"", DistanceKm({"IO91wm", "FN31pr"}),
                                                                      "", DistanceKm({"IO91wm", "0,10"})}));
  EXPECT_NE(run.err.find("4 records read, 2 filled, 0 already had a distance, 2 without a location (2 with "
                         "the unknown location N000 00.000 E000 00.000), 0 from 4- or 2-character squares, "
                         "0 bad"),
            std::string::npos)
      << run.err;
  // The own station's unknown location is none either: --from stands in for it.
  const CliRun from =
      RunCliWith({"adif", "--from", "IO91wm"}, my_zero + Field("GRIDSQUARE", "FN31pr") + "<EOR>\n");
  EXPECT_EQ(AdiValues(from.out, "DISTANCE"), std::vector<std::string>{"5429.6"});
  // --check compares nothing there.
  const CliRun check = RunCliWith(
      {"adif", "--check"}, Field("MY_GRIDSQUARE", "IO91wm") + zero + Field("DISTANCE", "7000") + "<EOR>\n");
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "");
  EXPECT_NE(check.err.find("1 record read, 0 checked, 0 disagreeing, 1 without a location (1 with the "
                           "unknown location N000 00.000 E000 00.000), 0 bad"),
            std::string::npos)
      << check.err;
}

// The summary counts the ANT_AZ written too, and --bearing does not move a record from one count to
// another: a record with a DISTANCE has one, whether or not its ANT_AZ can be filled.
TEST(AdifSummary, BearingsAreCountedAndMoveNoRecord) {
  const std::string log = kStation + "<EOR>\n" + kStation + Field("DISTANCE", "5429.6") + "<EOR>\n" +
                          Field("GRIDSQUARE", "FN31pr") + Field("DISTANCE", "100") + "<EOR>\n" +
                          Field("MY_GRIDSQUARE", "IO91wm") + Field("GRIDSQUARE", "ZZ99") +
                          Field("DISTANCE", "100") + "<EOR>\n";
  const std::string counts =
      "4 records read, 1 filled, 3 already had a distance, 0 without a location, 0 from 4- or 2-character "
      "squares, ";
  const CliRun plain = RunCliWith({"adif"}, log);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.err.find(counts + "0 bad\n"), std::string::npos) << plain.err;
  const CliRun bearing = RunCliWith({"adif", "--bearing"}, log);
  EXPECT_EQ(bearing.status, 0) << bearing.err;
  EXPECT_EQ(AdiValues(bearing.out, "ANT_AZ"), (std::vector<std::string>{"288.6", "288.6", "", ""}));
  EXPECT_NE(bearing.err.find(counts + "2 ANT_AZ filled, 0 bad\n"), std::string::npos) << bearing.err;
}

// A GRIDSQUARE_EXT of 4 characters makes a 12-character square, of which 10 are read: said, not silent.
TEST(AdifSummary, ASquareCutToTenCharactersIsMentioned) {
  const std::string record = Field("MY_GRIDSQUARE", "IO91wm23") + Field("MY_GRIDSQUARE_EXT", "ab") +
                             Field("GRIDSQUARE", "KP34ab12") + Field("GRIDSQUARE_EXT", "cdef");
  const CliRun run = RunCliWith({"adif", "--decimals", "3"}, record + "<EOR>\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(AdiValues(run.out, "DISTANCE"),
            std::vector<std::string>{DistanceKm({"IO91wm23ab", "KP34ab12cd"})});
  EXPECT_NE(run.err.find("0 from 4- or 2-character squares, 1 with a square cut to 10 characters, 0 bad"),
            std::string::npos)
      << run.err;
  const CliRun ten =
      RunCliWith({"adif"}, Field("MY_GRIDSQUARE", "IO91wm23") + Field("MY_GRIDSQUARE_EXT", "ab") +
                               Field("GRIDSQUARE", "KP34ab12") + "<EOR>\n");
  EXPECT_EQ(ten.err.find("cut to 10"), std::string::npos) << ten.err;
}

// A header over 1 MiB is copied as it stands and the records after it are read; a first record over
// 1 MiB is still a record too long to read.
TEST(AdifRecords, AHeaderOverOneMebibyteIsCopied) {
  const std::string header = "exported <PROGRAMID:3>abc " + std::string(2 << 20, 'h') + " <EOH>\n";
  const CliRun run = RunCliWith({"adif"}, header + kStation + "<EOR>\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out == header + kStation + "<DISTANCE:6>5429.6 <EOR>\n") << run.err;
  EXPECT_NE(run.err.find("1 record read, 1 filled"), std::string::npos) << run.err;
  const std::string long_record = "<NOTES:1>x " + std::string(2 << 20, 'n') + " <EOR>\n";
  const CliRun bad = RunCliWith({"adif"}, long_record + kStation + "<EOR>\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.out == long_record + kStation + "<DISTANCE:6>5429.6 <EOR>\n") << bad.err;
  EXPECT_NE(bad.err.find("record 1: the record is longer than 1 MiB"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("2 records read, 1 filled"), std::string::npos) << bad.err;
}

// An ADX record that an entity brings is named and left as it is; the others are filled.
TEST(AdifAdx, ARecordFromAnEntityIsNamed) {
  const std::string station = "<MY_GRIDSQUARE>IO91wm</MY_GRIDSQUARE><GRIDSQUARE>FN31pr</GRIDSQUARE>";
  const std::string head = "<?xml version=\"1.0\"?>\n<!DOCTYPE ADX [<!ENTITY r \"<RECORD>" + station +
                           "</RECORD>\">]>\n<ADX><RECORDS>\n&r;\n";
  const CliRun run = RunCliWith({"adif"}, head + "<RECORD>" + station + "</RECORD>\n</RECORDS></ADX>\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            head + "<RECORD>" + station + "<DISTANCE>5429.6</DISTANCE></RECORD>\n</RECORDS></ADX>\n");
  EXPECT_NE(run.err.find("record 1: the record comes from an entity reference"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("2 records read, 1 filled"), std::string::npos) << run.err;
}

}  // namespace
