/*
 * Starts the terminal, attaches it as the console and runs the program. A normal return and a
 * thrown ProgramExit both pass through Finish, and the exit status comes from whichever occurred.
 */
#include <cstdio>
#include <string>

#include "app/main_menu.h"
#include "console/console.h"
#include "console/terminal.h"

int main() {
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
  // The farewell is empty after a normal return and holds the exit's message otherwise.
  terminal.Finish(ConsoleScreen(), farewell);
  AttachConsole(nullptr);
  return status;
}
