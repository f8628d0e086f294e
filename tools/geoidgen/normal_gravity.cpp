// normal_gravity: the normal gravity of a level ellipsoid on its surface.
//
// Given:    el       LevelEllipsoid  (level_ellipsoid)
//           sin_phi  double          sine of the geodetic latitude
// Returned: double   normal gravity, m/s^2
//
// Notes: Somigliana's closed formula gamma = (a gamma_a cos^2 phi +
// b gamma_b sin^2 phi) / sqrt(a^2 cos^2 phi + b^2 sin^2 phi), exact.
//
// References: W. A. Heiskanen and H. Moritz, Physical Geodesy (1967),
// eq. 2-78.
//
// Called: std::sqrt.
#include <cmath>

#include "tools/geoidgen/geoidgen.h"

namespace scannav {

double normal_gravity(const LevelEllipsoid& el, double sin_phi) {
  const double s2 = sin_phi * sin_phi, c2 = 1.0 - s2;
  return (el.a * el.gamma_a * c2 + el.b * el.gamma_b * s2) / std::sqrt(el.a * el.a * c2 + el.b * el.b * s2);
}

}  // namespace scannav
