// The IARU Region 1 distance rule: its table of cases, and the rule against an implementation of its
// own written here (its centres from the locator's cell indices, haversine in long double, exact
// rationals where the centres share a meridian) over a seeded 100,000 random pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/contest_rule.h"

namespace {

std::string TwoDecimals(double km) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", km);
  return text;
}

struct RuleCase {
  const char* own;
  const char* received;
  bool fifty_mhz;
  bool valid;
  const char* km;  // two decimals
  long points;
};

TEST(ContestRule, TableOfCases) {
  const RuleCase cases[] = {
      // The handbook's own example.
      {"JO55WW", "JO65FR", false, true, "43.17", 44},
      {"JO65FR", "JO55WW", false, true, "43.17", 44},
      {"jo55ww", "Jo65fR", false, true, "43.17", 44},
      // The same square scores 1, in any case.
      {"JO55WW", "JO55WW", false, true, "0.00", 1},
      {"JO55WW", "jo55ww", false, true, "0.00", 1},
      {"JO55", "JO55", false, true, "0.00", 1},
      // Centres 1.25 degrees apart on one meridian: exactly 139 km, 140 points (the double formula
      // alone gives 138.99999999999 and would lose the point).
      {"JA50AA", "JA51AG", false, true, "139.00", 140},
      {"JA50AA", "JA52AM", false, true, "278.00", 279},
      {"JN58AA", "JO54AG", false, true, "695.00", 696},
      // A 4-character locator is taken at its centre (55.5 N 11 E) and scores...
      {"JO65FR", "JO55", false, true, "95.06", 96},
      // ...except where the contact was on 50 MHz, where it is invalid; 6 characters stay valid there.
      {"JO65FR", "JO55", true, false, "0.00", 0},
      {"JO65FR", "JO55WW", true, true, "43.17", 44},
      // Antipodal centres are half the sphere apart: 180 * 111.2 km.
      {"AA00AA", "JR09AX", false, true, "20016.00", 20017},
      {"JR09AX", "AA00AA", false, true, "20016.00", 20017},
      // Not locators of 4 or 6 characters: no score.
      {"JO65FR", "", false, false, "0.00", 0},
      {"JO65FR", "JO6", false, false, "0.00", 0},
      {"JO65FR", "JO", false, false, "0.00", 0},
      {"JO65FR", "JO65FR12", false, false, "0.00", 0},
      {"JO65FR", "ZZ00AA", false, false, "0.00", 0},
      {"JO65FR", "JO65FZ", false, false, "0.00", 0},
      {"", "JO65FR", false, false, "0.00", 0},
  };
  for (const RuleCase& c : cases) {
    const ContestScore score = IaruRegion1Score(c.own, c.received, c.fifty_mhz);
    const std::string shown = std::string(c.own) + " " + c.received + (c.fifty_mhz ? " 50 MHz" : "");
    EXPECT_EQ(score.valid, c.valid) << shown;
    EXPECT_EQ(TwoDecimals(score.km), c.km) << shown;
    EXPECT_EQ(score.points, c.points) << shown;
  }
}

TEST(ContestRule, NearTheAntipodeAndTheSameSquareStaysANumber) {
  for (const char* received : {"JR09AW", "JR09BX", "JR09AX", "AA00AA", "AA00AB"}) {
    const ContestScore score = IaruRegion1Score("AA00AA", received);
    EXPECT_TRUE(std::isfinite(score.km)) << received;
    EXPECT_GE(score.points, 1) << received;
    EXPECT_LE(score.points, 20017) << received;
  }
  EXPECT_LT(IaruRegion1Km(10, 20, 10, 20), 1e-3);  // the arccosine near 1: why a same square is set to 1
  EXPECT_EQ(IaruRegion1Km(-45, 0, 45, 180), 180 * 111.2);
}

TEST(ContestRule, NamedOnTheCommandLine) {
  ASSERT_TRUE(ContestRuleNamed("iaru-r1").has_value());
  EXPECT_STREQ(ContestRuleName(*ContestRuleNamed("iaru-r1")), "iaru-r1");
  for (const char* name : {"", "IARU-R1", "iaru", "iaru-r2", "iaru-r1 "})
    EXPECT_FALSE(ContestRuleNamed(name).has_value()) << name;
}

// A locator as cell indices: columns and rows of its smallest cell from the grid's south-west corner
// (2 degrees by 1 for 4 characters, 5 by 2.5 minutes for 6).
struct Cells {
  int columns, rows;  // characters: 4 or 6
  int column, row;
  std::string text;
};

Cells RandomLocator(std::mt19937_64& random, int characters, int first_field_lon, int fields_lon,
                    int first_field_lat, int fields_lat) {
  const int per_field = characters == 4 ? 10 : 240;
  std::uniform_int_distribution<int> column(first_field_lon * per_field,
                                            (first_field_lon + fields_lon) * per_field - 1);
  std::uniform_int_distribution<int> row(first_field_lat * per_field,
                                         (first_field_lat + fields_lat) * per_field - 1);
  Cells cells{characters, characters, column(random), row(random), ""};
  const int c = cells.column, r = cells.row;
  const int square = per_field / 10;
  cells.text += static_cast<char>('A' + c / per_field);
  cells.text += static_cast<char>('A' + r / per_field);
  cells.text += static_cast<char>('0' + (c / square) % 10);
  cells.text += static_cast<char>('0' + (r / square) % 10);
  if (characters == 6) {
    cells.text += static_cast<char>('A' + c % 24);
    cells.text += static_cast<char>('A' + r % 24);
  }
  return cells;
}

// The centre in 1/48 degree: a 6-character cell is 4 of them across (5') and 2 high (2.5').
long LonUnits(const Cells& cells) {
  return cells.columns == 4 ? cells.column * 96L + 48 : cells.column * 4L + 2;
}
long LatUnits(const Cells& cells) {
  return cells.columns == 4 ? cells.row * 48L + 24 : cells.row * 2L + 1;
}

long ReferencePoints(const Cells& a, const Cells& b) {
  if (a.text == b.text) return 1;
  const long lon_a = LonUnits(a), lon_b = LonUnits(b);
  const long lat_a = LatUnits(a) - 90 * 48, lat_b = LatUnits(b) - 90 * 48;
  const long lon_apart = std::labs(lon_a - lon_b);
  // On one meridian, or on opposite ones over a pole, the distance is 111.2 km times a whole number of
  // 1/48 degrees: exact in integers (1112 / 480 km a unit).
  if (lon_apart == 0) return std::labs(lat_a - lat_b) * 1112 / 480 + 1;
  if (lon_apart == 180 * 48) return (180 * 48 - std::labs(lat_a + lat_b)) * 1112 / 480 + 1;
  const long double unit = 3.14159265358979323846264338327950288L / (180 * 48);
  const long double f1 = lat_a * unit, f2 = lat_b * unit, dl = (lon_a - lon_b) * unit;
  const long double s1 = std::sin((f2 - f1) / 2), s2 = std::sin(dl / 2);
  const long double h = s1 * s1 + std::cos(f1) * std::cos(f2) * s2 * s2;
  const long double degrees = 2 * std::asin(std::sqrt(h)) / unit / 48;
  return static_cast<long>(std::floor(degrees * 111.2L)) + 1;
}

TEST(ContestRule, AgreesWithAnIndependentImplementationOnRandomPairs) {
  std::mt19937_64 random(20240520);
  std::uniform_int_distribution<int> kind(0, 9);
  int differences = 0;
  for (int i = 0; i < 100000; ++i) {
    // Mostly European pairs (fields I to L across, M to P up), some anywhere; one in five a 4-character
    // locator received.
    const bool europe = kind(random) < 8;
    const int lon0 = europe ? 8 : 0, lons = europe ? 4 : 18, lat0 = europe ? 12 : 0, lats = europe ? 4 : 18;
    const Cells own = RandomLocator(random, 6, lon0, lons, lat0, lats);
    const Cells received = RandomLocator(random, kind(random) < 2 ? 4 : 6, lon0, lons, lat0, lats);
    const long expected = ReferencePoints(own, received);
    const ContestScore score = IaruRegion1Score(own.text, received.text);
    if (!score.valid || score.points != expected) {
      if (++differences <= 10)
        ADD_FAILURE() << own.text << " " << received.text << ": " << score.points << " points, expected "
                      << expected;
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
