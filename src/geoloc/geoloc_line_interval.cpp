// geoloc_line_interval: the time between two scan lines, estimated from
// their positions (the navigation blocks carry no time).
//
// Given:    p0, p1  double[3]  earth-fixed positions of a line and of a
//                              later line, km
// Returned: double  estimated time from the first to the second, s; NaN
//                   when the positions coincide or are not finite
//
// Notes:
// 1. Method: the chord p1 - p0 is taken along the earth-fixed velocity at
//    its midpoint m, whose speed s makes the inertial velocity
//    s u + omega x m (u the unit chord, omega the earth's rotation) as fast
//    as a circular orbit at radius |m|: |s u + omega x m|^2 = GM / |m|.
//    The time is |p1 - p0| / s.
// 2. Accuracy: the circular speed departs from the true speed by about the
//    eccentricity and by the J2 perturbation (0.1 % to 0.3 % in low orbits
//    of eccentricity up to 0.002); the single-precision positions add
//    0.5 m over the chord. Chord against arc: below 1e-8 for lines less
//    than 10 s apart.
//
// Called: std::sqrt.
#include <cmath>
#include <limits>

#include "companion/companion.h"
#include "companion/orbit_mechanics.h"
#include "src/geoloc/geoloc.h"

namespace scannav {

double geoloc_line_interval(const double p0[3], const double p1[3]) {
  gconst c{};
  init_constants(c);
  const double d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double m[3] = {0.5 * (p0[0] + p1[0]), 0.5 * (p0[1] + p1[1]), 0.5 * (p0[2] + p1[2])};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const double rm = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  const double w[2] = {-c.earth_rate * m[1], c.earth_rate * m[0]};  // omega x m, z component 0
  const double uw = (d[0] * w[0] + d[1] * w[1]) / len;
  const double disc = uw * uw - (w[0] * w[0] + w[1] * w[1]) + kOrbitGe / rm;
  const double s = -uw + std::sqrt(disc);
  const double dt = len / s;
  if (!(len > 0.0 && s > 0.0 && std::isfinite(dt))) return std::numeric_limits<double>::quiet_NaN();
  return dt;
}

}  // namespace scannav
