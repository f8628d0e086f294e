// navsim geometry: 3-vectors and 3 x 3 matrices in double precision, the
// attitude and sensor-frame definitions the navigation blocks use, and the
// ray-ellipsoid intersection of a look direction.
//
// Everything here is the simulator's own double-precision arithmetic; it
// does not call the library, so the truth it builds is independent of the
// code it is compared with.
//
// Conventions: Mat rows are m[i], element (i, j) = m[i][j]; a matrix that
// "turns frame A into frame B" gives B components = m . A components.
#ifndef NAVSIM_GEOMETRY_H
#define NAVSIM_GEOMETRY_H

#include <array>
#include <cmath>
#include <numbers>

namespace navsim {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

inline constexpr double kDegree = std::numbers::pi / 180.0;  // radians per degree

inline double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec operator+(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec operator-(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec operator*(double s, const Vec& a) { return {s * a[0], s * a[1], s * a[2]}; }
inline double norm(const Vec& a) { return std::sqrt(dot(a, a)); }
inline Vec unit(const Vec& a) { return (1.0 / norm(a)) * a; }

inline Vec mul(const Mat& m, const Vec& v) { return {dot(m[0], v), dot(m[1], v), dot(m[2], v)}; }
// Transpose times vector.
inline Vec mul_t(const Mat& m, const Vec& v) { return v[0] * m[0] + v[1] * m[1] + v[2] * m[2]; }
inline Mat mul(const Mat& a, const Mat& b) {
  Mat c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return c;
}
inline Mat transpose(const Mat& a) {
  Mat t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}

// A 3 x 3 matrix stored column-major (element (i, j) at [i + 3 j]), as the
// parameter records hold them.
inline Mat from_column_major(const float* m) {
  Mat r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[i + 3 * j];
  return r;
}

// Attitude matrix of yaw, roll, pitch (degrees): X(yaw) Y(roll) Z(pitch),
// turning orbital-frame components into body components.
inline Mat attitude_matrix(double yaw, double roll, double pitch) {
  const double c1 = std::cos(yaw * kDegree), s1 = std::sin(yaw * kDegree);
  const double c2 = std::cos(roll * kDegree), s2 = std::sin(roll * kDegree);
  const double c3 = std::cos(pitch * kDegree), s3 = std::sin(pitch * kDegree);
  const Mat x{{{1, 0, 0}, {0, c1, s1}, {0, -s1, c1}}};
  const Mat y{{{c2, 0, s2}, {0, 1, 0}, {-s2, 0, c2}}};
  const Mat z{{{c3, -s3, 0}, {s3, c3, 0}, {0, 0, 1}}};
  return mul(x, mul(y, z));
}

// Components of a fixed vector in a frame turned by angle (degrees) about
// the axis u (the transpose of the rotation of a vector about u).
inline Mat axis_frame_rotation(const Vec& u, double angle) {
  const double c = std::cos(angle * kDegree), s = std::sin(angle * kDegree), f = 1.0 - c;
  const double x = u[0], y = u[1], z = u[2];
  return Mat{{{x * x * f + c, x * y * f + s * z, x * z * f - s * y},
              {x * y * f - s * z, y * y * f + c, y * z * f + s * x},
              {x * z * f + s * y, y * z * f - s * x, z * z * f + c}}};
}

// Orbital frame of a line (rows: x toward the geodetic nadir, z along the
// inertial velocity times x, y = z x x), from the earth-fixed position (km)
// and velocity (km/s). re_mean is the mean earth radius (km), omfsq
// (1 - flattening)^2 and earth_rate rad/s: the nadir scale A =
// (omfsq re_mean + |p| - re_mean) / |p| turns the geocentric direction into
// the ellipsoid normal at the surface.
inline Mat orbital_frame(const Vec& p, const Vec& v, double re_mean, double omfsq, double earth_rate) {
  const Vec vin{v[0] - earth_rate * p[1], v[1] + earth_rate * p[0], v[2]};
  const double m = norm(p);
  const double a = (omfsq * re_mean + m - re_mean) / m;
  const Vec x = (-1.0) * unit(Vec{a * p[0], a * p[1], p[2]});
  const Vec z = unit(cross(vin, x));
  return Mat{{x, cross(z, x), z}};
}

// First intersection of the ray p + t d (t > 0) with the ellipsoid
// x^2 + y^2 + z^2 / omfsq = re^2 (km). False when the ray misses.
inline bool ray_ellipsoid(const Vec& p, const Vec& d, double re, double omfsq, Vec& ground) {
  const double w = 1.0 / std::sqrt(omfsq);
  const Vec ps{p[0], p[1], p[2] * w}, ds{d[0], d[1], d[2] * w};
  const double a = dot(ds, ds), b = dot(ps, ds), c = dot(ps, ps) - re * re;
  const double disc = b * b - a * c;
  if (!(disc >= 0.0) || b >= 0.0) return false;
  // Smaller root, in the form without cancellation.
  const double t = c / (-b + std::sqrt(disc));
  ground = p + t * d;
  return true;
}

// Geodetic latitude and longitude (degrees) of a point on the ellipsoid.
inline void geodetic(const Vec& g, double omfsq, double& lat, double& lon) {
  lat = std::atan2(g[2], omfsq * std::hypot(g[0], g[1])) / kDegree;
  lon = std::atan2(g[1], g[0]) / kDegree;
}

}  // namespace navsim

#endif  // NAVSIM_GEOMETRY_H
