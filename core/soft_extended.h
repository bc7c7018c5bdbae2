// The x87 extended format (64-bit significand, 15-bit exponent, subnormals, round to nearest even)
// as a value class over GNU MPFR, for machines whose long double is another format. MPFR rounds
// every operation, square root, conversion and decimal text correctly, which is what the x87 unit
// does in its default rounding mode, so each result is the one an x86-64 long double gives.
#pragma once

#include <mpfr.h>

#include <compare>
#include <concepts>
#include <iosfwd>
#include <string>

class SoftExtended {
 public:
  static constexpr mpfr_prec_t kPrecision = 64;
  // The x87 range in MPFR's convention (significand in [1/2, 1)): the largest finite value is just
  // below 2^16384, the smallest subnormal is 2^-16445.
  static constexpr mpfr_exp_t kEmax = 16384;
  static constexpr mpfr_exp_t kEmin = -16444;

  SoftExtended() noexcept;              // +0
  SoftExtended(double value) noexcept;  // exact
  template <std::signed_integral T>
  SoftExtended(T value) noexcept : SoftExtended(FromSigned(static_cast<long long>(value))) {}
  template <std::unsigned_integral T>
  SoftExtended(T value) noexcept : SoftExtended(FromUnsigned(static_cast<unsigned long long>(value))) {}
  // A long double here would be a value of another format slipped in by a literal's L suffix.
  SoftExtended(long double) = delete;

  SoftExtended(const SoftExtended& other) noexcept;
  SoftExtended& operator=(const SoftExtended& other) noexcept;
  ~SoftExtended() = default;  // the significand lives inside the object

  explicit operator double() const noexcept;  // rounded to nearest, subnormals and overflow as x87
  explicit operator int() const noexcept;     // toward zero; the caller keeps it in range

  // The text's value correctly rounded, as strtold gives it; the text is a C decimal floating number.
  static SoftExtended FromText(const char* text) noexcept;
  // The "%.*Le" form: one digit, a point, `decimals` digits rounded to nearest even, e and exponent.
  std::string ScientificText(int decimals) const;

  // The MPFR value itself, for tests that compare against other arithmetic.
  mpfr_srcptr Raw() const noexcept { return value_; }
  static SoftExtended FromRaw(mpfr_srcptr value) noexcept;  // rounded into the format

  friend SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) noexcept;
  friend SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) noexcept;
  friend SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) noexcept;
  friend SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) noexcept;
  friend SoftExtended operator-(const SoftExtended& a) noexcept;
  friend bool operator==(const SoftExtended& a, const SoftExtended& b) noexcept;
  friend std::partial_ordering operator<=>(const SoftExtended& a, const SoftExtended& b) noexcept;

  friend SoftExtended Abs(const SoftExtended& x) noexcept;
  friend SoftExtended Sqrt(const SoftExtended& x) noexcept;
  friend SoftExtended Trunc(const SoftExtended& x) noexcept;
  friend SoftExtended Floor(const SoftExtended& x) noexcept;
  friend SoftExtended Ceil(const SoftExtended& x) noexcept;
  friend bool IsFinite(const SoftExtended& x) noexcept;
  friend bool IsInf(const SoftExtended& x) noexcept;
  friend bool IsNan(const SoftExtended& x) noexcept;
  friend bool SignBit(const SoftExtended& x) noexcept;

 private:
  // Brings a result rounded to 64 bits (with its ternary value) into the subnormal range as the x87
  // unit rounds it, once and without a second rounding.
  void Subnormalize(int ternary) noexcept;
  // x rounded to an integer in the given direction.
  static SoftExtended Integral(const SoftExtended& x, mpfr_rnd_t direction) noexcept;
  static SoftExtended FromSigned(long long value) noexcept;
  static SoftExtended FromUnsigned(unsigned long long value) noexcept;

  static constexpr int kLimbs = (kPrecision + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
  mpfr_t value_;
  mp_limb_t limbs_[kLimbs];
};

// Declared here as well, so that a double argument converts to the format on its way in.
SoftExtended Abs(const SoftExtended& x) noexcept;
SoftExtended Sqrt(const SoftExtended& x) noexcept;
SoftExtended Trunc(const SoftExtended& x) noexcept;
SoftExtended Floor(const SoftExtended& x) noexcept;
SoftExtended Ceil(const SoftExtended& x) noexcept;
bool IsFinite(const SoftExtended& x) noexcept;
bool IsInf(const SoftExtended& x) noexcept;
bool IsNan(const SoftExtended& x) noexcept;
bool SignBit(const SoftExtended& x) noexcept;

// The value in hexadecimal, every bit of it, for test messages.
std::ostream& operator<<(std::ostream& out, const SoftExtended& x);
