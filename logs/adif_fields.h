// The ADIF fields a record's location, distance and bearing are read from (and its band, mode, date
// and confirmations, for the squares a log has worked), and a record's values of them, whatever the
// log's form (ADI or ADX).
#pragma once

#include <array>
#include <cstddef>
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

// The field a tag names (ASCII case ignored); kOther for every other field.
AdifName AdifNameOf(std::string_view name);
// The field's name as ADIF writes it ("MY_GRIDSQUARE"); "" for kOther.
const char* AdifNameText(AdifName name);

// Whether two names are the same ADIF name (ASCII case ignored).
bool SameAdifName(std::string_view a, std::string_view b);

// The values of one record's fields that are read; the first field of each name counts. The views are
// the reader's and stay good while the record is handled.
class AdifRecordValues {
 public:
  void Clear() { present_.fill(false); }
  void Note(std::string_view name, std::string_view value);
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
