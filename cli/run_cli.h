// gridcalc-cli: the command line over the shared arithmetic. Parses the arguments, runs one command
// and writes its results; returns the exit status (0 done, 1 bad data or a refused pair, 2 usage).
#pragma once

#include <cstdio>

int RunCli(int argc, const char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err);
