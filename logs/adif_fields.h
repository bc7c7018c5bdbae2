// The ADIF fields a record's location, distance and bearing are read from (and its band, mode, date
// and confirmations, for the squares a log has worked), and a record's values of them, whatever the
// log's form (ADI or ADX).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

enum class AdifName {
  kCall,
  kMyGridsquare,
  kMyGridsquareExt,
  kMyLat,
  kMyLon,
  kGridsquare,
  kGridsquareExt,
  kLat,
  kLon,
  kVuccGrids,
  kDistance,
  kAntAz,
  kAntPath,
  kBand,
  kFreq,
  kMode,
  kSubmode,
  kPropMode,
  kQsoDate,
  kQslRcvd,
  kLotwQslRcvd,
  kEqslQslRcvd,
  kOther,
};

// ASCII upper case.
constexpr char UpperAdifChar(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// Whether two names are the same ADIF name (ASCII case ignored).
inline bool SameAdifName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAdifChar(a[i]) != UpperAdifChar(b[i])) return false;
  return true;
}

namespace adif_names {

struct Entry {
  std::string_view name;
  AdifName field;
};
inline constexpr Entry kNames[] = {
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

// The entries of kNames by their length. No more than four names share a length.
inline constexpr std::size_t kLongest = 17;
inline constexpr auto kBySize = [] {
  std::array<std::array<int, 4>, kLongest + 1> table{};
  for (auto& row : table)
    row.fill(-1);
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    for (std::size_t slot = 0;; ++slot) {
      // A fifth name of one length stops the build here: the row is too short for it.
      if (slot == table[0].size()) throw "more than four names of one length";
      if (table[kNames[i].name.size()][slot] < 0) {
        table[kNames[i].name.size()][slot] = static_cast<int>(i);
        break;
      }
    }
  return table;
}();

// The bit of a name's first byte, upper case, in kFirstBytes (bytes 64 apart share one; the names are
// compared in full after).
constexpr std::uint64_t FirstByteBit(char ch) {
  return std::uint64_t{1} << (static_cast<unsigned char>(UpperAdifChar(ch)) & 63);
}

// For each length, the bits of the first bytes of the names of that length.
inline constexpr auto kFirstBytes = [] {
  std::array<std::uint64_t, kLongest + 1> table{};
  for (const Entry& entry : kNames)
    table[entry.name.size()] |= FirstByteBit(entry.name.front());
  return table;
}();

}  // namespace adif_names

// The field a tag names (ASCII case ignored); kOther for every other field. Every field name of a log
// comes through here, and most are none of these: they are told by their length or first letter at
// once, inline.
inline AdifName AdifNameOf(std::string_view name) {
  if (name.empty() || name.size() > adif_names::kLongest ||
      (adif_names::kFirstBytes[name.size()] & adif_names::FirstByteBit(name.front())) == 0)
    return AdifName::kOther;
  const char first = UpperAdifChar(name.front());
  for (const int i : adif_names::kBySize[name.size()]) {
    if (i < 0) break;
    const std::string_view known = adif_names::kNames[i].name;
    if (known.front() == first && SameAdifName(known, name)) return adif_names::kNames[i].field;
  }
  return AdifName::kOther;
}
// The field's name as ADIF writes it ("MY_GRIDSQUARE"); "" for kOther.
const char* AdifNameText(AdifName name);

// The values of one record's fields that are read; the first field of each name counts. The views are
// the reader's and stay good while the record is handled.
class AdifRecordValues {
 public:
  void Clear() { present_.fill(false); }
  void Note(std::string_view name, std::string_view value);
  // The same for a field already told by its name.
  void Note(AdifName name, std::string_view value);
  // The value, or nothing when the record has no such field.
  std::optional<std::string_view> Get(AdifName name) const {
    const auto i = static_cast<std::size_t>(name);
    return present_[i] ? std::optional<std::string_view>(values_[i]) : std::nullopt;
  }

 private:
  static constexpr std::size_t kNames = static_cast<std::size_t>(AdifName::kOther);
  std::array<std::string_view, kNames> values_{};
  std::array<bool, kNames> present_{};
};
