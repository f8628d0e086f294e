// intpos: cubic Hermite interpolation of one state between two states.
//
// Given:    t0       double, time of the first state, s (any origin)
//           P0, V0   float(3): first position (km) and velocity (km/s)
//           t1       double, time of the second state, s (same origin)
//           P1, V1   float(3): second position and velocity
//           t        double, time wanted, s (same origin)
// Returned: position float(3), km; velocity float(3), km/s
// Notes: 1. dt = t1 - t0 (either sign); the coefficients are formed in double
//           and stored as float; x = (t - t0) / dt; position and velocity of
//           the cubic are evaluated in double and rounded to float.
//        2. No range check: t outside [t0, t1] extrapolates the cubic.
//        3. When dt is zero or not finite the cubic does not exist: position
//           and velocity are set to zero, the library's "no orbit" value.
//        4. Outputs may alias inputs: every input is read before any output
//           is written.
// Called: hermite_coefficients, hermite_evaluate
#include <cmath>

#include "src/orbit/orbit.h"

namespace scannav {

void intpos(double t0, const float P0[3], const float V0[3], double t1, const float P1[3], const float V1[3],
            double t, float position[3], float velocity[3]) {
  const double dt = t1 - t0;
  if (!(std::isfinite(dt) && dt != 0.0)) {
    for (int c = 0; c < 3; ++c) {
      position[c] = 0.0f;
      velocity[c] = 0.0f;
    }
    return;
  }
  HermiteSegment<float> h{};
  hermite_coefficients(P0, V0, P1, V1, dt, h);
  hermite_evaluate(h, (t - t0) / dt, position, velocity);
}

}  // namespace scannav
