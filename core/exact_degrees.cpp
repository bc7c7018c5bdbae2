#include "core/exact_degrees.h"

#include <numeric>

#include "core/extended.h"
#include "core/number_text.h"

namespace {

// A fraction whose arithmetic says when it no longer fits.
struct Fraction {
  bool fits = true;
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};

// Denominators stay below this, so that a cell index can be formed from the fraction in 64 bits (the
// remainder times the 5760 cells of a degree of latitude, see GridOfPoint).
constexpr std::int64_t kLargestDenominator = 1'000'000'000'000'000;

Fraction Reduced(Fraction f) {
  if (!f.fits) return f;
  const std::int64_t divisor = std::gcd(f.numerator, f.denominator);
  if (divisor > 1) {
    f.numerator /= divisor;
    f.denominator /= divisor;
  }
  f.fits = f.denominator <= kLargestDenominator;
  return f;
}

Fraction Sum(const Fraction& a, const Fraction& b, bool subtract) {
  Fraction sum;
  std::int64_t left = 0, right = 0;
  sum.fits = a.fits && b.fits && !__builtin_mul_overflow(a.numerator, b.denominator, &left) &&
             !__builtin_mul_overflow(b.numerator, a.denominator, &right) &&
             !__builtin_mul_overflow(a.denominator, b.denominator, &sum.denominator) &&
             !(subtract ? __builtin_sub_overflow(left, right, &sum.numerator)
                        : __builtin_add_overflow(left, right, &sum.numerator));
  return Reduced(sum);
}

Fraction Divided(Fraction f, std::int64_t by) {
  f.fits = f.fits && !__builtin_mul_overflow(f.denominator, by, &f.denominator);
  return Reduced(f);
}

// The digits of a number text as numerator / 10^k; the grammar is ParseNumberText's, which decides
// what is a number (anything else is 0, as its value is).
Fraction FractionOfText(std::string_view text) {
  if (!ParseNumberText(text).valid()) return Fraction{};
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The significant digits, without leading zeros, and the power of ten of the last of them.
  std::string_view digits;
  std::string joined;
  long power = 0;
  bool in_fraction = false;
  for (; i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      in_fraction = true;
      continue;
    }
    if (in_fraction) --power;
    if (!joined.empty() || text[i] != '0') joined += text[i];
  }
  long exponent = 0;
  if (i < text.size()) {  // an exponent, which the grammar bounds
    ++i;
    bool exponent_negative = false;
    if (text[i] == '+' || text[i] == '-') exponent_negative = text[i++] == '-';
    for (; i < text.size(); ++i)
      exponent = exponent * 10 + (text[i] - '0');
    if (exponent_negative) exponent = -exponent;
  }
  digits = joined;
  while (!digits.empty() && digits.back() == '0') {
    digits.remove_suffix(1);
    ++power;
  }
  Fraction f;
  if (digits.empty()) return f;  // zero, however written
  power += exponent;
  for (char ch : digits)
    f.fits = f.fits && !__builtin_mul_overflow(f.numerator, 10, &f.numerator) &&
             !__builtin_add_overflow(f.numerator, ch - '0', &f.numerator);
  for (; power > 0 && f.fits; --power)
    f.fits = !__builtin_mul_overflow(f.numerator, 10, &f.numerator);
  for (; power < 0 && f.fits; ++power)
    f.fits =
        !__builtin_mul_overflow(f.denominator, 10, &f.denominator) && f.denominator <= kLargestDenominator;
  if (negative) f.numerator = -f.numerator;
  return Reduced(f);
}

// The fraction as the exact form of `value`, when it is that value's: a reading of the text that
// differs from the program's (a grammar changed on one side only) must not decide a cell.
ExactDegrees Known(const Fraction& f, double value) {
  ExactDegrees degrees;
  degrees.value = value;
  if (!f.fits) return degrees;
  const Extended quotient = Extended(f.numerator) / Extended(f.denominator);
  if (!(Abs(quotient - value) <= 1e-12_ext * (1 + Abs(Extended(value))))) return degrees;
  degrees.known = true;
  degrees.numerator = f.numerator;
  degrees.denominator = f.denominator;
  return degrees;
}

}  // namespace

ExactDegrees ExactDegreesOfText(std::string_view text, double value) {
  return Known(FractionOfText(text), value);
}

ExactDegrees ExactDegreesOfDms(std::string_view deg, std::string_view min, std::string_view sec,
                               bool minus_typed, double value) {
  const Fraction minutes = Divided(FractionOfText(min), 60);
  const Fraction seconds = Divided(FractionOfText(sec), 3600);
  return Known(Sum(Sum(FractionOfText(deg), minutes, minus_typed), seconds, minus_typed), value);
}
