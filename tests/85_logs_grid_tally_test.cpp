// What the squares of a log are read from: ADIF's band table, a contact's squares from its fields
// (lines, corners, 6-character VUCC_GRIDS, fields A and R), and the tally band by band with
// satellites apart, each confirmation kind, duplicates once and the VUCC rule on where the operator
// stood.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/four_character_squares.h"
#include "logs/adif_band.h"
#include "logs/grid_tally.h"
#include "logs/worked_squares.h"

namespace {

// The lookups return an index into AdifBands(). Turning it into a name, or "-" for no band, lets
// the tables below compare plain text.
std::string BandOf(std::optional<std::size_t> band) {
  return band ? std::string(AdifBands()[*band].name) : "-";
}

// Both edges of a band belong to it, and digits finer than a hertz still count. 54 is in 6m, but
// 54.0000005 is half a hertz above it and lies in no band, because 5m begins at 54.000001.
// Rounding to whole hertz before the lookup would put that value in one of the two.
TEST(AdifBand, FrequenciesByTheTable) {
  struct Case {
    const char* mhz;
    const char* band;
  } const cases[] = {
      {"0.1357", "2190m"},
      {".1378", "2190m"},
      {"0.1379", "-"},
      {"0.475", "630m"},
      {"1.84", "160m"},
      {"3.573", "80m"},
      {"5.357", "60m"},
      {"7.074", "40m"},
      {"10.136", "30m"},
      {"14.074", "20m"},
      {"18.1", "17m"},
      {"21.074", "15m"},
      {"24.915", "12m"},
      {"28.074", "10m"},
      {"40.68", "8m"},
      {"50.313", "6m"},
      {"54", "6m"},
      {"54.0000005", "-"},
      {"54.000001", "5m"},
      {"69.9", "5m"},
      {"70.154", "4m"},
      {"144.174", "2m"},
      {"148", "2m"},
      {"148.0000001", "-"},
      {"222.1", "1.25m"},
      {"432.065", "70cm"},
      {"903.1", "33cm"},
      {"1296.2", "23cm"},
      {"2304.1", "13cm"},
      {"3456.1", "9cm"},
      {"5760.1", "6cm"},
      {"10368.1", "3cm"},
      {"24192.1", "1.25cm"},
      {"47088.1", "6mm"},
      {"76032", "4mm"},
      {"122250", "2.5mm"},
      {"134928", "2mm"},
      {"241920", "1mm"},
      {"7500000", "submm"},
      {"7500001", "-"},
      {" 144.300 ", "2m"},
      {"14.0740000000001", "20m"},
      // Not MHz as ADIF writes them, or in no band.
      {"", "-"},
      {"14,074", "-"},
      {"1.4074e1", "-"},
      {"14074000", "-"},
      {"-14.074", "-"},
      {"14.0.74", "-"},
      {".", "-"},
      {"99999999999999999999999", "-"},
      {"100", "-"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BandOf(AdifBandOfFrequency(c.mhz)), c.band) << '"' << c.mhz << '"';
}

TEST(AdifBand, NamesInAnyCase) {
  EXPECT_EQ(BandOf(AdifBandNamed("2m")), "2m");
  EXPECT_EQ(BandOf(AdifBandNamed("2M")), "2m");
  EXPECT_EQ(BandOf(AdifBandNamed("70CM")), "70cm");
  EXPECT_EQ(BandOf(AdifBandNamed("SubMM")), "submm");
  EXPECT_EQ(BandOf(AdifBandNamed(" 6m ")), "6m");
  // Spaces around a name are ignored, but not one inside it, and the unit is required. "SAT" is
  // refused here although TallyColumnNamed takes it: it is a column of the tally, not a band.
  for (const char* bad : {"2 m", "2", "1.25", "70", "", "SAT", "20mm"})
    EXPECT_EQ(BandOf(AdifBandNamed(bad)), "-") << bad;
  EXPECT_EQ(AdifBands().size(), kAdifBandCount);
  // The bands must rise without touching. As both edges are inclusive, an edge shared by two
  // neighbours would put one frequency in two bands, hence the strict comparison.
  for (std::size_t i = 1; i < AdifBands().size(); ++i)
    EXPECT_LT(AdifBands()[i - 1].upper_hz, AdifBands()[i].lower_hz) << AdifBands()[i].name;
}

// A null pointer stands for a field the contact does not have, while "" is a field that is present
// but empty. The test for null is needed because a string_view cannot be made from a null pointer.
// The view refers to the caller's characters, which must outlive it; the string literals used here
// do.
std::optional<std::string_view> Field(const char* value) {
  return value ? std::optional<std::string_view>(value) : std::nullopt;
}

// The squares as text, "FN31 FN41", the field alone as "field FN", or "bad: ..." with the fault.
std::string Shown(const WorkedSquares& worked) {
  // The fault comes first, so squares found beside a fault would not be shown.
  if (!worked.fault.empty()) return "bad: " + worked.fault;
  std::string text;
  // Only the first `count` entries of `squares` are read.
  for (std::size_t i = 0; i < worked.count; ++i)
    text += (i > 0 ? " " : "") + SquareOfNumber(worked.squares[i]);
  // A negative number means no field alone. Nothing separates this text from the squares, so a
  // result holding both would match no row of the table.
  if (worked.field >= 0) text += "field " + FieldOfNumber(worked.field);
  return text;
}

TEST(WorkedSquares, FromTheFieldsOfAContact) {
  // The columns after GRIDSQUARE are VUCC_GRIDS, LAT and LON. For the row N041 42.870, W072
  // 43.638: the longitude is 107.27 degrees east of the 180th meridian, five fields of 20 degrees
  // (F) and three squares of 2 (3); the latitude is 131.71 degrees from the south pole, thirteen
  // fields of 10 (N) and one square (1), giving FN31. FN31 and FN33 do not meet because FN32 lies
  // between them.
  struct Case {
    const char *gridsquare, *vucc_grids, *lat, *lon;
    const char* squares;
  } const cases[] = {
      {"FN31pr", nullptr, nullptr, nullptr, "FN31"},
      {"fn31", nullptr, nullptr, nullptr, "FN31"},
      {"FN31PR55", nullptr, nullptr, nullptr, "FN31"},
      {"FN31pr55ab", nullptr, nullptr, nullptr, "FN31"},
      {" FN31 ", nullptr, nullptr, nullptr, "FN31"},
      {"AA00aa", nullptr, nullptr, nullptr, "AA00"},  // field A
      {"RR99xx", nullptr, nullptr, nullptr, "RR99"},  // field R
      {"AR09", nullptr, nullptr, nullptr, "AR09"},
      {"FN", nullptr, nullptr, nullptr, "field FN"},
      {"FN3", nullptr, nullptr, nullptr, "bad: GRIDSQUARE: \"FN3\" is not a grid square"},
      {"SS00", nullptr, nullptr, nullptr, "bad: GRIDSQUARE: \"SS00\" is not a grid square"},
      {"FN31zz", nullptr, nullptr, nullptr, "bad: GRIDSQUARE: \"FN31zz\" is not a grid square"},
      // A line and a corner: every square counts.
      {nullptr, "FN31,FN41", nullptr, nullptr, "FN31 FN41"},
      {nullptr, "FN31, FN32", nullptr, nullptr, "FN31 FN32"},
      {nullptr, "FN31,FN32,FN41,FN42", nullptr, nullptr, "FN31 FN32 FN41 FN42"},
      {nullptr, "AA00,RA90", nullptr, nullptr, "AA00 RA90"},  // on the 180th meridian, fields A and R
      {nullptr, "fn31,fn41", nullptr, nullptr, "FN31 FN41"},
      // 6-character entries: their squares, once each.
      {nullptr, "FN31xx,FN32xa,FN41ax,FN42aa", nullptr, nullptr, "FN31 FN32 FN41 FN42"},
      {nullptr, "FN31xr,FN41ar", nullptr, nullptr, "FN31 FN41"},
      {nullptr, "FN31pr,FN31ps", nullptr, nullptr, "FN31"},
      {nullptr, "FN31", nullptr, nullptr,
       "bad: VUCC_GRIDS: \"FN31\" is not 2 or 4 grid squares of 4 or 6 characters"},
      {nullptr, "FN31,FN32,FN41", nullptr, nullptr,
       "bad: VUCC_GRIDS: \"FN31,FN32,FN41\" is not 2 or 4 grid squares of 4 or 6 characters"},
      {nullptr, "FN31,FN33", nullptr, nullptr, "bad: VUCC_GRIDS: \"FN31,FN33\" are not squares that meet"},
      {nullptr, "FN31,FN", nullptr, nullptr,
       "bad: VUCC_GRIDS: \"FN31,FN\" is not 2 or 4 grid squares of 4 or 6 characters"},
      {nullptr, "FN31pr55,FN41", nullptr, nullptr,
       "bad: VUCC_GRIDS: \"FN31pr55,FN41\" is not 2 or 4 grid squares of 4 or 6 characters"},
      // Both: GRIDSQUARE is one of the squares of the line, and all of them count.
      {"FN31", "FN31,FN41", nullptr, nullptr, "FN31 FN41"},
      {"FN41xa", "FN31,FN41", nullptr, nullptr, "FN31 FN41"},
      {"FN", "FN31,FN41", nullptr, nullptr, "FN31 FN41"},
      {"FN35", "FN31,FN41", nullptr, nullptr,
       "bad: GRIDSQUARE: \"FN35\" is not one of VUCC_GRIDS \"FN31,FN41\""},
      // GRIDSQUARE before LAT/LON, LAT/LON when there is nothing else.
      {"FN31", nullptr, "N051 30.000", "W000 07.000", "FN31"},
      {nullptr, nullptr, "N041 42.870", "W072 43.638", "FN31"},
      {nullptr, nullptr, "n041 42.870", "w072 43.638", "FN31"},
      {nullptr, nullptr, "N041 00.000", "W072 00.000", "FN41"},  // on a corner: north and east
      {nullptr, nullptr, "S033 52.000", "E151 12.000", "QF56"},
      {nullptr, nullptr, "N041 42.870", nullptr, "bad: LON: missing beside LAT"},
      {nullptr, nullptr, nullptr, "W072 43.638", "bad: LAT: missing beside LON"},
      {nullptr, nullptr, "W072 43.638", "N041 42.870",
       "bad: LAT: \"W072 43.638\" is not an ADIF location (N041 42.870)"},
      {nullptr, nullptr, "N041 42.870", "W072 63.638",
       "bad: LON: \"W072 63.638\" is not an ADIF location (W072 43.638)"},
      {nullptr, nullptr, "N000 00.000", "E000 00.000",
       "bad: LAT/LON: 0 N 0 E, which loggers write for an unknown location"},
      {nullptr, nullptr, nullptr, nullptr, "bad: no location (GRIDSQUARE, VUCC_GRIDS or LAT/LON)"},
      {"", " ", "", "", "bad: no location (GRIDSQUARE, VUCC_GRIDS or LAT/LON)"},
  };
  for (const Case& c : cases) {
    // All four fields go in together, since the answer depends on which of them are there: LAT/LON
    // is passed over when GRIDSQUARE is given, and blank fields count as missing.
    const WorkedSquares worked =
        WorkedSquaresOf(Field(c.gridsquare), Field(c.vucc_grids), Field(c.lat), Field(c.lon));
    EXPECT_EQ(Shown(worked), c.squares)
        << (c.gridsquare ? c.gridsquare : "-") << " / " << (c.vucc_grids ? c.vucc_grids : "-") << " / "
        << (c.lat ? c.lat : "-") << " / " << (c.lon ? c.lon : "-");
    // A field alone, such as "FN", has no squares but must still count as located, because it has
    // no fault.
    EXPECT_EQ(worked.located(), worked.fault.empty());
  }
}

// For the tally tests, which need no LAT/LON. A null gridsquare leaves the squares to VUCC_GRIDS.
WorkedSquares Squares(const char* gridsquare, const char* vucc_grids = nullptr) {
  return WorkedSquaresOf(Field(gridsquare), Field(vucc_grids), std::nullopt, std::nullopt);
}

// The name must be one TallyColumnNamed knows, as the result is dereferenced without a check.
std::size_t Column(const char* name) {
  return *TallyColumnNamed(name);
}

TEST(GridTally, SquaresOnceConfirmationsByKindSatellitesApart) {
  // Built without the argument that the award tests pass, and ApplyAwardRule is not called, so the
  // contacts need no place.
  GridTally tally;
  const std::optional<OperatingPlace> none;
  tally.Add(1, Column("2m"), Squares("FN31pr"), 0, none);
  tally.Add(2, Column("2m"), Squares("FN31ab"), kLotwConfirmed, none);  // the same square again
  tally.Add(3, Column("2m"), Squares(nullptr, "FN42,FN43"), kCardConfirmed, none);
  tally.Add(4, Column("2m"), Squares("EM"), kEqslConfirmed, none);   // a field only
  tally.Add(5, Column("2m"), Squares("FN3"), kLotwConfirmed, none);  // bad: not counted
  tally.Add(6, Column("SAT"), Squares("DM79"), kLotwConfirmed | kCardConfirmed, none);
  tally.Add(7, Column("6m"), Squares(nullptr, "FN31,FN32,FN41,FN42"), kEqslConfirmed, none);

  // With no kind given, a confirmation of whatever kind counts. The contacts are records 1 to 4,
  // as the bad square of record 5 keeps it out altogether. FN31 is confirmed through record 2
  // although record 1 has no confirmation: the kinds gather on the square, not on the contact.
  const SquareCounts any = tally.CountsOf(Column("2m"));
  EXPECT_EQ(any.contacts, 4u);
  EXPECT_EQ(any.squares_worked, 3u);     // FN31, FN42, FN43
  EXPECT_EQ(any.squares_confirmed, 3u);  // FN31 by LoTW, the line by card
  EXPECT_EQ(any.fields_worked, 2u);      // FN, EM
  // Asked kind by kind, the three confirmed squares split into one by LoTW and two by card.
  EXPECT_EQ(tally.CountsOf(Column("2m"), kLotwConfirmed).squares_confirmed, 1u);
  EXPECT_EQ(tally.CountsOf(Column("2m"), kCardConfirmed).squares_confirmed, 2u);
  EXPECT_EQ(tally.CountsOf(Column("2m"), kEqslConfirmed).squares_confirmed, 0u);  // a field is no square
  EXPECT_TRUE(tally.Worked(Column("2m"), *SquareNumberOf("FN43")));
  // DM79 was worked by satellite only, so it must not show up under 2m.
  EXPECT_FALSE(tally.Worked(Column("2m"), *SquareNumberOf("DM79")));
  EXPECT_TRUE(tally.Confirmed(Column("2m"), *SquareNumberOf("FN31"), kLotwConfirmed));
  EXPECT_FALSE(tally.Confirmed(Column("2m"), *SquareNumberOf("FN31"), kCardConfirmed));

  // The one satellite contact carries two kinds of confirmation, yet its square is confirmed once.
  const SquareCounts satellite = tally.CountsOf(kSatelliteColumn);
  EXPECT_EQ(satellite.squares_worked, 1u);
  EXPECT_EQ(satellite.squares_confirmed, 1u);
  // A corner gives four squares from a single contact, all of them in field FN.
  const SquareCounts six = tally.CountsOf(Column("6m"));
  EXPECT_EQ(six.squares_worked, 4u);
  EXPECT_EQ(six.fields_worked, 1u);
  // The 6m contact has only an eQSL confirmation, so asking for LoTW finds nothing.
  EXPECT_EQ(tally.CountsOf(Column("6m"), kLotwConfirmed).squares_confirmed, 0u);
  EXPECT_EQ(tally.CountsOf(Column("70cm")).squares_worked, 0u);
  EXPECT_EQ(TallyColumnName(kSatelliteColumn), "SAT");
  EXPECT_EQ(TallyColumnNamed("sat"), kSatelliteColumn);
}

TEST(GridTally, TheAwardLeavesOutThePlacesBeyondItsLimit) {
  // The tallies on which ApplyAwardRule is called are all built with true.
  GridTally tally(true);
  // The portable place is 0.1 degree from home each way: about 11 km north and 8 km across, 14 km
  // in all. That is within the limit on 6m but beyond the one on 13cm, so the same place is kept
  // on one band and left out on the other.
  const OperatingPlace home{41.5, 73, 0}, portable{41.6, 72.9, 0}, far{45.5, 73, 0};  // far: 444 km north
  tally.Add(1, Column("6m"), Squares("FN31"), kLotwConfirmed, home);
  tally.Add(2, Column("6m"), Squares("FN42"), kLotwConfirmed, home);
  tally.Add(3, Column("6m"), Squares("FN43"), kLotwConfirmed, far);
  tally.Add(4, Column("6m"), Squares("FN44"), kLotwConfirmed, far);
  tally.Add(5, Column("6m"), Squares("FN45"), kLotwConfirmed, portable);
  tally.Add(6, Column("6m"), Squares("FN46"), 0, std::nullopt);  // nothing to check it by
  tally.Add(7, Column("6m"), Squares("FN47"), 0, far);
  tally.Add(8, Column("4m"), Squares("FN48"), 0, far);  // no award on 4 m: kept
  tally.Add(9, Column("13cm"), Squares("FN31"), 0, home);
  tally.Add(10, Column("13cm"), Squares("FN32"), 0, portable);  // 14 km: beyond the SHF 300 m
  tally.Add(11, Column("6m"), Squares("FN31"), 0, home);
  // The three places have different latitudes, so the latitude is enough to tell which was chosen.
  // Contacts added above from another place could change the choice, and with it every count
  // below.
  EXPECT_EQ(tally.MostUsedPlace()->lat, home.lat);
  // The counts below are those after the rule, so this must come before them. With no station
  // given, distances are measured from the most used place.
  tally.ApplyAwardRule(std::nullopt);

  const SquareCounts six = tally.CountsOf(Column("6m"));
  // Records 1, 2, 5, 6 and 11 remain; 3, 4 and 7 were made from the far place.
  EXPECT_EQ(six.contacts, 5u);        // home's 3, the portable one, and the one not checked
  EXPECT_EQ(six.squares_worked, 4u);  // FN31, FN42, FN45, FN46
  // FN31, FN42 and FN45. FN46 is worked but has no confirmation.
  EXPECT_EQ(six.squares_confirmed, 3u);
  EXPECT_FALSE(tally.Worked(Column("6m"), *SquareNumberOf("FN43")));
  // Record 6 has no place to measure. It stays in the counts and is reported here as well.
  EXPECT_EQ(tally.unchecked(Column("6m")), 1u);
  EXPECT_EQ(tally.CountsOf(Column("4m")).squares_worked, 1u);
  EXPECT_EQ(tally.CountsOf(Column("13cm")).squares_worked, 1u);

  // One entry for each band that lost contacts, 6m before 13cm. 4m has none, since its far contact
  // was kept.
  ASSERT_EQ(tally.left_out().size(), 2u);
  const GridTally::LeftOut& six_far = tally.left_out()[0];
  EXPECT_EQ(TallyColumnName(six_far.column), "6m");
  // Both ends of a run are included, so a lone record 7 is {7, 7}. Records 5 and 6 were kept and
  // therefore part the two runs.
  EXPECT_EQ(six_far.records, (std::vector<RecordRun>{{3, 4}, {7, 7}}));
  // Four degrees of latitude at about 111 km each. The tolerance leaves room for the radius of the
  // Earth used.
  EXPECT_NEAR(six_far.km_from_first, 444.6, 0.5);
  const GridTally::LeftOut& shf = tally.left_out()[1];
  EXPECT_EQ(TallyColumnName(shf.column), "13cm");
  EXPECT_EQ(shf.records, (std::vector<RecordRun>{{10, 10}}));
}

// Record numbers far apart and close together come back as the runs they make.
TEST(GridTally, TheRecordsLeftOutComeBackAsRuns) {
  GridTally tally(true);
  const OperatingPlace home{41.5, 73, 0}, far{45.5, 73, 0};
  // Covers a run at the very start, wide gaps, and a gap of one: 2000002 is missing, so 2000003
  // must stand as a run of its own.
  const std::vector<std::size_t> far_records{1, 2, 3, 300, 301, 16384, 16385, 2000000, 2000001, 2000003};
  for (std::size_t record : far_records)
    tally.Add(record, Column("2m"), Squares("FN33"), 0, far);
  // Records 4 to 39 make 36 contacts from home against ten from far, so home is the most used
  // place although it is added later. The record numbers also step back here, from 2000003 to 4,
  // so they do not reach Add in rising order.
  for (std::size_t record = 4; record < 40; ++record)
    tally.Add(record, Column("2m"), Squares("FN31"), 0, home);
  tally.ApplyAwardRule(std::nullopt);
  ASSERT_EQ(tally.left_out().size(), 1u);
  EXPECT_EQ(
      tally.left_out()[0].records,
      (std::vector<RecordRun>{{1, 3}, {300, 301}, {16384, 16385}, {2000000, 2000001}, {2000003, 2000003}}));
}

// A station given is where the others are measured from, whatever most contacts say.
TEST(GridTally, TheAwardMeasuresFromTheStationGiven) {
  GridTally tally(true);
  const OperatingPlace home{41.5, 73, 0}, far{45.5, 73, 0};
  // Far has two contacts and home one, so measuring from the most used place would not leave out
  // the far ones. Passing home to ApplyAwardRule turns that round: only FN33 stays, and records 1
  // and 2 go.
  tally.Add(1, Column("2m"), Squares("FN31"), 0, far);
  tally.Add(2, Column("2m"), Squares("FN32"), 0, far);
  tally.Add(3, Column("2m"), Squares("FN33"), 0, home);
  tally.ApplyAwardRule(home);
  EXPECT_EQ(tally.CountsOf(Column("2m")).squares_worked, 1u);
  ASSERT_EQ(tally.left_out().size(), 1u);
  EXPECT_EQ(tally.left_out()[0].records, (std::vector<RecordRun>{{1, 2}}));
}

}  // namespace
