// gridcalc-cli batch over any bytes, as a whole log may hold them: every input line gets exactly one
// result line, each a JSON object that parses back, and nothing crashes, hangs or leaks. The first
// byte chooses the options (its bits: --from FN31PR, --long-path, --exact, --dms).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli_harness.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& output) {
  std::fprintf(stderr, "cli_batch_fuzz: %s\n%s\n", what, output.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> arguments = {"batch", "--format", "json"};
  if (options & 1) {
    arguments.push_back("--from");
    arguments.push_back("FN31PR");
  }
  if (options & 2) arguments.push_back("--long-path");
  if (options & 4) arguments.push_back("--exact");
  if (options & 8) arguments.push_back("--dms");
  arguments.push_back("-");
  const CliRun run = RunCliWith(arguments, input);
  const std::string& output = run.out;

  if (run.status != 0 && run.status != 1) Fail("a batch ends with 0 or 1", output);
  std::size_t lines = 0;
  for (std::size_t i = 0; i < input.size(); ++i)
    if (input[i] == '\n') ++lines;
  if (!input.empty() && input.back() != '\n') ++lines;
  std::size_t results = 0;
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end = output.find('\n', start);
    if (end == std::string::npos) Fail("a result line without its line end", output);
    const nlohmann::json object = nlohmann::json::parse(output.substr(start, end - start), nullptr, false);
    if (object.is_discarded() || !object.is_object()) Fail("a result line that is not a JSON object", output);
    if (object.value("line", 0u) != results + 1) Fail("results out of order", output);
    ++results;
    start = end + 1;
  }
  if (results != lines) Fail("not one result line for every input line", output);
  return 0;
}
