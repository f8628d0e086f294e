// Scenes of navigation blocks for the geolocation tests, benchmark and fuzz
// target, built in double precision from a circular orbit, independently of
// the library: the spacecraft on a circle of radius 7086 km, inclination
// 98.2 deg, in an inertial frame turned into the earth-fixed one at the
// earth's rate; the sensor rows of a line are the geocentric nadir (row 1),
// the orbit normal side (row 2) and the cross-track axis (row 3) turned by a
// small attitude (yaw, roll, pitch that drift slowly), so that scan angle 0
// looks near nadir and +-55 deg across the track. Lines 1/6 s apart; the
// sun vector a fixed earth-fixed direction.
#ifndef SCANNAV_TESTS_GEOLOC_SCENE_H
#define SCANNAV_TESTS_GEOLOC_SCENE_H

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "scannav/records.h"

namespace scannav::test::geoloc {

using V3 = std::array<double, 3>;

constexpr double kGm = 398600.5;           // km^3/s^2, the gravitational constant of the library's orbit model
constexpr double kEarthRate = 7.29211585e-5;  // rad/s
constexpr double kRadius = 7086.0;         // km
constexpr double kInclination = 98.2;      // deg
constexpr double kLineSpacing = 1.0 / 6.0; // s
constexpr double kRe = 6378.137;           // km
constexpr double kFlat = 1.0 / 298.257;

inline V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline V3 unit(const V3& a) {
  const double n = std::sqrt(dot(a, a));
  return {a[0] / n, a[1] / n, a[2] / n};
}

// The exact state of the spacecraft at time t (s): earth-fixed position (km)
// and the three sensor rows.
struct State {
  V3 p, r1, r2, r3;
};

inline State state_at(double t, double u0 = 0.3) {
  const double n = std::sqrt(kGm / (kRadius * kRadius * kRadius));
  const double inc = kInclination * M_PI / 180.0, u = u0 + n * t, g = kEarthRate * t;
  const V3 pi{kRadius * std::cos(u), kRadius * std::sin(u) * std::cos(inc), kRadius * std::sin(u) * std::sin(inc)};
  const V3 vi{-kRadius * n * std::sin(u), kRadius * n * std::cos(u) * std::cos(inc),
              kRadius * n * std::cos(u) * std::sin(inc)};
  auto fixed = [g](const V3& a) { return V3{std::cos(g) * a[0] + std::sin(g) * a[1], -std::sin(g) * a[0] + std::cos(g) * a[1], a[2]}; };
  const V3 p = fixed(pi);
  const V3 x = unit(V3{-p[0], -p[1], -p[2]});
  const V3 z = unit(cross(fixed(vi), x));
  const V3 y = cross(z, x);
  // Attitude: rotations of a few tenths of a degree, slowly varying.
  const double yaw = 0.3 * std::sin(1e-3 * t), roll = 0.2 * std::cos(1.3e-3 * t), pitch = 0.1 + 0.05 * std::sin(7e-4 * t);
  const double a = yaw * M_PI / 180.0, b = roll * M_PI / 180.0, c = pitch * M_PI / 180.0;
  // Body rows = X(yaw) Y(roll) Z(pitch) applied to the orbital rows.
  const double m[3][3] = {
      {std::cos(b) * std::cos(c), -std::cos(b) * std::sin(c), std::sin(b)},
      {std::cos(a) * std::sin(c) + std::sin(a) * std::sin(b) * std::cos(c),
       std::cos(a) * std::cos(c) - std::sin(a) * std::sin(b) * std::sin(c), -std::sin(a) * std::cos(b)},
      {std::sin(a) * std::sin(c) - std::cos(a) * std::sin(b) * std::cos(c),
       std::sin(a) * std::cos(c) + std::cos(a) * std::sin(b) * std::sin(c), std::cos(a) * std::cos(b)}};
  const V3 rows[3] = {x, y, z};
  V3 out[3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) out[i][k] = m[i][0] * rows[0][k] + m[i][1] * rows[1][k] + m[i][2] * rows[2][k];
  return {p, out[0], out[1], out[2]};
}

// A block of the state (words 1-3, 7-9, 13-21; flags 0).
inline navblk block_of(const State& s, const V3& sun = unit(V3{0.3, -0.8, 0.4})) {
  navblk b;
  std::memset(&b, 0, sizeof b);
  const V3* rows[3] = {&s.r1, &s.r2, &s.r3};
  for (int c = 0; c < 3; ++c) {
    b.orb_pos[c] = static_cast<float>(s.p[c]);
    b.sun_unit[c] = static_cast<float>(sun[c]);
    for (int i = 0; i < 3; ++i) b.sensor_mat[i + 3 * c] = static_cast<float>((*rows[i])[c]);
  }
  return b;
}

// nlines blocks from time t0, kLineSpacing apart.
inline std::vector<navblk> scene(int nlines, double t0 = 0.0) {
  std::vector<navblk> v(static_cast<size_t>(nlines));
  for (int l = 0; l < nlines; ++l) v[static_cast<size_t>(l)] = block_of(state_at(t0 + l * kLineSpacing));
  return v;
}

// n scan angles evenly over [-half, half] degrees.
inline std::vector<double> scan_angles(int n, double half = 55.4) {
  std::vector<double> a(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) a[static_cast<size_t>(k)] = n == 1 ? 0.0 : -half + 2.0 * half * k / (n - 1);
  return a;
}

}  // namespace scannav::test::geoloc

#endif  // SCANNAV_TESTS_GEOLOC_SCENE_H
