// Grid squares to points and back: the pure arithmetic, then the two routines over CalcState.
#include <gmock/gmock.h>
#include <gmp.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/grid_arithmetic.h"
#include "core/number_text.h"
#include "screens/calc_state.h"
#include "screens/grid_square.h"
#include "tests/screen_harness.h"

namespace {

// floor(q) of an exact rational.
int FloorOf(const mpq_t q) {
  mpz_t result;
  mpz_init(result);
  mpz_fdiv_q(result, mpq_numref(q), mpq_denref(q));
  const int value = static_cast<int>(mpz_get_si(result));
  mpz_clear(result);
  return value;
}

// One coordinate's field, square and subsquare by the Maidenhead definition, in exact rational
// arithmetic on the double's binary value: offset = value + half_span, field = floor(offset /
// field_size), square = floor(remainder / square_size), subsquare = floor(remainder * per_degree).
std::string ExactCells(double value, int half_span, int field_size, int square_size, int per_degree,
                       char field_base) {
  mpq_t offset, step, scaled;
  mpq_inits(offset, step, scaled, nullptr);
  mpq_set_d(offset, value);
  mpq_set_si(step, half_span, 1);
  mpq_add(offset, offset, step);
  // The cell at each level, then what is left of the offset inside it.
  const auto level = [&](int size) {
    mpq_set_si(step, size, 1);
    mpq_div(scaled, offset, step);
    const int cell = FloorOf(scaled);
    mpq_set_si(step, cell * size, 1);
    mpq_sub(offset, offset, step);
    return cell;
  };
  const int field = level(field_size);
  const int square = level(square_size);
  mpq_set_si(step, per_degree, 1);
  mpq_mul(scaled, offset, step);
  const int sub = FloorOf(scaled);
  mpq_clears(offset, step, scaled, nullptr);
  return {static_cast<char>(field_base + field), static_cast<char>('0' + square),
          static_cast<char>('A' + sub)};
}

std::string ExactGrid(double lat, double lon) {
  const std::string x = ExactCells(-lon, 180, 20, 2, 12, 'A');
  const std::string y = ExactCells(lat, 90, 10, 1, 24, 'A');
  return {x[0], y[0], x[1], y[1], x[2], y[2]};
}

// The same steps done on rounded double quotients, the way that goes wrong at edges.
std::string RoundedQuotientGrid(double lat, double lon) {
  const double x = (180 - lon) / 20;
  const double y = (lat + 90) / 10;
  const double p = (x - std::trunc(x)) * 10;
  const double q = (y - std::trunc(y)) * 10;
  const auto ch = [](char base, double v) { return static_cast<char>(base + static_cast<int>(v)); };
  return {ch('A', x),
          ch('A', y),
          ch('0', p),
          ch('0', q),
          ch('A', (p - std::trunc(p)) * 24),
          ch('A', (q - std::trunc(q)) * 24)};
}

const double kNorthLimit = static_cast<double>(89.999999_ext);
const double kAntimeridianLimit = static_cast<double>(179.99999_ext);

struct PointCase {
  double lat;
  double lon;  // West positive
  const char* grid;
};

TEST(GridOfPoint, ExampleAndEdgePoints) {
  const double up = std::numeric_limits<double>::infinity();
  const PointCase cases[] = {
      // Points on field, square and subsquare edges belong to the cell north or east of the edge.
      {42, 71, "FN42MA"},
      {41, 71, "FN41MA"},
      {40, 70, "FN50AA"},
      {-33.5, -151.25, "QF56PM"},
      {0, 0, "JJ00AA"},
      // One unit in the last place west of 70 W and south of 40 N falls back into the cells before.
      {40, std::nextafter(70.0, up), "FN40XA"},
      {std::nextafter(40.0, -up), 70, "FM59AX"},
      // Away from edges, and the two clamped values.
      {48.1234, -11.5678, "JN58SC"},
      {41.7147, 72.7272, "FN31PR"},
      {12.5, 100.25, "DK92VM"},
      {-90, 0, "JA00AA"},
      {kNorthLimit, kAntimeridianLimit, "AR09AX"},
      // The far corners of the grid: 180 West is the west edge of column A.
      {-90, 180, "AA00AA"},
      {std::nextafter(90.0, -up), std::nextafter(-180.0, up), "RR99XX"},
  };
  for (const PointCase& c : cases)
    EXPECT_EQ(GridOfPoint(c.lat, c.lon), c.grid) << c.lat << ", " << c.lon;
}

// Every field, square and subsquare edge in both directions, and three units in the last place either
// side of it, against the exact definition.
TEST(GridOfPoint, IsTheExactCellOnAndBesideEveryEdge) {
  struct Probe {
    double lat, lon;
  };
  std::vector<Probe> probes;
  const auto around = [](const Extended& edge, double low, double high, auto add) {
    double v = static_cast<double>(edge);
    for (int i = 0; i < 3; ++i)
      v = std::nextafter(v, -std::numeric_limits<double>::infinity());
    for (int i = 0; i < 7; ++i, v = std::nextafter(v, std::numeric_limits<double>::infinity()))
      if (v >= low && v < high) add(v);
  };
  for (int k = 0; k <= 4320; ++k) {
    const double other = 12.345678;  // well inside a cell of the other coordinate
    around(-90 + k / 24.0_ext, -90, 90, [&](double lat) { probes.push_back({lat, other}); });
    // East longitude -180 + k/12, which is West positive 180 - k/12, in (-180, 180].
    around(180 - k / 12.0_ext, std::nextafter(-180.0, 0.0), std::nextafter(180.0, 181.0), [&](double lon) {
      probes.push_back({other, lon});
    });
  }
  ASSERT_GT(probes.size(), 60000u);

  int rounded_quotient_wrong = 0;
  for (const Probe& p : probes) {
    const std::string exact = ExactGrid(p.lat, p.lon);
    EXPECT_EQ(GridOfPoint(p.lat, p.lon), exact) << std::hexfloat << p.lat << ", " << p.lon;
    if (RoundedQuotientGrid(p.lat, p.lon) != exact) ++rounded_quotient_wrong;
  }
  // The probes must include points where rounded quotients pick the wrong cell, or they prove nothing.
  EXPECT_GT(rounded_quotient_wrong, 1000);
}

TEST(GridOfPoint, TheCentreOfTheSquareFoundIsWithinHalfASubsquare) {
  std::mt19937_64 rng(4106);
  std::uniform_real_distribution<double> lat_of(-90, 90), lon_of(-180, 180);
  for (int i = 0; i < 5000; ++i) {
    const double lat = lat_of(rng);
    const double lon = -lon_of(rng);  // (-180, 180]
    const std::string grid = GridOfPoint(lat, lon);
    ASSERT_EQ(grid, ExactGrid(lat, lon));
    const GridCentreValue centre = GridCentreOf(grid);
    EXPECT_LE(std::fabs(centre.lat - lat), 1.25 / 60) << grid;
    EXPECT_LE(std::fabs(centre.lon - lon), 2.5 / 60) << grid;
    EXPECT_EQ(GridOfPoint(centre.lat, centre.lon), grid);
  }
}

TEST(GridOfPoint, OutOfRangeValuesStayOnTheAlphabet) {
  EXPECT_EQ(GridOfPoint(90, -180), "RR99XX");
  EXPECT_EQ(GridOfPoint(1e300, 1e300), "AR09AX");
  EXPECT_EQ(GridOfPoint(-1e300, -1e300), "RA90XA");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(GridOfPoint(nan, nan), "AA00AA");
}

struct CentreCase {
  const char* grid;
  const char* lat;  // 10 decimals
  const char* lon;
};

TEST(GridCentreOf, ExampleCentres) {
  const CentreCase cases[] = {
      {"JN58SC", "48.1041666667", "-11.5416666667"},  {"JN58", "48.5000000000", "-11.0000000000"},
      {"FN31PR", "41.7291666667", "72.7083333333"},   {"AA00AA", "-89.9791666667", "179.9583333333"},
      {"RR99XX", "89.9791666667", "-179.9583333333"}, {"AA00", "-89.5000000000", "179.0000000000"},
  };
  for (const CentreCase& c : cases) {
    const GridCentreValue centre = GridCentreOf(c.grid);
    EXPECT_EQ(FixedText(centre.lat, 0, 10), c.lat) << c.grid;
    EXPECT_EQ(FixedText(centre.lon, 0, 10), c.lon) << c.grid;
  }
}

TEST(GridCentreOf, FourCharactersAddOneDegreeAndAHalfSixAddHalfASubsquare) {
  const GridCentreValue four = GridCentreOf("FN31");
  EXPECT_EQ(four.lat, 41.5);
  EXPECT_EQ(four.lon, 73.0);  // corner 74 W, one degree east
  const GridCentreValue six = GridCentreOf("FN31AA");
  EXPECT_EQ(six.lat, static_cast<double>(41 + 1.25_ext / 60));
  EXPECT_EQ(six.lon, static_cast<double>(74 - 2.5_ext / 60));
}

// Each centre is the double nearest to its exact value (2k+1)/48 or (2k+1)/24 degrees, which the
// single rounding of an extended offset gives and a double offset does not always.
TEST(GridCentreOf, EveryCentreIsTheNearestDoubleToTheExactCentre) {
  for (int field = 0; field < 18; ++field)
    for (int square = 0; square < 10; ++square)
      for (int sub = 0; sub < 24; ++sub) {
        const std::string grid = {static_cast<char>('A' + field),  static_cast<char>('A' + field),
                                  static_cast<char>('0' + square), static_cast<char>('0' + square),
                                  static_cast<char>('A' + sub),    static_cast<char>('A' + sub)};
        const GridCentreValue centre = GridCentreOf(grid);
        const int lat_cell = field * 240 + square * 24 + sub;  // twenty-fourths of a degree from 90 S
        const int lon_cell = field * 240 + square * 24 + sub;  // twelfths from 180 W
        EXPECT_EQ(centre.lat, static_cast<double>((2 * lat_cell + 1 - 4320) / 48.0_ext)) << grid;
        EXPECT_EQ(centre.lon, static_cast<double>((4320 - 2 * lon_cell - 1) / 24.0_ext)) << grid;
      }
}

TEST(GridCentreOf, OddTextsAreReadWithoutCheckAndNeverPastTheirEnd) {
  const struct {
    std::string grid;
    std::string same_as;
  } cases[] = {
      {"", "AA00AA"},    {"F", "FA00AA"},     {"FN", "FN00AA"},
      {"FN3", "FN30AA"}, {"FN31P", "FN31PA"}, {"FN31PRXYZ", "FN31PR"},
  };
  for (const auto& c : cases) {
    const GridCentreValue got = GridCentreOf(c.grid);
    const GridCentreValue want = GridCentreOf(c.same_as);
    EXPECT_EQ(got.lat, want.lat) << '"' << c.grid << '"';
    EXPECT_EQ(got.lon, want.lon) << '"' << c.grid << '"';
  }
  // Characters outside the alphabet are used by their codes, bytes above 127 as unsigned.
  const GridCentreValue lower = GridCentreOf("fn31pr");  // 'f' = 102, 'n' = 110, 'p' = 112, 'r' = 114
  EXPECT_EQ(FixedText(lower.lat, 0, 6), "363.062500");   // 450 + 1 - 90 + 49.5/24
  EXPECT_EQ(FixedText(lower.lon, 0, 6), "-569.958333");  // -(740 + 6 - 180 + 47.5/12)
  const GridCentreValue high = GridCentreOf("\xC4N31PR");
  EXPECT_EQ(FixedText(high.lon, 0, 6), "-2447.291667");  // -(131 * 20 + 6 - 180 + 15.5/12)
}

class GridSquareRoutines : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    CalcState.Choice = '5';
  }
};

TEST_F(GridSquareRoutines, GridToCentreStoresTheCentreAndItsHemispheres) {
  CalcState.Grid = "JN58SC";
  GridToCentre();
  EXPECT_EQ(CalcState.Lat, GridCentreOf("JN58SC").lat);
  EXPECT_EQ(CalcState.Lon, GridCentreOf("JN58SC").lon);
  EXPECT_EQ(CalcState.LatHemi, 'N');
  EXPECT_EQ(CalcState.LonHemi, 'E');
  CalcState.Grid = "AA00";
  GridToCentre();
  EXPECT_EQ(CalcState.Lat, -89.5);
  EXPECT_EQ(CalcState.Lon, 179.0);
  EXPECT_EQ(CalcState.LatHemi, 'S');
  EXPECT_EQ(CalcState.LonHemi, 'W');
  EXPECT_EQ(ScreenText(), "");
}

TEST_F(GridSquareRoutines, FindGridFromLatLonClampsAndLeavesAClearScreen) {
  const struct {
    const char* keys;
    double lat, lon;
    const char* grid;
    char lat_hemi, lon_hemi;
  } cases[] = {
      {"48.1234\r-11.5678\r", 48.1234, -11.5678, "JN58SC", 'N', 'E'},
      {"41.7147\r72.7272\r", 41.7147, 72.7272, "FN31PR", 'N', 'W'},
      {"90\r180\r", kNorthLimit, kAntimeridianLimit, "AR09AX", 'N', ' '},
      {"-90\r-180\r", -90, kAntimeridianLimit, "AA00AA", 'S', ' '},
      {"0\r0\r", 0, 0, "JJ00AA", ' ', ' '},
  };
  for (const auto& c : cases) {
    ResetCalcState();
    CalcState.Choice = '5';
    keys.Type(c.keys);
    ASSERT_TRUE(Run(FindGridFromLatLon)) << c.keys;
    EXPECT_EQ(CalcState.Lat, c.lat) << c.keys;
    EXPECT_EQ(CalcState.Lon, c.lon) << c.keys;
    EXPECT_EQ(CalcState.Grid, c.grid) << c.keys;
    EXPECT_EQ(CalcState.LatHemi, c.lat_hemi) << c.keys;
    EXPECT_EQ(CalcState.LonHemi, c.lon_hemi) << c.keys;
    EXPECT_EQ(ScreenText(), "") << c.keys;
  }
}

TEST_F(GridSquareRoutines, OutOfRangeValuesAreAskedForAgain) {
  // A latitude beyond 90 is asked for on a cleared screen.
  keys.Type("90.5\r");
  EXPECT_FALSE(Run(FindGridFromLatLon));
  EXPECT_THAT(ScreenText(), ::testing::Not(::testing::HasSubstr("90.5")));
  EXPECT_THAT(ScreenText(), ::testing::HasSubstr("latitude"));

  // A longitude beyond 180 is asked for again with the latitude still on screen.
  keys.Type("-90.000001\r45\r180.5\r");
  EXPECT_FALSE(Run(FindGridFromLatLon));
  EXPECT_THAT(ScreenText(), ::testing::HasSubstr("South): 45"));
  EXPECT_THAT(ScreenText(), ::testing::Not(::testing::HasSubstr("180.5")));
  EXPECT_THAT(ScreenText(), ::testing::HasSubstr("longitude"));

  keys.Type("45\r-180.5\r-12\r");
  ASSERT_TRUE(Run(FindGridFromLatLon));
  EXPECT_EQ(CalcState.Lat, 45.0);
  EXPECT_EQ(CalcState.Lon, -12.0);
  EXPECT_EQ(CalcState.Grid, "JN65AA");
}

TEST_F(GridSquareRoutines, EscLeavesWhatWasNotYetEntered) {
  CalcState.Lat = 1.5;
  CalcState.Lon = 2.5;
  CalcState.Grid = "FN31PR";
  keys.Type("4\x1b");
  ASSERT_TRUE(Run(FindGridFromLatLon));
  EXPECT_EQ(CalcState.Key, 27);
  EXPECT_EQ(CalcState.Lat, 1.5);
  EXPECT_EQ(CalcState.Lon, 2.5);
  EXPECT_EQ(CalcState.Grid, "FN31PR");

  // Esc at the longitude: the latitude is in, clamped; the longitude and the square are not.
  keys.Type("90\r7\x1b");
  ASSERT_TRUE(Run(FindGridFromLatLon));
  EXPECT_EQ(CalcState.Key, 27);
  EXPECT_EQ(CalcState.Lat, kNorthLimit);
  EXPECT_EQ(CalcState.Lon, 2.5);
  EXPECT_EQ(CalcState.Grid, "FN31PR");
}

}  // namespace

// Squares of 2 to 10 characters: the same cell at every length, exact on the finer edges too.
TEST(GridOfPoint, TwoToTenCharactersRefineTheSameCell) {
  struct Case {
    double lat, lon;  // West positive
    const char* grid;
  };
  const Case cases[] = {
      {41.7147, 72.7272, "FN31PR21RM"},  // worked by hand from the Maidenhead definition
      {0, 0, "JJ00AA00AA"},
      {0.125, -0.125, "JJ00BD50AA"},  // on a subsquare edge in latitude, a 30" edge in longitude
      {-90, 180, "AA00AA00AA"},
      {90, -180, "RR99XX99XX"},  // outside the grid: the nearest cell
  };
  for (const Case& c : cases)
    for (int characters = 2; characters <= 10; characters += 2)
      EXPECT_EQ(GridOfPoint(c.lat, c.lon, characters), std::string(c.grid, characters)) << c.grid;
}

TEST(GridCentreOfSquare, IsGridCentreOfForFourAndSixAndContainsItsPointForEveryLength) {
  for (const char* grid : {"FN31", "FN31PR", "AA00", "RR99XX"}) {
    EXPECT_EQ(GridCentreOfSquare(grid).lat, GridCentreOf(grid).lat) << grid;
    EXPECT_EQ(GridCentreOfSquare(grid).lon, GridCentreOf(grid).lon) << grid;
  }
  const GridCentreValue field = GridCentreOfSquare("FN");
  EXPECT_EQ(field.lat, 45);
  EXPECT_EQ(field.lon, 70);
  const GridCentreValue fine = GridCentreOfSquare("JJ00AA00AA");  // 1.25" x 0.625" from 0, 0
  EXPECT_EQ(fine.lat, static_cast<double>(1.0L / 11520));
  EXPECT_EQ(fine.lon, static_cast<double>(-1.0L / 5760));

  std::mt19937_64 rng(13);
  std::uniform_real_distribution<double> lat_of(-90, 90), lon_of(-180, 180);
  for (int i = 0; i < 3000; ++i) {
    const double lat = lat_of(rng);
    const double lon = -lon_of(rng);
    for (int characters = 2; characters <= 10; characters += 2) {
      const std::string grid = GridOfPoint(lat, lon, characters);
      const GridCentreValue centre = GridCentreOfSquare(grid);
      const GridHalfSize half = GridHalfSizeOf(grid.size());
      ASSERT_LE(std::fabs(centre.lat - lat), half.lat) << grid;
      ASSERT_LE(std::fabs(centre.lon - lon), half.lon) << grid;
      ASSERT_EQ(GridOfPoint(centre.lat, centre.lon, characters), grid);
    }
  }
}

TEST(NormalGridSquare, TakesAnyCaseAndRefusesWhatIsNoSquare) {
  const struct {
    const char* text;
    const char* normal;  // nullptr: not a square
  } cases[] = {
      {"fn31pr", "FN31PR"},
      {"Fn31", "FN31"},
      {"io", "IO"},
      {"FN31pr21rm", "FN31PR21RM"},
      {"RR99XX99XX", "RR99XX99XX"},
      {"", nullptr},
      {"F", nullptr},
      {"FN3", nullptr},
      {"SA00", nullptr},
      {"FN31YA", nullptr},
      {"FNA1", nullptr},
      {"FN31PR2A", nullptr},
      {"FN31PR21RMAA", nullptr},
      {"FN31 PR", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> normal = NormalGridSquare(c.text);
    if (c.normal == nullptr) {
      EXPECT_FALSE(normal.has_value()) << c.text;
    } else {
      EXPECT_EQ(normal.value_or("(none)"), c.normal) << c.text;
    }
  }
}
