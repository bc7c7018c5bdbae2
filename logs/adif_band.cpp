/*
 * Holds the band edges and answers two lookups over them, by name and by frequency, each giving an
 * index into the one table or nothing. Both trim blanks from either end, then scan from the lowest
 * band and stop at the first match. A frequency is built up in whole hertz with integers alone, so
 * no rounding can move it across an edge.
 */
#include "logs/adif_band.h"

#include <array>

namespace {

constexpr std::int64_t kHzPerMhz = 1000000;

// ADIF 3.1.5, Band enumeration: Band, Lower Freq (MHz), Upper Freq (MHz), in hertz.
constexpr std::array<AdifBand, kAdifBandCount> kBands{{
    {"2190m", 135700, 137800},
    {"630m", 472000, 479000},
    {"560m", 501000, 504000},
    {"160m", 1800000, 2000000},
    {"80m", 3500000, 4000000},
    {"60m", 5060000, 5450000},
    {"40m", 7000000, 7300000},
    {"30m", 10100000, 10150000},
    {"20m", 14000000, 14350000},
    {"17m", 18068000, 18168000},
    {"15m", 21000000, 21450000},
    {"12m", 24890000, 24990000},
    {"10m", 28000000, 29700000},
    {"8m", 40000000, 45000000},
    {"6m", 50000000, 54000000},
    {"5m", 54000001, 69900000},
    {"4m", 70000000, 71000000},
    {"2m", 144000000, 148000000},
    {"1.25m", 222000000, 225000000},
    {"70cm", 420000000, 450000000},
    {"33cm", 902000000, 928000000},
    {"23cm", 1240000000, 1300000000},
    {"13cm", 2300000000, 2450000000},
    {"9cm", 3300000000, 3500000000},
    {"6cm", 5650000000, 5925000000},
    {"3cm", 10000000000, 10500000000},
    {"1.25cm", 24000000000, 24250000000},
    {"6mm", 47000000000, 47200000000},
    {"4mm", 75500000000, 81000000000},
    {"2.5mm", 119980000000, 123000000000},
    {"2mm", 134000000000, 149000000000},
    {"1mm", 241000000000, 250000000000},
    {"submm", 300000000000, 7500000000000},
}};

char Lower(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

}  // namespace

std::span<const AdifBand> AdifBands() {
  return kBands;
}

std::optional<std::size_t> AdifBandNamed(std::string_view name) {
  while (!name.empty() && IsBlank(name.front()))
    name.remove_prefix(1);
  while (!name.empty() && IsBlank(name.back()))
    name.remove_suffix(1);
  for (std::size_t i = 0; i < kBands.size(); ++i) {
    const std::string_view band = kBands[i].name;
    // Equal sizes also keep name[k] in range below.
    if (band.size() != name.size()) continue;
    bool same = true;
    // Only the caller's letter is folded, so the table's names must stay in lower case.
    for (std::size_t k = 0; k < band.size() && same; ++k)
      same = Lower(name[k]) == band[k];
    if (same) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> AdifBandOfFrequency(std::string_view mhz) {
  while (!mhz.empty() && IsBlank(mhz.front()))
    mhz.remove_prefix(1);
  while (!mhz.empty() && IsBlank(mhz.back()))
    mhz.remove_suffix(1);
  // Whole hertz from the digits, and whether any digit below a hertz is not zero: then the frequency
  // lies between that hertz and the next, which decides an upper edge.
  std::int64_t hz = 0;
  bool below_hz = false, any_digit = false, point = false;
  int decimals = 0;
  for (char ch : mhz) {
    if (ch == '.' && !point) {
      point = true;
      continue;
    }
    if (ch < '0' || ch > '9') return std::nullopt;
    any_digit = true;
    const int digit = ch - '0';
    if (!point) {
      // Relies on the last band having the highest upper edge: at most 7500000000000 goes on to be
      // multiplied by ten, well inside 64 bits.
      if (hz > kBands.back().upper_hz) return std::nullopt;  // far above every band: no overflow
      hz = hz * 10 + digit * kHzPerMhz;
    } else if (++decimals <= 6) {
      // The worth of this decimal place: in "7.0745" the second decimal, 7, counts 10000 each, and
      // the whole comes to 7074500.
      std::int64_t unit = kHzPerMhz;
      for (int k = 0; k < decimals; ++k)
        unit /= 10;
      hz += digit * unit;
    } else if (digit != 0) {
      below_hz = true;
    }
  }
  // Stops empty text and a lone point; "7." and ".5" hold a digit and go on.
  if (!any_digit) return std::nullopt;
  // "148.0000001" gives 148000000 with below_hz set, so it falls outside 2m although its whole
  // hertz equal the edge.
  for (std::size_t i = 0; i < kBands.size(); ++i)
    if (hz >= kBands[i].lower_hz && (hz < kBands[i].upper_hz || (hz == kBands[i].upper_hz && !below_hz)))
      return i;
  return std::nullopt;
}
