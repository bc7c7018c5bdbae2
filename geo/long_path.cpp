#include "geo/long_path.h"

#include <cmath>

namespace {

constexpr long double kA = 6378.137L;                          // semi-major axis, km
constexpr long double kF = 1 / 298.257223563L;                 // flattening
constexpr long double kB = kA * (1 - kF);                      // semi-minor axis, km
constexpr long double kE2 = kF * (2 - kF);                     // first eccentricity squared
constexpr long double kRadPerDeg = 0.0174532925199432957691L;  // pi/180
constexpr long double kPi = 3.14159265358979323846264338327950288L;

struct Vector {
  long double x, y, z;
};

// The point on the ellipsoid, Earth-centred, in km (East longitude).
Vector Position(double lat, double east) {
  const long double phi = lat * kRadPerDeg;
  const long double lambda = east * kRadPerDeg;
  const long double n = kA / std::sqrt(1 - kE2 * std::sin(phi) * std::sin(phi));
  return {n * std::cos(phi) * std::cos(lambda), n * std::cos(phi) * std::sin(lambda),
          n * (1 - kE2) * std::sin(phi)};
}

}  // namespace

double GreatEllipseCircumferenceKm(double lat1, double lon1, double lat2, double lon2) {
  const Vector p = Position(lat1, -lon1);
  const Vector q = Position(lat2, -lon2);
  const Vector n = {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
  const long double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // The plane always holds an equatorial diameter (radius a); its steepest line climbs at the angle
  // gamma with sin gamma = the horizontal part of the normal, and meets the ellipsoid at radius r,
  // 1/r^2 = cos^2 gamma / a^2 + sin^2 gamma / b^2.
  const long double sin_gamma = length == 0 ? 1 : std::sqrt(n.x * n.x + n.y * n.y) / length;
  const long double cos2 = 1 - sin_gamma * sin_gamma;
  const long double r = 1 / std::sqrt(cos2 / (kA * kA) + sin_gamma * sin_gamma / (kB * kB));
  // Ramanujan's second approximation; for an ellipse as round as these its error is below 1e-15.
  const long double h = (kA - r) * (kA - r) / ((kA + r) * (kA + r));
  return static_cast<double>(kPi * (kA + r) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h))));
}
