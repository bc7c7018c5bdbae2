// The text forms of numbers: fixed point on screen, the 23-character scientific form of the stored
// location file, the grammar of a typed number, and the reading of a number from a file line.
#pragma once

#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

static_assert(std::numeric_limits<long double>::digits == 64,
              "gridcalc needs an 80-bit long double (64-bit significand); its numbers would be wrong");

// A value as its sign bit, up to 18 significant decimal digits and the power of ten of the first
// digit (42.5 is "425000000000000000" with exponent 1). Zero has no digits and exponent 0.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
  char DigitAt(int i) const { return i >= 0 && i < static_cast<int>(digits.size()) ? digits[i] : '0'; }
};

// The value rounded to nearest (ties to even) at 18 significant digits.
DecimalDigits DecimalDigitsOf(long double value);
// Keeps `count` significant digits, rounding halves away from zero on the digit string.
void RoundDigits(DecimalDigits& number, int count);

std::string FixedText(long double value, int width, int decimals);
void WriteFixed(long double value, int width, int decimals);  // FixedText to the console
std::string StoredRealText(double value);                     // always 23 characters

struct ParsedNumber {
  long double value = 0;   // 0 on any error
  int error_position = 0;  // 1-based index of the first character not accepted; 0 when valid
  bool valid() const { return error_position == 0; }
};
ParsedNumber ParseNumberText(std::string_view text);
double ParseNumber(std::string_view text);  // the value as a double; 0 for anything that is not a number

// Reads the next number from a line of the stored location file into `value`, then skips the rest of
// that line. Returns 0, or the status of the fault: 106 for a run that is not a number, 100 for a
// read failure. The end of the file gives 0 and no fault, so a short file reads as zeros.
int ReadStoredNumber(std::FILE* file, double& value);
// Skips to just after the next CR (and an LF right after it); stops before a character 26. Returns 0,
// or 100 for a read failure.
int SkipStoredLine(std::FILE* file);

// The screens' forms of the two above: a fault ends the program with its status.
double ReadStoredReal(std::FILE* file);
void SkipLine(std::FILE* file);
