// The ADI form of ADIF logs, and only it: an optional header ended by <EOH>, then records each ended
// by <EOR>, made of fields <NAME:LEN[:TYPE]> followed by exactly LEN bytes of value, with any text
// between fields. Tag names are in any case. The whole grammar is ScanAdiRecord; AdiReader only feeds
// it a file in bounded pieces.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logs/adif_fields.h"

// A record (or header) longer than this is not read: it is copied as it stands and reported, so one
// runaway length cannot make the memory grow.
inline constexpr std::size_t kLongestAdiRecord = 1 << 20;

struct AdiField {
  std::string_view name;   // as written
  std::string_view value;  // the LEN bytes after the tag
  // Offsets into the record's text: the tag's '<', the LEN digits, the first byte of the value.
  std::size_t tag_begin = 0;
  std::size_t length_begin = 0;
  std::size_t length_end = 0;
  std::size_t value_begin = 0;
  AdifName known = AdifName::kOther;  // the field, when it is one of those that are read
};

enum class AdiScanResult {
  kRecord,    // fields ended by <EOR>
  kHeader,    // the text and fields before <EOH>
  kTrailer,   // text with no field and no end tag, at the end of the data
  kBad,       // a record that cannot be read, through its <EOR> (or the end of the data)
  kNeedMore,  // the record goes on past the bytes given
};

struct AdiScan {
  AdiScanResult result = AdiScanResult::kNeedMore;
  std::size_t length = 0;        // bytes of the record, through its end tag
  std::size_t end_tag = 0;       // offset of the end tag's '<' (kRecord, kHeader)
  std::string_view fault;        // kBad: what is wrong
  std::string_view fault_field;  // kBad: the name of the field at fault, when one is
};

// Scans the record at the start of `text`, its fields into `fields`. `at_end`: nothing follows the
// bytes given. `header_allowed`: an <EOH> ends a header here (only before the first record); elsewhere
// it is text. A '<' that does not begin a tag, and a tag without a length other than the end tags
// (<APP_LoTW_EOF>), are text between fields. A value is its LEN bytes, whatever they hold. Only
// where a value holds an <EOR> and its length ends it elsewhere than before blank text and a tag is the
// length taken as wrong, running past its record: the record is bad and ends at that <EOR>. A field's
// `known` is told among `names` only.
AdiScan ScanAdiRecord(std::string_view text, bool at_end, bool header_allowed, std::vector<AdiField>& fields,
                      const AdifNameSet& names = kEveryAdifName);

struct AdiUnit {
  AdiScanResult result = AdiScanResult::kTrailer;
  std::string_view text;
  std::vector<AdiField> fields;
  std::size_t end_tag = 0;
  std::string_view fault, fault_field;
  // A unit beyond kLongestAdiRecord comes in pieces, copied as they stand: every piece but the last is
  // kNeedMore, with `more`; the last says what the unit was: kHeader when an <EOH> ended the first
  // unit, else kBad (a record too long to read).
  bool more = false;
};

// The units of an ADI file, read in pieces: its header, records, bad records and trailing text, whose
// texts laid end to end are the file.
class AdiReader {
 public:
  // `first` is what has been read of the file already (to tell ADI from ADX); the fields' `known` is
  // told among `names` (which must outlive the reader).
  AdiReader(std::FILE* file, std::string_view first, const AdifNameSet& names = kEveryAdifName);
  // The next unit; false at the end. Its views stay good until the buffer's bytes move, which is just
  // before `before_move` is called (from within Next), and never before the next call: a caller may
  // keep the texts of several units that lie end to end and write them at once.
  bool Next(AdiUnit& unit);
  void CallBeforeMove(std::function<void()> before_move) { before_move_ = std::move(before_move); }
  // The error number of a failed read, or 0.
  int error() const { return error_; }

 private:
  bool ReadMore();
  std::string_view Buffered() const { return {buffer_.get(), size_}; }

  std::FILE* file_;
  const AdifNameSet& names_;
  // Read into, never zero-filled: bytes [0, size_) of capacity_.
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0, capacity_ = 0;
  std::function<void()> before_move_;
  std::size_t start_ = 0;
  bool at_end_ = false;
  bool header_allowed_ = true;
  bool skipping_ = false;  // inside a record too long to read, looking for its <EOR>
  int error_ = 0;
};
