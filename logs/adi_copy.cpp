#include "logs/adi_copy.h"

#include "logs/adi_grammar.h"

namespace {

// The record with the edit's fields in it. An added field goes just before <EOR>, in the case of the
// record's tags and the blank text that stands before its <EOR> (or between its last two fields).
void WriteAdiRecord(const AdiUnit& unit, const AdifEdit& edit, AdifCopy& copy) {
  const std::string_view text = unit.text;
  const AdiField* distance = nullptr;
  for (const AdiField& field : unit.fields)
    if (!distance && AdifNameOf(field.name) == AdifName::kDistance) distance = &field;
  std::size_t position = 0;
  if (!edit.distance.empty() && distance) {
    copy.Write(text.substr(0, distance->length_begin));
    copy.Write(std::to_string(edit.distance.size()));
    copy.Write(text.substr(distance->length_end, distance->value_begin - distance->length_end));
    copy.Write(edit.distance);
    position = distance->value_begin + distance->value.size();
  }
  copy.Write(text.substr(position, unit.end_tag - position));
  std::size_t lower_tags = 0;
  for (const AdiField& field : unit.fields)
    lower_tags += LowerCaseName(field.name) ? 1 : 0;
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
  const auto add = [&](const char* upper_name, const char* lower_name, const std::string& value) {
    if (value.empty()) return;
    copy.Write("<");
    copy.Write(lower ? lower_name : upper_name);
    copy.Write(":");
    copy.Write(std::to_string(value.size()));
    copy.Write(">");
    copy.Write(value);
    copy.Write(separator);
  };
  if (!distance) add("DISTANCE", "distance", edit.distance);
  add("ANT_AZ", "ant_az", edit.bearing);
  copy.Write(text.substr(unit.end_tag));
}

}  // namespace

int CopyAdi(std::FILE* in, std::string first, AdifCopy& copy) {
  AdiReader reader(in, std::move(first));
  AdiUnit unit;
  AdifRecordValues values;
  while (reader.Next(unit) && !copy.failed()) {
    if (unit.result == AdiScanResult::kBad) {
      // Named once, at the end of its last piece when it came in pieces.
      copy.handler().Unreadable(copy.NextNumber(), unit.fault_field, unit.fault);
      copy.Write(unit.text);
      continue;
    }
    if (unit.result != AdiScanResult::kRecord || unit.fields.empty()) {
      copy.Write(unit.text);
      continue;
    }
    values.Clear();
    for (const AdiField& field : unit.fields)
      values.Note(field.name, field.value);
    const AdifEdit edit = copy.handler().Record(copy.NextNumber(), values);
    if (edit.empty())
      copy.Write(unit.text);
    else
      WriteAdiRecord(unit, edit, copy);
  }
  return reader.error();
}
