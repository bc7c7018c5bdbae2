// The two longitude conventions, named once. The screens, DB.DAT and the distance formula take
// longitudes West positive, as the original program did; the command line, GPS and GeographicLib
// East positive. Each is the other negated, bit for bit (a 0 becomes -0 and back).
#pragma once

template <typename Real>
constexpr Real EastFromWest(const Real& west) {
  return -west;
}

template <typename Real>
constexpr Real WestFromEast(const Real& east) {
  return -east;
}

// A typed East-positive longitude for the arithmetic: West positive, and 0 for a typed 0 or -0, so
// that no -0 reaches the arithmetic from the command line.
constexpr double WestFromTypedEast(double east) {
  return east == 0 ? 0.0 : WestFromEast(east);
}
