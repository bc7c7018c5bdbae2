/*
 * Gives the tests two ways to run the command line, both returning a CliRun. RunCliWith calls
 * RunCli inside the test process, with memory streams for its output and a temporary file for its
 * input. RunProgram goes through the shell instead and leaves `out` empty.
 */
#include "tests/cli_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/run_cli.h"

CliRun RunCliWith(const std::vector<std::string>& arguments, const std::string& input) {
  std::vector<const char*> argv = {"gridcalc-cli"};
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  // Ends the list as main's argv ends; the count passed below leaves it out.
  argv.push_back(nullptr);
  char* out_text = nullptr;
  char* err_text = nullptr;
  std::size_t out_size = 0, err_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  std::FILE* in = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  CliRun run;
  run.status = RunCli(static_cast<int>(argv.size() - 1), argv.data(), in, out, err);
  std::fclose(in);
  // Closing a memory stream brings its pointer and size up to date, so this comes before the
  // copies; the buffers are then ours to free.
  std::fclose(out);
  std::fclose(err);
  run.out.assign(out_text, out_size);
  run.err.assign(err_text, err_size);
  std::free(out_text);
  std::free(err_text);
  return run;
}

#ifdef GRIDCALC_CLI_BINARY
CliRun RunProgram(const std::string& prefix, const std::string& arguments) {
  // The process id keeps test executables running side by side apart.
  const std::string err_path = "/tmp/gridcalc-cli-err-" + std::to_string(getpid());
  const std::string command = prefix + " " + GRIDCALC_CLI_BINARY + " " + arguments + " 2>" + err_path;
  // As from a fresh shell: a file-size limit ends the program unless the program itself says
  // otherwise (the in-process runs of this test executable set it ignored, which a child inherits).
  const auto previous = std::signal(SIGXFSZ, SIG_DFL);
  const int status = std::system(command.c_str());
  std::signal(SIGXFSZ, previous);
  CliRun run;
  // -1 when the shell itself did not exit normally.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(err_path, std::ios::binary);
  std::ostringstream text;
  text << err.rdbuf();
  run.err = text.str();
  unlink(err_path.c_str());
  return run;
}
#endif
