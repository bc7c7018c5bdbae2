// gridcalc-cli edi: an EDI contest log re-scored by the IARU Region 1 rule, its differences reported
// or, with --fix, corrected in a copy of the log (or in the log itself) that keeps every other byte.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

struct EdiSettings {
  std::string file = "-";
  bool fix = false;
  std::string output;  // -o FILE
  bool in_place = false;
};

// Registers the subcommand and its options with `app`, filling `settings` when parsed.
CLI::App* AddEdiCommand(CLI::App& app, EdiSettings& settings);

// Runs it: 0 when the log agrees (or was written corrected), 1 for differences, lines that could not be
// read or a failed write, 2 for a usage fault.
int RunEdi(const EdiSettings& settings, std::FILE* in, std::FILE* out, std::FILE* err);
