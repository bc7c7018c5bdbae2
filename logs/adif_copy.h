// Copying an ADIF log, ADI or ADX, with every byte kept but the fields a handler asks to write. The
// copiers know no command: each record's values go to the handler, and its answer is spliced in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "logs/adif_fields.h"

// Where the copy goes.
class AdifSink {
 public:
  virtual ~AdifSink() = default;
  // False once a write has failed.
  virtual bool Write(std::string_view bytes) = 0;
};

// What to write into one record; an empty text writes nothing.
struct AdifEdit {
  // DISTANCE: the record's first DISTANCE field takes it as its value, or it is added.
  std::string distance;
  // ANT_AZ, added.
  std::string bearing;
  bool empty() const { return distance.empty() && bearing.empty(); }
};

class AdifRecordHandler {
 public:
  virtual ~AdifRecordHandler() = default;
  // Record `number` (counted from 1) with its values; what to write into it.
  virtual AdifEdit Record(std::size_t number, const AdifRecordValues& values) = 0;
  // Record `number` cannot be read (`field`: the field at fault, when one is): copied as it stands.
  virtual void Unreadable(std::size_t number, std::string_view field, std::string_view fault) = 0;
  // The fields whose values Record reads: an ADI reader tells only these names (DISTANCE, which an
  // edit replaces, must be one of them).
  virtual const AdifNameSet& Names() const { return kEveryAdifName; }
};

// One copy under way: the sink, remembering its first failed write, and the handler.
class AdifCopy {
 public:
  AdifCopy(AdifSink& sink, AdifRecordHandler& handler) : sink_(sink), handler_(handler) {}
  void Write(std::string_view bytes) {
    if (!failed_ && !sink_.Write(bytes)) failed_ = true;
  }
  bool failed() const { return failed_; }
  AdifRecordHandler& handler() { return handler_; }
  // The number of the next record.
  std::size_t NextNumber() { return ++records_; }

 private:
  AdifSink& sink_;
  AdifRecordHandler& handler_;
  bool failed_ = false;
  std::size_t records_ = 0;
};

// Whether the bytes that begin a log are XML (ADX) rather than ADI: after a byte order mark and
// blanks, "<?xml" or "<ADX".
bool LooksLikeAdx(std::string_view first);

// Whether a field name is written in lower case: fields added to a record take the case most of its
// names are written in. Inline: every name of a record that gains a field may be asked.
inline bool LowerCaseName(std::string_view name) {
  bool lower = false;
  for (char ch : name) {
    if (ch >= 'A' && ch <= 'Z') return false;
    lower = lower || (ch >= 'a' && ch <= 'z');
  }
  return lower;
}

// Whether text between fields is blank, and may stand before an added one.
bool IsBlankText(std::string_view text);
