// SoftExtended against the x87 unit: every operation the program uses, on random operands across the
// whole format (every exponent gap up to 130, both signs, subnormals, overflow, exact ties), the
// decimal constants and texts, and the conversions to and from double. Any difference is a fault.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/soft_extended.h"

namespace {

// Soft copies values at 64 bits of precision and FromFields writes an 8-byte significand under a
// 2-byte sign and exponent; a long double of 53 or 113 bits would fit neither.
static_assert(LDBL_MANT_DIG == 64, "this comparison needs the x87 long double");

// The 64-bit temporary holds any x87 significand exactly, so the rounding mode has nothing to
// round. The result outlives the temporary, so it must not lean on its storage.
SoftExtended Soft(long double x) {
  mpfr_t exact;
  mpfr_init2(exact, 64);
  mpfr_set_ld(exact, x, MPFR_RNDN);
  const SoftExtended result = SoftExtended::FromRaw(exact);
  mpfr_clear(exact);
  return result;
}

long double Hard(const SoftExtended& x) {
  return mpfr_get_ld(x.Raw(), MPFR_RNDN);
}

// The ten bytes of the format: a NaN matches any NaN, everything else bit for bit (so -0 is not +0).
bool SameBits(long double a, long double b) {
  // NaNs are settled before the bytes are looked at, because their sign and payload are not part
  // of the comparison.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // Only ten bytes carry the value; the rest of a long double is padding with unspecified content,
  // and comparing sizeof a bytes could report differences that do not exist.
  return std::memcmp(&a, &b, 10) == 0;
}

std::string Hex(long double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%La", x);
  return text;
}

// Builds a value from its stored fields. The leading 1 is explicit in this format, so the caller
// sets bit 63 for any nonzero exponent: (false, 16383, 0x8000000000000000) is 1.0. The biased
// exponent must fit in 15 bits, or it would spill into the sign.
long double FromFields(bool negative, unsigned biased_exponent, std::uint64_t significand) {
  long double x = 0;
  unsigned char bytes[16] = {};
  std::memcpy(bytes, &significand, 8);
  const std::uint16_t top = static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | biased_exponent);
  std::memcpy(bytes + 8, &top, 2);
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  // A normal significand: dense random bits, or a few bits only, which makes exact ties common.
  std::uint64_t Significand() {
    std::uint64_t bits = random_();
    // One draw in three is thinned: a bit outside the cleared middle 32 survives with chance 1/16,
    // which leaves about two set bits besides the leading one.
    if (random_() % 3 == 0) bits &= random_() & random_() & random_() & 0xFFFF00000000FFFFull;
    return bits | 0x8000000000000000ull;
  }
  // The magnitude lies in [2^exponent, 2^(exponent+1)). The exponent must stay within -16382 to
  // 16383, which gives biased values 1 to 32766; 0 and 32767 are reserved for other kinds of
  // value.
  long double Normal(int exponent, bool negative) {
    return FromFields(negative, static_cast<unsigned>(exponent + 16383), Significand());
  }
  bool Sign() { return random_() & 1; }
  // Both ends are included, so Between(-40, 40) has 81 outcomes; high must not be below low.
  int Between(int low, int high) {
    return low + static_cast<int>(random_() % static_cast<unsigned>(high - low + 1));
  }
  // Any bit pattern of the format that is a number or an infinity, subnormals included.
  long double Any() {
    // The remainder ends at 32766, so exponent 32767, that of infinities and NaN, is not drawn
    // here; those operands come from the table of specials.
    const unsigned exponent = static_cast<unsigned>(random_() % 32767);
    std::uint64_t significand = random_();
    // The leading bit has to agree with the exponent: clear for subnormals and zero, set for
    // everything else. The x87 treats a nonzero exponent without that bit as an invalid operand.
    if (exponent == 0) {
      significand &= 0x7FFFFFFFFFFFFFFFull;
    } else {
      significand |= 0x8000000000000000ull;
    }
    return FromFields(Sign(), exponent, significand);
  }

 private:
  std::mt19937_64 random_;
};

using HardOp = std::function<long double(long double, long double)>;
using SoftOp = std::function<SoftExtended(const SoftExtended&, const SoftExtended&)>;
// One operation in both arithmetics. The two functions must take their operands in the same order,
// since - and / are not symmetric.
struct Operation {
  const char* name;
  HardOp hard;
  SoftOp soft;
};

const Operation kOperations[] = {
    {"+", [](long double a, long double b) { return a + b; },
     [](const SoftExtended& a, const SoftExtended& b) { return a + b; }},
    {"-", [](long double a, long double b) { return a - b; },
     [](const SoftExtended& a, const SoftExtended& b) { return a - b; }},
    {"*", [](long double a, long double b) { return a * b; },
     [](const SoftExtended& a, const SoftExtended& b) { return a * b; }},
    {"/", [](long double a, long double b) { return a / b; },
     [](const SoftExtended& a, const SoftExtended& b) { return a / b; }},
};

// Every comparison made, and the first few differences in full.
struct Tally {
  long count = 0;
  long differing = 0;
  std::vector<std::string> first;
  std::string Report() const {
    std::ostringstream out;
    out << differing << " of " << count << " differ:";
    for (const std::string& line : first)
      out << "\n  " << line;
    return out.str();
  }
};

// Runs every operation both ways round on the pair.
void Compare(long double a, long double b, Tally& tally) {
  for (const Operation& op : kOperations) {
    // Four operations in two orders make eight comparisons a call; the swap matters for - and /.
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
      const long double expected = op.hard(x, y);
      const long double got = Hard(op.soft(Soft(x), Soft(y)));
      ++tally.count;
      if (SameBits(expected, got)) continue;
      // The increment comes before the test, so differences past the tenth are still counted
      // though their text is dropped.
      if (++tally.differing <= 10)
        tally.first.push_back(Hex(x) + " " + op.name + " " + Hex(y) + ": x87 " + Hex(expected) + ", soft " +
                              Hex(got));
    }
  }
}

TEST(ExtendedFormat, ConvertsEveryBitPatternBothWaysUnchanged) {
  Operands random(1);
  for (int i = 0; i < 100000; ++i) {
    const long double x = random.Any();
    ASSERT_TRUE(SameBits(Hard(Soft(x)), x)) << Hex(x);
  }
  // MPFR keeps its exponent range as library state, not in each number. If it differed from the
  // limits declared by SoftExtended, overflow and underflow would happen at the wrong place.
  EXPECT_EQ(mpfr_get_emin(), SoftExtended::kEmin);
  EXPECT_EQ(mpfr_get_emax(), SoftExtended::kEmax);
}

TEST(ExtendedFormat, FourOperationsAtEveryExponentGapAndSign) {
  Operands random(2);
  Tally tally;
  // With 64-bit significands, a gap beyond 65 leaves the smaller operand no say in a rounded sum,
  // so the range runs from full overlap to complete absorption. Exponents this close to zero keep
  // every result far from overflow and subnormals.
  for (int gap = 0; gap <= 130; ++gap) {
    for (int i = 0; i < 300; ++i) {
      const int exponent = random.Between(-40, 40);
      // The order in which the two arguments are evaluated is up to the compiler, so the same seed
      // can give other pairs elsewhere.
      Compare(random.Normal(exponent, random.Sign()), random.Normal(exponent - gap, random.Sign()), tally);
    }
  }
  // Effective subtraction with the smaller operand near 2^-65 of the larger.
  Compare(0xd.2fa596fd1375fa9p-4L, 0x9.c2e2d5dac7fe4f7p-69L, tally);
  EXPECT_EQ(tally.differing, 0) << tally.Report();
  EXPECT_EQ(Hard(Soft(0xd.2fa596fd1375fa9p-4L) - Soft(0x9.c2e2d5dac7fe4f7p-69L)),
            0xd.2fa596fd1375fa9p-4L - 0x9.c2e2d5dac7fe4f7p-69L);
  // The smaller operand is about 0.3 of the larger one's last place (2^-64), less than the half
  // needed to move it, so the difference rounds back to the larger operand. The fixed text checks
  // the reference side too.
  EXPECT_EQ(Hex(0xd.2fa596fd1375fa9p-4L - 0x9.c2e2d5dac7fe4f7p-69L), "0xd.2fa596fd1375fa9p-4");
}

TEST(ExtendedFormat, SubnormalResultsOverflowAndSpecialOperands) {
  Operands random(3);
  Tally tally;
  for (int i = 0; i < 20000; ++i) {
    // Products and quotients that land among the subnormals or just above them, or overflow.
    Compare(random.Normal(random.Between(-8300, -8100), random.Sign()),
            random.Normal(random.Between(-8300, -8100), random.Sign()), tally);
    // The smallest normals scaled by up to 2^70 either way: 2^-16382 times 2^-70 falls below the
    // least subnormal, 2^-16445.
    Compare(random.Normal(random.Between(-16382, -16300), random.Sign()),
            random.Normal(random.Between(-70, 70), random.Sign()), tally);
    // The same at the top, where the largest exponent is 16383: a product near 2^16370 still fits,
    // one near 2^16453 overflows.
    Compare(random.Normal(random.Between(16300, 16383), random.Sign()),
            random.Normal(random.Between(-70, 70), random.Sign()), tally);
    Compare(random.Any(), random.Any(), tally);
  }
  // Pairing each with each, itself included, reaches the cases random operands miss, such as 0/0,
  // infinity minus infinity and zero times infinity.
  const long double specials[] = {0.0L,     -0.0L,        LDBL_MIN,        LDBL_TRUE_MIN, -LDBL_TRUE_MIN,
                                  LDBL_MAX, -LDBL_MAX,    HUGE_VALL,       -HUGE_VALL,    1.0L,
                                  -1.0L,    LDBL_EPSILON, 0x1p-16445L * 3, 0x1p-16383L,   NAN};
  for (long double a : specials)
    for (long double b : specials)
      Compare(a, b, tally);
  EXPECT_EQ(tally.differing, 0) << tally.Report();
}

TEST(ExtendedFormat, SquareRootAndIntegralParts) {
  Operands random(4);
  for (int i = 0; i < 100000; ++i) {
    // The root of a negative number is NaN on both sides, which would match without testing any
    // digits.
    const long double x = std::fabs(random.Any());
    ASSERT_TRUE(SameBits(Hard(Sqrt(Soft(x))), std::sqrt(x))) << Hex(x);
    // From fractions below 1 up past 2^63, where no fraction bits are left and the value must come
    // back unchanged.
    const long double y = random.Normal(random.Between(-3, 70), random.Sign());
    ASSERT_TRUE(SameBits(Hard(Trunc(Soft(y))), std::trunc(y))) << Hex(y);
    ASSERT_TRUE(SameBits(Hard(Floor(Soft(y))), std::floor(y))) << Hex(y);
    ASSERT_TRUE(SameBits(Hard(Ceil(Soft(y))), std::ceil(y))) << Hex(y);
    // An exponent of at most 30 keeps the magnitude below 2^31; converting a larger value to int
    // is undefined.
    const long double small = random.Normal(random.Between(-3, 30), random.Sign());
    ASSERT_EQ(static_cast<int>(Soft(small)), static_cast<int>(small)) << Hex(small);
  }
  // The result is -0, which == cannot tell from +0, so the sign is asked for directly.
  EXPECT_TRUE(SignBit(Trunc(Soft(-0.25L))));
  EXPECT_TRUE(SignBit(Sqrt(Soft(-0.0L))));
}

TEST(ExtendedFormat, ComparisonsIncludingZerosAndNaN) {
  Operands random(5);
  for (int i = 0; i < 100000; ++i) {
    const long double a = random.Any();
    // Two independent draws are practically never equal, so every fourth pair repeats the operand
    // to exercise equality.
    const long double b = i % 4 == 0 ? a : random.Any();
    ASSERT_EQ(Soft(a) < Soft(b), a < b) << Hex(a) << " " << Hex(b);
    ASSERT_EQ(Soft(a) == Soft(b), a == b) << Hex(a) << " " << Hex(b);
    ASSERT_EQ(Soft(a) >= Soft(b), a >= b) << Hex(a) << " " << Hex(b);
  }
  const SoftExtended nan = Soft(NAN);
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  // NaN is unordered: each of the four orderings must be false, so >= cannot be implemented as the
  // negation of <.
  EXPECT_FALSE(nan < 1.0 || nan > 1.0 || nan <= 1.0 || nan >= 1.0);
  EXPECT_TRUE(Soft(0.0L) == Soft(-0.0L));
}

TEST(ExtendedFormat, ConversionsFromAndToDouble) {
  std::mt19937_64 random(6);
  Operands operands(7);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    ASSERT_TRUE(SameBits(Hard(SoftExtended(d)), static_cast<long double>(d))) << d;
    // Doubles' whole range, their subnormals and overflow, and exact ties between two doubles.
    long double x = operands.Normal(operands.Between(-1090, 1030), operands.Sign());
    // Narrowing to double drops 11 of the 64 bits. Setting those to 0x400 puts the value exactly
    // halfway between two normal doubles, where the even neighbour must win.
    if (i % 3 == 0)
      x = FromFields(operands.Sign(), static_cast<unsigned>(operands.Between(-1080, 1025) + 16383),
                     (random() & ~0x7FFull) | 0x400u | 0x8000000000000000ull);
    const double expected = static_cast<double>(x);
    const double got = static_cast<double>(Soft(x));
    // Comparing bytes also catches a wrong sign on results that underflow to zero.
    ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << Hex(x);
  }
  for (long long n :
       {0LL, -1LL, 1LL << 62, -(1LL << 62) - 12345, 0x7FFFFFFFFFFFFFFFLL, -0x7FFFFFFFFFFFFFFFLL - 1})
    EXPECT_TRUE(SameBits(Hard(SoftExtended(n)), static_cast<long double>(n))) << n;
  // All 64 bits are set, so a conversion passing through a signed integer would yield -1.
  EXPECT_TRUE(SameBits(Hard(SoftExtended(0xFFFFFFFFFFFFFFFFull)), 0xFFFFFFFFFFFFFFFFull));
}

TEST(ExtendedFormat, DecimalTextIsReadAsStrtoldReadsIt) {
  // The edge texts sit on both sides of a rounding boundary: 1.8225997659412373012e-4951 is just
  // under half the least subnormal and reads as 0, while the same text ending in 3 is just over
  // and reads as that subnormal.
  std::vector<std::string> texts = {
      // The program's constants.
      "0.0174532925199432957691", "0.996647189335252519293", "0.000838202666186870180",
      "0.00167640533237374036", "1.75645927400694431e-7", "6378.137", "6.28318530717958647703",
      "3.14159265358979323846264338327950288", "1.57079632679489661923132169163975144", "20003.931458623",
      "1e-9", "179.999", "59.99", "89.999999", "179.99999", "1.609344",
      // The edges of the format.
      "1.18973149535723176502e4932", "1.18973149535723176508e4932", "1.2e4932", "3.6451995318824746025e-4951",
      "1.8225997659412373012e-4951", "1.8225997659412373013e-4951", "3.3621031431120935063e-4932", "1e-4998",
      "0.5", "40.02", "72.7272"};
  std::mt19937_64 random(8);
  for (int i = 0; i < 30000; ++i) {
    std::string text;
    // Up to 25 digits, more than 64 bits can hold, so many texts need rounding.
    const int digits = 1 + static_cast<int>(random() % 25);
    for (int k = 0; k < digits; ++k)
      text.push_back(static_cast<char>('0' + random() % 10));
    // Inserting at 1 or later keeps a digit before the point; at the far end the text has none
    // after it, as in "123.e5".
    text.insert(1 + random() % digits, ".");
    text += "e" + std::to_string(static_cast<int>(random() % 121) - 60);
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const long double expected = std::strtold(text.c_str(), nullptr);
    const long double got = Hard(SoftExtended::FromText(text.c_str()));
    EXPECT_TRUE(SameBits(expected, got)) << text << ": strtold " << Hex(expected) << ", soft " << Hex(got);
  }
}

TEST(ExtendedFormat, EighteenDigitTextAsPrintfWritesIt) {
  Operands random(9);
  // With 18 digits the first value ends in a dropped 5 after a 0 and stays at ...00, while the
  // second has a 1 there and goes up to ...02.
  std::vector<long double> values = {1000000000000000005.0L,  // ties at the 18th digit go to even
                                     1000000000000000015.0L, 2.5L, 0.125L, LDBL_TRUE_MIN, LDBL_MAX, 40.02L};
  for (int i = 0; i < 50000; ++i)
    values.push_back(i % 2 ? random.Any() : random.Normal(random.Between(-70, 70), random.Sign()));
  for (long double x : values) {
    if (!std::isfinite(x)) continue;
    // One digit precedes the point, so these are 18 and 15 significant digits.
    for (int decimals : {17, 14}) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.*Le", decimals, x);
      ASSERT_EQ(Soft(x).ScientificText(decimals), expected) << Hex(x);
    }
  }
}

}  // namespace
