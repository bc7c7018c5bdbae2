// A point typed exactly on an edge of a square, in decimal degrees or as degrees, minutes and seconds,
// belongs to the cell north or east of the edge: decided from the typed digits, which are no binary
// fractions (16.7, 41:42:30), against an oracle that reads the same digits as exact rationals.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/coordinate_text.h"
#include "core/exact_degrees.h"
#include "core/grid_arithmetic.h"
#include "core/number_text.h"
#include "screens/calc_state.h"
#include "screens/grid_square.h"
#include "tests/cli_harness.h"
#include "tests/screen_harness.h"

namespace {

// A typed coordinate, signed (North and East positive, as the command line takes it): decimal text,
// or degrees, minutes and seconds joined by colons.
struct Typed {
  std::string text;
  bool is_lat;
};

// The exact value of the text: a decimal "-16.7" or "d:m:s" with decimals on the seconds only; a
// leading '-' counts for the minutes and seconds too.
void ExactValue(const std::string& text, mpq_t value) {
  const bool negative = !text.empty() && text[0] == '-';
  std::string body = negative ? text.substr(1) : text;
  mpq_set_si(value, 0, 1);
  const long units[] = {1, 60, 3600};
  mpq_t part;
  mpq_init(part);
  for (int i = 0; i < 3 && !body.empty(); ++i) {
    const std::size_t colon = body.find(':');
    std::string number = body.substr(0, colon);
    body = colon == std::string::npos ? "" : body.substr(colon + 1);
    const std::size_t point = number.find('.');
    std::string denominator = "1";
    if (point != std::string::npos) {
      denominator += std::string(number.size() - point - 1, '0');
      number.erase(point, 1);
    }
    const std::string fraction = number + "/" + denominator;
    mpq_set_str(part, fraction.c_str(), 10);
    mpq_canonicalize(part);
    mpq_t unit;
    mpq_init(unit);
    mpq_set_si(unit, units[i], 1);
    mpq_div(part, part, unit);
    mpq_add(value, value, part);
    mpq_clear(unit);
  }
  if (negative) mpq_neg(value, value);
  mpq_clear(part);
}

long FloorOf(const mpq_t q) {
  mpz_t result;
  mpz_init(result);
  mpz_fdiv_q(result, mpq_numref(q), mpq_denref(q));
  const long value = mpz_get_si(result);
  mpz_clear(result);
  return value;
}

// The square of the exact point by the Maidenhead definition: the cell counted from 180 West (the
// South Pole) in units of the finest pair, then its digits in the mixed radix. The point is limited as
// option 5 limits it: 90 North to 89.999999, 180 either way to 179.99999 West.
std::string OracleSquare(const std::string& lat_text, const std::string& lon_text, int characters) {
  const int radix[] = {18, 10, 24, 10, 24};
  const int pairs = characters / 2;
  long across = 1;
  for (int i = 0; i < pairs; ++i)
    across *= radix[i];
  mpq_t lat, east, cells;
  mpq_inits(lat, east, cells, nullptr);
  ExactValue(lat_text, lat);
  ExactValue(lon_text, east);
  if (mpq_cmp_si(lat, 90, 1) == 0) mpq_set_str(lat, "89999999/1000000", 10);
  if (mpq_cmp_si(east, 180, 1) == 0 || mpq_cmp_si(east, -180, 1) == 0)
    mpq_set_str(east, "-17999999/100000", 10);
  const auto index = [&](const mpq_t degrees, long half_span) {
    mpq_t step;
    mpq_init(step);
    mpq_set_si(step, half_span, 1);
    mpq_add(cells, degrees, step);
    mpq_set_si(step, across, 2 * half_span);
    mpq_mul(cells, cells, step);
    mpq_clear(step);
    return FloorOf(cells);
  };
  long x = index(east, 180);
  long y = index(lat, 90);
  mpq_clears(lat, east, cells, nullptr);
  std::string square(characters, ' ');
  for (int i = pairs - 1; i >= 0; --i) {
    const char base = i % 2 == 1 ? '0' : 'A';
    square[2 * i] = static_cast<char>(base + x % radix[i]);
    square[2 * i + 1] = static_cast<char>(base + y % radix[i]);
    x /= radix[i];
    y /= radix[i];
  }
  return square;
}

// "d:m:s" of a whole number of `unit`ths of a second, with as many decimals as the unit needs.
std::string Dms(long count, int unit, int decimals, bool negative) {
  const long seconds = count / unit;
  const long part = count % unit;
  char text[64];
  if (decimals == 0) {
    std::snprintf(text, sizeof text, "%s%ld:%02ld:%02ld", negative ? "-" : "", seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
  } else {
    long scaled = part;
    for (int i = 0; i < decimals; ++i)
      scaled *= 10;
    std::snprintf(text, sizeof text, "%s%ld:%02ld:%02ld.%0*ld", negative ? "-" : "", seconds / 3600,
                  seconds / 60 % 60, seconds % 60, decimals, scaled / unit);
  }
  return text;
}

// A decimal of `count` units of 10^-decimals.
std::string DecimalText(long count, int decimals, bool negative) {
  long scale = 1;
  for (int i = 0; i < decimals; ++i)
    scale *= 10;
  char text[64];
  std::snprintf(text, sizeof text, "%s%ld.%0*ld", negative ? "-" : "", count / scale, decimals,
                count % scale);
  return text;
}

struct EdgeCase {
  std::string lat, lon;  // signed, North and East positive
  int characters;
};

// Edges of every kind: 6 characters in D:M:S (2'30" of latitude, 5' of longitude), 8 characters in
// one decimal and in D:M:S (15", 30"), 10 characters in D:M:S with decimals (0.625", 1.25") and in
// two decimals, on both sides of the equator and the prime meridian; and the poles and the 180th
// meridian.
std::vector<EdgeCase> EdgeCases() {
  std::vector<EdgeCase> cases;
  for (bool negative : {false, true}) {
    for (long k = 0; k < 48; ++k) {
      // 6 characters: 41:42:30 and 72:55:00 are among them (FN31nr).
      const long lat6 = 41 * 3600 + 150 * k;  // 41:42:30 is k = 17
      const long lon6 = 72 * 3600 + 300 * k;  // 72:55:00 is k = 11
      cases.push_back({Dms(lat6, 1, 0, negative), Dms(lon6, 1, 0, !negative), 6});
      // 8 characters, one decimal: 16.7 98.3 among them (NK96dq68).
      cases.push_back({DecimalText(167 + 13 * k, 1, negative), DecimalText(983 + 17 * k, 1, negative), 8});
      cases.push_back(
          {Dms(15 * (k * 37 + 1000), 1, 0, negative), Dms(30 * (k * 91 + 3000), 1, 0, !negative), 8});
      // 10 characters: 0.625" = 5/8", 1.25" = 5/4".
      cases.push_back(
          {Dms(5 * (k * 1237 + 80000), 8, 3, negative), Dms(5 * (k * 4111 + 300000), 4, 2, negative), 10});
      // Every multiple of 0.05 is an edge of the 8-character cells, so of the 10-character ones too.
      cases.push_back(
          {DecimalText(5 * (k * 31 + 300), 2, negative), DecimalText(5 * (k * 53 + 500), 2, !negative), 10});
    }
  }
  for (int characters : {6, 8, 10}) {
    for (const char* lat : {"90", "-90", "90:00:00", "-90:00:00", "89.9", "-89.9", "-89:59:45", "0", "-0"}) {
      for (const char* lon : {"180", "-180", "180:00:00", "-180:00:00", "179.9", "-179.9", "-179:59:30", "0"})
        cases.push_back({lat, lon, characters});
    }
  }
  return cases;
}

// The command line's form of a coordinate: its sign as a hemisphere letter for D:M:S, which is how
// such text is usually typed.
std::string CliForm(const std::string& text, bool is_lat) {
  if (text.find(':') == std::string::npos) return text;
  const bool negative = text[0] == '-';
  return (negative ? text.substr(1) : text) + (is_lat ? (negative ? "S" : "N") : (negative ? "W" : "E"));
}

// What the program makes of a typed coordinate: the value the faces compute, and the exact form.
ExactDegrees TypedDegrees(const std::string& text) {
  const std::size_t first = text.find(':');
  if (first == std::string::npos) return ExactDegreesOfText(text, ParseNumber(text));
  const std::size_t second = text.find(':', first + 1);
  const std::string deg = text.substr(0, first);
  const std::string min = text.substr(first + 1, second - first - 1);
  const std::string sec = second == std::string::npos ? "" : text.substr(second + 1);
  const bool minus = text[0] == '-';
  return ExactDegreesOfDms(deg, min, sec, minus,
                           DegreesFromDms(ParseNumber(deg), ParseNumber(min), ParseNumber(sec), minus));
}

TEST(TypedEdges, CoreDecidesTheCellFromTheTypedDigits) {
  for (const EdgeCase& c : EdgeCases()) {
    const ExactDegrees lat = TypedDegrees(c.lat);
    const ExactDegrees east = TypedDegrees(c.lon);
    const ExactDegrees west = Negated(east);
    const std::string square = GridOfPoint(GridLatitudeLimited(lat.value), GridLongitudeLimited(west.value),
                                           c.characters, lat, west);
    EXPECT_EQ(square, OracleSquare(c.lat, c.lon, c.characters)) << c.lat << " " << c.lon;
  }
}

TEST(TypedEdges, TheCommandLineGivesTheOraclesSquare) {
  EXPECT_EQ(RunCliWith({"square", "41:42:30N", "72:55:00W"}).out, "FN31nr\n");
  EXPECT_EQ(RunCliWith({"square", "16.7", "98.3", "--chars", "8"}).out, "NK96dq68\n");
  for (const EdgeCase& c : EdgeCases()) {
    const CliRun run = RunCliWith(
        {"square", CliForm(c.lat, true), CliForm(c.lon, false), "--chars", std::to_string(c.characters)});
    ASSERT_EQ(run.status, 0) << c.lat << " " << c.lon << ": " << run.err;
    std::string expected = OracleSquare(c.lat, c.lon, c.characters);
    for (std::size_t i = 4; i < expected.size(); ++i)
      if (expected[i] >= 'A' && expected[i] <= 'Z') expected[i] = static_cast<char>(expected[i] - 'A' + 'a');
    EXPECT_EQ(run.out, expected + "\n") << c.lat << " " << c.lon;
  }
}

class TypedEdgesOnTheScreens : public ScreenTest {};

// Option 5 in both lat/long formats (6 characters): the keys of each field, West positive on the
// screens, so the longitude's sign is turned.
TEST_F(TypedEdgesOnTheScreens, OptionFiveGivesTheOraclesSquare) {
  const auto fields = [](const std::string& text) {
    std::string typed;
    std::size_t start = 0;
    for (;;) {
      const std::size_t colon = text.find(':', start);
      typed += text.substr(start, colon - start) + "\r";
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    return typed;
  };
  const auto turned = [](const std::string& text) { return text[0] == '-' ? text.substr(1) : "-" + text; };
  int dms_cases = 0;
  for (const EdgeCase& c : EdgeCases()) {
    const bool dms = c.lat.find(':') != std::string::npos;
    if (dms != (c.lon.find(':') != std::string::npos)) continue;  // the poles' table mixes the forms
    if (dms && (c.lat.find('.') != std::string::npos || c.lon.find('.') != std::string::npos)) continue;
    const std::string lon = turned(c.lon);
    ResetCalcState();
    CalcState.Choice = '5';
    CalcState.UseDms = dms;
    keys.Type(fields(c.lat) + fields(lon));
    ASSERT_TRUE(Run(FindGridFromLatLon)) << c.lat << " " << c.lon;
    EXPECT_EQ(CalcState.Grid, OracleSquare(c.lat, c.lon, 6)) << c.lat << " " << c.lon;
    // The value kept is the one the screens have always computed from the fields.
    EXPECT_EQ(CalcState.Lat, GridLatitudeLimited(TypedDegrees(c.lat).value)) << c.lat;
    EXPECT_EQ(CalcState.Lon, GridLongitudeLimited(-TypedDegrees(c.lon).value)) << c.lon;
    dms_cases += dms ? 1 : 0;
  }
  EXPECT_GT(dms_cases, 100);
}

TEST(TypedEdges, TextWithMoreDigitsThanTheExactFormHoldsFallsBackToTheValue) {
  // Beyond the digits a scaled integer holds, the cell is the double's: still the exact cell of it.
  const std::string long_text = "16.70000000000000000000000000001";
  const ExactDegrees degrees = TypedDegrees(long_text);
  EXPECT_FALSE(degrees.known);
  EXPECT_EQ(degrees.value, ParseNumber(long_text));
  EXPECT_EQ(GridOfPoint(degrees.value, -98.3, 8, degrees, {}), GridOfPoint(degrees.value, -98.3, 8));
  // Trailing zeros and an exponent are digits the exact form takes in its stride.
  EXPECT_EQ(GridOfPoint(16.7, -98.3, 8, TypedDegrees("16.70000000000000000000000000000"), {}), "NK96DQ58");
  EXPECT_EQ(GridOfPoint(16.7, -98.3, 8, TypedDegrees("1.67e1"), {}), "NK96DQ58");
  // A text that is no number is 0, as its value is.
  const ExactDegrees nothing = TypedDegrees("x");
  EXPECT_TRUE(nothing.known);
  EXPECT_EQ(nothing.numerator, 0);
  // A form made for another value (the limit at the pole moved the point) is not used.
  EXPECT_EQ(GridOfPoint(16.7, -98.3, 8, TypedDegrees("16.8"), {}), GridOfPoint(16.7, -98.3, 8));
}

}  // namespace
