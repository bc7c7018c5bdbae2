// One gridcalc-cli command: it registers its subcommand and options with the argument parser, keeps
// its own settings, and runs itself once the arguments are parsed.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "cli/plumbing.h"
#include "cli/results.h"

// What a command runs with: the streams, and the options every command takes (--format, --dms).
struct CliContext {
  std::FILE* in;
  Output& out;  // standard output, checked
  std::FILE* err;
  OutputStyle style;
};

class CliCommand {
 public:
  explicit CliCommand(CLI::App* command) : command_(command) {}
  virtual ~CliCommand() = default;
  CliCommand(const CliCommand&) = delete;
  CliCommand& operator=(const CliCommand&) = delete;

  // Whether the command line chose this command.
  bool chosen() const { return command_->parsed(); }
  // Runs it; returns the exit status.
  virtual int Run(const CliContext& context) = 0;

 protected:
  CLI::App* command_;
};

// Each registers its subcommand with `app`; one file a command (*_command.cpp).
using CommandMaker = std::unique_ptr<CliCommand> (*)(CLI::App& app);
std::unique_ptr<CliCommand> MakeSquareCommand(CLI::App& app);
std::unique_ptr<CliCommand> MakeCentreCommand(CLI::App& app);
std::unique_ptr<CliCommand> MakeDistanceCommand(CLI::App& app);
std::unique_ptr<CliCommand> MakeBatchCommand(CLI::App& app);
std::unique_ptr<CliCommand> MakeAdifCommand(CLI::App& app);
std::unique_ptr<CliCommand> MakeEdiCommand(CLI::App& app);
std::unique_ptr<CliCommand> MakePointCommand(CLI::App& app);
std::unique_ptr<CliCommand> MakeGridsCommand(CLI::App& app);
