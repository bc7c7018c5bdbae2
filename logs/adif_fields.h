// The ADIF fields a record's location, distance and bearing are read from (and its band, mode, date
// and confirmations, for the squares a log has worked), and a record's values of them, whatever the
// log's form (ADI or ADX).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

inline constexpr std::size_t kLongest = 17;

// The bit of a name's first byte, upper case, in a set's first bytes (bytes 64 apart share one; the
// names are compared in full after).
constexpr std::uint64_t FirstByteBit(char ch) {
  return std::uint64_t{1} << (static_cast<unsigned char>(UpperAdifChar(ch)) & 63);
}

// Whether `name` is `known` (upper case, `size` bytes) in any case: a byte of the name, masked by
// `fold` (0xDF at each letter of `known`, which takes a lower-case letter to its upper case and no other
// byte to a letter, 0xFF elsewhere), is the known byte. Compared eight or four bytes at a time, the last
// load overlapping the one before.
inline bool SameKnownName(const char* name, const char* known, const char* fold, std::size_t size) {
  const auto same = [&]<typename Word>(Word, std::size_t at) {
    Word a, k, f;
    std::memcpy(&a, name + at, sizeof a);
    std::memcpy(&k, known + at, sizeof k);
    std::memcpy(&f, fold + at, sizeof f);
    return static_cast<Word>(a & f) == k;
  };
  if (size >= 8) {
    for (std::size_t at = 0; at + 8 < size; at += 8)
      if (!same(std::uint64_t{}, at)) return false;
    return same(std::uint64_t{}, size - 8);
  }
  if (size >= 4) return same(std::uint32_t{}, 0) && same(std::uint32_t{}, size - 4);
  for (std::size_t i = 0; i < size; ++i)
    if (static_cast<char>(name[i] & fold[i]) != known[i]) return false;
  return true;
}

// The fold masks of kNames, for SameKnownName.
inline constexpr auto kFolds = [] {
  std::array<std::array<char, kLongest>, std::size(kNames)> table{};
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    for (std::size_t k = 0; k < kLongest; ++k) {
      const char ch = k < kNames[i].name.size() ? kNames[i].name[k] : '\0';
      table[i][k] = static_cast<char>(ch >= 'A' && ch <= 'Z' ? 0xDF : 0xFF);
    }
  return table;
}();

}  // namespace adif_names

// Some of the fields of kNames, with what tells a name of them at once: the fields of each length, and
// the bits of their first bytes. A reader tells only the names its caller reads; every other name is
// kOther to it, and most of a log's names are told so by their length or first letter alone.
class AdifNameSet {
 public:
  template <std::size_t N>
  constexpr explicit AdifNameSet(const AdifName (&fields)[N]) {
    for (auto& row : by_size_)
      row.fill(-1);
    for (std::size_t i = 0; i < std::size(adif_names::kNames); ++i) {
      const adif_names::Entry& entry = adif_names::kNames[i];
      if (std::find(fields, fields + N, entry.field) == fields + N) continue;
      first_bytes_[entry.name.size()] |= adif_names::FirstByteBit(entry.name.front());
      for (std::size_t slot = 0;; ++slot) {
        // A fifth name of one length stops the build here: the row is too short for it.
        if (slot == by_size_[0].size()) throw "more than four names of one length";
        if (by_size_[entry.name.size()][slot] < 0) {
          by_size_[entry.name.size()][slot] = static_cast<std::int8_t>(i);
          break;
        }
      }
    }
  }

  // The field a tag names (ASCII case ignored), when it is one of the set's; else kOther.
  AdifName Of(std::string_view name) const {
    if (name.empty() || name.size() > adif_names::kLongest ||
        (first_bytes_[name.size()] & adif_names::FirstByteBit(name.front())) == 0)
      return AdifName::kOther;
    const char first = UpperAdifChar(name.front());
    for (const std::int8_t i : by_size_[name.size()]) {
      if (i < 0) break;
      const std::string_view known = adif_names::kNames[i].name;
      if (known.front() == first &&
          adif_names::SameKnownName(name.data(), known.data(), adif_names::kFolds[i].data(), name.size()))
        return adif_names::kNames[i].field;
    }
    return AdifName::kOther;
  }

 private:
  std::array<std::uint64_t, adif_names::kLongest + 1> first_bytes_{};
  std::array<std::array<std::int8_t, 4>, adif_names::kLongest + 1> by_size_{};
};

inline constexpr AdifName kEveryAdifNameList[] = {
    AdifName::kCall,          AdifName::kMyGridsquare, AdifName::kMyGridsquareExt,
    AdifName::kMyLat,         AdifName::kMyLon,        AdifName::kGridsquare,
    AdifName::kGridsquareExt, AdifName::kLat,          AdifName::kLon,
    AdifName::kVuccGrids,     AdifName::kDistance,     AdifName::kAntAz,
    AdifName::kAntPath,       AdifName::kBand,         AdifName::kFreq,
    AdifName::kMode,          AdifName::kSubmode,      AdifName::kPropMode,
    AdifName::kQsoDate,       AdifName::kQslRcvd,      AdifName::kLotwQslRcvd,
    AdifName::kEqslQslRcvd,
};
// Every field of kNames.
inline constexpr AdifNameSet kEveryAdifName(kEveryAdifNameList);

// The field a tag names (ASCII case ignored); kOther for every other field.
inline AdifName AdifNameOf(std::string_view name) {
  return kEveryAdifName.Of(name);
}
// The field's name as ADIF writes it ("MY_GRIDSQUARE"); "" for kOther.
const char* AdifNameText(AdifName name);

// The values of one record's fields that are read; the first field of each name counts. The views are
// the reader's and stay good while the record is handled.
class AdifRecordValues {
 public:
  void Clear() { present_.fill(false); }
  void Note(std::string_view name, std::string_view value);
  // The same for a field already told by its name (every field of an ADI record comes through here).
  void Note(AdifName field, std::string_view value) {
    const auto i = static_cast<std::size_t>(field);
    if (field == AdifName::kOther || present_[i]) return;
    present_[i] = true;
    values_[i] = value;
  }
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
