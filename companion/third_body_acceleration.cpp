// third_body_acceleration: the perturbing attraction of a point mass on a
// satellite of the earth.
//
// Given:    gm  double     gravitational constant of the body, km^3/s^2
//           s   double[3]  geocentric position of the body, km
//           r   double[3]  geocentric position of the satellite, km
// Returned: acc double[3]  km/s^2: gm ((s - r)/|s - r|^3 - s/|s|^3)
// Notes: 1. The second term is the body's attraction of the earth (the
//           geocentric frame is accelerated with the earth). For the sun the
//           two terms cancel to a part in 2e4; in double precision the
//           difference keeps 11 digits, far more than the accelerations need.
// References: Montenbruck and Gill, Satellite Orbits (2000), eq. 3.37.
// Called: none.
#include <cmath>

#include "companion/orbit_model.h"

namespace scannav {

void third_body_acceleration(double gm, const double s[3], const double r[3], double acc[3]) {
  const double d[3] = {s[0] - r[0], s[1] - r[1], s[2] - r[2]};
  const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const double s2 = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
  const double kd = gm / (d2 * std::sqrt(d2));
  const double ks = gm / (s2 * std::sqrt(s2));
  for (int c = 0; c < 3; ++c) acc[c] = kd * d[c] - ks * s[c];
}

}  // namespace scannav
