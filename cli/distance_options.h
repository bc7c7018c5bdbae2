// The options of the commands that compute distances (distance, batch): each command registers its
// own copy.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/results.h"

struct DistanceSettings {
  bool long_path = false;
  bool exact = false;
  std::string rule;
};

void AddDistanceOptions(CLI::App& command, DistanceSettings& settings);
DistanceOptions OptionsOf(const DistanceSettings& settings);
