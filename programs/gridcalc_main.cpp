#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/program_exit.h"
#include "screens/main_menu.h"
#include "terminal/terminal.h"

namespace {

constexpr const char* kUsage =
    "usage: gridcalc (no arguments; for scripts and whole logs use gridcalc-cli)\n";

// The answer to --help or --version: 0 when it was written whole, otherwise 1 with the reason on
// standard error (while that works).
int Answer(const char* text) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  const int error = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "gridcalc: cannot write to standard output: %s\n", std::strerror(error));
  return 1;
}

// The calculator takes no arguments; the two that every program answers are answered before the
// terminal is touched, and anything else is refused the same way, with nothing drawn and DB.DAT
// left alone.
bool AnswerArguments(int argc, char** argv, int& status) {
  if (argc <= 1) return false;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    status = Answer(
        "gridcalc: a full-screen calculator of Maidenhead grid squares, distances and bearings\n"
        "on the WGS-84 ellipsoid, for an 80x25 terminal. Keys only; X in the main menu ends it.\n"
        "Your own location is kept in DB.DAT in the current directory.\n"
        "For scripts, loggers and whole logs: gridcalc-cli --help.\n");
    return true;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    status = Answer("gridcalc " GRIDCALC_VERSION "\n");
    return true;
  }
  std::fputs(kUsage, stderr);
  status = 2;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (int status = 0; AnswerArguments(argc, argv, status)) return status;
  TerminalConsole terminal;
  std::string error;
  if (!terminal.Start(error)) {
    std::fprintf(stderr, "gridcalc: %s\n", error.c_str());
    return 1;
  }
  AttachConsole(&terminal);
  int status = 0;
  std::string farewell;
  try {
    status = RunProgram();
  } catch (const ProgramExit& exit) {
    status = exit.status;
    farewell = exit.message;
  }
  terminal.Finish(ConsoleScreen(), farewell);
  AttachConsole(nullptr);
  return status;
}
