// The distance alone against the distance with its bearings, for any pair of points: FindDistance
// gives FindDistanceBearing's refusal, method and distance to the bit, so a log filled without
// bearings holds the same DISTANCE as one filled with them. The first byte chooses how the rest is
// read: four doubles as they are (latitudes kept within the poles), four points spread over the globe,
// or a second point just beside the first or just beside its antipode, where the formula's steps are
// least finite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/geodesic.h"

namespace {

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A fraction in [0, 1) from eight bytes.
double Fraction(std::uint64_t bits) {
  return std::ldexp(static_cast<double>(bits >> 11), -53);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 33) return 0;
  std::uint64_t word[4];
  std::memcpy(word, data + 1, sizeof word);
  double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
  switch (data[0] & 3) {
    case 0:
      std::memcpy(&lat1, &word[0], sizeof lat1);
      std::memcpy(&lon1, &word[1], sizeof lon1);
      std::memcpy(&lat2, &word[2], sizeof lat2);
      std::memcpy(&lon2, &word[3], sizeof lon2);
      if (!(std::fabs(lat1) <= 90 && std::fabs(lat2) <= 90) || !std::isfinite(lon1) || !std::isfinite(lon2))
        return 0;
      break;
    case 1:
      lat1 = Fraction(word[0]) * 180 - 90;
      lon1 = Fraction(word[1]) * 360 - 180;
      lat2 = Fraction(word[2]) * 180 - 90;
      lon2 = Fraction(word[3]) * 360 - 180;
      break;
    default: {
      // Offsets from 1 degree down to 2^-62 of one.
      const double offset = std::ldexp(1.0, -2 * ((data[0] >> 2) & 31));
      const bool antipodal = (data[0] & 0x80) != 0;
      lat1 = Fraction(word[0]) * 180 - 90;
      lon1 = Fraction(word[1]) * 360 - 180;
      lat2 = (antipodal ? -lat1 : lat1) + offset * (2 * Fraction(word[2]) - 1);
      lon2 = (antipodal ? lon1 + 180 : lon1) + offset * (2 * Fraction(word[3]) - 1);
      if (std::fabs(lat2) > 90) return 0;
    }
  }
  const DistanceBearingAnswer full = FindDistanceBearing(lat1, lon1, lat2, lon2);
  const DistanceBearingAnswer alone = FindDistance(lat1, lon1, lat2, lon2);
  if (full.refusal != alone.refusal || (full.refusal == Refusal::kNone && full.method != alone.method) ||
      (full.refusal == Refusal::kNone && !SameBits(full.result.distance_km, alone.result.distance_km))) {
    std::fprintf(stderr, "geodesic_fuzz: %a, %a to %a, %a: refusal %d/%d, method %d/%d, %a/%a km\n", lat1,
                 lon1, lat2, lon2, static_cast<int>(full.refusal), static_cast<int>(alone.refusal),
                 static_cast<int>(full.method), static_cast<int>(alone.method), full.result.distance_km,
                 alone.result.distance_km);
    std::abort();
  }
  return 0;
}
