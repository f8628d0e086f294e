// cmpaxm: orbital reference frame of every scan line.
//
// Given:    constants  gconst: rmean (km), omfsq ((1 - f)^2), earth_rate
//                      (rad/s)
//           nlines     int32, scan lines
//           pos        float(3, nlines): earth-fixed position, km
//           vel        float(3, nlines): earth-fixed velocity, km/s
// Returned: attxfm     float(3, 3, nlines): rows x, y, z of line l's frame,
//                      attxfm(i, j, l) = component j of vector i; the matrix
//                      turns earth-fixed components into orbital ones
// Notes: 1. Inertial velocity v = vel + omega x pos, omega = (0, 0,
//           earth_rate), the rotation products in double, v stored as float.
//        2. x = geodetic nadir: m = |pos|, A = (omfsq rmean + m - rmean) / m,
//           x = -(A p_x, A p_y, p_z) / sqrt(p_z^2 + A^2 (p_x^2 + p_y^2));
//           A = omfsq at the mean radius (ellipsoid normal), A -> 1 far out.
//           At a pole (p_x = p_y = 0) x = (0, 0, -sign p_z).
//        3. z = (v x x) / |v x x|; y = z x x. Float throughout; each matrix is
//           orthonormal to single precision.
//        4. A line with a zero or non-finite position, or whose inertial
//           velocity is zero, parallel to the nadir or not finite, has no
//           frame: its matrix is set to zero (a line without orbit from
//           orb_interp has zero vectors and gets a zero matrix).
//        5. nlines < 1: nothing is done. nlines > 16000: message, and the
//           matrices of lines 1..16000 are set to zero.
// Called: cross_product, message
#include <cmath>

#include "base/array.h"
#include "companion/companion.h"
#include "src/orbit/orbit.h"

namespace scannav {

namespace {

// The frame of one line as rows x, y, z of m (column-major 3 x 3); false, with
// m untouched, when the line has no frame.
bool orbital_frame(const gconst& k, const float p[3], const float w[3], View2<float> m) {
  float v[3];
  v[0] = static_cast<float>(double{w[0]} - k.earth_rate * double{p[1]});  // rotation in double
  v[1] = static_cast<float>(double{w[1]} + k.earth_rate * double{p[0]});
  v[2] = w[2];
  const float omfsq = static_cast<float>(k.omfsq);
  const float rmean = static_cast<float>(k.rmean);
  const float pmag = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  if (!(std::isfinite(pmag) && pmag > 0.0f)) return false;
  const float a = (omfsq * rmean + pmag - rmean) / pmag;
  const float d = std::sqrt(p[2] * p[2] + a * a * (p[0] * p[0] + p[1] * p[1]));
  const float x[3] = {-a * p[0] / d, -a * p[1] / d, -p[2] / d};
  float on[3];
  cross_product(v, x, on);
  const float onmag = std::sqrt(on[0] * on[0] + on[1] * on[1] + on[2] * on[2]);
  if (!(std::isfinite(onmag) && onmag > 0.0f)) return false;
  const float z[3] = {on[0] / onmag, on[1] / onmag, on[2] / onmag};
  float y[3];
  cross_product(z, x, y);
  for (int j = 1; j <= 3; ++j) {
    m(1, j) = x[j - 1];
    m(2, j) = y[j - 1];
    m(3, j) = z[j - 1];
  }
  return true;
}

void zero_matrix(View2<float> m) {
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) m(i, j) = 0.0f;
}

}  // namespace

void cmpaxm(const gconst& constants, int nlines, const float* pos, const float* vel, float* attxfm) {
  if (nlines < 1) return;
  const int n = nlines <= SCANNAV_MAX_LINES ? nlines : SCANNAV_MAX_LINES;
  const View3<float> att(attxfm, 3, 3, n);
  if (lines_beyond_capacity("CMPAXM", nlines)) {
    for (int l = 1; l <= n; ++l) zero_matrix(mat3(att.slice(l)));
    return;
  }
  const View2<const float> p(pos, 3, n);
  const View2<const float> v(vel, 3, n);
  for (int l = 1; l <= n; ++l) {
    const View2<float> m = mat3(att.slice(l));
    if (!orbital_frame(constants, p.col(l), v.col(l), m)) zero_matrix(m);
  }
}

}  // namespace scannav
