#include "core/number_text.h"

#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/fixed_digits.h"
#include "core/status_codes.h"

using namespace fixed_digits;

namespace {

#if !GRIDCALC_SOFT_EXTENDED

// 10^0 to 10^27, every one exact in a 64-bit significand (5^27 < 2^64).
constexpr auto kExactPowersOfTen = PowersOf<long double, 28>(10);

// For each binary exponent e from -9 to 56 (a magnitude in [2^(e-1), 2^e)): the largest power of ten
// P with 10^P <= 2^(e-1), and the least significand m (of m * 2^(e - 64)) that reaches 10^(P+1), or
// 2^64 and above when none in the range does. The first digit's power is P, or P + 1 from there on.
struct PowerOfFirstDigit {
  int below = 0;
  Wide threshold = 0;
};

constexpr Wide WidePowerOfTen(int n) {
  Wide power = 1;
  for (int i = 0; i < n; ++i)
    power *= 10;
  return power;
}

constexpr PowerOfFirstDigit PowerOfFirstDigitFor(int e) {
  // 10^P <= 2^(e-1), as integers on both sides.
  const auto at_most_low_end = [e](int power) {
    if (power >= 0 && e - 1 >= 0) return WidePowerOfTen(power) <= (Wide{1} << (e - 1));
    if (power < 0 && e - 1 < 0) return (Wide{1} << (1 - e)) <= WidePowerOfTen(-power);
    return power < 0;  // 10^P < 1 <= 2^(e-1), or 10^P >= 1 > 2^(e-1)
  };
  int power = -20;
  while (at_most_low_end(power + 1))
    ++power;
  const int b = 64 - e;  // 10^(P+1) * 2^b, rounded up
  const Wide threshold =
      power + 1 >= 0 ? WidePowerOfTen(power + 1) << b
                     : ((Wide{1} << b) + WidePowerOfTen(-(power + 1)) - 1) / WidePowerOfTen(-(power + 1));
  return {power, threshold};
}

constexpr auto kPowersOfFirstDigit = [] {
  std::array<PowerOfFirstDigit, 66> table{};
  for (int e = -9; e <= 56; ++e)
    table[static_cast<std::size_t>(e + 9)] = PowerOfFirstDigitFor(e);
  return table;
}();

// The 18 significant digits of a magnitude in [1e-3, 1e17) as one integer in [10^17, 10^18), and the
// power of ten of the first digit, in exact integer arithmetic: the value is m * 2^q with a 64-bit m,
// so m * 10^k * 2^q for k = 17 - P up to 20 needs at most 111 bits. It gives the same digits as the
// correctly rounded printf below, many times faster, which a whole log of distances notices.
inline bool FastDigits(const BinaryValue& binary, std::uint64_t& digits, int& power) {
  const std::uint64_t m = binary.m;
  const int binary_exponent = binary.binary_exponent;
  // From 2^-9 (just under 1e-3 and above) to 2^56 (below 1e17); the rest takes the slow way.
  if (binary_exponent < -9 || binary_exponent > 56 || (m >> 63) == 0) return false;
  const int q = binary_exponent - 64;
  // The power of ten of the first digit, from the table: no guess to mend, and no branch that the
  // processor mispredicts on every other value.
  const PowerOfFirstDigit& first = kPowersOfFirstDigit[binary_exponent + 9];
  const int p = first.below + (static_cast<Wide>(m) >= first.threshold ? 1 : 0);
  const int k = 17 - p;
  if (k < 0 || k > 20) return false;
  const Wide scaled = static_cast<Wide>(m) * kPowersOfFive[k];
  const int shift = -(k + q);  // the power of two left to divide by
  if (shift <= 0 || shift >= 127) return false;
  const Wide whole = scaled >> shift;
  if (whole < kTenTo17 || whole >= kTenTo18) return false;  // cannot happen; the slow way if it did
  const Wide rest = scaled - (whole << shift);
  const Wide half = Wide{1} << (shift - 1);
  digits = static_cast<std::uint64_t>(whole);
  if (rest > half || (rest == half && digits % 2 == 1)) ++digits;  // ties to even, as printf rounds
  power = p;
  if (digits == kTenTo18) {
    digits = kTenTo17;
    ++power;
  }
  return true;
}

// digits / 10^S with halves rounded up. A division by a constant is a multiplication, many times
// cheaper than the hardware's division by a number only known at run time.
template <std::size_t S>
std::uint64_t RoundedDivision(std::uint64_t digits) {
  constexpr std::uint64_t unit = kTenPowers[S];
  return digits / unit + (digits % unit >= unit / 2 ? 1 : 0);
}

template <std::size_t... S>
constexpr auto RoundedDivisions(std::index_sequence<S...>) {
  return std::array<std::uint64_t (*)(std::uint64_t), sizeof...(S)>{&RoundedDivision<S>...};
}

constexpr auto kRoundedDivisions = RoundedDivisions(std::make_index_sequence<19>());

// FixedText through the integer digits: keeping n = decimals + P + 1 digits with halves rounded up
// leaves an integer K, and the text is K with `decimals` of its digits after the point. The text goes
// into `out` (kFastTextRoom bytes) and the end is returned, or nullptr for the slow way; one append of
// the whole text afterwards is much cheaper than one for each piece.
// Inlined: a ten-byte long double passed through the stack costs a store-forwarding stall per call.
template <typename Real>
[[gnu::always_inline]] inline char* FastFixedChars(const Real& value, int width, int decimals, char* out) {
  const BinaryValue binary = BitsOf(value);
  const bool negative = binary.negative;
  if (decimals < 0 || decimals > 18 || width > kFastTextRoom - 24) return nullptr;
  std::uint64_t k = 0;
  if (!DirectFixed(binary, decimals, k)) {
    std::uint64_t digits = 0;
    int power = 0;
    if (!FastDigits(binary, digits, power)) return nullptr;
    const int kept = decimals + power + 1;
    if (kept > 19) return nullptr;
    if (kept >= 18) {
      k = digits * kTenPowers[kept - 18];
    } else if (kept >= 0) {
      k = kRoundedDivisions[18 - kept](digits);
    }
  }
  char* at = out;
  // The padding up to `width` and the sign, before `length` digits (and the point).
  const auto lead = [&](int length) {
    const int shown = length + (negative ? 1 : 0) + (decimals > 0 ? 1 : 0);
    for (int pad = shown; pad < width; ++pad)
      *at++ = ' ';
    if (negative) *at++ = '-';
  };
  if (k < 100000000 && decimals < 8) return EightDigitsText(k, decimals, negative, width, at);
  // The digits of k, two at a time from the right, then zeros up to one before the decimals.
  char buffer[24];
  char* const end = buffer + sizeof buffer;
  char* first = end;
  while (k >= 100) {
    const std::uint64_t pair = k % 100;
    k /= 100;
    first -= 2;
    std::memcpy(first, kDigitPairs + 2 * pair, 2);
  }
  if (k >= 10) {
    first -= 2;
    std::memcpy(first, kDigitPairs + 2 * k, 2);
  } else {
    *--first = static_cast<char>('0' + k);
  }
  while (end - first < decimals + 1)
    *--first = '0';
  const auto length = static_cast<int>(end - first);
  lead(length);
  const int whole = length - decimals;
  std::memcpy(at, first, static_cast<std::size_t>(whole));
  at += whole;
  if (decimals > 0) {
    *at++ = '.';
    std::memcpy(at, end - decimals, static_cast<std::size_t>(decimals));
    at += decimals;
  }
  return at;
}

#else

// The MPFR type has no bytes of a fixed layout to read: its digits always come the correctly rounded
// way below, which is exact for it as for long double.
template <typename Real>
char* FastFixedChars(const Real&, int, int, char*) {
  return nullptr;
}

#endif

}  // namespace

DecimalDigits DecimalDigitsOf(const Extended& value) {
  DecimalDigits number;
  number.negative = SignBit(value);
  if (value == 0 || !IsFinite(value)) return number;
#if !GRIDCALC_SOFT_EXTENDED
  std::uint64_t digits = 0;
  if (FastDigits(BitsOf(value), digits, number.exponent)) {
    char text[18];
    for (int i = 17; i >= 0; --i, digits /= 10)
      text[i] = static_cast<char>('0' + digits % 10);
    number.digits.assign(text, 18);
    return number;
  }
#endif
  // The exact binary value correctly rounded, so this is the true 18-digit string.
  const std::string text = ScientificText(Abs(value), 17);
  number.digits.push_back(text[0]);
  number.digits.append(text, 2, 17);
  number.exponent = std::atoi(text.c_str() + 20);
  return number;
}

void RoundDigits(DecimalDigits& number, int count) {
  if (count >= static_cast<int>(number.digits.size())) return;
  if (count < 0) {
    number.digits.clear();
    return;
  }
  const bool up = number.DigitAt(count) >= '5';
  number.digits.resize(count);
  if (!up) return;
  int i = count - 1;
  while (i >= 0 && number.digits[i] == '9')
    number.digits[i--] = '0';
  if (i >= 0) {
    ++number.digits[i];
  } else {
    number.digits.assign(1, '1');  // assigning a literal here trips a false -Wrestrict in GCC 12 at -O2
    ++number.exponent;
  }
}

namespace {

// The scientific layout shared by the file form and very large screen values.
std::string ScientificText(const DecimalDigits& number, int significant) {
  std::string text(1, number.negative ? '-' : ' ');
  text.push_back(number.digits.empty() ? '0' : number.DigitAt(0));
  text.push_back('.');
  for (int i = 1; i < significant; ++i)
    text.push_back(number.DigitAt(i));
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%04d", number.exponent < 0 ? '-' : '+',
                std::abs(number.exponent));
  return text + exponent;
}

}  // namespace

void AppendFixedText(std::string& out, const Extended& value, int width, int decimals) {
  char text[kFastTextRoom];
  if (const char* end = FastFixedChars(value, width, decimals, text)) {
    out.append(text, static_cast<std::size_t>(end - text));
  } else {
    out.append(FixedText(value, width, decimals));
  }
}

void AppendFixedText(std::string& out, double value, int width, int decimals) {
  char text[kFastTextRoom];
  if (const char* end = FastFixedChars(value, width, decimals, text)) {
    out.append(text, static_cast<std::size_t>(end - text));
  } else {
    out.append(FixedText(value, width, decimals));
  }
}

template <typename Real>
void TextAssembly::PutFixedValue(const Real& value, int width, int decimals) {
  if (sizeof text_ - size_ < static_cast<std::size_t>(kFastTextRoom)) Flush();
  if (const char* end = FastFixedChars(value, width, decimals, text_ + size_)) {
    size_ = static_cast<std::size_t>(end - text_);
  } else {
    Flush();
    out_.append(FixedText(value, width, decimals));
  }
}

void TextAssembly::PutFixed(const Extended& value, int width, int decimals) {
  PutFixedValue(value, width, decimals);
}

void TextAssembly::PutFixed(double value, int width, int decimals) {
  PutFixedValue(value, width, decimals);
}

std::string FixedText(const Extended& value, int width, int decimals) {
  char fast[kFastTextRoom];
  if (const char* end = FastFixedChars(value, width, decimals, fast))
    return std::string(fast, static_cast<std::size_t>(end - fast));
  std::string text;
  DecimalDigits number = DecimalDigitsOf(value);
  if (number.exponent >= 36) {
    text = ScientificText(number, 18);
  } else {
    RoundDigits(number, decimals + number.exponent + 1);
    if (number.negative) text.push_back('-');
    if (number.exponent < 0) {
      text.push_back('0');
    } else {
      for (int i = 0; i <= number.exponent; ++i)
        text.push_back(number.DigitAt(i));
    }
    if (decimals > 0) {
      text.push_back('.');
      for (int i = 0; i < decimals; ++i)
        text.push_back(number.DigitAt(number.exponent + 1 + i));
    }
  }
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string TrimmedFixedText(const Extended& value, int decimals) {
  std::string text = FixedText(value, 1, decimals);
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0')
    text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string SignedText(const Extended& value, int decimals) {
  std::string text = FixedText(Abs(value), 1, decimals);
  if (value < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(0, 1, '-');
  return text;
}

std::string StoredRealText(double value) {
  DecimalDigits number = DecimalDigitsOf(value);
  RoundDigits(number, 15);
  return ScientificText(number, 15);
}

#if !GRIDCALC_SOFT_EXTENDED
namespace {

// Up to 19 significant digits form an exact integer, and ten to a power up to 27 is exact too, so
// one multiplication or division rounds the decimal number correctly: the value strtold gives.
inline long double ExactlyScaled(std::uint64_t integer, long scale) {
  const long double power = kExactPowersOfTen[scale < 0 ? -scale : scale];
  return scale < 0 ? integer / power : integer * power;
}

}  // namespace
#endif

ParsedNumber ParseNumberText(std::string_view text) {
  if (Extended value = 0; ParseShortDecimal(text, value)) return ParsedNumber{value, 0};
  const auto error_at = [](std::size_t index) { return ParsedNumber{0, static_cast<int>(index) + 1}; };
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  const auto is_digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t mantissa_start = i;
  while (is_digit(i))
    ++i;
  const std::string_view mantissa = text.substr(mantissa_start, i - mantissa_start);
  bool accepted = !mantissa.empty();
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    accepted = true;
    const std::size_t fraction_start = ++i;
    while (is_digit(i))
      ++i;
    fraction = text.substr(fraction_start, i - fraction_start);
  }
  if (!accepted) return error_at(i);

  long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    if (!is_digit(i)) return error_at(i);
    while (is_digit(i)) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');  // saturates far beyond the bound
      ++i;
    }
    if (exponent > 4998) return error_at(i);
    if (exponent_negative) exponent = -exponent;
  }
  if (i != text.size()) return error_at(i);

#if !GRIDCALC_SOFT_EXTENDED
  const std::size_t leading = mantissa.find_first_not_of('0');
  const std::string_view significant =
      leading == std::string_view::npos ? std::string_view() : mantissa.substr(leading);
  const long scale = exponent - static_cast<long>(fraction.size());
  if (significant.size() + fraction.size() <= 19 && scale >= -27 && scale <= 27) {
    std::uint64_t integer = 0;
    for (char ch : significant)
      integer = integer * 10 + static_cast<std::uint64_t>(ch - '0');
    for (char ch : fraction)
      integer = integer * 10 + static_cast<std::uint64_t>(ch - '0');
    const long double value = ExactlyScaled(integer, scale);
    return ParsedNumber{negative ? -value : value, 0};
  }
#endif
  // Otherwise the digits as one decimal number, rounded correctly to extended precision.
  std::string normal = (mantissa.empty() ? std::string("0") : std::string(mantissa)) + "." +
                       std::string(fraction) + "e" + std::to_string(exponent);
  const Extended value = ExtendedFromText(normal.c_str());
  if (IsInf(value)) return error_at(i);
  return ParsedNumber{negative ? -value : value, 0};
}

double ParseNumber(std::string_view text) {
  return static_cast<double>(ParseNumberText(text).value);
}

namespace {

constexpr unsigned char kEndOfFileMark = 26;

}  // namespace

void SkipLine(std::string_view bytes, std::size_t& position) {
  while (position < bytes.size()) {
    const auto ch = static_cast<unsigned char>(bytes[position]);
    if (ch == kEndOfFileMark) return;
    ++position;
    // Files written here end lines with CR LF; an editor's lone LF ends a line just the same.
    if (ch == '\n') return;
    if (ch == '\r') {
      if (position < bytes.size() && bytes[position] == '\n') ++position;
      return;
    }
  }
}

int ReadStoredReal(std::string_view bytes, std::size_t& position, double& value, bool* found) {
  const auto code = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  while (position < bytes.size() && code(position) != kEndOfFileMark && code(position) <= ' ')
    ++position;
  value = 0;
  const bool any = position < bytes.size() && code(position) != kEndOfFileMark;
  if (found != nullptr) *found = any;
  if (any) {
    // The run whole, however long (the file's size bounds it): a cut one would read a number the
    // line does not hold, 4 for 41.5 behind leading zeros.
    const std::size_t start = position;
    while (position < bytes.size() && code(position) > ' ')
      ++position;
    const ParsedNumber number = ParseNumberText(bytes.substr(start, position - start));
    // A number a double cannot hold is as unreadable as one that is not a number at all.
    if (!number.valid() || Abs(number.value) > DBL_MAX) return status::kInvalidNumericFormat;
    value = static_cast<double>(number.value);
  }
  SkipLine(bytes, position);
  return 0;
}
