/*
 * Works in whole turns: the range's two ends become a lowest and a highest turn count, and the
 * counts around the current azimuth are clamped between them.
 */
#include "rotator/rotator_azimuth.h"

#include <cmath>

std::optional<double> AzimuthWithLeastTurning(double bearing, double current, double min_az, double max_az) {
  if (!std::isfinite(bearing) || !std::isfinite(current) || !std::isfinite(min_az) ||
      !std::isfinite(max_az) || min_az > max_az)
    return std::nullopt;
  const auto equivalent = [&](double k) { return bearing + k * 360; };
  // The quotients may round across a whole number: the ends are checked on the equivalents themselves.
  double low = std::ceil((min_az - bearing) / 360);
  if (equivalent(low - 1) >= min_az) low -= 1;
  if (equivalent(low) < min_az) low += 1;
  double high = std::floor((max_az - bearing) / 360);
  if (equivalent(high + 1) <= max_az) high += 1;
  if (equivalent(high) > max_az) high -= 1;
  if (low > high) return std::nullopt;

  const double middle = min_az / 2 + max_az / 2;
  const double nearest = std::round((current - bearing) / 360);
  std::optional<double> best;
  // With bearing 0, current 180 and range -180 to 450, the candidates 0 and 360 both turn 180; 0
  // wins, being 135 from the middle against 225.
  for (double k : {nearest - 1, nearest, nearest + 1}) {
    if (k < low) k = low;
    if (k > high) k = high;
    const double candidate = equivalent(k);
    if (!best) {
      best = candidate;
      continue;
    }
    const double turn = std::fabs(candidate - current), best_turn = std::fabs(*best - current);
    if (turn < best_turn || (turn == best_turn && std::fabs(candidate - middle) < std::fabs(*best - middle)))
      best = candidate;
  }
  return best;
}

double AzimuthDifference(double a, double b) {
  // For 350 and 20 this gives 330, which the next line folds to 30, the shorter way round.
  const double apart = std::fmod(std::fabs(a - b), 360);
  return apart > 180 ? 360 - apart : apart;
}
