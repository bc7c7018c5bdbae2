#include "core/long_path.h"

#include <cmath>

#include "core/constants.h"
#include "core/extended.h"
#include "core/longitude.h"

namespace {

using wgs84::kA;
using wgs84::kF;
const Extended kB = kA * (1 - kF);   // semi-minor axis, km
const Extended kE2 = kF * (2 - kF);  // first eccentricity squared

struct Vector {
  Extended x, y, z;
};

// The point on the ellipsoid, Earth-centred, in km (East longitude). The circular functions take and
// give doubles, as the distance formula's do: the same digits on every machine, and far more than
// the few metres by which the great ellipse and the geodesic differ.
Vector Position(double lat, double east) {
  const double phi = static_cast<double>(lat * kRadPerDeg);
  const double lambda = static_cast<double>(east * kRadPerDeg);
  const Extended sin_phi = std::sin(phi);
  const Extended cos_phi = std::cos(phi);
  const Extended n = kA / Sqrt(1 - kE2 * sin_phi * sin_phi);
  return {n * cos_phi * std::cos(lambda), n * cos_phi * std::sin(lambda), n * (1 - kE2) * sin_phi};
}

}  // namespace

double GreatEllipseCircumferenceKm(double lat1, double lon1, double lat2, double lon2) {
  const Vector p = Position(lat1, EastFromWest(lon1));
  const Vector q = Position(lat2, EastFromWest(lon2));
  const Vector n = {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
  const Extended length = Sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // The plane always holds an equatorial diameter (radius a); its steepest line climbs at the angle
  // gamma with sin gamma = the horizontal part of the normal, and meets the ellipsoid at radius r,
  // 1/r^2 = cos^2 gamma / a^2 + sin^2 gamma / b^2.
  const Extended sin_gamma = length == 0 ? Extended(1) : Sqrt(n.x * n.x + n.y * n.y) / length;
  const Extended cos2 = 1 - sin_gamma * sin_gamma;
  const Extended r = 1 / Sqrt(cos2 / (kA * kA) + sin_gamma * sin_gamma / (kB * kB));
  // Ramanujan's second approximation; for an ellipse as round as these its error is below 1e-15.
  const Extended h = (kA - r) * (kA - r) / ((kA + r) * (kA + r));
  return static_cast<double>(kPi * (kA + r) * (1 + 3 * h / (10 + Sqrt(4 - 3 * h))));
}
