/*
 * Looks up a field's name, and notes values by name.
 */
#include "logs/adif_fields.h"

const char* AdifNameText(AdifName field) {
  // data() ends in a NUL because each name is a literal.
  for (const auto& entry : adif_names::kNames)
    if (entry.field == field) return entry.name.data();
  return "";
}

void AdifRecordValues::Note(std::string_view name, std::string_view value) {
  Note(AdifNameOf(name), value);
}
