// gridcalc-cli adif over any bytes as an ADI log, or as the records of an ADX document: nothing
// crashes, hangs or leaks; the ADI scanner finds what a plain reading of its grammar, a byte at a time,
// finds (the same fields, names told alike among all the fields read and among the fill's, or the same
// fault); the ADI reader's units laid end to end are the input, so an unreadable record is copied whole; and
// the log that comes out holds every byte of the input in order (without --overwrite, and but for a blank
// DISTANCE, fields are only added). The first byte chooses the options (its bits: --bearing, --overwrite,
// --check, ADX; the high four: the bytes read before the ADI reader starts).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "cli/adif_fill.h"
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

// The grammar of ScanAdiRecord (logs/adi_grammar.h) read the plain way: a byte at a time, each rule
// where it applies, nothing remembered from one look to the next.
namespace plain {

constexpr std::size_t kLongestName = 128, kLongestLength = 9, kLongestType = 16;

bool NameByte(char ch) {
  return ch != ':' && ch != '>' && ch != '<' && ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n' &&
         ch != '\0';
}

bool Blank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// The field among `told` that a name is, or kOther.
AdifName NameOf(std::string_view name, std::span<const AdifName> told) {
  for (const adif_names::Entry& entry : adif_names::kNames)
    if (SameAdifName(entry.name, name))
      return std::find(told.begin(), told.end(), entry.field) != told.end() ? entry.field : AdifName::kOther;
  return AdifName::kOther;
}

AdiScan Scan(std::string_view text, bool at_end, bool header_allowed, std::vector<AdiField>& fields,
             std::span<const AdifName> told) {
  const std::size_t n = text.size(), none = std::string_view::npos;
  const auto result = [](AdiScanResult kind, std::size_t length, std::string_view fault = {},
                         std::string_view field = {}, std::size_t end_tag = 0) {
    return AdiScan{kind, length, end_tag, fault, field};
  };
  const auto eor_at = [&](std::size_t k) { return k + 5 <= n && SameAdifName(text.substr(k, 5), "<EOR>"); };
  const auto first_eor = [&](std::size_t from, std::size_t before) {
    for (std::size_t k = from; k < before && k < n; ++k)
      if (eor_at(k)) return k;
    return none;
  };
  const auto bad_through_eor = [&](std::size_t from, std::string_view fault, std::string_view name) {
    const std::size_t eor = first_eor(from, n);
    if (eor != none) return result(AdiScanResult::kBad, eor + 5, fault, name);
    return at_end ? result(AdiScanResult::kBad, n, fault, name) : AdiScan{};
  };
  fields.clear();
  for (std::size_t i = 0;;) {
    while (i < n && text[i] != '<')
      ++i;
    if (i >= n) {
      if (!at_end) return AdiScan{};
      return fields.empty() ? result(AdiScanResult::kTrailer, n)
                            : result(AdiScanResult::kBad, n, "the record has no <EOR>");
    }
    const std::size_t tag = i;
    std::size_t j = tag + 1;
    while (j < n && j - tag <= kLongestName && NameByte(text[j]))
      ++j;
    if (j == n) {
      if (!at_end) return AdiScan{};
      i = n;
      continue;
    }
    const std::string_view name = text.substr(tag + 1, j - tag - 1);
    const bool closes = text[j] == '>', counted = text[j] == ':';
    if (name.empty() || j - tag > kLongestName || !(closes || counted)) {
      i = tag + 1;
      continue;
    }
    if (closes) {
      if (SameAdifName(name, "EOH") && header_allowed)
        return result(AdiScanResult::kHeader, j + 1, {}, {}, tag);
      if (SameAdifName(name, "EOR")) return result(AdiScanResult::kRecord, j + 1, {}, {}, tag);
      i = j + 1;
      continue;
    }
    const std::size_t length_begin = j + 1;
    std::size_t length_end = length_begin;
    while (length_end < n && length_end - length_begin <= kLongestLength && text[length_end] >= '0' &&
           text[length_end] <= '9')
      ++length_end;
    if (length_end == n && !at_end) return AdiScan{};
    const std::size_t digits = length_end - length_begin;
    if (digits == 0 || digits > kLongestLength || length_end == n ||
        (text[length_end] != ':' && text[length_end] != '>'))
      return bad_through_eor(tag + 1, "the field's length is not a number", name);
    std::size_t close = length_end;
    if (text[close] == ':') {
      const std::size_t type_begin = close + 1;
      for (close = type_begin; close < n && close - type_begin <= kLongestType && NameByte(text[close]);)
        ++close;
      if (close == n && !at_end) return AdiScan{};
      if (close == n || text[close] != '>')
        return bad_through_eor(tag + 1, "the field's tag is not closed", name);
    }
    const std::size_t length = std::stoul(std::string(text.substr(length_begin, digits)));
    const std::size_t value_begin = close + 1, value_end = value_begin + length;
    if (first_eor(value_begin, value_end) != none) {
      // Data only when the value ends where a field may: blank text, then a tag.
      std::size_t k = value_end;
      while (value_end < kLongestAdiRecord && k < n && Blank(text[k]))
        ++k;
      const bool field_ends = value_end < kLongestAdiRecord && k < n && text[k] == '<';
      if (!field_ends && value_end < kLongestAdiRecord && k >= n && !at_end) return AdiScan{};
      if (!field_ends)
        return result(AdiScanResult::kBad, first_eor(value_begin, value_end) + 5,
                      "the field's length runs past the end of the record", name);
    }
    if (value_end + 4 > n) {
      if (!at_end) return AdiScan{};
      if (value_end > n)
        return result(AdiScanResult::kBad, n, "the field's length runs past the end of the log", name);
    }
    fields.push_back(AdiField{name, text.substr(value_begin, length), tag, length_begin, length_end,
                              value_begin, NameOf(name, told)});
    i = value_end;
  }
}

}  // namespace plain

// The scanner's reading of `text` beside the plain one, telling the names of `told` (`names`).
void CompareScans(std::string_view text, bool at_end, bool header_allowed, const AdifNameSet& names,
                  std::span<const AdifName> told, const std::string& input) {
  std::vector<AdiField> fast_fields, plain_fields;
  const AdiScan fast = ScanAdiRecord(text, at_end, header_allowed, fast_fields, names);
  const AdiScan slow = plain::Scan(text, at_end, header_allowed, plain_fields, told);
  const bool same_scan = fast.result == slow.result && fast.length == slow.length &&
                         fast.end_tag == slow.end_tag && fast.fault == slow.fault &&
                         fast.fault_field == slow.fault_field;
  bool same_fields = fast.result == AdiScanResult::kNeedMore || fast_fields.size() == plain_fields.size();
  for (std::size_t k = 0; same_fields && k < fast_fields.size() && k < plain_fields.size(); ++k) {
    const AdiField &a = fast_fields[k], &b = plain_fields[k];
    same_fields = a.name == b.name && a.value.data() == b.value.data() && a.value.size() == b.value.size() &&
                  a.tag_begin == b.tag_begin && a.length_begin == b.length_begin &&
                  a.length_end == b.length_end && a.value_begin == b.value_begin && a.known == b.known;
  }
  if (!same_scan || !same_fields) Fail("the scanner and the plain reading differ", input, std::string(text));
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
    for (const bool at_end : {true, false})
      for (const bool header_allowed : {true, false}) {
        CompareScans(input, at_end, header_allowed, kEveryAdifName, kEveryAdifNameList, input);
        CompareScans(input, at_end, header_allowed, kFillNames, kFillNameList, input);
      }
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
