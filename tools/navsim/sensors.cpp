// navsim sensor models (see sensors.h).
#include "tools/navsim/sensors.h"

#include <cmath>

namespace navsim {

namespace {
constexpr int kScanSteps = 360;      // cone scanned at 1-degree steps
constexpr int kBisections = 60;      // 360 / 2^60 degrees: far below 1e-9
constexpr double kSkyFlag = 1.0e9;   // g value of a line of sight with no horizontal part

// The seasonal horizon ellipsoid of season value q.
struct Horizon {
  double f, h, r;
  Horizon(double q, double re) : f(1.0 / 185.0 - q / 640.0), h(11.5 * q), r(re - 4.5 * q) {}
};

// Nadir angle (radians) of the limb seen from p in the vertical plane of
// the unit horizontal direction w: the positive root T = tan(nadir angle)
// of the tangency of the ray cos(x) down + sin(x) w with the ellipsoid,
// worked in coordinates where the ellipsoid is a sphere of radius R.
double limb_nadir_angle(const Vec& p, const Vec& w, const Horizon& hz) {
  const double s = 1.0 / (1.0 - hz.f);
  const Vec down = (-1.0) * unit(p);
  const Vec ps{p[0], p[1], (p[2] - hz.h) * s};
  const Vec a{down[0], down[1], down[2] * s};
  const Vec b{w[0], w[1], w[2] * s};
  const double k = dot(ps, ps) - hz.r * hz.r;
  const double alpha = dot(ps, a), beta = dot(ps, b);
  const double q2 = beta * beta - dot(b, b) * k;
  const double q1 = 2.0 * (alpha * beta - dot(a, b) * k);
  const double q0 = alpha * alpha - dot(a, a) * k;
  const double disc = std::sqrt(q1 * q1 - 4.0 * q2 * q0);
  // Roots of opposite sign (q0 > 0: straight down hits; q2 < 0: horizontal
  // misses); the stable pair of expressions.
  const double qq = -0.5 * (q1 + std::copysign(disc, q1));
  const double t1 = qq / q2, t2 = q0 / qq;
  return std::atan(t1 > 0.0 ? t1 : t2);
}

// Line of sight of scanner k at crossing angle t (degrees), earth-fixed.
Vec line_of_sight(const navctl& ctl, int k, const Mat& body, double t) {
  const double cone = ctl.es_cone[k - 1] * kDegree;
  const Vec s{std::sin(cone) * std::cos(t * kDegree), std::sin(cone) * std::sin(t * kDegree), std::cos(cone)};
  const Mat m = from_column_major(ctl.es_mat + 9 * (k - 1));
  return mul_t(body, mul(m, s));
}

// Limb nadir angle plus bias minus the line of sight's nadir angle:
// positive while the line of sight sees the earth.
double inside(const navctl& ctl, int k, const Vec& p, const Mat& body, const Horizon& hz, double t, double bias) {
  const Vec u = line_of_sight(ctl, k, body, t);
  const Vec down = (-1.0) * unit(p);
  const double c = dot(u, down);
  const Vec hor = u - c * down;
  if (norm(hor) < 1e-12) return c > 0.0 ? kSkyFlag : -kSkyFlag;
  return limb_nadir_angle(p, unit(hor), hz) + bias - std::acos(std::fmin(1.0, c));
}

// Crossing of the given direction (rising: from sky to earth) with the
// bias, or NaN.
double crossing(const navctl& ctl, int k, const Vec& p, const Mat& body, const Horizon& hz, double bias,
                bool rising) {
  auto earth = [&](double t) { return inside(ctl, k, p, body, hz, t, bias) > 0.0; };
  double t0 = -180.0;
  bool e0 = earth(t0);
  for (int s = 1; s <= kScanSteps; ++s) {
    const double t1 = -180.0 + 360.0 * s / kScanSteps;
    const bool e1 = earth(t1);
    if (e0 != e1 && e1 == rising) {
      double lo = t0, hi = t1;  // earth(lo) = !rising, earth(hi) = rising
      for (int it = 0; it < kBisections; ++it) {
        const double mid = 0.5 * (lo + hi);
        (earth(mid) == rising ? hi : lo) = mid;
      }
      return 0.5 * (lo + hi);
    }
    t0 = t1;
    e0 = e1;
  }
  return std::nan("");
}
}  // namespace

bool horizon_crossings(const navctl& ctl, int k, const Vec& p, const Mat& body, double q, double re,
                       HorizonReading& out) {
  const Horizon hz(q, re);
  const double b1 = ctl.es_bias[k - 1] * kDegree;  // es_bias(k, 1)
  const double b2 = ctl.es_bias[k + 1] * kDegree;  // es_bias(k, 2)
  out.enter = crossing(ctl, k, p, body, hz, b1, true);
  out.leave = crossing(ctl, k, p, body, hz, b2, false);
  return std::isfinite(out.enter) && std::isfinite(out.leave) && out.enter < out.leave;
}

bool sun_readings(const navctl& ctl, int k, const Vec& sun_body, double n1, double n2, double fov, float& r1,
                  float& r2) {
  const Mat m = from_column_major(ctl.ss_mat + 9 * (k - 1));
  const Vec v = mul_t(m, sun_body);  // sensor components
  if (!(v[0] > 0.0)) return false;
  const double t1 = std::tan(std::atan2(v[1], v[0]) + n1 * kDegree);
  const double t2 = std::tan(std::atan2(v[2], v[0]) + n2 * kDegree);
  const double x1 = (t1 + ctl.ss_offset[2 * (k - 1)]) / ctl.ss_scale[2 * (k - 1)];
  const double x2 = (t2 + ctl.ss_offset[2 * (k - 1) + 1]) / ctl.ss_scale[2 * (k - 1) + 1];
  if (!(std::fabs(x1) <= fov && std::fabs(x2) <= fov)) return false;
  r1 = static_cast<float>(x1);
  r2 = static_cast<float>(x2);
  return true;
}

double linkage_tilt(double a, double b) {
  constexpr double r = 1.025, l1 = 7.088, l2 = 6.0, d = 4.07, zero = 35.068;
  const double th1 = (a - 1.5 + 80.0) * kDegree;
  const double th2 = (0.964 * b + 235.0) * kDegree;
  const double d1 = std::sqrt(l1 * l1 + r * r - 2.0 * l1 * r * std::cos(th1));
  const double d2 = std::sqrt(l2 * l2 + r * r - 2.0 * l2 * r * std::cos(th2));
  const double gamma = std::acos((d2 * d2 + d1 * d1 - d * d) / (2.0 * d1 * d2));
  const double a1 = std::asin(r * std::sin(th1) / d1);
  const double a2 = std::asin(r * std::sin(th2) / d2);
  return (gamma - a1 - a2) / kDegree - zero;
}

void linkage_readings(double a0, double b0, double a1, double b1, double angle, double& a, double& b) {
  double lo = 0.0, hi = 1.0;
  const bool rising = linkage_tilt(a1, b1) > linkage_tilt(a0, b0);
  for (int it = 0; it < kBisections; ++it) {
    const double mid = 0.5 * (lo + hi);
    const double t = linkage_tilt(a0 + mid * (a1 - a0), b0 + mid * (b1 - b0));
    ((t < angle) == rising ? lo : hi) = mid;
  }
  const double s = 0.5 * (lo + hi);
  a = a0 + s * (a1 - a0);
  b = b0 + s * (b1 - b0);
}

}  // namespace navsim
