#include "logs/adi_copy.h"

#include <charconv>
#include <cstring>

#include "logs/adi_grammar.h"

namespace {

// The log's own bytes that go out unchanged, gathered while they lie end to end in the reader's buffer
// and written from there at once, before the buffer's bytes move.
class UnchangedText {
 public:
  explicit UnchangedText(AdifCopy& copy) : copy_(copy) {}
  void Add(std::string_view text) {
    if (text.empty()) return;
    if (text_.data() + text_.size() == text.data()) {
      text_ = std::string_view(text_.data(), text_.size() + text.size());
      return;
    }
    Flush();
    text_ = text;
  }
  void Flush() {
    if (!text_.empty()) copy_.Write(text_);
    text_ = {};
  }

 private:
  AdifCopy& copy_;
  std::string_view text_;
};

// The record with the edit's fields in it. An added field goes just before <EOR>, in the case of the
// record's tags and the blank text that stands before its <EOR> (or between its last two fields).
// `distance` is the record's first DISTANCE field, or null; `added` is a buffer for the new bytes.
void WriteAdiRecord(const AdiUnit& unit, const AdiField* distance, const AdifEdit& edit,
                    UnchangedText& unchanged, AdifCopy& copy, std::string& added) {
  const std::string_view text = unit.text;
  std::size_t position = 0;
  if (!edit.distance.empty() && distance) {
    unchanged.Add(text.substr(0, distance->length_begin));
    added = std::to_string(edit.distance.size());
    added.append(text.substr(distance->length_end, distance->value_begin - distance->length_end));
    added.append(edit.distance);
    unchanged.Flush();
    copy.Write(added);
    position = distance->value_begin + distance->value.size();
  }
  const bool adds = (!distance && !edit.distance.empty()) || !edit.bearing.empty();
  if (!adds) {
    unchanged.Add(text.substr(position));
    return;
  }
  unchanged.Add(text.substr(position, unit.end_tag - position));
  // The vote ends once either side has more than half the names.
  std::size_t lower_tags = 0, other_tags = 0;
  for (const AdiField& field : unit.fields) {
    if (lower_tags * 2 > unit.fields.size() || other_tags * 2 >= unit.fields.size()) break;
    ++(LowerCaseName(field.name) ? lower_tags : other_tags);
  }
  const bool lower = lower_tags * 2 > unit.fields.size();
  const AdiField& last = unit.fields.back();
  const std::size_t last_end = last.value_begin + last.value.size();
  std::string_view separator = text.substr(last_end, unit.end_tag - last_end);
  if (!IsBlankText(separator)) {
    separator = " ";
    if (unit.fields.size() > 1) {
      const AdiField& before = unit.fields[unit.fields.size() - 2];
      const std::size_t before_end = before.value_begin + before.value.size();
      const std::string_view gap = text.substr(before_end, last.tag_begin - before_end);
      if (IsBlankText(gap)) separator = gap;
    }
  }
  added.clear();
  const auto add = [&](std::string_view upper_name, std::string_view lower_name, const std::string& value) {
    if (value.empty()) return;
    // "<NAME:LEN>VALUE" put together in place (a value too long for it is appended after), then
    // appended with the separator.
    char field[64];
    const std::string_view name = lower ? lower_name : upper_name;
    field[0] = '<';
    std::memcpy(field + 1, name.data(), name.size());
    char* end = field + 1 + name.size();
    *end++ = ':';
    end = std::to_chars(end, field + 32, value.size()).ptr;
    *end++ = '>';
    const bool value_fits = value.size() <= static_cast<std::size_t>(field + sizeof field - end);
    if (value_fits) {
      std::memcpy(end, value.data(), value.size());
      end += value.size();
    }
    added.append(field, static_cast<std::size_t>(end - field));
    if (!value_fits) added.append(value);
    added.append(separator);
  };
  if (!distance) add("DISTANCE", "distance", edit.distance);
  add("ANT_AZ", "ant_az", edit.bearing);
  unchanged.Flush();
  copy.Write(added);
  unchanged.Add(text.substr(unit.end_tag));
}

}  // namespace

int CopyAdi(std::FILE* in, std::string first, AdifCopy& copy) {
  AdiReader reader(in, first, copy.handler().Names());
  UnchangedText unchanged(copy);
  reader.CallBeforeMove([&] { unchanged.Flush(); });
  AdiUnit unit;
  AdifRecordValues values;
  std::string added;
  while (reader.Next(unit) && !copy.failed()) {
    if (unit.result == AdiScanResult::kBad) {
      // Named once, at the end of its last piece when it came in pieces.
      copy.handler().Unreadable(copy.NextNumber(), unit.fault_field, unit.fault);
      unchanged.Add(unit.text);
      continue;
    }
    if (unit.result != AdiScanResult::kRecord || unit.fields.empty()) {
      unchanged.Add(unit.text);
      continue;
    }
    values.Clear();
    const AdiField* distance = nullptr;
    for (const AdiField& field : unit.fields) {
      values.Note(field.known, field.value);
      if (field.known == AdifName::kDistance && !distance) distance = &field;
    }
    const AdifEdit edit = copy.handler().Record(copy.NextNumber(), values);
    if (edit.empty())
      unchanged.Add(unit.text);
    else
      WriteAdiRecord(unit, distance, edit, unchanged, copy, added);
  }
  unchanged.Flush();
  return reader.error();
}
