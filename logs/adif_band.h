// ADIF's Band enumeration: the band names a log writes in BAND, and the band a FREQ (in MHz) lies in.
// The edges are the enumeration's own (ADIF 3.1.5), both inclusive, held in whole hertz so that a
// frequency on an edge (54.000001, 148) is decided by its digits, not by a double beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct AdifBand {
  std::string_view name;  // as ADIF writes it: "2m", "70cm", "submm"
  std::int64_t lower_hz = 0;
  std::int64_t upper_hz = 0;
};

inline constexpr std::size_t kAdifBandCount = 33;

// Every band of the enumeration, lowest first; a band's index in this list names it everywhere else.
std::span<const AdifBand> AdifBands();

// The index of the band written `name`, in any case ("2M", "70CM"), or nothing.
std::optional<std::size_t> AdifBandNamed(std::string_view name);

// The index of the band a FREQ value lies in: decimal MHz, digits with at most one point and
// surrounding blanks ("144.174", "7.0745", " 50 "), or nothing when the text is no such number or
// lies in no band.
std::optional<std::size_t> AdifBandOfFrequency(std::string_view mhz);
