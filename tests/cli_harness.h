// Runs gridcalc-cli in-process on an argument list and an input text, and keeps what it wrote.
#pragma once

#include <string>
#include <vector>

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

CliRun RunCliWith(const std::vector<std::string>& arguments, const std::string& input = "");

#ifdef GRIDCALC_CLI_BINARY
// gridcalc-cli itself as a process (under its emulator in a cross build) through the shell, with
// `prefix` in front of it (prlimit, setpriv) and `arguments` after it (redirections included); the
// standard error is kept, the output is not.
CliRun RunProgram(const std::string& prefix, const std::string& arguments);
#endif
