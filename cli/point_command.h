// gridcalc-cli point: turns a rotator, through hamlib's rotctld, to the bearing `distance` shows.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/point_text.h"
#include "cli/results.h"

struct PointSettings {
  std::vector<std::string> target;
  std::string from = "home";
  bool long_path = false;
  std::string rotctld = "localhost:4533";
  bool no_wait = false;
  double timeout = 90;
  double tolerance = 2;
};

// The subcommand and its options, filling `settings`.
CLI::App* AddPointCommand(CLI::App& app, PointSettings& settings);

// Turns the rotator toward `target` from `from` (points already read and checked) and reports the
// bearing sent and the position reached on `out`; returns the exit status (0 done, 1 any failure,
// with its message on `err`).
int RunPointCommand(const PointSettings& settings, const CliPoint& from, const CliPoint& target,
                    OutputFormat format, std::FILE* out, std::FILE* err);
