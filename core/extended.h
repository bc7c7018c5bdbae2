// The one extended-precision type of the program: the x87 80-bit format (64-bit significand, round
// to nearest even). Where the compiler's long double is that format it is long double itself, at the
// hardware's speed; elsewhere (arm64's 113-bit long double, armhf's plain double), or when the build
// asks for it, it is SoftExtended, which gives bit for bit the same results.
//
// Code that means extended precision uses only what both forms have: the four operations and the
// comparisons (with doubles and integers converted exactly on the way in), static_cast<double> and
// static_cast<int>, the functions below, and constants written as floating literals with the
// suffix _ext, which are the extended values nearest to their decimal text.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/c_locale.h"

#if GRIDCALC_SOFT_EXTENDED

#include "core/soft_extended.h"

using Extended = SoftExtended;

// The literal's own text, rounded once from decimal to the format.
inline Extended operator""_ext(const char* text) {
  return Extended::FromText(text);
}

inline Extended ExtendedFromText(const char* text) {
  return Extended::FromText(text);
}

inline std::string ScientificText(const Extended& value, int decimals) {
  return value.ScientificText(decimals);
}

#else

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double is not the x87 format here: configure with GRIDCALC_SOFT_EXTENDED=ON");

using Extended = long double;

constexpr Extended operator""_ext(long double value) {
  return value;
}

inline Extended Abs(Extended x) {
  return std::fabs(x);
}
inline Extended Sqrt(Extended x) {
  return std::sqrt(x);
}
inline Extended Trunc(Extended x) {
  return std::trunc(x);
}
inline Extended Floor(Extended x) {
  return std::floor(x);
}
inline Extended Ceil(Extended x) {
  return std::ceil(x);
}
inline bool IsFinite(Extended x) {
  return std::isfinite(x);
}
inline bool IsInf(Extended x) {
  return std::isinf(x);
}
inline bool IsNan(Extended x) {
  return std::isnan(x);
}
inline bool SignBit(Extended x) {
  return std::signbit(x);
}

// Correctly rounded from decimal (or 0x hexadecimal) text, as glibc's strtold does, with a decimal
// point whatever the locale.
inline Extended ExtendedFromText(const char* text) {
  return strtold_l(text, nullptr, CLocale());
}

// "%.*Le": glibc prints the exact binary value correctly rounded, ties to even; with a point.
inline std::string ScientificText(Extended value, int decimals) {
  const CLocaleScope c_locale;
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%.*Le", decimals, value);
  return std::string(text, length > 0 && length < static_cast<int>(sizeof text) ? length : 0);
}

#endif
