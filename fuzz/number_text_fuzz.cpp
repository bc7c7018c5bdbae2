// Fuzz target: the text forms of numbers on arbitrary bytes.
//
// The bytes after the first are read three ways: as a typed number (the grammar is checked against
// a recogniser built on strtold, not on the parser's own code), as a stored location file read with
// ReadStoredReal and SkipLine (the 8 bits of the first byte choose a read or a line skip for the first
// eight steps; reads follow until the end) and whole by the stored file's parser, and, with the first bytes
// taken as the bits of a value, as the source of the fixed-point and stored forms. Every parsed value is also
// printed in both forms and read back.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/number_text.h"
#include "core/stored_file.h"
#include "fuzz/printable.h"

namespace {

void Check(bool holds, const char* what, std::string_view subject) {
  if (holds) return;
  std::fprintf(stderr, "number_text_fuzz: %s: \"%s\"\n", what, Printable(subject).c_str());
  std::abort();
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

bool AllDigits(std::string_view text) {
  for (char ch : text)
    if (!IsDigit(ch)) return false;
  return !text.empty();
}

// --- The typed-number grammar -------------------------------------------------------------------

// What the grammar says of a text, worked out apart from the parser: strtold recognises the same
// decimal forms once blanks are gone and the character set is limited, except that it wants a digit
// in the mantissa, so a lone point (with its sign and exponent) is taken apart.
struct Expected {
  bool valid = false;
  long double value = 0;
};

Expected ExpectedParse(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::string body(text.substr(start));
  if (body.find_first_not_of("0123456789+-.eE") != std::string::npos) return {};

  // The exponent, if any: the digits after the first E, saturated well beyond the bound.
  const std::size_t e = body.find_first_of("eE");
  long exponent = 0;
  if (e != std::string::npos) {
    std::size_t k = e + 1;
    if (k < body.size() && (body[k] == '+' || body[k] == '-')) ++k;
    const std::string_view digits = std::string_view(body).substr(k);
    if (!AllDigits(digits)) return {};
    for (char ch : digits)
      exponent = std::min(exponent * 10 + (ch - '0'), 1000000L);
    if (exponent > 4998) return {};
  }

  const std::string mantissa = body.substr(0, e);
  const std::string unsigned_mantissa =
      !mantissa.empty() && (mantissa[0] == '+' || mantissa[0] == '-') ? mantissa.substr(1) : mantissa;
  if (unsigned_mantissa == ".") return {true, mantissa[0] == '-' ? -0.0L : 0.0L};

  char* end = nullptr;
  const long double value = std::strtold(body.c_str(), &end);
  if (end != body.c_str() + body.size() || std::isinf(value)) return {};
  return {true, value};
}

void CheckParse(std::string_view text) {
  const ParsedNumber parsed = ParseNumberText(text);
  const Expected expected = ExpectedParse(text);
  Check(parsed.valid() == expected.valid, expected.valid ? "valid number refused" : "invalid number taken",
        text);
  if (expected.valid) {
    Check(parsed.value == expected.value && std::signbit(parsed.value) == std::signbit(expected.value),
          "parsed value differs from the decimal value", text);
  } else {
    Check(parsed.value == 0, "an invalid number gives a value other than 0", text);
    Check(parsed.error_position >= 1 && parsed.error_position <= static_cast<int>(text.size()) + 1,
          "error position outside the text", text);
  }
}

// --- The stored form ------------------------------------------------------------------------------

bool MatchesStoredForm(std::string_view text) {
  return text.size() == 23 && (text[0] == ' ' || text[0] == '-') && IsDigit(text[1]) && text[2] == '.' &&
         AllDigits(text.substr(3, 14)) && text[17] == 'E' && (text[18] == '+' || text[18] == '-') &&
         AllDigits(text.substr(19, 4));
}

// ReadStoredReal on a one-line file: the value, or the status the program ends with.
struct StoredRead {
  double value = 0;
  int status = 0;
};

StoredRead ReadFromFile(std::string_view content) {
  StoredRead read;
  std::size_t position = 0;
  read.status = ReadStoredReal(content, position, read.value);
  return read;
}

void CheckStoredForm(double value) {
  const std::string text = StoredRealText(value);
  Check(text.size() == 23, "stored form not 23 characters", text);
  if (!std::isfinite(value)) return;
  Check(MatchesStoredForm(text), "stored form out of shape", text);
  Check((text[0] == '-') == std::signbit(value), "stored form has the wrong sign", text);
  Check((text[1] == '0') == (value == 0), "stored form has a leading zero digit", text);

  // Read back, it is the value to 15 significant digits (the first rounding at 18 digits included).
  const ParsedNumber parsed = ParseNumberText(text);
  Check(parsed.valid(), "stored form does not parse", text);
  const long double error = std::fabs(parsed.value - static_cast<long double>(value));
  Check(error <= 5.01e-15L * std::fabs(static_cast<long double>(value)), "stored form is not the value",
        text);
  // The program's own reader on the line as the file holds it. Only the largest doubles (from about
  // 1.797693134862315e308) round up past the range of a double at 15 digits; that reads as an
  // unreadable number.
  const StoredRead read = ReadFromFile(text + "\r\n");
  if (std::fabs(parsed.value) > DBL_MAX) {
    Check(read.status == 106, "a stored form beyond the double range is not refused", text);
    return;
  }
  Check(read.status == 0, "a stored form ends the program", text);
  // The same text again from the value it reads back as: the file does not drift by being rewritten.
  const double again = static_cast<double>(parsed.value);
  Check(read.value == again && std::signbit(read.value) == std::signbit(value),
        "the file reader does not give the stored value", text);
  Check(StoredRealText(again) == text, "stored form changes when read back and written again", text);
}

// --- The fixed-point form -------------------------------------------------------------------------

void CheckFixedForm(long double value, int width, int decimals) {
  const std::string text = FixedText(value, width, decimals);
  if (!std::isfinite(value)) return;  // only that it does not fail
  Check(text.find_first_of("ni") == std::string::npos, "fixed form of a finite value shows nan or inf", text);
  Check(text.find_first_not_of(" -+.0123456789E") == std::string::npos, "fixed form has a stray character",
        text);
  Check(static_cast<int>(text.size()) >= width, "fixed form narrower than its width", text);

  const long double magnitude = std::fabs(value);
  const bool scientific = text.find('E') != std::string::npos;
  if (magnitude >= 1e36L) Check(scientific, "a value of 1e36 or more not in scientific form", text);
  if (magnitude < 0.99999999999999999e36L) Check(!scientific, "a small value in scientific form", text);

  std::string_view body = text;
  if (scientific) {
    Check(text.size() == static_cast<std::size_t>(std::max(width, 26)), "scientific form not 26 characters",
          text);
    body.remove_prefix(text.size() - 26);
    Check(text.find_first_not_of(' ') >= text.size() - 26, "scientific form padded with other than blanks",
          text);
    Check((body[0] == '-') == std::signbit(value), "scientific form has the wrong sign", text);
    Check(IsDigit(body[1]) && body[1] != '0' && body[2] == '.' && AllDigits(body.substr(3, 17)) &&
              body.substr(20, 2) == "E+" && AllDigits(body.substr(22, 4)),
          "scientific form out of shape", text);
    // The digits against the value scaled by the power shown, as the text itself may round past the
    // largest long double. The bound is the 18-digit rounding with room for the scaling's own error.
    const std::string mantissa(body.substr(0, 20));
    const int power = std::atoi(std::string(body.substr(21)).c_str());
    const long double scaled = magnitude / std::pow(10.0L, static_cast<long double>(power));
    Check(std::fabs(std::fabs(std::strtold(mantissa.c_str(), nullptr)) - scaled) <= 1e-17L,
          "scientific form is not the value", text);
    return;
  }
  const std::size_t first = text.find_first_not_of(' ');
  Check(first != std::string::npos, "fixed form is blank", text);
  body.remove_prefix(first);
  Check(first == 0 || text.size() == static_cast<std::size_t>(width), "fixed form padded beyond its width",
        text);
  Check((body[0] == '-') == std::signbit(value), "fixed form has the wrong sign", text);
  std::string_view digits = body[0] == '-' ? body.substr(1) : body;
  const std::size_t point = digits.find('.');
  const std::string_view integer = digits.substr(0, point);
  Check(AllDigits(integer) && (integer.size() == 1 || integer[0] != '0'), "fixed form integer part", text);
  if (decimals == 0) {
    Check(point == std::string_view::npos, "fixed form with no decimals has a point", text);
  } else {
    Check(point != std::string_view::npos &&
              digits.size() - point - 1 == static_cast<std::size_t>(decimals) &&
              AllDigits(digits.substr(point + 1)),
          "fixed form does not have the decimals asked for", text);
  }
  // Read back, the text is the value to the decimals asked for, after the 18-digit rounding; a little
  // slack for strtold's own rounding of the text.
  const long double tolerance = 0.5L * std::pow(10.0L, -decimals) + 5.1e-18L * magnitude;
  const long double shown = std::strtold(std::string(body).c_str(), nullptr);
  Check(std::fabs(shown - value) <= tolerance * (1 + 1e-18L) + 1e-4930L, "fixed form is not the value", text);
}

// --- The stored location file reader -------------------------------------------------------------

constexpr unsigned char kEndOfFileMark = 26;

// Where the skip of the rest of a line leaves the file, from `from`: just after the next CR (and an LF
// right after it) or lone LF, at a character 26, or at the end.
std::size_t LineEndAfter(std::string_view bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(bytes[i]);
    if (ch == kEndOfFileMark) return i;
    if (ch == '\n') return i + 1;
    if (ch == '\r') return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? i + 2 : i + 1;
  }
  return bytes.size();
}

struct ExpectedRead {
  bool fails = false;
  double value = 0;
  std::size_t next = 0;  // where the file stands afterwards
};

ExpectedRead ExpectedReadAt(std::string_view bytes, std::size_t from) {
  const auto code = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::size_t i = from;
  while (i < bytes.size() && code(i) <= ' ' && code(i) != kEndOfFileMark)
    ++i;
  if (i == bytes.size() || code(i) == kEndOfFileMark) return {false, 0, LineEndAfter(bytes, i)};
  std::size_t end = i;
  while (end < bytes.size() && code(end) > ' ')
    ++end;
  const ParsedNumber number = ParseNumberText(bytes.substr(i, end - i));
  if (!number.valid() || std::fabs(number.value) > DBL_MAX) return {true, 0, 0};
  return {false, static_cast<double>(number.value), LineEndAfter(bytes, end)};
}

void CheckFileReader(std::string_view bytes, std::uint8_t steps) {
  std::size_t position = 0;  // where the reader stands
  std::size_t expected_position = 0;
  int standstill = 0;
  for (int step = 0; step < 80 && standstill < 3; ++step) {
    const std::size_t before = expected_position;
    if (step < 8 && (steps >> step & 1) == 0) {
      SkipLine(bytes, position);
      expected_position = LineEndAfter(bytes, expected_position);
    } else {
      const ExpectedRead expected = ExpectedReadAt(bytes, expected_position);
      double value = 0;
      const int status = ReadStoredReal(bytes, position, value);
      if (status != 0) {
        Check(expected.fails, "a readable number was refused", bytes.substr(before));
        Check(status == 106, "an unreadable number gives a status other than 106", bytes.substr(before));
        break;
      }
      Check(!expected.fails, "an unreadable number was read", bytes.substr(before));
      Check(value == expected.value && std::signbit(value) == std::signbit(expected.value),
            "the number read is not the one on the line", bytes.substr(before));
      expected_position = expected.next;
    }
    Check(position == expected_position, "the reader is left at the wrong place", bytes.substr(before));
    standstill = expected_position == before ? standstill + 1 : 0;
  }
}

// The whole file: the two numbers as above, present and in range, then the first 6 characters of the
// grid line, upper-cased, a square of 4 or 6 characters; an empty file is no stored location.
void CheckStoredLocation(std::string_view bytes) {
  const StoredLocationRecord record = ParseStoredLocation(bytes);
  if (bytes.empty()) {
    Check(record.status == 2, "an empty file is a stored location", bytes);
    return;
  }
  std::size_t position = 0;
  double numbers[2] = {0, 0};
  const double limits[2] = {90, 180};
  for (int line = 1; line <= 2; ++line) {
    const ExpectedRead expected = ExpectedReadAt(bytes, position);
    std::size_t first = position;
    while (first < bytes.size() && static_cast<unsigned char>(bytes[first]) <= ' ' &&
           static_cast<unsigned char>(bytes[first]) != kEndOfFileMark)
      ++first;
    const bool missing = first == bytes.size() || static_cast<unsigned char>(bytes[first]) == kEndOfFileMark;
    const bool refused = missing || expected.fails || !(std::fabs(expected.value) <= limits[line - 1]);
    if (refused) {
      Check(record.status == 106 && record.failed_line == line, "a malformed number line was taken", bytes);
      return;
    }
    numbers[line - 1] = expected.value;
    position = expected.next;
  }
  std::string grid;
  for (; grid.size() < 6 && position < bytes.size(); ++position) {
    const char ch = bytes[position];
    if (ch == '\r' || ch == '\n' || static_cast<unsigned char>(ch) == kEndOfFileMark) break;
    grid.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  }
  // A 4- or 6-character square: field letters A to R, square digits, subsquare letters A to X.
  const auto in = [&](std::size_t i, char low, char high) { return grid[i] >= low && grid[i] <= high; };
  const bool square = (grid.size() == 4 || grid.size() == 6) && in(0, 'A', 'R') && in(1, 'A', 'R') &&
                      in(2, '0', '9') && in(3, '0', '9') &&
                      (grid.size() == 4 || (in(4, 'A', 'X') && in(5, 'A', 'X')));
  if (!square) {
    Check(record.status == 106 && record.failed_line == 3, "a grid line that is no square was taken", bytes);
    return;
  }
  Check(record.status == 0, "a well-formed file was refused", bytes);
  Check(record.lat == numbers[0] && record.lon == numbers[1], "the numbers of the file", bytes);
  Check(record.grid == grid, "the grid square of the file", bytes);
}

// A long double from ten bytes: a 64-bit significand scaled by a power of two, so that every pattern
// is a value arithmetic can produce (no pseudo-denormals or unnormals).
long double LongDoubleFrom(const std::uint8_t* bytes) {
  std::uint64_t significand = 0;
  std::memcpy(&significand, bytes, sizeof significand);
  const int power = (bytes[8] | (bytes[9] & 0x7F) << 8) - 16384 - 64;
  const long double magnitude = std::ldexp(static_cast<long double>(significand), power);
  return (bytes[9] & 0x80) != 0 ? -magnitude : magnitude;
}

// A result line's numbers written inline are FixedText's, for any bits.
template <typename Real>
void CheckInlineFixed(const Real& value) {
  std::string written;
  {
    TextAssembly text(written);
    text.PutFixed<0>(value);
    text.PutFixed<1>(value);
    text.PutFixed<2>(value);
    text.PutFixed<3>(value);
    text.PutFixed<4>(value);
  }
  Check(written == FixedText(value, 1, 0) + FixedText(value, 1, 1) + FixedText(value, 1, 2) +
                       FixedText(value, 1, 3) + FixedText(value, 1, 4),
        "a number written inline is not FixedText's", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

  CheckParse(rest);
  const ParsedNumber parsed = ParseNumberText(rest);
  const double as_typed = ParseNumber(rest);
  Check(as_typed == static_cast<double>(parsed.value) && std::signbit(as_typed) == std::signbit(parsed.value),
        "ParseNumber is not the parsed value as a double", rest);
  if (parsed.valid()) {
    CheckStoredForm(static_cast<double>(parsed.value));
    for (int decimals = 0; decimals <= 18; ++decimals)
      CheckFixedForm(parsed.value, control % 12, decimals);
    CheckInlineFixed(parsed.value);
    CheckInlineFixed(static_cast<double>(parsed.value));
  }

  CheckFileReader(rest, control);
  CheckStoredLocation(rest);

  if (rest.size() >= 10) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(rest.data());
    double as_double = 0;
    std::memcpy(&as_double, bytes, sizeof as_double);
    CheckStoredForm(as_double);
    CheckFixedForm(as_double, control % 30, control % 19);
    CheckFixedForm(LongDoubleFrom(bytes), control % 30, (control >> 3) % 19);
    CheckInlineFixed(as_double);
    CheckInlineFixed(LongDoubleFrom(bytes));
  }
  return 0;
}
