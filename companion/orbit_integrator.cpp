// integrate_step: one Gragg-Bulirsch-Stoer step of the orbit equations.
//
// Given:    model  ForceModel  accelerations (orbit_force.cpp)
//           h      double      step, s (either sign)
// Given and returned: y[6] double  inertial state, km and km/s
// Notes: 1. Gragg's modified midpoint rule with n = 2, 4, 6, 8, 10 substeps
//           of h / n, each ended by the smoothing step, has an error expansion
//           in even powers of the substep; Aitken-Neville extrapolation of the
//           five results to substep 0 gives order 10. One step costs 31
//           evaluations of the derivative (the first one shared).
//        2. With h = 60 s in low earth orbit (n h of about 0.06 rad) the local
//           error is far below a millimetre; the propagation over 6 hours is
//           good to well under 1 cm (shown by step halving in the tests).
//        3. Fixed local storage; no allocation.
// Called: orbit_derivative.
#include "companion/orbit_model.h"

namespace scannav {

namespace {
constexpr int kLevels = 5;
constexpr int kSubsteps[kLevels] = {2, 4, 6, 8, 10};

// Modified midpoint over h with n substeps from y0 (derivative f0 at y0).
void midpoint(const ForceModel& model, const double y0[6], const double f0[6], double h, int n, double out[6]) {
  const double hs = h / n;
  double zm[6], z[6], f[6];
  for (int c = 0; c < 6; ++c) {
    zm[c] = y0[c];
    z[c] = y0[c] + hs * f0[c];
  }
  for (int m = 1; m < n; ++m) {
    orbit_derivative(model, z, f);
    for (int c = 0; c < 6; ++c) {
      const double next = zm[c] + 2.0 * hs * f[c];
      zm[c] = z[c];
      z[c] = next;
    }
  }
  orbit_derivative(model, z, f);
  for (int c = 0; c < 6; ++c) out[c] = 0.5 * (z[c] + zm[c] + hs * f[c]);
}
}  // namespace

void integrate_step(const ForceModel& model, double y[6], double h) {
  double f0[6];
  orbit_derivative(model, y, f0);
  double t[kLevels][kLevels][6];  // t[j][k]: level j extrapolated k times
  for (int j = 0; j < kLevels; ++j) {
    midpoint(model, y, f0, h, kSubsteps[j], t[j][0]);
    for (int k = 1; k <= j; ++k) {
      const double ratio = static_cast<double>(kSubsteps[j]) / kSubsteps[j - k];
      const double denom = ratio * ratio - 1.0;
      for (int c = 0; c < 6; ++c) t[j][k][c] = t[j][k - 1][c] + (t[j][k - 1][c] - t[j - 1][k - 1][c]) / denom;
    }
  }
  for (int c = 0; c < 6; ++c) y[c] = t[kLevels - 1][kLevels - 1][c];
}

}  // namespace scannav
