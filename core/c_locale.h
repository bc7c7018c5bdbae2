// The C locale for number text. The screens take the user's locale for its characters only, but a
// library call that reads or writes a number through the C library's conversions must not depend
// even on that: ps_AF writes a two-byte decimal separator, de_DE a comma, and strtold stops at a
// point it does not expect.
#pragma once

#include <locale.h>

// The C locale as a handle for the _l conversions (strtold_l, strtod_l).
locale_t CLocale();

// The C locale in force on this thread while it lives, for conversions that take no locale (the
// printf family, MPFR's).
class CLocaleScope {
 public:
  CLocaleScope() : previous_(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};
