// Non-singular orbital elements: conversions between inertial states, the
// set (a, xi = e cos argp, eta = e sin argp, inc, raan, lambda = argp + M)
// and the classical element array of orbit.h.
//
// state_to_nonsingular(y, mu, e) -> bool
//   Given:    y[6] double inertial position km, velocity km/s; mu km^3/s^2
//   Returned: e    Nonsingular osculating elements (a km, angles radians)
//             false (e unspecified) for a non-finite state, one that is not
//             bound (a <= 0 or e >= 1), or an inclination outside
//             [kOrbitMinInclination, 180 - kOrbitMinInclination] degrees
// nonsingular_to_state(e, mu, y), nonsingular_to_position(e, r)
//   Given:    e Nonsingular (a > 0, xi^2 + eta^2 < 1)
//   Returned: y[6] inertial state / r[3] position
// solve_kepler_nonsingular(lambda, xi, eta) -> F, radians
// elements_valid, elements_to_nonsingular, nonsingular_to_elements, wrap_near
// Notes: 1. The in-plane axes are the node direction P = (cos raan, sin raan,
//           0) and Q = W x P (W the orbit normal). With the eccentric
//           argument of latitude F = E + argp, beta = 1 / (1 + sqrt(1 - e^2))
//           and r = a (1 - xi cos F - eta sin F):
//             X = a [(1 - eta^2 beta) cos F + xi eta beta sin F - xi]
//             Y = a [(1 - xi^2 beta) sin F + xi eta beta cos F - eta]
//             X' = a^2 n / r [xi eta beta cos F - (1 - eta^2 beta) sin F]
//             Y' = a^2 n / r [(1 - xi^2 beta) cos F - xi eta beta sin F]
//           and Kepler's equation lambda = F - xi sin F + eta cos F (the
//           equinoctial forms of Broucke and Cefola, 1972, with the node in
//           place of the equinox). The inverse takes cos F and sin F from the
//           inverse of the 2 x 2 matrix above, whose determinant is
//           sqrt(1 - e^2). Nothing divides by e, so e = 0 is regular.
//        2. Kepler's equation: Newton's method from the first-order guess,
//           to 1e-15 rad (at most 50 iterations, for e < 1).
// Called: none.
#include <cmath>

#include "companion/orbit_model.h"

namespace scannav {

namespace {

double norm3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double angle_0_360(double d) {
  double a = std::fmod(d, 360.0);
  if (a < 0.0) a += 360.0;
  if (a >= 360.0) a -= 360.0;
  return a;
}

double angle_0_2pi(double x) {
  double a = std::fmod(x, 2.0 * kOrbitPi);
  if (a < 0.0) a += 2.0 * kOrbitPi;
  return a;
}

bool inclination_valid(double inc) {
  const double lo = kOrbitMinInclination / kOrbitRadeg;
  return inc >= lo && inc <= kOrbitPi - lo;
}

// In-plane axes P, Q of an inclination and node.
void plane_axes(double inc, double raan, double p[3], double q[3]) {
  const double ci = std::cos(inc), si = std::sin(inc), co = std::cos(raan), so = std::sin(raan);
  p[0] = co;
  p[1] = so;
  p[2] = 0.0;
  q[0] = -ci * so;
  q[1] = ci * co;
  q[2] = si;
}

// In-plane position (x, y) and the factors shared with the velocity.
struct InPlane {
  double x, y, cf, sf, beta, r;
};

InPlane in_plane(const Nonsingular& e) {
  InPlane s;
  const double f = solve_kepler_nonsingular(e.lambda, e.xi, e.eta);
  s.cf = std::cos(f);
  s.sf = std::sin(f);
  s.beta = 1.0 / (1.0 + std::sqrt(1.0 - e.xi * e.xi - e.eta * e.eta));
  const double xe = e.xi * e.eta * s.beta;
  s.x = e.a * ((1.0 - e.eta * e.eta * s.beta) * s.cf + xe * s.sf - e.xi);
  s.y = e.a * ((1.0 - e.xi * e.xi * s.beta) * s.sf + xe * s.cf - e.eta);
  s.r = e.a * (1.0 - e.xi * s.cf - e.eta * s.sf);
  return s;
}

}  // namespace

double solve_kepler_nonsingular(double lambda, double xi, double eta) {
  constexpr int kMaxIterations = 50;
  constexpr double kTolerance = 1.0e-15;
  double f = lambda + xi * std::sin(lambda) - eta * std::cos(lambda);
  for (int k = 0; k < kMaxIterations; ++k) {
    const double c = std::cos(f), s = std::sin(f);
    const double df = (f - xi * s + eta * c - lambda) / (1.0 - xi * c - eta * s);
    f -= df;
    if (std::fabs(df) <= kTolerance * (1.0 + std::fabs(f))) break;
  }
  return f;
}

bool state_to_nonsingular(const double y[6], double mu, Nonsingular& e) {
  for (int c = 0; c < 6; ++c)
    if (!std::isfinite(y[c])) return false;
  const double* r = y;
  const double* v = y + 3;
  const double h[3] = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]};
  const double rm = norm3(r);
  const double hm = norm3(h);
  if (!(rm > 0.0 && hm > 0.0)) return false;
  const double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const double a = 1.0 / (2.0 / rm - v2 / mu);
  if (!(a > 0.0 && std::isfinite(a))) return false;
  e.a = a;
  e.inc = std::atan2(std::hypot(h[0], h[1]), h[2]);
  if (!inclination_valid(e.inc)) return false;
  e.raan = angle_0_2pi(std::atan2(h[0], -h[1]));
  double p[3], q[3];
  plane_axes(e.inc, e.raan, p, q);
  const double rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
  double ev[3];
  for (int c = 0; c < 3; ++c) ev[c] = ((v2 - mu / rm) * r[c] - rv * v[c]) / mu;
  e.xi = ev[0] * p[0] + ev[1] * p[1] + ev[2] * p[2];
  e.eta = ev[0] * q[0] + ev[1] * q[1] + ev[2] * q[2];
  const double e2 = e.xi * e.xi + e.eta * e.eta;
  if (!(e2 < 1.0)) return false;
  const double root = std::sqrt(1.0 - e2);
  const double beta = 1.0 / (1.0 + root);
  const double x = r[0] * p[0] + r[1] * p[1] + r[2] * p[2];
  const double yq = r[0] * q[0] + r[1] * q[1] + r[2] * q[2];
  const double xe = e.xi * e.eta * beta;
  const double cf = e.xi + ((1.0 - e.xi * e.xi * beta) * x - xe * yq) / (a * root);
  const double sf = e.eta + ((1.0 - e.eta * e.eta * beta) * yq - xe * x) / (a * root);
  const double f = std::atan2(sf, cf);
  e.lambda = angle_0_2pi(f - e.xi * std::sin(f) + e.eta * std::cos(f));
  return true;
}

void nonsingular_to_position(const Nonsingular& e, double r[3]) {
  double p[3], q[3];
  plane_axes(e.inc, e.raan, p, q);
  const InPlane s = in_plane(e);
  for (int c = 0; c < 3; ++c) r[c] = s.x * p[c] + s.y * q[c];
}

void nonsingular_to_state(const Nonsingular& e, double mu, double y[6]) {
  double p[3], q[3];
  plane_axes(e.inc, e.raan, p, q);
  const InPlane s = in_plane(e);
  const double n = std::sqrt(mu / (e.a * e.a * e.a));
  const double k = e.a * e.a * n / s.r;
  const double xe = e.xi * e.eta * s.beta;
  const double vx = k * (xe * s.cf - (1.0 - e.eta * e.eta * s.beta) * s.sf);
  const double vy = k * ((1.0 - e.xi * e.xi * s.beta) * s.cf - xe * s.sf);
  for (int c = 0; c < 3; ++c) {
    y[c] = s.x * p[c] + s.y * q[c];
    y[c + 3] = vx * p[c] + vy * q[c];
  }
}

bool elements_valid(const double el[6]) {
  for (int c = 0; c < 6; ++c)
    if (!std::isfinite(el[c])) return false;
  return el[0] > 0.0 && el[1] >= 0.0 && el[1] < 1.0 && inclination_valid(el[2] / kOrbitRadeg);
}

Nonsingular elements_to_nonsingular(const double el[6]) {
  Nonsingular e;
  const double argp = el[4] / kOrbitRadeg;
  e.a = el[0];
  e.xi = el[1] * std::cos(argp);
  e.eta = el[1] * std::sin(argp);
  e.inc = el[2] / kOrbitRadeg;
  e.raan = el[3] / kOrbitRadeg;
  e.lambda = (el[4] + el[5]) / kOrbitRadeg;
  return e;
}

void nonsingular_to_elements(const Nonsingular& e, double argp_keep, double el[6]) {
  const double ecc = std::hypot(e.xi, e.eta);
  const double argp = ecc < kOrbitCircularE ? argp_keep : std::atan2(e.eta, e.xi) * kOrbitRadeg;
  el[0] = e.a;
  el[1] = ecc;
  el[2] = e.inc * kOrbitRadeg;
  el[3] = angle_0_360(e.raan * kOrbitRadeg);
  el[4] = angle_0_360(argp);
  el[5] = angle_0_360(e.lambda * kOrbitRadeg - argp);
}

double wrap_near(double x, double ref) {
  return x - 2.0 * kOrbitPi * std::nearbyint((x - ref) / (2.0 * kOrbitPi));
}

}  // namespace scannav
