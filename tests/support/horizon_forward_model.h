// Forward model of the two horizon scanners, for tests: from a known
// spacecraft position, velocity and attitude, the width and phase that each
// scanner reports, and the true nadir in body coordinates.
//
// Independent of the library's horizon model: everything in double, the
// limb found by bisection on the tangency of a ray with the seasonal horizon
// ellipsoid X^2 + Y^2 + (Z - h)^2 / (1 - f)^2 = R^2 (f = 1/185 - Q/640,
// h = 11.5 Q km, R = re - 4.5 Q km, Q the polar component of the unit sun
// vector), and the crossings found by scanning the cone and bisecting where
// the line of sight's nadir angle equals the limb's nadir angle at its own
// azimuth plus the crossing bias.
//
// Frames: the orbital frame has axis 1 towards the geocentric nadir, axis 3
// along pos x (inertial velocity), axis 2 completing it; body components =
// X(yaw) Y(roll) Z(pitch) . orbital components (rows X = [1 0 0; 0 c s;
// 0 -s c], Y = [c 0 s; 0 1 0; -s 0 c], Z = [c -s 0; s c 0; 0 0 1]). A
// scanner's line of sight at crossing angle t is es_mat(k) . (sin k cos t,
// sin k sin t, cos k), k the cone half angle.
#ifndef SCANNAV_TEST_HORIZON_FORWARD_MODEL_H
#define SCANNAV_TEST_HORIZON_FORWARD_MODEL_H

#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "scannav/records.h"

namespace scannav::test {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;  // rows

inline constexpr double kDegree = std::numbers::pi / 180.0;

inline double dotv(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec crossv(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec scale(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline Vec add(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec unit(const Vec& a) { return scale(a, 1.0 / std::sqrt(dotv(a, a))); }
inline Vec mul(const Mat& m, const Vec& v) { return {dotv(m[0], v), dotv(m[1], v), dotv(m[2], v)}; }
inline Vec mul_t(const Mat& m, const Vec& v) {
  return add(add(scale(m[0], v[0]), scale(m[1], v[1])), scale(m[2], v[2]));
}
inline Mat mulm(const Mat& a, const Mat& b) {
  Mat c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return c;
}
// Angle between two directions, degrees.
inline double angle_deg(const Vec& a, const Vec& b) {
  return std::atan2(std::sqrt(dotv(crossv(a, b), crossv(a, b))), dotv(a, b)) / kDegree;
}

// Attitude matrix of yaw, roll, pitch (degrees), orbital to body.
inline Mat attitude_matrix(double yaw, double roll, double pitch) {
  const double c1 = std::cos(yaw * kDegree), s1 = std::sin(yaw * kDegree);
  const double c2 = std::cos(roll * kDegree), s2 = std::sin(roll * kDegree);
  const double c3 = std::cos(pitch * kDegree), s3 = std::sin(pitch * kDegree);
  const Mat x{{{1, 0, 0}, {0, c1, s1}, {0, -s1, c1}}};
  const Mat y{{{c2, 0, s2}, {0, 1, 0}, {-s2, 0, c2}}};
  const Mat z{{{c3, -s3, 0}, {s3, c3, 0}, {0, 0, 1}}};
  return mulm(x, mulm(y, z));
}

// Mounting of a scanner whose cone axis lies at nadir angle eta (degrees)
// and azimuth alpha (degrees, in the body 2-3 plane from axis 2 towards 3);
// scanner axis 1 points to the nadir side, so the earth chord is centred
// near crossing angle 0. Written into es_mat(., ., k) column-major.
inline void mount_scanner(navctl& ctl, int k, double eta, double alpha) {
  const Vec a{std::cos(eta * kDegree), std::sin(eta * kDegree) * std::cos(alpha * kDegree),
              std::sin(eta * kDegree) * std::sin(alpha * kDegree)};
  const Vec xs = unit(add(Vec{1, 0, 0}, scale(a, -a[0])));
  const Vec ys = crossv(a, xs);
  const Vec cols[3] = {xs, ys, a};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) ctl.es_mat[9 * (k - 1) + i + 3 * j] = static_cast<float>(cols[j][i]);
}

struct ScannerReading {
  double width;  // degrees
  double phase;  // degrees
};

class HorizonForwardModel {
 public:
  // pos, vel earth-fixed (km, km/s); re km; earth_rate rad/s.
  HorizonForwardModel(const Vec& pos, const Vec& vel, double q, double re, double earth_rate, double yaw,
                      double roll, double pitch)
      : pos_(pos) {
    f_ = 1.0 / 185.0 - q / 640.0;
    h_ = 11.5 * q;
    r_ = re - 4.5 * q;
    const Vec vin = add(vel, Vec{-earth_rate * pos[1], earth_rate * pos[0], 0.0});
    const Vec x = scale(unit(pos), -1.0);
    const Vec z = unit(crossv(pos, vin));
    const Mat orbital{{x, crossv(z, x), z}};
    body_ = mulm(attitude_matrix(yaw, roll, pitch), orbital);
  }

  // True geocentric nadir, body components.
  Vec nadir_body() const { return mul(body_, scale(unit(pos_), -1.0)); }

  // Width and phase of scanner k (mounting, cone and biases from ctl), or
  // nothing when the cone does not cross the horizon twice.
  std::optional<ScannerReading> reading(const navctl& ctl, int k) const {
    constexpr int kSteps = 7200;  // cone scanned at 0.05 degree steps
    const double b1 = ctl.es_bias[k - 1] * kDegree;
    const double b2 = ctl.es_bias[k + 1] * kDegree;
    std::optional<double> enter, leave;
    for (int s = 0; s < kSteps; ++s) {
      const double t0 = -180.0 + 360.0 * s / kSteps;
      const double t1 = -180.0 + 360.0 * (s + 1) / kSteps;
      if (!enter && inside(ctl, k, t0, b1) <= 0 && inside(ctl, k, t1, b1) > 0) enter = root(ctl, k, t0, t1, b1);
      if (!leave && inside(ctl, k, t0, b2) > 0 && inside(ctl, k, t1, b2) <= 0) leave = root(ctl, k, t0, t1, b2);
    }
    if (!enter || !leave || *leave <= *enter) return std::nullopt;
    return ScannerReading{*leave - *enter, 0.5 * (*enter + *leave)};
  }

  // Nadir angle (radians) of the limb in the vertical plane of the unit
  // horizontal direction w.
  double limb_nadir_angle(const Vec& w) const {
    const Vec down = scale(unit(pos_), -1.0);
    double lo = 0.0, hi = 0.5 * std::numbers::pi;  // ray hits at lo, misses at hi
    for (int it = 0; it < 200 && hi - lo > 1e-15; ++it) {
      const double mid = 0.5 * (lo + hi);
      const Vec d = add(scale(down, std::cos(mid)), scale(w, std::sin(mid)));
      (hits(d) ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  }

  // Line of sight of scanner k at crossing angle t (degrees), earth-fixed.
  Vec line_of_sight(const navctl& ctl, int k, double t) const {
    const double cone = ctl.es_cone[k - 1] * kDegree;
    const Vec s{std::sin(cone) * std::cos(t * kDegree), std::sin(cone) * std::sin(t * kDegree), std::cos(cone)};
    Vec b{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) b[i] += ctl.es_mat[9 * (k - 1) + i + 3 * j] * s[j];
    return mul_t(body_, b);
  }

 private:
  // True when the line pos + t d (t > 0) meets the ellipsoid.
  bool hits(const Vec& d) const {
    const double w = 1.0 / (1.0 - f_);
    const Vec p{pos_[0], pos_[1], (pos_[2] - h_) * w};
    const Vec u{d[0], d[1], d[2] * w};
    const double b = dotv(p, u);
    return b < 0.0 && b * b - dotv(u, u) * (dotv(p, p) - r_ * r_) > 0.0;
  }

  // Limb nadir angle + bias - line-of-sight nadir angle at crossing angle
  // t: positive while the line of sight is inside the biased horizon.
  double inside(const navctl& ctl, int k, double t, double bias) const {
    const Vec u = line_of_sight(ctl, k, t);
    const Vec down = scale(unit(pos_), -1.0);
    const double nu = std::acos(std::fmin(1.0, dotv(u, down)));
    const Vec w = unit(add(u, scale(down, -dotv(u, down))));
    return limb_nadir_angle(w) + bias - nu;
  }

  double root(const navctl& ctl, int k, double t0, double t1, double bias) const {
    const bool rising = inside(ctl, k, t0, bias) <= 0;
    for (int it = 0; it < 60; ++it) {
      const double mid = 0.5 * (t0 + t1);
      ((inside(ctl, k, mid, bias) <= 0) == rising ? t0 : t1) = mid;
    }
    return 0.5 * (t0 + t1);
  }

  Vec pos_;
  double f_, h_, r_;
  Mat body_{};
};

}  // namespace scannav::test

#endif  // SCANNAV_TEST_HORIZON_FORWARD_MODEL_H
