// Independent references for the orbit tests: a classical fourth-order
// Runge-Kutta integrator with small steps, the two-body state of classical
// osculating elements through the eccentric anomaly, and the earth-fixed
// rotation written out from its definition.
#ifndef SCANNAV_TESTS_ORBIT_TRUTH_H
#define SCANNAV_TESTS_ORBIT_TRUTH_H

#include <cmath>

#include "companion/companion.h"
#include "companion/earth_orientation.h"
#include "companion/orbit_model.h"

namespace scannav::test {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// One classical Runge-Kutta step of h seconds.
inline void rk4_step(const ForceModel& m, double y[6], double h) {
  double k1[6], k2[6], k3[6], k4[6], t[6];
  orbit_derivative(m, y, k1);
  for (int c = 0; c < 6; ++c) t[c] = y[c] + 0.5 * h * k1[c];
  orbit_derivative(m, t, k2);
  for (int c = 0; c < 6; ++c) t[c] = y[c] + 0.5 * h * k2[c];
  orbit_derivative(m, t, k3);
  for (int c = 0; c < 6; ++c) t[c] = y[c] + h * k3[c];
  orbit_derivative(m, t, k4);
  for (int c = 0; c < 6; ++c) y[c] += h / 6.0 * (k1[c] + 2.0 * k2[c] + 2.0 * k3[c] + k4[c]);
}

// Runge-Kutta over span seconds in equal steps of at most h.
inline void rk4_propagate(const ForceModel& m, double y[6], double span, double h) {
  const int n = static_cast<int>(std::ceil(std::fabs(span) / h - 1e-9));
  for (int k = 0; k < n; ++k) rk4_step(m, y, span / n);
}

// Two-body inertial state of classical osculating elements (a km, e, i,
// raan, argp, M degrees), through Kepler's equation in the eccentric anomaly.
inline void kepler_state(const double el[6], double mu, double y[6]) {
  const double a = el[0], e = el[1], i = el[2] * kDeg, o = el[3] * kDeg, w = el[4] * kDeg, m = el[5] * kDeg;
  double ea = m;
  for (int k = 0; k < 60; ++k) ea -= (ea - e * std::sin(ea) - m) / (1.0 - e * std::cos(ea));
  const double b = a * std::sqrt(1.0 - e * e);
  const double px = a * (std::cos(ea) - e), py = b * std::sin(ea);
  const double rate = std::sqrt(mu / (a * a * a)) / (1.0 - e * std::cos(ea));
  const double vx = -a * std::sin(ea) * rate, vy = b * std::cos(ea) * rate;
  const double p[3] = {std::cos(w) * std::cos(o) - std::sin(w) * std::sin(o) * std::cos(i),
                       std::cos(w) * std::sin(o) + std::sin(w) * std::cos(o) * std::cos(i), std::sin(w) * std::sin(i)};
  const double q[3] = {-std::sin(w) * std::cos(o) - std::cos(w) * std::sin(o) * std::cos(i),
                       -std::sin(w) * std::sin(o) + std::cos(w) * std::cos(o) * std::cos(i), std::cos(w) * std::sin(i)};
  for (int c = 0; c < 3; ++c) {
    y[c] = px * p[c] + py * q[c];
    y[c + 3] = vx * p[c] + vy * q[c];
  }
}

// Earth-fixed state of an inertial one at seconds from 00:00 of (year, day),
// by the library's own conversion (earth_rotation_at without data): the
// tests that use it check the propagation, not the frame, which
// earth_rotation_test checks against a rigorous reduction.
inline void truth_earth_fixed(int32_t year, int32_t day, double seconds, const double in[6], double out[6]) {
  inertial_to_earth_fixed(earth_rotation_at(EarthOrientation{}, year, day, seconds), in, out);
}

inline double distance3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace scannav::test

#endif  // SCANNAV_TESTS_ORBIT_TRUTH_H
