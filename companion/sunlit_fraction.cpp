// sunlit_fraction: the fraction of the solar disc seen from a satellite past
// the earth (conical shadow model).
//
// Given:    s double[3]  geocentric sun, km
//           r double[3]  geocentric satellite, km (above the earth)
// Returned: 0 in the umbra, 1 in full sunlight, the visible part of the disc
//           in the penumbra
// Notes: 1. With the apparent radii a = asin(Rs / |s - r|) of the sun and
//           b = asin(Re / |r|) of the earth (Re = kOrbitRe, a sphere), and c
//           the angle between the directions to the earth's centre and to
//           the sun: c >= a + b sunlit; c <= b - a umbra; c < a - b an
//           annulus (1 - b^2/a^2); otherwise the overlap of two discs,
//           A = a^2 acos(x/a) + b^2 acos((c - x)/b) - c y with
//           x = (c^2 + a^2 - b^2)/(2c), y = sqrt(a^2 - x^2), nu = 1 - A/(pi a^2).
//        2. The penumbra of a low orbit lasts about 10 s; the flattening of
//           the earth and its atmosphere shift it by a few seconds.
// References: Montenbruck and Gill, Satellite Orbits (2000), 3.4.2.
// Called: none.
#include <cmath>

#include "companion/orbit_model.h"

namespace scannav {

namespace {
constexpr double kSunRadius = 696000.0;  // km
}

double sunlit_fraction(const double s[3], const double r[3]) {
  const double d[3] = {s[0] - r[0], s[1] - r[1], s[2] - r[2]};
  const double dn = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const double rn = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  const double a = std::asin(kSunRadius / dn);
  const double b = std::asin(std::fmin(1.0, kOrbitRe / rn));
  const double cosc = -(r[0] * d[0] + r[1] * d[1] + r[2] * d[2]) / (rn * dn);
  const double c = std::acos(std::fmax(-1.0, std::fmin(1.0, cosc)));
  if (c >= a + b) return 1.0;
  if (c <= b - a) return 0.0;
  if (c < a - b) return 1.0 - (b * b) / (a * a);
  const double x = (c * c + a * a - b * b) / (2.0 * c);
  const double y = std::sqrt(std::fmax(0.0, a * a - x * x));
  const double area = a * a * std::acos(std::fmax(-1.0, std::fmin(1.0, x / a))) +
                      b * b * std::acos(std::fmax(-1.0, std::fmin(1.0, (c - x) / b))) - c * y;
  return 1.0 - area / (kOrbitPi * a * a);
}

}  // namespace scannav
