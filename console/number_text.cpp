/*
 * Turns extended-precision numbers into decimal text for the screen and for files, and reads such
 * text back. Output starts from 18 correctly rounded digits, which are then rounded again as
 * decimal characters and laid out in fixed or scientific form. Input is checked against the number
 * grammar by hand before the conversion, so that an error can be given a position. The
 * stored-value readers move a caller's position through a byte buffer, a line for each value, and
 * do not pass the end-of-file mark.
 */
#include "console/number_text.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "console/console.h"
#include "console/status_codes.h"

// The digits carry a point after the first one: 12.5 becomes "125" followed by fifteen zeros, with
// exponent 1. Zero, infinities and NaN come back with no digits, only the sign.
DecimalDigits DecimalDigitsOf(const Extended& value) {
  DecimalDigits number;
  number.negative = SignBit(value);
  if (value == 0 || !IsFinite(value)) return number;
  // The exact binary value correctly rounded, so this is the true 18-digit string.
  const std::string text = ScientificText(Abs(value), 17);
  // In "1.25000000000000000e+01" the leading digit is at index 0, the 17 decimals start at 2, and
  // the signed exponent starts at 20, after the 'e'.
  number.digits.push_back(text[0]);
  number.digits.append(text, 2, 17);
  number.exponent = std::atoi(text.c_str() + 20);
  return number;
}

// Keeps `count` digits, rounding half away from zero. Digits 996 cut to 2 carry through both nines
// and become "1" with the exponent one higher, so 9.96 turns into 10. A count of 0 can still round
// up to "1"; a negative count leaves no digits.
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
  // A number that is not negative gets a blank in place of the sign, so 12.5 with 15 digits is "
  // 1.25000000000000E+0001".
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

std::string FixedText(const Extended& value, int width, int decimals) {
  DecimalDigits number = DecimalDigitsOf(value);
  std::string text;
  // From 1E36 up, `decimals` is ignored and the scientific form is used.
  if (number.exponent >= 36) {
    text = ScientificText(number, 18);
  } else {
    // The digits before the point number exponent + 1, so 12.5 with no decimals keeps 2 digits and
    // becomes 13. Rounding comes before the layout because a carry can raise the exponent.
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
      // The index is negative for zeros right after the point: 0.05 has exponent -2, so two
      // decimals read DigitAt(-1) and then DigitAt(0).
      for (int i = 0; i < decimals; ++i)
        text.push_back(number.DigitAt(number.exponent + 1 + i));
    }
  }
  // Pads on the left only; text longer than `width` is kept whole.
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

void WriteFixed(const Extended& value, int width, int decimals) {
  WriteText(FixedText(value, width, decimals));
}

std::string StoredRealText(double value) {
  DecimalDigits number = DecimalDigitsOf(value);
  RoundDigits(number, 15);
  return ScientificText(number, 15);
}

// The second field is 0 for success, otherwise the 1-based place where reading stopped: "1.2x"
// gives 4 and empty text gives 1. Leading blanks are skipped, trailing ones are an error.
ParsedNumber ParseNumberText(std::string_view text) {
  const auto error_at = [](std::size_t index) { return ParsedNumber{0, static_cast<int>(index) + 1}; };
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  const auto is_digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string mantissa;
  while (is_digit(i))
    mantissa.push_back(text[i++]);
  bool accepted = !mantissa.empty();
  std::string fraction;
  // A point is enough without digits on either side: "5.", ".5" and "." are all accepted, the last
  // as 0.
  if (i < text.size() && text[i] == '.') {
    accepted = true;
    ++i;
    while (is_digit(i))
      fraction.push_back(text[i++]);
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
    // Tested before the sign is applied, so the bound holds for negative exponents too.
    if (exponent > 4998) return error_at(i);
    if (exponent_negative) exponent = -exponent;
  }
  if (i != text.size()) return error_at(i);

  // The digits as one decimal number, rounded correctly to extended precision.
  std::string normal = (mantissa.empty() ? "0" : mantissa) + "." + fraction + "e" + std::to_string(exponent);
  const Extended value = ExtendedFromText(normal.c_str());
  if (IsInf(value)) return error_at(i);
  return ParsedNumber{negative ? -value : value, 0};
}

// Text that does not parse gives 0, which the caller cannot tell from a real zero.
double ParseNumber(std::string_view text) {
  return static_cast<double>(ParseNumberText(text).value);
}

namespace {

constexpr unsigned char kEndOfFileMark = 26;

}  // namespace

// The end-of-file mark is not stepped over, so later reads stop at it again.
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

// Blank lines before the number are skipped with the other white space, and whatever follows it on
// its line is dropped. At the end of the data the value is 0 and the result is still success.
// After a format error the position stays behind the bad text, not on the next line.
int ReadStoredReal(std::string_view bytes, std::size_t& position, double& value) {
  const auto code = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  while (position < bytes.size() && code(position) != kEndOfFileMark && code(position) <= ' ')
    ++position;
  value = 0;
  if (position < bytes.size() && code(position) != kEndOfFileMark) {
    const std::size_t start = position;
    while (position < bytes.size() && code(position) > ' ' && position - start < 64)
      ++position;
    const ParsedNumber number = ParseNumberText(bytes.substr(start, position - start));
    // A number a double cannot hold is as unreadable as one that is not a number at all.
    if (!number.valid() || Abs(number.value) > DBL_MAX) return status::kInvalidNumericFormat;
    value = static_cast<double>(number.value);
  }
  SkipLine(bytes, position);
  return 0;
}
