#include "core/c_locale.h"

locale_t CLocale() {
  // glibc hands out its built-in C locale here without allocating, so this cannot fail.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c_locale;
}
