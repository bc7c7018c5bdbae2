// gridcalc-cli adif over any bytes as an ADI log, or as the records of an ADX document: nothing
// crashes, hangs or leaks; the ADI reader's units laid end to end are the input, so an unreadable
// record is copied whole; and the log that comes out holds every byte of the input in order (without
// --overwrite, and but for a blank DISTANCE, fields are only added). The first byte chooses the
// options (its bits: --bearing, --overwrite, --check, ADX; the high four: the bytes read before the ADI
// reader starts).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "logs/adi_grammar.h"
#include "tests/cli_harness.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& input, const std::string& output) {
  std::fprintf(stderr, "adif_fuzz: %s\ninput:\n%s\noutput:\n%s\n", what, input.c_str(), output.c_str());
  std::abort();
}

std::FILE* FileOf(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

// Whether `part` is `whole` with bytes taken out (its bytes in order).
bool InOrderWithin(const std::string& part, const std::string& whole) {
  std::size_t i = 0;
  for (std::size_t j = 0; j < whole.size() && i < part.size(); ++j)
    if (whole[j] == part[i]) ++i;
  return i == part.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  // ADX: the bytes between the document's head and tail, so that records are soon found.
  const bool adx = (options & 8) != 0;
  const std::string input =
      adx ? "<?xml version=\"1.0\"?>\n<ADX><RECORDS>" + bytes + "</RECORDS></ADX>\n" : bytes;

  // The ADI reader, the first bytes given as RunAdif gives them.
  if (!adx) {
    std::FILE* file = FileOf(input);
    std::string first(std::min<std::size_t>(input.size(), options >> 4), '\0');
    first.resize(std::fread(first.data(), 1, first.size(), file));
    AdiReader reader(file, first);
    AdiUnit unit;
    std::string joined;
    while (reader.Next(unit))
      joined.append(unit.text);
    std::fclose(file);
    if (joined != input) Fail("the units are not the input", input, joined);
  }

  std::vector<std::string> arguments = {"adif", "--from", "JO62"};
  if (options & 1) arguments.push_back("--bearing");
  if (options & 2) arguments.push_back("--overwrite");
  if (options & 4) arguments.push_back("--check");
  arguments.push_back("-");
  const CliRun run = RunCliWith(arguments, input);
  const std::string& output = run.out;
  if (run.status != 0 && run.status != 1) Fail("an exit status other than 0 or 1", input, output);
  // A blank DISTANCE is filled in place, its length changed (ADX: <DISTANCE/> written out); any other
  // field is only added.
  std::string lower = input;
  for (char& ch : lower)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const bool blank_distance_possible = lower.find(adx ? "distance" : "distance:") != std::string::npos;
  if (!(options & 4) && !(options & 2) && !blank_distance_possible && !InOrderWithin(input, output))
    Fail("a byte of the log is lost or moved", input, output);
  return 0;
}
