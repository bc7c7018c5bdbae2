// The EDI log reader over any bytes: nothing crashes, hangs or leaks; the edits lie in order inside the
// text and never overlap, so that every byte outside them comes back unchanged; every message is
// one line; and a log read without a fault, once fixed, needs no further edit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "logs/edi_log.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "edi_fuzz: %s\n%.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

// Each message is one line of its own, whatever bytes it quotes (the command escapes them).
void CheckOneLine(const std::vector<std::string>& messages, std::string_view text) {
  for (const std::string& message : messages)
    if (message.find('\n') != std::string::npos) Fail("a message of more than one line", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const EdiCheck check = CheckEdiLog(text);
  if (!check.is_log && !check.edits.empty()) Fail("edits to a text that is no log", text);
  CheckOneLine(check.differences, text);
  CheckOneLine(check.problems, text);
  CheckOneLine(check.notes, text);

  std::size_t end = 0;
  for (const EdiEdit& edit : check.edits) {
    if (edit.offset < end || edit.offset + edit.length > text.size())
      Fail("an edit out of order or place", text);
    end = edit.offset + edit.length;
  }
  const std::string fixed = ApplyEdits(text, check.edits);
  // Every byte between the edits is the text's own.
  std::size_t in = 0, out = 0;
  for (const EdiEdit& edit : check.edits) {
    const std::size_t kept = edit.offset - in;
    if (fixed.compare(out, kept, text.substr(in, kept)) != 0) Fail("a byte outside the edits changed", text);
    out += kept + edit.text.size();
    in = edit.offset + edit.length;
  }
  if (fixed.compare(out, std::string::npos, text.substr(in)) != 0)
    Fail("the text after the edits changed", text);

  if (check.is_log && check.problems.empty() && !CheckEdiLog(fixed).edits.empty())
    Fail("a fixed log that needs fixing again", text);
  return 0;
}
