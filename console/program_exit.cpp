#include "console/program_exit.h"

#include <cstdio>

std::string RuntimeErrorMessage(int code, const char* file, int line) {
  // The segment is a hash of the source file's name, the offset its line: enough to find the spot.
  unsigned hash = 0;
  for (const char* p = file; *p != '\0'; ++p)
    hash = hash * 31u + static_cast<unsigned char>(*p);
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\r\n", code % 1000, hash & 0xFFFFu,
                static_cast<unsigned>(line) & 0xFFFFu);
  return text;
}

void RuntimeError(int code, const char* file, int line) {
  throw ProgramExit{code, RuntimeErrorMessage(code, file, line)};
}
