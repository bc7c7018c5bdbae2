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

// The calculator takes no arguments; the two that every program answers are answered before the
// terminal is touched, and anything else is refused the same way, with nothing drawn and DB.DAT
// left alone.
bool AnswerArguments(int argc, char** argv, int& status) {
  if (argc <= 1) return false;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(
        "gridcalc: a full-screen calculator of Maidenhead grid squares, distances and bearings\n"
        "on the WGS-84 ellipsoid, for an 80x25 terminal. Keys only; X in the main menu ends it.\n"
        "Your own location is kept in DB.DAT in the current directory.\n"
        "For scripts, loggers and whole logs: gridcalc-cli --help.\n",
        stdout);
    status = std::fflush(stdout) == 0 ? 0 : 1;
    return true;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("gridcalc " GRIDCALC_VERSION "\n", stdout);
    status = std::fflush(stdout) == 0 ? 0 : 1;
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
