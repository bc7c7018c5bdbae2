// The text forms of numbers: fixed point on screen, the 23-character scientific form of the stored
// location file, the grammar of a typed number, and the reading of a number from a file line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/extended.h"
#include "core/fixed_digits.h"

// A value as its sign bit, up to 18 significant decimal digits and the power of ten of the first
// digit (42.5 is "425000000000000000" with exponent 1). Zero has no digits and exponent 0.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
  char DigitAt(int i) const { return i >= 0 && i < static_cast<int>(digits.size()) ? digits[i] : '0'; }
};

// The value rounded to nearest (ties to even) at 18 significant digits.
DecimalDigits DecimalDigitsOf(const Extended& value);
// Keeps `count` significant digits, rounding halves away from zero on the digit string.
void RoundDigits(DecimalDigits& number, int count);

std::string FixedText(const Extended& value, int width, int decimals);
// FixedText appended to `out`, which saves a string for each of the many numbers of a long batch.
void AppendFixedText(std::string& out, const Extended& value, int width, int decimals);
void AppendFixedText(std::string& out, double value, int width, int decimals);  // the same, for a double
// |value| with `decimals`, and a minus sign only when the text is not zero.
std::string SignedText(const Extended& value, int decimals);
// FixedText with at most `decimals`, without the zeros after its last digit: 90, 0.5, 72.5 (as a
// user typed the value, for a message).
std::string TrimmedFixedText(const Extended& value, int decimals);
std::string StoredRealText(double value);  // always 23 characters

// Text assembled in a buffer of its own and appended to `out` in one piece, when the buffer is full and
// at the end: a batch line is some twenty short pieces, and an append to a string costs more than
// copying a piece.
class TextAssembly {
 public:
  explicit TextAssembly(std::string& out) : out_(out) {}
  ~TextAssembly() { Flush(); }
  TextAssembly(const TextAssembly&) = delete;
  TextAssembly& operator=(const TextAssembly&) = delete;

  // Inline: a line's pieces are short constants, each copied in a move or two where its size is known.
  [[gnu::always_inline]] void Put(std::string_view piece) {
    if (piece.size() > sizeof text_ - size_) {
      Flush();
      out_.append(piece);
      return;
    }
    std::memcpy(text_ + size_, piece.data(), piece.size());
    size_ += piece.size();
  }
  [[gnu::always_inline]] void Put(char ch) {
    if (size_ == sizeof text_) Flush();
    text_[size_++] = ch;
  }
  // FixedText, and the same for a double.
  void PutFixed(const Extended& value, int width, int decimals);
  void PutFixed(double value, int width, int decimals);
  // PutFixed(value, 1, kDecimals), the usual numbers of a result line written here, inline: a batch
  // writes eight of them a line, and a call for each costs about as much as its digits.
  template <int kDecimals, typename Real>
  void PutFixed(const Real& value) {
#if !GRIDCALC_SOFT_EXTENDED
    if (sizeof text_ - size_ >= static_cast<std::size_t>(fixed_digits::kFastTextRoom))
      if (const char* end = fixed_digits::ShortFixedChars<kDecimals>(value, text_ + size_)) {
        size_ = static_cast<std::size_t>(end - text_);
        return;
      }
#endif
    PutFixed(value, 1, kDecimals);
  }
  void Flush() {
    out_.append(text_, size_);
    size_ = 0;
  }

 private:
  template <typename Real>
  void PutFixedValue(const Real& value, int width, int decimals);

  std::string& out_;
  char text_[512];
  std::size_t size_ = 0;
};

struct ParsedNumber {
  Extended value = 0;      // 0 on any error
  int error_position = 0;  // 1-based index of the first character not accepted; 0 when valid
  bool valid() const { return error_position == 0; }
};
ParsedNumber ParseNumberText(std::string_view text);
// The form of nearly every number of a log, [sign]digits[.digits] with at most 19 digits, in one pass:
// true with the value ParseNumberText gives, or false (where ParseNumberText must decide) for anything
// else: blanks, an exponent, more digits, an error, or a build without the x87 type.
inline bool ParseShortDecimal(std::string_view text, Extended& value);
// The same form at the start of `text`, ended by a blank, a tab or the end of the text: true with the
// value and the `length` read, false (`value` untouched) where ParseShortDecimal would be false for it.
inline bool ParseShortDecimalToken(std::string_view text, Extended& value, std::size_t& length);
// The same form at the start of `text`, ended by whatever cannot continue it (a letter, a mark, a
// colon): true with the value, the `length` read and the digits themselves, false where
// ParseShortDecimal would be false for the number there.
struct ShortDecimalRead {
  Extended value = 0;
  std::size_t length = 0;
  bool negative = false;       // a minus sign typed
  std::uint64_t mantissa = 0;  // every digit typed, as one integer
  int decimals = 0;            // how many of them follow the point
};
// Inline: a line of D:M:S coordinates reads a dozen of these numbers, and a call for each costs about
// as much as reading its digits.
#if !GRIDCALC_SOFT_EXTENDED
// Ten to the powers a short decimal's point can stand for, each exact in the x87 type.
inline constexpr auto kShortDecimalPowers = [] {
  std::array<long double, 20> powers{};
  long double power = 1;
  for (long double& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

inline bool ReadShortDecimalAt(std::string_view text, ShortDecimalRead& read) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* at = begin;
  bool negative = false;
  if (at != end && (*at == '+' || *at == '-')) negative = *at++ == '-';
  // The whole digits, then the decimals: two plain loops, no test of the point inside either.
  std::uint64_t integer = 0;
  const char* const whole_start = at;
  while (at != end && static_cast<unsigned>(*at - '0') < 10)
    integer = integer * 10 + static_cast<unsigned>(*at++ - '0');
  long count = at - whole_start;
  long decimals = 0;
  if (at != end && *at == '.') {
    const char* const fraction_start = ++at;
    while (at != end && static_cast<unsigned>(*at - '0') < 10)
      integer = integer * 10 + static_cast<unsigned>(*at++ - '0');
    decimals = at - fraction_start;
    count += decimals;
  }
  // More than 19 digits may have wrapped the integer round; they are the grammar's to read.
  if (count == 0 || count > 19) return false;
  // Up to 19 digits make an exact integer, and one division by an exact power of ten rounds the number
  // correctly, as strtold would; a whole number is its integer, with no division at all.
  const long double magnitude =
      decimals == 0 ? static_cast<long double>(integer) : integer / kShortDecimalPowers[decimals];
  read.value = negative ? -magnitude : magnitude;
  read.length = static_cast<std::size_t>(at - begin);
  read.negative = negative;
  read.mantissa = integer;
  read.decimals = static_cast<int>(decimals);
  return true;
}
#else
inline bool ReadShortDecimalAt(std::string_view, ShortDecimalRead&) {
  return false;  // over the MPFR type every number is the grammar's to read
}
#endif

inline bool ParseShortDecimalToken(std::string_view text, Extended& value, std::size_t& length) {
  ShortDecimalRead read;
  if (!ReadShortDecimalAt(text, read) ||
      (read.length != text.size() && text[read.length] != ' ' && text[read.length] != '\t'))
    return false;
  value = read.value;
  length = read.length;
  return true;
}

inline bool ParseShortDecimal(std::string_view text, Extended& value) {
  std::size_t length = 0;
  Extended read = 0;
  if (!ParseShortDecimalToken(text, read, length) || length != text.size()) return false;
  value = read;
  return true;
}
double ParseNumber(std::string_view text);  // the value as a double; 0 for anything that is not a number

// Reads the next number of the stored location file's bytes from `position`, then skips the rest of
// its line. Returns 0 with the number in `value` (0 at the end of the file or at a character 26), or
// status 106 when the run there is not a number a double can hold. `found`, when given, says whether
// there was a run at all (false at the end of the file or at a character 26).
int ReadStoredReal(std::string_view bytes, std::size_t& position, double& value, bool* found = nullptr);
// Skips to just after the next line end, CR (and an LF right after it) or a lone LF; stops before a
// character 26.
void SkipLine(std::string_view bytes, std::size_t& position);
