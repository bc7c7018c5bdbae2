#include "logs/adif_fields.h"

const char* AdifNameText(AdifName field) {
  for (const auto& entry : adif_names::kNames)
    if (entry.field == field) return entry.name.data();
  return "";
}

void AdifRecordValues::Note(std::string_view name, std::string_view value) {
  Note(AdifNameOf(name), value);
}

void AdifRecordValues::Note(AdifName field, std::string_view value) {
  if (field == AdifName::kOther) return;
  const auto i = static_cast<std::size_t>(field);
  if (present_[i]) return;
  present_[i] = true;
  values_[i] = value;
}
