#include "core/vucc_award.h"

#include <array>
#include <cmath>

#include "core/geodesic.h"

namespace {

constexpr double kVhfApartKm = 200;  // 50 through 1296 MHz and Satellite
constexpr double kShfApartKm = 0.3;  // the SHF award's one place: a circle 300 m across

constexpr std::array<VuccAwardBand, 18> kBands{{
    {"6m", 100, kVhfApartKm},    // 50 MHz
    {"2m", 100, kVhfApartKm},    // 144 MHz
    {"1.25m", 50, kVhfApartKm},  // 222 MHz
    {"70cm", 50, kVhfApartKm},   // 432 MHz
    {"33cm", 25, kVhfApartKm},   // 902 MHz
    {"23cm", 25, kVhfApartKm},   // 1296 MHz
    {"13cm", 10, kShfApartKm},   // 2.3 GHz
    {"9cm", 5, kShfApartKm},     // 3.4 GHz
    {"6cm", 5, kShfApartKm},     // 5.7 GHz
    {"3cm", 5, kShfApartKm},     // 10 GHz
    {"1.25cm", 5, kShfApartKm},  // 24 GHz
    {"6mm", 5, kShfApartKm},     // 47 GHz
    {"4mm", 5, kShfApartKm},     // 75 GHz
    {"2.5mm", 5, kShfApartKm},   // 119 GHz
    {"2mm", 5, kShfApartKm},     // 142 GHz
    {"1mm", 5, kShfApartKm},     // 241 GHz
    {"submm", 5, kShfApartKm},   // Laser, 300 GHz and above
    {"SAT", 100, kVhfApartKm},   // Satellite
}};

// The distance in whole metres, as the limits are stated; 0 for the same point.
long long MetresApart(const OperatingPlace& a, const OperatingPlace& b) {
  const DistanceBearingAnswer answer = FindDistanceBearing(a.lat, a.lon, b.lat, b.lon);
  if (answer.refusal != Refusal::kNone) return RefusedAsZeroDistance(answer.refusal) ? 0 : 20003931;
  return std::llround(answer.result.distance_km * 1000);
}

}  // namespace

std::span<const VuccAwardBand> VuccAwardBands() {
  return kBands;
}

const VuccAwardBand* VuccAwardBandOf(std::string_view band) {
  for (const VuccAwardBand& award : kBands)
    if (award.band == band) return &award;
  return nullptr;
}

std::vector<bool> PlacesWithinRule(std::span<const OperatingPlace> places, double apart_km) {
  std::vector<bool> kept(places.size(), false);
  const long long limit = std::llround(apart_km * 1000);
  std::vector<std::size_t> kept_places;
  long long farthest = 0;  // of the kept places from the first, in metres
  for (std::size_t i = 0; i < places.size(); ++i) {
    bool within = true;
    if (!kept_places.empty()) {
      // No kept place is further from this one than its distance from the first plus the farthest
      // (a metre more for the rounding): most places of a log are decided by that one distance.
      const long long from_first = MetresApart(places[kept_places.front()], places[i]);
      if (from_first + farthest + 1 > limit)
        for (std::size_t k : kept_places)
          if (MetresApart(places[k], places[i]) > limit) {
            within = false;
            break;
          }
      if (within && from_first > farthest) farthest = from_first;
    }
    if (within) {
      kept[i] = true;
      kept_places.push_back(i);
    }
  }
  return kept;
}
