// geoloc_line_corrected: one scan line of a scene with a correction of its
// attitude and of its time applied.
//
// Given:    blocks   navblk[nlines]  the scene's blocks, in time order
//           nlines   int32_t         1..16000
//           l        int32_t         the line, 0-based
//           options  int32_t         kGeoAllLines or 0
//           e        GeoEllipsoid
//           corr     GeoCorrection   yaw, roll, pitch (degrees) added to
//                                    the line's attitude; time_s (s) added
//                                    to its time
// Returned: GeoLine  as geoloc_line, at the corrected time and with the
//                    corrected attitude: p, r1, r3 and their motion v, a
//                    (tau from the corrected time).
//
// Notes:
// 1. Time: the corrected time t_l + time_s is reached by stepping from
//    line to line (the intervals of geoloc_line_interval, each 1 ms..10 s
//    between usable lines) to the line m nearest to it; the state is that
//    of geoloc_line(m) at tau = the remainder, x(tau) = x0 + tau (v + tau a),
//    with the motion re-centred there (v + 2 a tau): within 2 m of the
//    state at that time (the quadratic's error over half a line interval
//    and the single-precision words). Beyond the scene's ends (or a gap)
//    the end line's motion is extrapolated: its acceleration, from
//    single-precision positions 1/6 s apart, is uncertain by some 10 m/s^2,
//    so the error grows as tau^2, up to about 5 m at 0.6 s.
// 2. Attitude: the sensor matrix is S = M E(ang) X with X the orbital frame
//    (rows: geodetic nadir, z x nadir, z = v x nadir / |v x nadir| with v
//    the inertial velocity), E the yaw-roll-pitch matrix of euler and M the
//    mounting (tilt and alignment). The corrected matrix M E(ang + d) X is
//    S N with N = X^T E(ang)^T E(ang + d) X, which needs no M: rows r1, r3
//    and their motion are multiplied by N. X is formed from the nadir of
//    the block (words 4-6) and the velocity of the line's motion plus
//    omega x p. The error of N is that of X (the velocity's direction to
//    about 1e-4 rad) times the size of the rotation (1e-3 rad for 0.06
//    degrees): 1e-7 rad, 0.1 m on the ground. The matrices of euler are
//    single precision (1e-7 rad, 0.1 m).
// 3. A line without a usable neighbour cannot be moved in time nor have its
//    orbital frame formed: it stays as geoloc_line gives it, with
//    kPixNoMotion in its flags when a correction was asked for.
//
// Called: geoloc_line, geoloc_line_state, geoloc_line_interval, euler,
//         init_constants, std::sqrt, std::fabs.
#include <cmath>

#include "companion/companion.h"
#include "src/attitude/attitude.h"
#include "src/geoloc/geoloc.h"

namespace scannav {

namespace {

constexpr double kMinInterval = 1.0e-3;  // s: as geoloc_line
constexpr double kMaxInterval = 10.0;    // s

// The line nearest in time to t_l + dt, and the remainder tau (s) from it.
int32_t nearest_line(const navblk* blocks, int32_t nlines, int32_t l, int32_t options, const GeoEllipsoid& e,
                     double dt, double& tau) {
  tau = dt;
  const int32_t step = dt > 0.0 ? 1 : -1;
  int32_t m = l;
  GeoLine here = geoloc_line_state(blocks[l], options, e);
  for (int32_t n = m + step; n >= 0 && n < nlines; n += step) {
    const GeoLine next = geoloc_line_state(blocks[n], options, e);
    if (!next.usable) break;
    const double h = step > 0 ? geoloc_line_interval(here.p, next.p) : geoloc_line_interval(next.p, here.p);
    if (!(h >= kMinInterval && h <= kMaxInterval) || std::fabs(tau) <= 0.5 * h) break;
    tau -= step * h;
    m = n;
    here = next;
  }
  return m;
}

// Moves the line's state along its motion to tau (s).
void shift(GeoLine& s, double tau) {
  double* x[3] = {s.p, s.r1, s.r3};
  for (int j = 0; j < 9; ++j) {
    double& c = x[j / 3][j % 3];
    c += tau * (s.v[j] + tau * s.a[j]);
    s.v[j] += 2.0 * tau * s.a[j];
  }
}

// c = a b for 3 x 3 double matrices, row-major c[i][j].
void product(const double a[3][3], const double b[3][3], double c[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// Unit vector of v; false when v is zero or not finite.
bool unit(double v[3]) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(n > 0.0 && std::isfinite(n))) return false;
  for (int c = 0; c < 3; ++c) v[c] /= n;
  return true;
}

// The orbital frame X (rows) of the line: nadir from the block, the track
// from its motion; false when it cannot be formed.
bool orbital_frame(const navblk& b, const GeoLine& s, double x[3][3]) {
  gconst k{};
  init_constants(k);
  double nadir[3] = {b.nadir[0], b.nadir[1], b.nadir[2]};
  const double v[3] = {s.v[0] - k.earth_rate * s.p[1], s.v[1] + k.earth_rate * s.p[0], s.v[2]};  // v + omega x p
  double z[3] = {v[1] * nadir[2] - v[2] * nadir[1], v[2] * nadir[0] - v[0] * nadir[2],
                 v[0] * nadir[1] - v[1] * nadir[0]};
  if (!unit(nadir) || !unit(z)) return false;
  const double y[3] = {z[1] * nadir[2] - z[2] * nadir[1], z[2] * nadir[0] - z[0] * nadir[2],
                       z[0] * nadir[1] - z[1] * nadir[0]};
  for (int c = 0; c < 3; ++c) {
    x[0][c] = nadir[c];
    x[1][c] = y[c];
    x[2][c] = z[c];
  }
  return true;
}

// Q = E(ang)^T E(ang + d), row-major, from euler's column-major matrices.
void attitude_change(const float ang[3], const GeoCorrection& corr, double q[3][3]) {
  const float moved[3] = {static_cast<float>(ang[0] + corr.yaw_deg), static_cast<float>(ang[1] + corr.roll_deg),
                          static_cast<float>(ang[2] + corr.pitch_deg)};
  float e0[9], e1[9];
  euler(ang, e0);
  euler(moved, e1);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += double{e0[k + 3 * i]} * double{e1[k + 3 * j]};  // E0(k,i) E1(k,j)
      q[i][j] = sum;
    }
}

// Multiplies the rows r1, r3 and their motion by N.
void rotate_rows(GeoLine& s, const double n[3][3]) {
  double* rows[6] = {s.r1, s.r3, s.v + 3, s.v + 6, s.a + 3, s.a + 6};
  for (double* r : rows) {
    const double w[3] = {r[0], r[1], r[2]};
    for (int c = 0; c < 3; ++c) r[c] = w[0] * n[0][c] + w[1] * n[1][c] + w[2] * n[2][c];
  }
}

}  // namespace

GeoLine geoloc_line_corrected(const navblk* blocks, int32_t nlines, int32_t l, int32_t options,
                              const GeoEllipsoid& e, const GeoCorrection& corr) {
  double tau = 0.0;
  const int32_t m = corr.time_s != 0.0 ? nearest_line(blocks, nlines, l, options, e, corr.time_s, tau) : l;
  GeoLine s = geoloc_line(blocks, nlines, m, options, e);
  if (!s.usable) return s;
  const bool turn = corr.yaw_deg != 0.0 || corr.roll_deg != 0.0 || corr.pitch_deg != 0.0;
  if (!s.moves) {
    if (tau != 0.0 || turn) s.flags |= kPixNoMotion;
    return s;
  }
  if (tau != 0.0) shift(s, tau);
  double x[3][3];
  if (!turn) return s;
  if (!orbital_frame(blocks[m], s, x)) {
    s.flags |= kPixNoMotion;
    return s;
  }
  double q[3][3], xt[3][3], qx[3][3], n[3][3];
  attitude_change(blocks[m].att_ang, corr, q);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) xt[i][j] = x[j][i];
  product(q, x, qx);
  product(xt, qx, n);
  rotate_rows(s, n);
  return s;
}

}  // namespace scannav
