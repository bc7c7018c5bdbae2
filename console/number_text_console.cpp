// The number forms where they meet the console: written at the cursor, or read from the stored file
// with a fault ending the program.
#include "console/console.h"
#include "console/number_text.h"

void WriteFixed(long double value, int width, int decimals) {
  WriteText(FixedText(value, width, decimals));
}

double ReadStoredReal(std::FILE* file) {
  double value = 0;
  if (const int status = ReadStoredNumber(file, value); status != 0) RuntimeError(status);
  return value;
}

void SkipLine(std::FILE* file) {
  if (const int status = SkipStoredLine(file); status != 0) RuntimeError(status);
}
