// integrate_step: one Gragg-Bulirsch-Stoer step of the orbit equations.
//
// Given:    model  ForceModel  accelerations (orbit_force.cpp); its sun and
//                              moon window is moved to cover the step
//           t      double      s from the model's origin, start of the step
//           h      double      step, s (either sign)
// Given and returned: y[6] double  inertial state, km and km/s
// Notes: 1. Gragg's modified midpoint rule with n = 2, 4, 6, 8, 10 substeps
//           extrapolated to order 10 (gbs_step.h); 31 evaluations of the
//           derivative a step.
//        2. With h = 60 s in low earth orbit (n h of about 0.06 rad) the local
//           error is far below a millimetre; the propagation over 6 hours is
//           good to well under 1 cm (shown by step halving in the tests).
//        3. Fixed local storage; no allocation.
// Called: cover_bodies, orbit_derivative.
#include "companion/gbs_step.h"
#include "companion/orbit_model.h"

namespace scannav {

void integrate_step(ForceModel& model, double t, double y[6], double h) {
  cover_bodies(model, t, t + h);
  const ForceModel& m = model;
  gbs_step<6, 5>([&m](double tt, const double* s, double* d) { orbit_derivative(m, tt, s, d); }, t, y, h);
}

}  // namespace scannav
