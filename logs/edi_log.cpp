#include "logs/edi_log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

#include "core/contest_rule.h"
#include "core/grid_arithmetic.h"

namespace {

// The fields of a QSO record, by position.
constexpr std::size_t kDateField = 0;
constexpr std::size_t kCallField = 2;
constexpr std::size_t kNewExchangeField = 11;
constexpr std::size_t kWwlField = 9;
constexpr std::size_t kPointsField = 10;
constexpr std::size_t kNewWwlField = 12;
constexpr std::size_t kNewDxccField = 13;
constexpr std::size_t kDuplicateField = 14;
constexpr std::size_t kRecordFields = 15;

// Claims beyond this are no contest's; it keeps sums and products of them far from overflow.
constexpr long long kLargestClaim = 1'000'000'000'000LL;

struct Span {
  std::size_t offset = 0;
  std::size_t length = 0;
};

struct Line {
  std::size_t number = 0;
  std::size_t offset = 0;
  std::string_view text;  // without its CR LF or LF
};

std::vector<Line> LinesOf(std::string_view text) {
  std::vector<Line> lines;
  for (std::size_t start = 0, number = 1; start < text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({number, start, line});
    start = next;
  }
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

// A whole number without sign, blanks around it allowed, up to kLargestClaim.
std::optional<long long> WholeNumber(std::string_view text) {
  text = Trimmed(text);
  if (text.empty() || text.size() > 13) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > kLargestClaim)
    return std::nullopt;
  return value;
}

// Sums and products of the log's numbers, checked: nothing where the result leaves long long (a
// claim of a trillion times a trillion), and nothing from nothing.
std::optional<long long> Sum(std::optional<long long> a, std::optional<long long> b) {
  long long result = 0;
  if (!a || !b || __builtin_add_overflow(*a, *b, &result)) return std::nullopt;
  return result;
}

std::optional<long long> Product(std::optional<long long> a, std::optional<long long> b) {
  long long result = 0;
  if (!a || !b || __builtin_mul_overflow(*a, *b, &result)) return std::nullopt;
  return result;
}

// Where the count of CQSOs ends: at the semicolon before the band multiplier, or at the comma that
// some loggers write for it.
std::size_t CountEnd(std::string_view qsos) {
  return std::min(qsos.find_first_of(";,"), qsos.size());
}

// A record whose every field is blank ("  ;;;;"), as some loggers write for a line left empty.
bool BlankRecord(std::string_view text) {
  return text.find(';') != std::string_view::npos && text.find_first_not_of(" \t;") == std::string_view::npos;
}

std::string LinePrefix(std::size_t number) {
  return "line " + std::to_string(number) + ": ";
}

// The ';'-separated fields of a line, as spans of the whole text.
std::vector<Span> FieldsOf(const Line& line) {
  std::vector<Span> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.text.find(';', start);
    const std::size_t stop = end == std::string_view::npos ? line.text.size() : end;
    fields.push_back({line.offset + start, stop - start});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return fields;
}

// YYMMDD (or YYYYMMDD) with a month 1 to 12 and a day 1 to 31.
bool ReadableDate(std::string_view date) {
  if (date.size() != 6 && date.size() != 8) return false;
  if (!std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const std::string_view month_day = date.substr(date.size() - 4);
  const int month = (month_day[0] - '0') * 10 + (month_day[1] - '0');
  const int day = (month_day[2] - '0') * 10 + (month_day[3] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// PBand for the 50 MHz band, however spaced or cased ("50 MHz", "50MHz").
bool FiftyMegahertz(std::string_view band) {
  std::string compact;
  for (const char c : band)
    if (c != ' ' && c != '\t') compact += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return compact == "50mhz";
}

struct HeaderKey {
  std::size_t line = 0;  // 0: not in the header
  Span value;
  std::string_view text;
};

struct Contact {
  std::size_t line = 0;
  std::string_view call, wwl;
  long long km = 0;  // whole km, truncated
  bool counted = false;
};

class Checker {
 public:
  explicit Checker(std::string_view text) : text_(text), lines_(LinesOf(text)) {}

  EdiCheck Run() {
    if (!ReadHeader()) return std::move(check_);
    const std::optional<std::string> own = NormalGridSquare(Trimmed(Key("PWWLo").text));
    if (Key("PWWLo").line == 0 || !own || (own->size() != 6 && own->size() != 4)) {
      Problem(Key("PWWLo").line == 0 ? 1 : Key("PWWLo").line,
              Key("PWWLo").line == 0 ? "no PWWLo (the own locator): nothing can be scored"
                                     : "the own locator \"" + std::string(Key("PWWLo").text) +
                                           "\" (PWWLo) cannot be read: nothing can be scored");
      return std::move(check_);
    }
    own_ = *own;
    fifty_mhz_ = FiftyMegahertz(Key("PBand").text);
    const std::string_view qsos = Key("CQSOs").text;
    if (const std::size_t count_end = CountEnd(qsos); count_end < qsos.size())
      if (const std::optional<long long> multiplier = WholeNumber(qsos.substr(count_end + 1));
          multiplier && *multiplier >= 1 && *multiplier <= 1000)
        band_multiplier_ = *multiplier;
    ReadRecords();
    CheckClaims();
    std::sort(check_.edits.begin(), check_.edits.end(),
              [](const EdiEdit& a, const EdiEdit& b) { return a.offset < b.offset; });
    return std::move(check_);
  }

 private:
  static constexpr std::array<const char*, 12> kKeys = {"PWWLo", "PBand", "CQSOs", "CQSOP", "CODXC", "CToSc",
                                                        "CWWLs", "CWWLB", "CExcs", "CExcB", "CDXCs", "CDXCB"};

  HeaderKey& Key(std::string_view name) {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
      if (name == kKeys[i]) return keys_[i];
    return keys_[0];  // never: every name asked for is one of kKeys
  }

  void Problem(std::size_t line, const std::string& message) {
    check_.problems.push_back(LinePrefix(line) + message);
  }

  void Edit(Span span, std::string text) {
    check_.edits.push_back({span.offset, span.length, std::move(text)});
  }

  // The identifier line, then Key=value lines and sections up to [QSORecords;N]. False when the text
  // is no EDI log.
  bool ReadHeader() {
    // Blank lines, and the comment lines (#) some loggers write, before the identifier.
    std::size_t i = 0, comments = 0, first_comment = 0;
    std::string_view first;
    for (; i < lines_.size(); ++i) {
      first = Trimmed(lines_[i].text);
      if (first.empty()) continue;
      if (first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);  // a byte order mark
      if (first.empty() || first.front() != '#') break;
      if (comments++ == 0) first_comment = lines_[i].number;
    }
    if (i == lines_.size()) first = {};
    // An I for the 1: real logs of a whole contest carry it, and contest log checkers read them.
    const bool with_i = StartsWithNoCase(first, "[REGITEST;");
    if (!with_i && !StartsWithNoCase(first, "[REG1TEST;")) {
      Problem(i < lines_.size() ? lines_[i].number : 1,
              "not an EDI log: it does not begin with [REG1TEST;1]");
      return false;
    }
    check_.is_log = true;
    if (comments > 0)
      check_.notes.push_back(LinePrefix(first_comment) + std::to_string(comments) + " comment line" +
                             (comments == 1 ? "" : "s") +
                             " (#) before the identifier line; read as an EDI log");
    if (with_i)
      check_.notes.push_back(LinePrefix(lines_[i].number) +
                             "the identifier is REGITEST, an I for the 1 of REG1TEST; read as an EDI log");
    bool free_text = false;  // in [Remarks] or a section of no known kind
    for (++i; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      const std::string_view text = Trimmed(line.text);
      if (StartsWithNoCase(text, "[QSORecords")) {
        records_line_ = line.number;
        first_record_ = i + 1;
        return true;
      }
      if (!text.empty() && text.front() == '[') {
        free_text = true;
        continue;
      }
      if (free_text || text.empty()) continue;
      const std::size_t equals = line.text.find('=');
      if (equals == std::string_view::npos) {
        Problem(line.number, "not a Key=value line of the header: \"" + std::string(line.text) + "\"");
        continue;
      }
      const std::string_view name = Trimmed(line.text.substr(0, equals));
      for (std::size_t k = 0; k < kKeys.size(); ++k)
        if (EqualNoCase(name, kKeys[k]) && keys_[k].line == 0) {
          keys_[k].line = line.number;
          keys_[k].value = {line.offset + equals + 1, line.text.size() - equals - 1};
          keys_[k].text = line.text.substr(equals + 1);
        }
    }
    Problem(lines_.empty() ? 1 : lines_.back().number, "no [QSORecords;N] line: the log has no contacts");
    records_line_ = 0;
    first_record_ = lines_.size();
    return true;
  }

  std::string_view FieldText(Span span) const { return text_.substr(span.offset, span.length); }

  void ReadRecords() {
    for (std::size_t i = first_record_; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      const std::string_view text = Trimmed(line.text);
      if (text.empty()) continue;
      if (text.front() == '[') break;  // [END;...], and whatever follows it
      // Nothing in it can count in a claim, so the claims can still be corrected.
      if (BlankRecord(text)) {
        if (blank_records_++ == 0) first_blank_record_ = line.number;
        continue;
      }
      const std::vector<Span> fields = FieldsOf(line);
      if (fields.size() < kRecordFields) {
        Problem(line.number, "the QSO record has " + std::to_string(fields.size()) + " fields, " +
                                 std::to_string(kRecordFields) + " are needed; left as it is");
        ++unreadable_;
        continue;
      }
      const std::string_view date = Trimmed(FieldText(fields[kDateField]));
      if (!ReadableDate(date)) {
        Problem(line.number, "the date \"" + std::string(date) + "\" cannot be read (YYMMDD); left as it is");
        ++unreadable_;
        continue;
      }
      ScoreRecord(line, fields);
    }
    if (blank_records_ == 1)
      check_.notes.push_back(LinePrefix(first_blank_record_) +
                             "a record of blank fields is no contact; left as it is");
    else if (blank_records_ > 1)
      check_.notes.push_back(LinePrefix(first_blank_record_) + std::to_string(blank_records_) +
                             " records of blank fields, the first here, are no contacts; left as they are");
  }

  void ScoreRecord(const Line& line, const std::vector<Span>& fields) {
    ++check_.contacts;
    Contact contact;
    contact.line = line.number;
    contact.call = Trimmed(FieldText(fields[kCallField]));
    contact.wwl = Trimmed(FieldText(fields[kWwlField]));
    const bool duplicate = EqualNoCase(Trimmed(FieldText(fields[kDuplicateField])), "D");
    long long points = 0;
    if (duplicate) {
      ++check_.duplicates;
    } else if (const ContestScore score = IaruRegion1Score(own_, contact.wwl, fifty_mhz_); score.valid) {
      points = score.points * band_multiplier_;
      contact.km = static_cast<long long>(std::floor(score.km));
      contact.counted = true;
      contacts_.push_back(contact);
    } else {
      ++check_.invalid;
    }
    computed_points_ += points;
    const std::string_view logged = FieldText(fields[kPointsField]);
    const std::optional<long long> logged_points = WholeNumber(logged);
    if (logged_points) logged_points_ = Sum(logged_points_, logged_points);
    if (logged_points == points) return;
    ++check_.corrected;
    check_.differences.push_back(
        LinePrefix(line.number) + std::string(contact.call) + " " +
        (contact.wwl.empty() ? std::string("(no locator)") : std::string(contact.wwl)) + ": logged " +
        (logged_points ? std::to_string(*logged_points) : "\"" + std::string(logged) + "\"") +
        " points, computed " + std::to_string(points));
    Edit(fields[kPointsField], std::to_string(points));
    // A contact that no longer scores may have been the log's first of a locator, exchange or country;
    // which one takes its place depends on the contest's multipliers, so only say so.
    if (points == 0 && logged_points.value_or(0) > 0)
      for (const auto& [field, what] : {std::pair{kNewExchangeField, "exchange"},
                                        std::pair{kNewWwlField, "WWL"}, std::pair{kNewDxccField, "DXCC"}})
        if (EqualNoCase(Trimmed(FieldText(fields[field])), "N"))
          check_.differences.push_back(LinePrefix(line.number) + std::string(contact.call) +
                                       ": marked a new " + what +
                                       " (N) but scores 0 points now; the multipliers are left as they are");
  }

  // A claim the header makes: its key, with a value that is not blank (some loggers write "CQSOP=" for
  // a claim they do not make).
  static bool Made(const HeaderKey& key, std::string_view claimed) {
    return key.line != 0 && !Trimmed(claimed).empty();
  }
  static bool Made(const HeaderKey& key) { return Made(key, key.text); }

  // A claim compared (when the header makes it); corrected (when the records could all be read) by replacing
  // `span`.
  void Claim(const char* name, std::string_view claimed, const std::string& computed, Span span, bool same) {
    const HeaderKey& key = Key(name);
    if (same) return;
    if (!Made(key, claimed)) return;  // not claimed: nothing to differ from, nowhere to splice
    check_.differences.push_back(LinePrefix(key.line) + name + ": claimed " + std::string(Trimmed(claimed)) +
                                 ", computed " + std::string(computed));
    if (unreadable_ == 0) Edit(span, computed);
  }

  void CheckClaims() {
    if (unreadable_ > 0)
      check_.notes.push_back("the header's claims are left as they are: " + std::to_string(unreadable_) +
                             " QSO record" + (unreadable_ == 1 ? "" : "s") + " could not be read");
    check_.computed_points = std::to_string(computed_points_);
    const HeaderKey& qsop = Key("CQSOP");
    check_.claimed_points = Made(qsop)       ? std::string(Trimmed(qsop.text))
                            : logged_points_ ? std::to_string(*logged_points_)
                                             : "more than " + std::to_string(LLONG_MAX);
    const std::optional<long long> claimed_qsop = WholeNumber(qsop.text);
    Claim("CQSOP", qsop.text, check_.computed_points, qsop.value, claimed_qsop == computed_points_);

    // CQSOs: the first field only; the band multiplier after it stays, and so does its separator.
    const HeaderKey& qsos = Key("CQSOs");
    const std::size_t count_end = CountEnd(qsos.text);
    const std::string valid = std::to_string(contacts_.size());
    Claim("CQSOs", qsos.text.substr(0, count_end), valid, {qsos.value.offset, count_end},
          WholeNumber(qsos.text.substr(0, count_end)) == static_cast<long long>(contacts_.size()));

    CheckBestDx();
    CheckTotal(claimed_qsop);
  }

  // CODXC: Call;WWL;km of the farthest contact; any of those as far as it is agrees.
  void CheckBestDx() {
    if (contacts_.empty()) return;
    long long farthest = 0;
    for (const Contact& contact : contacts_)
      farthest = std::max(farthest, contact.km);
    const HeaderKey& odx = Key("CODXC");
    const std::string_view claim = odx.text;
    const std::size_t first = claim.find(';');
    const std::size_t second = first == std::string_view::npos ? first : claim.find(';', first + 1);
    bool agrees = false;
    if (second != std::string_view::npos && WholeNumber(claim.substr(second + 1)) == farthest) {
      const std::string_view call = Trimmed(claim.substr(0, first));
      const std::string_view wwl = Trimmed(claim.substr(first + 1, second - first - 1));
      for (const Contact& contact : contacts_)
        if (contact.km == farthest && EqualNoCase(contact.call, call) && EqualNoCase(contact.wwl, wwl))
          agrees = true;
    }
    const Contact& best = *std::find_if(contacts_.begin(), contacts_.end(),
                                        [&](const Contact& contact) { return contact.km == farthest; });
    Claim("CODXC", claim,
          std::string(best.call) + ";" + std::string(best.wwl) + ";" + std::to_string(farthest), odx.value,
          agrees);
  }

  // CToSc, where it follows from the header's own claims: (CQSOP + the bonus claims) times the product
  // of each claimed count whose multiplier is stated (CWWLs, CExcs, CDXCs: count;bonus;multiplier).
  void CheckTotal(std::optional<long long> claimed_qsop) {
    const HeaderKey& total = Key("CToSc");
    if (!Made(total)) return;
    const std::optional<long long> claimed_total = WholeNumber(total.text);
    std::optional<long long> bonus = 0;
    for (const char* name : {"CWWLB", "CExcB", "CDXCB"})
      if (Key(name).line != 0) bonus = Sum(bonus, WholeNumber(Key(name).text).value_or(0));
    long long factor = 1;
    for (const char* name : {"CWWLs", "CExcs", "CDXCs"}) {
      const std::string_view claim = Key(name).text;
      const std::size_t first = claim.find(';');
      const std::size_t second = first == std::string_view::npos ? first : claim.find(';', first + 1);
      if (second == std::string_view::npos) continue;
      const std::optional<long long> multiplier = WholeNumber(claim.substr(second + 1));
      const std::optional<long long> product = Product(WholeNumber(claim.substr(0, first)), multiplier);
      if (multiplier.value_or(0) > 0 && product && *product < 1'000'000) factor *= *product;
      if (factor > 10'000) return;  // no contest's; and the factor stays far from overflow
    }
    const std::optional<long long> multiplied = Product(Sum(claimed_qsop, bonus), factor);
    const bool follows_multiplied = claimed_total && claimed_total == multiplied;
    // The computed total is out of range only for a log far larger than any contest's.
    const std::optional<long long> computed =
        follows_multiplied ? Product(Sum(computed_points_, bonus), factor) : computed_points_;
    if (!claimed_qsop || !claimed_total || !computed ||
        (!follows_multiplied && *claimed_total != *claimed_qsop)) {
      check_.notes.push_back(
          LinePrefix(total.line) +
          "CToSc is left as it is: it does not follow from the header's claims (the contest's "
          "multipliers are not in the file)");
      return;
    }
    Claim("CToSc", total.text, std::to_string(*computed), total.value, computed == claimed_total);
  }

  std::string_view text_;
  std::vector<Line> lines_;
  EdiCheck check_;
  std::array<HeaderKey, kKeys.size()> keys_{};
  std::size_t records_line_ = 0, first_record_ = 0, unreadable_ = 0;
  std::size_t blank_records_ = 0, first_blank_record_ = 0;
  std::string own_;
  bool fifty_mhz_ = false;
  long long band_multiplier_ = 1;
  long long computed_points_ = 0;
  std::optional<long long> logged_points_ = 0;  // nothing once the sum is beyond long long
  std::vector<Contact> contacts_;
};

}  // namespace

EdiCheck CheckEdiLog(std::string_view text) {
  return Checker(text).Run();
}

std::string ApplyEdits(std::string_view text, const std::vector<EdiEdit>& edits) {
  std::string result;
  result.reserve(text.size() + 64);
  std::size_t at = 0;
  for (const EdiEdit& edit : edits) {
    result.append(text.substr(at, edit.offset - at));
    result.append(edit.text);
    at = edit.offset + edit.length;
  }
  result.append(text.substr(at));
  return result;
}
