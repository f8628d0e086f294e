// Mean elements: the J2 short-period terms removed by averaging.
//
// mean_of_state(y, mu, aj2, mean) -> bool
//   Given:    y[6] double inertial state (km, km/s); mu (km^3/s^2), aj2
//   Returned: mean Nonsingular mean elements (a km, angles radians);
//             false when the state or a state of the averaging arc is not a
//             valid orbit (see state_to_nonsingular)
// mean_elements_to_state(el, y) -> bool: the same from the classical
//   element array, with kOrbitGe and kOrbitJ2
// state_of_mean(mean, mu, aj2, y) -> bool
//   Given:    mean Nonsingular mean elements
//   Returned: y[6] the inertial state whose mean elements they are; false
//             when the inversion does not converge in 30 iterations
// Notes: 1. Mean elements of a state: the osculating non-singular elements
//           along the J2-only motion through the state, averaged with the
//           trapezoidal rule over one nodal period T centred on the state
//           (64 intervals, integrate_step). The periodic terms of the J2
//           motion are harmonics of the nodal frequency (and, at order e, of
//           the anomalistic one, which differs from it by the slow turn of
//           the perigee), so the average removes them; the secular drift of
//           raan and lambda is linear over the window and averages to its
//           value at the centre. raan and lambda are unwrapped along the arc.
//        2. T = 2 pi / (dM/dt + dargp/dt) from the first-order J2 secular
//           rates dM/dt = n [1 + 3/4 J2 (R/p)^2 sqrt(1 - e^2) (3 cos^2 i - 1)],
//           dargp/dt = 3/4 J2 (R/p)^2 n (5 cos^2 i - 1), evaluated first with
//           the osculating elements, then again with the mean elements of
//           that first average, and the average repeated with the refined T.
//        3. Inversion: the osculating guess is corrected by the difference
//           between the wanted and the obtained mean elements until that
//           difference is below 1e-8 km in every element (times a for the
//           dimensionless and angular ones). The map differs from the identity
//           by terms of order J2, so each iteration gains about three digits.
// Called: j2_force_model, integrate_step, state_to_nonsingular,
//         nonsingular_to_state, wrap_near.
#include <cmath>

#include "companion/orbit_model.h"

namespace scannav {

namespace {

constexpr int kIntervals = 64;          // trapezoidal intervals per nodal period
constexpr int kMaxInversions = 30;
constexpr double kInversionTolerance = 1.0e-8;  // km

double nodal_period(const Nonsingular& e, double mu, double aj2) {
  const double e2 = e.xi * e.xi + e.eta * e.eta;
  const double n = std::sqrt(mu / (e.a * e.a * e.a));
  const double p = e.a * (1.0 - e2);
  const double k = aj2 * (kOrbitRe / p) * (kOrbitRe / p);
  const double c2 = std::cos(e.inc) * std::cos(e.inc);
  const double mdot = n * (1.0 + 0.75 * k * std::sqrt(1.0 - e2) * (3.0 * c2 - 1.0));
  const double wdot = 0.75 * k * n * (5.0 * c2 - 1.0);
  return 2.0 * kOrbitPi / (mdot + wdot);
}

void accumulate(Nonsingular& sum, const Nonsingular& e, double w) {
  sum.a += w * e.a;
  sum.xi += w * e.xi;
  sum.eta += w * e.eta;
  sum.inc += w * e.inc;
  sum.raan += w * e.raan;
  sum.lambda += w * e.lambda;
}

// Trapezoidal average of the osculating elements over [-T/2, T/2].
bool average(ForceModel& model, const double y[6], const Nonsingular& centre, double period,
             Nonsingular& out) {
  const double h = period / kIntervals;
  Nonsingular sum;
  accumulate(sum, centre, 1.0);
  for (int dir = -1; dir <= 1; dir += 2) {
    double s[6];
    for (int c = 0; c < 6; ++c) s[c] = y[c];
    Nonsingular prev = centre;
    for (int k = 1; k <= kIntervals / 2; ++k) {
      integrate_step(model, 0.0, s, dir * h);
      Nonsingular e;
      if (!state_to_nonsingular(s, model.mu, e)) return false;
      e.raan = wrap_near(e.raan, prev.raan);
      e.lambda = wrap_near(e.lambda, prev.lambda);
      accumulate(sum, e, k == kIntervals / 2 ? 0.5 : 1.0);
      prev = e;
    }
  }
  const double w = 1.0 / kIntervals;
  out.a = sum.a * w;
  out.xi = sum.xi * w;
  out.eta = sum.eta * w;
  out.inc = sum.inc * w;
  out.raan = sum.raan * w;
  out.lambda = sum.lambda * w;
  return true;
}

}  // namespace

bool mean_elements_to_state(const double el[6], double y[6]) {
  return elements_valid(el) && state_of_mean(elements_to_nonsingular(el), kOrbitGe, kOrbitJ2, y);
}

bool mean_of_state(const double y[6], double mu, double aj2, Nonsingular& mean) {
  Nonsingular osc;
  if (!state_to_nonsingular(y, mu, osc)) return false;
  ForceModel model = j2_force_model(mu, aj2);
  Nonsingular first;
  if (!average(model, y, osc, nodal_period(osc, mu, aj2), first)) return false;
  return average(model, y, osc, nodal_period(first, mu, aj2), mean);
}

bool state_of_mean(const Nonsingular& mean, double mu, double aj2, double y[6]) {
  Nonsingular osc = mean;
  for (int k = 0; k < kMaxInversions; ++k) {
    nonsingular_to_state(osc, mu, y);
    Nonsingular m;
    if (!mean_of_state(y, mu, aj2, m)) return false;
    const double d[6] = {mean.a - m.a,
                         mean.xi - m.xi,
                         mean.eta - m.eta,
                         mean.inc - m.inc,
                         wrap_near(mean.raan - m.raan, 0.0),
                         wrap_near(mean.lambda - m.lambda, 0.0)};
    osc.a += d[0];
    osc.xi += d[1];
    osc.eta += d[2];
    osc.inc += d[3];
    osc.raan += d[4];
    osc.lambda += d[5];
    double size = std::fabs(d[0]);
    for (int c = 1; c < 6; ++c) size = std::fmax(size, mean.a * std::fabs(d[c]));
    if (!(osc.a > 0.0 && osc.xi * osc.xi + osc.eta * osc.eta < 1.0)) return false;
    if (size < kInversionTolerance) {
      nonsingular_to_state(osc, mu, y);
      return true;
    }
  }
  return false;
}

}  // namespace scannav
