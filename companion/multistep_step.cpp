// multistep_step: one fixed step of the orbit equations by the
// Adams-Bashforth-Moulton predictor-corrector (PECE) of order 8.
//
// Given:    model  ForceModel  accelerations; its sun and moon window is
//                              moved to cover the step
//           t      double      s from the model's origin, start of the step
//           h      double      step, s: the same for every call on one history
// Given and returned:
//           history MultistepHistory  derivatives at the last steps (empty
//                              at the first call)
//           y[6]   double      inertial state, km and km/s
// Notes: 1. While fewer than kMultistepOrder derivatives are known the step
//           is a Gragg-Bulirsch-Stoer step (integrate_step, order 10), which
//           starts the method at full accuracy.
//        2. Then: predict y(t + h) = y + h sum_j b_j f(t - j h), j = 0..7
//           (Adams-Bashforth, 8 steps), evaluate f there, correct with
//           y(t + h) = y + h (b*_0 f(t + h) + sum_j b*_j f(t + h - j h)),
//           j = 1..8 (Adams-Moulton, 8 steps), evaluate again: two
//           evaluations of the forces a step, against 31 for the
//           extrapolation step. The coefficients follow from the
//           backward-difference forms, b_j = (-1)^j sum_{i>=j} g_i C(i, j)
//           with g_i = 1 - sum_{l<i} g_l / (i + 1 - l) (Adams-Bashforth) and
//           g*_i = -sum_{l<i} g*_l / (i + 1 - l), g*_0 = 1 (Adams-Moulton),
//           formed at compile time.
//        3. At h = 60 s in low earth orbit (n h = 0.063 rad, well inside the
//           method's stability region) the error over 10 hours is a few
//           centimetres (tests: against steps of half the size).
// References: Hairer, Norsett and Wanner, Solving Ordinary Differential
//   Equations I (1993), III.1; Montenbruck and Gill (2000), 4.2.
// Called: integrate_step, cover_bodies, orbit_derivative.
#include "companion/orbit_model.h"

namespace scannav {

namespace {

constexpr int kK = kMultistepOrder;

struct AdamsCoefficients {
  double bashforth[kK] = {};     // b_j, j = 0..k-1: f(t - j h)
  double moulton[kK + 1] = {};   // b*_j, j = 0..k: f(t + h - j h)
};

constexpr double binomial(int i, int j) {
  double b = 1.0;
  for (int l = 1; l <= j; ++l) b = b * (i - j + l) / l;
  return b;
}

constexpr AdamsCoefficients make_coefficients() {
  double g[kK + 1] = {}, gs[kK + 1] = {};
  for (int i = 0; i <= kK; ++i) {
    g[i] = 1.0;
    gs[i] = i == 0 ? 1.0 : 0.0;
    for (int l = 0; l < i; ++l) {
      g[i] -= g[l] / (i + 1 - l);
      gs[i] -= gs[l] / (i + 1 - l);
    }
  }
  AdamsCoefficients c;
  for (int j = 0; j < kK; ++j) {
    for (int i = j; i < kK; ++i) c.bashforth[j] += g[i] * binomial(i, j);
    if (j % 2 == 1) c.bashforth[j] = -c.bashforth[j];
  }
  for (int j = 0; j <= kK; ++j) {
    for (int i = j; i <= kK; ++i) c.moulton[j] += gs[i] * binomial(i, j);
    if (j % 2 == 1) c.moulton[j] = -c.moulton[j];
  }
  return c;
}
constexpr AdamsCoefficients kAdams = make_coefficients();

// Stores f as the newest derivative.
void push(MultistepHistory& hist, const double f[6]) {
  hist.newest = (hist.newest + 1) % kK;
  for (int c = 0; c < 6; ++c) hist.f[hist.newest][c] = f[c];
  if (hist.count < kK) ++hist.count;
}

// The derivative j steps before the newest.
const double* back(const MultistepHistory& hist, int j) { return hist.f[(hist.newest - j + kK) % kK]; }

}  // namespace

void multistep_step(ForceModel& model, MultistepHistory& hist, double t, double y[6], double h) {
  double f[6];
  if (hist.count == 0) {
    cover_bodies(model, t, t);
    orbit_derivative(model, t, y, f);
    push(hist, f);
  }
  if (hist.count < kK) {
    integrate_step(model, t, y, h);
    orbit_derivative(model, t + h, y, f);
    push(hist, f);
    return;
  }
  cover_bodies(model, t, t + h);
  double p[6];
  for (int c = 0; c < 6; ++c) {
    double sum = 0.0;
    for (int j = 0; j < kK; ++j) sum += kAdams.bashforth[j] * back(hist, j)[c];
    p[c] = y[c] + h * sum;
  }
  orbit_derivative(model, t + h, p, f);
  for (int c = 0; c < 6; ++c) {
    double sum = kAdams.moulton[0] * f[c];
    for (int j = 1; j <= kK; ++j) sum += kAdams.moulton[j] * back(hist, j - 1)[c];
    y[c] += h * sum;
  }
  orbit_derivative(model, t + h, y, f);
  push(hist, f);
}

}  // namespace scannav
