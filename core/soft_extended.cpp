/*
 * Computes with 64-bit-significand numbers by handing the arithmetic to MPFR and fitting results
 * to the x87 exponent range. An operation makes a fresh result, lets MPFR write the value into it
 * rounded to nearest, and passes on the ternary value, the direction of that rounding, to
 * Subnormalize. Exact steps such as negation leave Subnormalize out. The subnormal step depends on
 * the exponent range that ExtendedRange sets at start-up.
 */
#include "core/soft_extended.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "core/c_locale.h"

namespace {

constexpr mpfr_rnd_t kNearest = MPFR_RNDN;

// MPFR's exponent range is one setting for the whole process. Set before any other static
// initialiser runs, so that the program's own extended constants are already formed within it.
struct ExtendedRange {
  ExtendedRange() noexcept {
    mpfr_set_emin(SoftExtended::kEmin);
    mpfr_set_emax(SoftExtended::kEmax);
  }
};
__attribute__((init_priority(101))) const ExtendedRange kExtendedRange;

}  // namespace

SoftExtended::SoftExtended() noexcept {
  // value_ points at limbs_ in the same object, so MPFR allocates no significand and no mpfr_clear
  // is needed.
  mpfr_custom_init(limbs_, kPrecision);
  mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, kPrecision, limbs_);
}

SoftExtended::SoftExtended(double value) noexcept : SoftExtended() {
  mpfr_set_d(value_, value, kNearest);  // a double always fits exactly
}

SoftExtended::SoftExtended(const SoftExtended& other) noexcept {
  std::memcpy(limbs_, other.limbs_, sizeof limbs_);
  value_[0] = other.value_[0];
  // The struct copy also took the pointer to other's limbs; this points value_ at its own, or it
  // would dangle once other is gone.
  mpfr_custom_move(value_, limbs_);
}

SoftExtended& SoftExtended::operator=(const SoftExtended& other) noexcept {
  std::memcpy(limbs_, other.limbs_, sizeof limbs_);
  value_[0] = other.value_[0];
  mpfr_custom_move(value_, limbs_);
  return *this;
}

// A long may have 32 bits only (armhf): wider integers go in as two halves, exactly, as 64 bits fit.
SoftExtended SoftExtended::FromSigned(long long value) noexcept {
  SoftExtended result;
  if (value >= LONG_MIN && value <= LONG_MAX) {
    mpfr_set_si(result.value_, static_cast<long>(value), kNearest);
  } else {
    // The shift rounds down and the low half is added as unsigned: -5000000000 splits into -2 and
    // 3589934592, and -2 * 2^32 + 3589934592 gives it back.
    mpfr_set_si(result.value_, static_cast<long>(value >> 32), kNearest);
    mpfr_mul_2ui(result.value_, result.value_, 32, kNearest);
    mpfr_add_ui(result.value_, result.value_, static_cast<unsigned long>(value & 0xffffffff), kNearest);
  }
  return result;
}

SoftExtended SoftExtended::FromUnsigned(unsigned long long value) noexcept {
  SoftExtended result;
  if (value <= ULONG_MAX) {
    mpfr_set_ui(result.value_, static_cast<unsigned long>(value), kNearest);
  } else {
    mpfr_set_ui(result.value_, static_cast<unsigned long>(value >> 32), kNearest);
    mpfr_mul_2ui(result.value_, result.value_, 32, kNearest);
    mpfr_add_ui(result.value_, result.value_, static_cast<unsigned long>(value & 0xffffffff), kNearest);
  }
  return result;
}

void SoftExtended::Subnormalize(int ternary) noexcept {
  // Near the bottom of the range fewer bits remain: MPFR exponent -16381 keeps all 64, -16444 only
  // one. The ternary value settles ties that the first rounding created, so it must come from the
  // operation that just wrote value_.
  mpfr_subnormalize(value_, ternary, kNearest);
}

SoftExtended::operator double() const noexcept {
  return mpfr_get_d(value_, kNearest);
}

SoftExtended::operator int() const noexcept {
  // 2.9 gives 2, -2.9 gives -2, and NaN gives 0.
  return static_cast<int>(mpfr_get_si(value_, MPFR_RNDZ));
}

SoftExtended SoftExtended::FromText(const char* text) noexcept {
  // MPFR reads and writes the locale's decimal separator as well as a point.
  const CLocaleScope c_locale;
  SoftExtended result;
  // Base 0 lets a prefix choose the base (0x is hexadecimal). With no end pointer, trailing
  // characters go unnoticed, and text without a number gives zero.
  result.Subnormalize(mpfr_strtofr(result.value_, text, nullptr, 0, kNearest));
  return result;
}

SoftExtended SoftExtended::FromRaw(mpfr_srcptr value) noexcept {
  SoftExtended result;
  result.Subnormalize(mpfr_set(result.value_, value, kNearest));
  return result;
}

std::string SoftExtended::ScientificText(int decimals) const {
  const CLocaleScope c_locale;
  char text[64];
  const int length = mpfr_snprintf(text, sizeof text, "%.*Re", decimals, value_);
  // A negative value with a four-digit exponent needs decimals + 9 characters, so 54 decimals just
  // fit; a longer text or a failed call gives an empty string, not a cut one.
  return std::string(text, length > 0 && length < static_cast<int>(sizeof text) ? length : 0);
}

SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) noexcept {
  SoftExtended result;
  result.Subnormalize(mpfr_add(result.value_, a.value_, b.value_, kNearest));
  return result;
}

SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) noexcept {
  SoftExtended result;
  result.Subnormalize(mpfr_sub(result.value_, a.value_, b.value_, kNearest));
  return result;
}

SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) noexcept {
  SoftExtended result;
  result.Subnormalize(mpfr_mul(result.value_, a.value_, b.value_, kNearest));
  return result;
}

SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) noexcept {
  SoftExtended result;
  result.Subnormalize(mpfr_div(result.value_, a.value_, b.value_, kNearest));
  return result;
}

SoftExtended operator-(const SoftExtended& a) noexcept {
  SoftExtended result;
  mpfr_neg(result.value_, a.value_, kNearest);
  return result;
}

bool operator==(const SoftExtended& a, const SoftExtended& b) noexcept {
  return mpfr_equal_p(a.value_, b.value_) != 0;
}

std::partial_ordering operator<=>(const SoftExtended& a, const SoftExtended& b) noexcept {
  // NaN must be caught first: less and greater are both false for it, so it would end as
  // equivalent, where +0 against -0 rightly ends.
  if (mpfr_unordered_p(a.value_, b.value_)) return std::partial_ordering::unordered;
  if (mpfr_less_p(a.value_, b.value_)) return std::partial_ordering::less;
  if (mpfr_greater_p(a.value_, b.value_)) return std::partial_ordering::greater;
  return std::partial_ordering::equivalent;
}

SoftExtended Abs(const SoftExtended& x) noexcept {
  SoftExtended result;
  mpfr_abs(result.value_, x.value_, kNearest);
  return result;
}

SoftExtended Sqrt(const SoftExtended& x) noexcept {
  SoftExtended result;
  result.Subnormalize(mpfr_sqrt(result.value_, x.value_, kNearest));
  return result;
}

// The integral part of a 64-bit significand is itself exact, so this never rounds.
SoftExtended SoftExtended::Integral(const SoftExtended& x, mpfr_rnd_t direction) noexcept {
  SoftExtended result;
  // -2.5 becomes -2 toward zero or upward and -3 downward; a zero result keeps the sign of x, so
  // Ceil(-0.5) is -0.
  mpfr_rint(result.value_, x.value_, direction);
  return result;
}

SoftExtended Trunc(const SoftExtended& x) noexcept {
  return SoftExtended::Integral(x, MPFR_RNDZ);
}

SoftExtended Floor(const SoftExtended& x) noexcept {
  return SoftExtended::Integral(x, MPFR_RNDD);
}

SoftExtended Ceil(const SoftExtended& x) noexcept {
  return SoftExtended::Integral(x, MPFR_RNDU);
}

bool IsFinite(const SoftExtended& x) noexcept {
  return mpfr_number_p(x.value_) != 0;
}

bool IsInf(const SoftExtended& x) noexcept {
  return mpfr_inf_p(x.value_) != 0;
}

bool IsNan(const SoftExtended& x) noexcept {
  return mpfr_nan_p(x.value_) != 0;
}

bool SignBit(const SoftExtended& x) noexcept {
  // Reads the sign itself, so it tells -0 from +0 although they compare equal.
  return mpfr_signbit(x.value_) != 0;
}

std::ostream& operator<<(std::ostream& out, const SoftExtended& x) {
  const CLocaleScope c_locale;
  char text[64];
  // With no precision given, %Ra prints as many digits as the exact value needs.
  mpfr_snprintf(text, sizeof text, "%Ra", x.Raw());
  return out << text;
}
