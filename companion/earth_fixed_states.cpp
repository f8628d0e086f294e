// inertial_to_earth_fixed, earth_fixed_to_inertial: states turned between
// the inertial and the earth-fixed frame by an EarthRotation.
//
// Given:    rot     EarthRotation  m (earth-fixed = m inertial), omega rad/s
//           in[6]   double  position km, velocity km/s
// Returned: out[6]  double  (may alias in)
// Notes: 1. Position R = m r; velocity V = m v - omega x R, and back
//           v = m^T (V + omega x R), r = m^T R.
// Called: none.
#include "companion/earth_orientation.h"

namespace scannav {

namespace {
// out = omega x r
void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
}  // namespace

void inertial_to_earth_fixed(const EarthRotation& rot, const double in[6], double out[6]) {
  double r[3], v[3], w[3];
  for (int i = 0; i < 3; ++i) {
    r[i] = rot.m[i][0] * in[0] + rot.m[i][1] * in[1] + rot.m[i][2] * in[2];
    v[i] = rot.m[i][0] * in[3] + rot.m[i][1] * in[4] + rot.m[i][2] * in[5];
  }
  cross(rot.omega, r, w);
  for (int i = 0; i < 3; ++i) {
    out[i] = r[i];
    out[i + 3] = v[i] - w[i];
  }
}

void earth_fixed_to_inertial(const EarthRotation& rot, const double in[6], double out[6]) {
  double w[3], v[3], r[3], u[3];
  cross(rot.omega, in, w);
  for (int i = 0; i < 3; ++i) v[i] = in[i + 3] + w[i];
  for (int i = 0; i < 3; ++i) {
    r[i] = rot.m[0][i] * in[0] + rot.m[1][i] * in[1] + rot.m[2][i] * in[2];
    u[i] = rot.m[0][i] * v[0] + rot.m[1][i] * v[1] + rot.m[2][i] * v[2];
  }
  for (int i = 0; i < 3; ++i) {
    out[i] = r[i];
    out[i + 3] = u[i];
  }
}

}  // namespace scannav
