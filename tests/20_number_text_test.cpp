// Number text: fixed point, the stored form, the typed-number grammar and the file reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "console/console.h"
#include "core/number_text.h"

namespace {

struct FixedCase {
  Extended value;
  int width;
  int decimals;
  const char* text;
};

TEST(WriteFixed, RoundsHalvesAwayFromZeroOnTheDecimalString) {
  const FixedCase cases[] = {
      {5701.122949_ext, 1, 3, "5701.123"},
      {0.125_ext, 1, 4, "0.1250"},
      {0.125_ext, 1, 2, "0.13"},
      {2.5_ext, 1, 0, "3"},
      {9.5_ext, 1, 0, "10"},
      {0.005_ext, 1, 2, "0.01"},
      {0.004999_ext, 1, 2, "0.00"},
      {0.996_ext, 1, 2, "1.00"},
      {59.996_ext, 1, 2, "60.00"},
      {0.0001_ext, 1, 3, "0.000"},
      {0, 1, 2, "0.00"},
      {360, 1, 2, "360.00"},
      {42.5_ext, 6, 1, "  42.5"},
      {-0.0_ext, 1, 2, "-0.00"},
      {-1.5_ext, 1, 0, "-2"},
      {0.6_ext, 1, 0, "1"},
      {0.4_ext, 1, 0, "0"},
      {0.05_ext, 1, 4, "0.0500"},
      {1e35_ext, 1, 0, "100000000000000000000000000000000000"},
      {123456.75_ext, 3, 1, "123456.8"},       // wider than the width: written whole
      {0.1, 1, 20, "0.10000000000000000600"},  // 18 digits of the double, rounded, then zeros
      {0.125, 1, 2, "0.13"},                   // a double argument ties the same way
      {72.70833333333333, 1, 6, "72.708333"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(FixedText(c.value, c.width, c.decimals), c.text) << "value " << static_cast<double>(c.value);
  }
}

TEST(WriteFixed, HugeValuesUseTheScientificLayout) {
  EXPECT_EQ(FixedText(1e36_ext, 1, 2), " 1.00000000000000000E+0036");
  EXPECT_EQ(FixedText(-2.5e40_ext, 1, 0), "-2.50000000000000000E+0040");
  EXPECT_EQ(FixedText(9.99999999999999999e35_ext, 1, 0).size(), 36u);  // still fixed just below
}

#if !GRIDCALC_SOFT_EXTENDED
// The integer fast paths read the x87 format's own bits, so they exist only where the extended type is
// long double; the MPFR type takes the correctly rounded way every time, which the operation-by-operation
// comparison and the identity table check against these.

// Fixed point as the rules build it from the digit string: round to decimals + P + 1 digits, halves
// up, then the integer part and the decimals.
std::string FixedTextByTheRules(long double value, int decimals) {
  DecimalDigits number = DecimalDigitsOf(value);
  RoundDigits(number, decimals + number.exponent + 1);
  std::string text = number.negative ? "-" : "";
  if (number.exponent < 0) {
    text += '0';
  } else {
    for (int i = 0; i <= number.exponent; ++i)
      text += number.DigitAt(i);
  }
  if (decimals > 0) text += '.';
  for (int i = 0; i < decimals; ++i)
    text += number.DigitAt(number.exponent + 1 + i);
  return text;
}

// The integer fast path of the digit string against glibc's correctly rounded printf, over random
// long doubles and doubles of every magnitude it covers and beyond, ties at the 18th digit, and
// values either side of the powers of ten where the first digit moves.
TEST(DecimalDigitsOf, IsTheCorrectlyRoundedEighteenDigitString) {
  const auto expect_printf = [](long double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17Le", std::fabs(value));
    const DecimalDigits number = DecimalDigitsOf(value);
    ASSERT_EQ(number.digits, std::string(1, text[0]) + std::string(text + 2, 17)) << text;
    ASSERT_EQ(number.exponent, std::atoi(text + 20)) << text;
  };
  std::mt19937_64 rng(18);
  std::uniform_real_distribution<long double> exponent_of(-5, 19);
  for (int i = 0; i < 100000; ++i) {
    const long double value = std::pow(10.0L, exponent_of(rng));
    expect_printf(value);
    expect_printf(static_cast<double>(value));
    expect_printf(static_cast<double>(value) / 1.609344L);  // miles, as the report forms them
  }
  for (int p = -4; p <= 18; ++p) {
    const long double power = std::pow(10.0L, static_cast<long double>(p));
    long double below = power, above = power;
    for (int step = 0; step < 50; ++step) {
      expect_printf(below);
      expect_printf(above);
      below = std::nextafter(below, 0.0L);
      above = std::nextafter(above, power * 2);
    }
  }
  expect_printf(1e16L + 0.25L);  // 19 digits ending in 5: the tie goes to the even 18th digit
  expect_printf(1e16L + 0.75L);
}

// Fixed point as the rules build it from the digit string (round to decimals + P + 1 digits, halves
// up, then the integer part and the decimals), against FixedText over random values and decimals.
TEST(WriteFixed, IsTheRoundedDigitStringForEveryMagnitudeAndDecimals) {
  const auto reference = FixedTextByTheRules;
  std::mt19937_64 rng(20);
  std::uniform_real_distribution<long double> exponent_of(-5, 18);
  std::uniform_int_distribution<int> decimals_of(0, 18);
  for (int i = 0; i < 100000; ++i) {
    const long double value = std::pow(10.0L, exponent_of(rng)) * (i % 3 == 0 ? -1 : 1);
    const int decimals = decimals_of(rng);
    for (long double v : {value, static_cast<long double>(static_cast<double>(value)), value / 1.609344L})
      ASSERT_EQ(FixedText(v, 1, decimals), reference(v, decimals))
          << static_cast<double>(v) << " " << decimals;
  }
  // Halves at the last decimal kept, from exact binary values.
  EXPECT_EQ(FixedText(0.125L, 1, 2), "0.13");
  EXPECT_EQ(FixedText(2.5L, 1, 0), "3");
  EXPECT_EQ(FixedText(-0.0L, 1, 2), "-0.00");
  EXPECT_EQ(FixedText(0.0009765625L, 1, 3), "0.001");  // 2^-10, below the integer path
}

// The exact-integer path of ParseNumber against strtold on random digit strings.
TEST(ParseNumber, ShortDecimalsAreTheCorrectlyRoundedValue) {
  std::mt19937_64 rng(19);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 19), exponent(-30, 30);
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    const int whole = length(rng) % 10;
    for (int k = 0; k < whole; ++k)
      text.push_back(static_cast<char>('0' + digit(rng)));
    text.push_back('.');
    for (int k = whole; k < 19; k += 1 + (k % 3 == 0 && digit(rng) > 6))
      text.push_back(static_cast<char>('0' + digit(rng)));
    if (i % 2 == 0) text += "e" + std::to_string(exponent(rng));
    const ParsedNumber parsed = ParseNumberText(text);
    ASSERT_TRUE(parsed.valid()) << text;
    ASSERT_EQ(parsed.value, std::strtold(text.c_str(), nullptr)) << text;
  }
}

// The one-pass reading of plain decimals against strtold and against the general grammar, over
// random lengths, point positions, signs and leading zeros.
TEST(ParseShortDecimal, IsTheGeneralGrammarsValue) {
  std::mt19937_64 rng(21);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 19), zeros(0, 3), sign(0, 2);
  for (int i = 0; i < 200000; ++i) {
    std::string text = sign(rng) == 0 ? "-" : sign(rng) == 0 ? "+" : "";
    const int count = length(rng);
    const int point = std::uniform_int_distribution<int>(0, count)(rng);
    const int leading = zeros(rng);
    for (int k = 0; k < count; ++k) {
      if (k == point) text.push_back('.');
      text.push_back(static_cast<char>('0' + (k < leading ? 0 : digit(rng))));
    }
    if (point == count && i % 2 == 0) text.push_back('.');
    Extended value = 0;
    ASSERT_TRUE(ParseShortDecimal(text, value)) << text;
    ASSERT_EQ(value, std::strtold(text.c_str(), nullptr)) << text;
    ASSERT_EQ(std::signbit(value), text.front() == '-') << text;
    const ParsedNumber general = ParseNumberText(text);
    ASSERT_TRUE(general.valid()) << text;
    ASSERT_EQ(std::memcmp(&value, &general.value, 10), 0) << text;  // the same bits, -0 included
  }
  Extended value = 1;
  ASSERT_TRUE(ParseShortDecimal("-0", value));
  EXPECT_TRUE(value == 0 && std::signbit(value));
  ASSERT_TRUE(ParseShortDecimal("9999999999999999999", value));  // 19 digits, above 2^63
  EXPECT_EQ(value, 9999999999999999999.0L);
  ASSERT_TRUE(ParseShortDecimal(".5", value));
  EXPECT_EQ(value, 0.5L);
}

// The fixed-point text at the decimals of a batch (bearings, distances, coordinates), for values
// on and either side of each halfway point, just below it by relative steps from 2^-50 to 2^-63
// (where rounding the 18-digit string first reaches the half, or just fails to), and at the lengths
// where the fast layout changes, against the rounding rules applied to the digit string.
TEST(WriteFixed, HalfwayPointsAtTheDecimalsOfABatch) {
  std::mt19937_64 rng(22);
  std::uniform_real_distribution<double> magnitude(0, 25000);
  for (int decimals : {0, 2, 3, 4, 6, 7, 8}) {
    const long double scale = std::pow(10.0L, decimals);
    for (int i = 0; i < 20000; ++i) {
      const long double halfway = (std::floor(magnitude(rng) * scale) + 0.5L) / scale;
      const long double below = halfway - std::ldexp(halfway, -50 - i % 14);
      for (long double v : {halfway, std::nextafter(halfway, 0.0L), std::nextafter(halfway, 1e30L), below})
        for (long double w : {v, static_cast<long double>(static_cast<double>(v)), -v}) {
          ASSERT_EQ(FixedText(w, 1, decimals), FixedTextByTheRules(w, decimals)) << static_cast<double>(w);
          std::string appended = "x";
          AppendFixedText(appended, static_cast<double>(w), 1, decimals);
          ASSERT_EQ(appended, "x" + FixedText(static_cast<double>(w), 1, decimals));
        }
    }
  }
  const FixedCase cases[] = {
      {99999999.5L, 1, 0, "100000000"},  // nine digits: past the eight-digit layout
      {9999.99995L, 1, 4, "10000.0000"},
      {0.00005L, 1, 4, "0.0001"},
      {0.0L, 1, 3, "0.000"},
      {-0.0L, 1, 2, "-0.00"},
      {1e17L, 1, 2, "100000000000000000.00"},  // the first magnitude past the integer digits
      {0.5L, 1, 0, "1"},
      {42.125L, 8, 2, "   42.13"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(FixedText(c.value, c.width, c.decimals), c.text) << c.text;
    std::string appended;
    AppendFixedText(appended, c.value, c.width, c.decimals);
    EXPECT_EQ(appended, c.text);
  }
  EXPECT_EQ(FixedText(1.5L, 45, 1), std::string(42, ' ') + "1.5");  // wider than the fast layout's room
}

// The inline writing of a result line's numbers (0 to 4 decimals, doubles and the extended miles)
// against the rules, at the halves and beside them, and where it must leave the value to FixedText:
// nine digits and more, zero, the infinities and NaN.
template <int kDecimals>
void ExpectInlineFixedIsTheRules() {
  std::mt19937_64 rng(24 + kDecimals);
  std::uniform_real_distribution<double> magnitude(0, 25000);
  const long double scale = std::pow(10.0L, kDecimals);
  std::string written, expected;
  {
    TextAssembly text(written);
    const auto put = [&](long double v) {
      text.PutFixed<kDecimals>(static_cast<double>(v));
      text.PutFixed<kDecimals>(v);
      text.Put('|');
      expected +=
          FixedTextByTheRules(static_cast<double>(v), kDecimals) + FixedTextByTheRules(v, kDecimals) + "|";
    };
    for (int i = 0; i < 20000; ++i) {
      const long double halfway = (std::floor(magnitude(rng) * scale) + 0.5L) / scale;
      for (long double v : {halfway, std::nextafter(halfway, 0.0L), std::nextafter(halfway, 1e30L),
                            halfway - std::ldexp(halfway, -50 - i % 14), -halfway, halfway / 1.609344L})
        put(v);
    }
    const long double largest = (1e8L - 0.5L) / scale;  // the last value of eight digits, and past it
    for (long double v : {largest, std::nextafter(largest, 0.0L), std::nextafter(largest, 1e30L), 1e17L,
                          1e-9L, 0.0L, -0.0L, 5e-324L})
      put(v);
  }
  EXPECT_EQ(written, expected);
  std::string odd;
  {
    TextAssembly text(odd);
    for (double v : {HUGE_VAL, -HUGE_VAL, std::nan("")})
      text.PutFixed<kDecimals>(v);
  }
  EXPECT_EQ(odd, FixedText(HUGE_VAL, 1, kDecimals) + FixedText(-HUGE_VAL, 1, kDecimals) +
                     FixedText(std::nan(""), 1, kDecimals));
}

TEST(TextAssembly, ResultLineNumbersWrittenInlineAreTheRules) {
  ExpectInlineFixedIsTheRules<0>();  // an ADIF DISTANCE's decimals: 0 to 3
  ExpectInlineFixedIsTheRules<1>();
  ExpectInlineFixedIsTheRules<2>();
  ExpectInlineFixedIsTheRules<3>();
  ExpectInlineFixedIsTheRules<4>();
}
#endif

// What the one-pass reading leaves to the general grammar, in every build.
TEST(ParseShortDecimal, LeavesEverythingElseToTheGrammar) {
  for (const char* text : {"", "-", "+", ".", "-.", " 1", "1 ", "1e5", "1.2.3", "1,5", "12345678901234567890",
                           "0.00000000000000000001", "--1", "41.7N", "0x10"}) {
    Extended value = 7;
    EXPECT_FALSE(ParseShortDecimal(text, value)) << text;
  }
}

// Many pieces and numbers assembled, past the size of the assembly buffer, give the same text as
// appending each to the string.
TEST(TextAssembly, IsTheSameAsAppendingEachPiece) {
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> value(-20000, 20000);
  std::string assembled = "start ", expected = "start ";
  {
    TextAssembly text(assembled);
    for (int i = 0; i < 400; ++i) {
      const double v = value(rng);
      const int decimals = i % 7;
      text.PutFixed(v, 1 + i % 12, decimals);
      text.PutFixed(static_cast<Extended>(v) / 1.609344_ext, 1, 3);
      text.Put(i % 2 == 0 ? " km, " : ";");
      text.Put('|');
      expected += FixedText(v, 1 + i % 12, decimals) +
                  FixedText(static_cast<Extended>(v) / 1.609344_ext, 1, 3) + (i % 2 == 0 ? " km, " : ";") +
                  "|";
    }
    text.Put(std::string(600, 'z'));  // a piece longer than the buffer
    text.PutFixed(1e40_ext, 1, 2);    // the scientific layout, only the slow way writes it
    expected += std::string(600, 'z') + FixedText(1e40_ext, 1, 2);
  }
  EXPECT_EQ(assembled, expected);
}

TEST(StoredRealText, TwentyThreeCharactersRoundedToFifteenDigits) {
  const std::pair<double, const char*> cases[] = {
      {42.5, " 4.25000000000000E+0001"},
      {-71.25, "-7.12500000000000E+0001"},
      {0.0, " 0.00000000000000E+0000"},
      {-0.0, "-0.00000000000000E+0000"},
      {0.1, " 1.00000000000000E-0001"},
      {41.729166666666664, " 4.17291666666667E+0001"},
      {9.999999999999999, " 1.00000000000000E+0001"},  // the carry raises the exponent
      {1e-300, " 1.00000000000000E-0300"},
      {1.7976931348623157e308, " 1.79769313486232E+0308"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(StoredRealText(value), text);
    EXPECT_EQ(StoredRealText(value).size(), 23u);
  }
}

TEST(ParseNumber, GrammarValuesAndSigns) {
  struct Case {
    const char* text;
    Extended value;
    bool valid;
    bool negative_zero = false;
  };
  const Case cases[] = {
      {"", 0, false},
      {"-", 0, false},
      {"+", 0, false},
      {".", 0, true},
      {"-.", 0, true, true},
      {"5.", 5, true},
      {".5", 0.5_ext, true},
      {"-0", 0, true, true},
      {"+5", 5, true},
      {"007", 7, true},
      {"1.2.3", 0, false},
      {"12-", 0, false},
      {"12 ", 0, false},
      {"   12", 12, true},
      {"1e3", 1000, true},
      {"2.5E-1", 0.25_ext, true},
      {"1e", 0, false},
      {"1e+", 0, false},
      {"e5", 0, false},
      {"\t12", 0, false},
      {"0e4998", 0, true},
      {"0e4999", 0, false},
      {"0e-4999", 0, false},
      {"1e-4998", 0, true},  // underflows to zero
      {"1e4000", 1e4000_ext, true},
      {"12e4931", 0, false},  // overflows extended precision
      {"1e4998", 0, false},
      {"-72.7272", -72.7272_ext, true},
  };
  for (const Case& c : cases) {
    const ParsedNumber parsed = ParseNumberText(c.text);
    EXPECT_EQ(parsed.valid(), c.valid) << '"' << c.text << '"';
    EXPECT_EQ(parsed.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(SignBit(parsed.value), c.negative_zero || c.value < 0) << '"' << c.text << '"';
  }
}

TEST(ParseNumber, ErrorPositionIsTheFirstCharacterNotAccepted) {
  EXPECT_EQ(ParseNumberText("").error_position, 1);
  EXPECT_EQ(ParseNumberText("12-").error_position, 3);
  EXPECT_EQ(ParseNumberText("1.2.3").error_position, 4);
  EXPECT_EQ(ParseNumberText("  x").error_position, 3);
}

TEST(ParseNumber, TypedDecimalsRoundTripThroughTheStoredForm) {
  EXPECT_EQ(ParseNumber("41.714"), 41.714);
  EXPECT_EQ(ParseNumber("0.1"), 0.1);
  EXPECT_EQ(ParseNumber(StoredRealText(72.727)), 72.727);
}

// ReadStoredReal over the bytes of a file: the value read, the status, and what is left unread.
struct StoredRead {
  double value = 0;
  int status = 0;
  std::string rest;
};

StoredRead ReadOne(std::string_view bytes) {
  StoredRead read;
  std::size_t position = 0;
  read.status = ReadStoredReal(bytes, position, read.value);
  read.rest = std::string(bytes.substr(position));
  return read;
}

TEST(StoredReal, ReadsANumberLineAndSkipsToTheNextLine) {
  const std::string bytes = " 4.25000000000000E+0001\r\n-7.12500000000000E+0001 trailing words\r\nFN31PR\r\n";
  std::size_t position = 0;
  double value = 0;
  EXPECT_EQ(ReadStoredReal(bytes, position, value), 0);
  EXPECT_EQ(value, 42.5);
  EXPECT_EQ(ReadStoredReal(bytes, position, value), 0);
  EXPECT_EQ(value, -71.25);
  EXPECT_EQ(bytes.substr(position), "FN31PR\r\n");
}

TEST(StoredReal, ValuesAndWhatIsLeftUnread) {
  const struct {
    const char* bytes;
    double value;
    const char* rest;
  } cases[] = {
      {"\r\n\r\n \t 4.25000000000000E+0001\r\n", 42.5, ""},  // blank lines and blanks first
      {"", 0, ""},                                           // the end of the file gives 0
      {"  \x1a 5\r\n", 0, "\x1a 5\r\n"},                     // so does a 26, which stays unread
      {"12\x1a"
       "34\r\n",
       12,
       "\x1a"
       "34\r\n"},                    // a run ends at the first control character or blank
      {"1.5\n2.5\n", 1.5, "2.5\n"},  // a lone LF ends a line as CR LF does
      {"1.5\r2.5\r\n", 1.5, "2.5\r\n"},
      {"1.5\r\n\n2.5\r\n", 1.5, "\n2.5\r\n"},  // one line end only
  };
  for (const auto& c : cases) {
    const StoredRead read = ReadOne(c.bytes);
    EXPECT_EQ(read.status, 0) << c.bytes;
    EXPECT_EQ(read.value, c.value) << c.bytes;
    EXPECT_EQ(read.rest, c.rest) << c.bytes;
  }
}

TEST(StoredReal, NotANumberOrBeyondADoubleIsInvalidNumericFormat) {
  for (const char* line : {"N\r\n", "1.2.3\r\n", "4e400\r\n", "--1\r\n", "12x\r\n"}) {
    EXPECT_EQ(ReadOne(line).status, 106) << line;
  }
}

// A long run is read whole: cut at 64 characters, 41.5 behind leading zeros read as 4.
TEST(StoredReal, ALongRunIsReadWhole) {
  const StoredRead digits = ReadOne(std::string(64, '1') + "2\r\nnext");
  EXPECT_EQ(digits.value, std::strtod((std::string(64, '1') + "2").c_str(), nullptr));
  EXPECT_EQ(digits.rest, "next");
  const StoredRead zeros = ReadOne(std::string(63, '0') + "41.5\r\n");
  EXPECT_EQ(zeros.status, 0);
  EXPECT_EQ(zeros.value, 41.5);
  EXPECT_EQ(ReadOne(std::string(70, '0') + "41.5x\r\n").status, 106);
}

}  // namespace
