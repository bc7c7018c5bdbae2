#include "logs/adif_fields.h"

namespace {

constexpr struct {
  std::string_view name;
  AdifName field;
} kNames[] = {
    {"CALL", AdifName::kCall},
    {"MY_GRIDSQUARE", AdifName::kMyGridsquare},
    {"MY_GRIDSQUARE_EXT", AdifName::kMyGridsquareExt},
    {"MY_LAT", AdifName::kMyLat},
    {"MY_LON", AdifName::kMyLon},
    {"GRIDSQUARE", AdifName::kGridsquare},
    {"GRIDSQUARE_EXT", AdifName::kGridsquareExt},
    {"LAT", AdifName::kLat},
    {"LON", AdifName::kLon},
    {"VUCC_GRIDS", AdifName::kVuccGrids},
    {"DISTANCE", AdifName::kDistance},
    {"ANT_AZ", AdifName::kAntAz},
    {"ANT_PATH", AdifName::kAntPath},
    {"BAND", AdifName::kBand},
    {"FREQ", AdifName::kFreq},
    {"MODE", AdifName::kMode},
    {"SUBMODE", AdifName::kSubmode},
    {"PROP_MODE", AdifName::kPropMode},
    {"QSO_DATE", AdifName::kQsoDate},
    {"QSL_RCVD", AdifName::kQslRcvd},
    {"LOTW_QSL_RCVD", AdifName::kLotwQslRcvd},
    {"EQSL_QSL_RCVD", AdifName::kEqslQslRcvd},
};

char Upper(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

}  // namespace

bool SameAdifName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

AdifName AdifNameOf(std::string_view name) {
  // Most fields of a log are none of these: told by their length or first letter at once.
  if (name.size() < 3 || name.size() > 17) return AdifName::kOther;
  const char first = Upper(name.front());
  if (first != 'C' && first != 'M' && first != 'G' && first != 'L' && first != 'V' && first != 'D' &&
      first != 'A' && first != 'B' && first != 'F' && first != 'S' && first != 'P' && first != 'Q' &&
      first != 'E')
    return AdifName::kOther;
  for (const auto& entry : kNames)
    if (entry.name.size() == name.size() && SameAdifName(entry.name, name)) return entry.field;
  return AdifName::kOther;
}

const char* AdifNameText(AdifName field) {
  for (const auto& entry : kNames)
    if (entry.field == field) return entry.name.data();
  return "";
}

void AdifRecordValues::Note(std::string_view name, std::string_view value) {
  const AdifName field = AdifNameOf(name);
  if (field == AdifName::kOther) return;
  const auto i = static_cast<std::size_t>(field);
  if (present_[i]) return;
  present_[i] = true;
  values_[i] = value;
}
