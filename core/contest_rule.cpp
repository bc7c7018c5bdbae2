#include "core/contest_rule.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/constants.h"
#include "core/grid_arithmetic.h"

std::optional<ContestRule> ContestRuleNamed(std::string_view name) {
  if (name == "iaru-r1") return ContestRule::kIaruRegion1;
  return std::nullopt;
}

const char* ContestRuleName(ContestRule) {
  return "iaru-r1";
}

double IaruRegion1Km(double lat1, double lon1, double lat2, double lon2) {
  using namespace iaru_r1;
  const double f1 = lat1 * kRadiansPerDegree, f2 = lat2 * kRadiansPerDegree;
  const double dl = (lon1 - lon2) * kRadiansPerDegree;
  // Rounding can carry the cosine a hair past 1 (or -1) for the same or the opposite point.
  const double c =
      std::clamp(std::sin(f1) * std::sin(f2) + std::cos(f1) * std::cos(f2) * std::cos(dl), -1.0, 1.0);
  return kKmPerDegree * (std::acos(c) * kDegreesPerRadian);
}

ContestScore IaruRegion1Score(std::string_view own, std::string_view received, bool fifty_mhz) {
  ContestScore score;
  const std::optional<std::string> a = NormalGridSquare(own);
  const std::optional<std::string> b = NormalGridSquare(received);
  const auto scorable = [](const std::optional<std::string>& square) {
    return square && (square->size() == 4 || square->size() == 6);
  };
  if (!scorable(a) || !scorable(b) || (fifty_mhz && b->size() == 4)) return score;
  score.valid = true;
  if (*a == *b) {
    score.points = 1;
    return score;
  }
  const GridCentreValue p = GridCentreOf(*a), q = GridCentreOf(*b);
  // At the antipode the arccosine is so ill-conditioned that the double formula falls 0.1 m short of
  // the half circle, a point short; the antipodal centres are exactly half the sphere apart.
  const bool antipodal = p.lat == -q.lat && std::fabs(std::fabs(p.lon - q.lon) - 180) < 1e-9;
  score.km = antipodal ? 180 * iaru_r1::kKmPerDegree : IaruRegion1Km(p.lat, p.lon, q.lat, q.lon);
  score.points = static_cast<long>(std::floor(score.km + iaru_r1::kWholeKmTolerance)) + 1;
  return score;
}
