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
