// How the program ends when it does not end from the main menu.
#pragma once

#include <string>

// Thrown by RuntimeError and by the Ctrl-Break check; caught only by main (and by tests). The
// message is written to standard output once the terminal is restored.
struct ProgramExit {
  int status = 0;
  std::string message;
};

// "Runtime error NNN at SSSS:OOOO." The location names the source line that gave up.
// (The caller's file and line come from the compiler builtins that both GCC and clang have.)
std::string RuntimeErrorMessage(int code, const char* file, int line);
[[noreturn]] void RuntimeError(int code, const char* file = __builtin_FILE(), int line = __builtin_LINE());
