#include "tests/cli_harness.h"

#include <cstdio>
#include <cstdlib>

#include "cli/run_cli.h"

CliRun RunCliWith(const std::vector<std::string>& arguments, const std::string& input) {
  std::vector<const char*> argv = {"gridcalc-cli"};
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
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
  std::fclose(out);
  std::fclose(err);
  run.out.assign(out_text, out_size);
  run.err.assign(err_text, err_size);
  std::free(out_text);
  std::free(err_text);
  return run;
}
