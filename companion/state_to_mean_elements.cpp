// state_to_mean_elements: mean elements of an inertial state.
//
// Given:    state    double[6]  inertial position (km) and velocity (km/s)
//           ge       double     gravitational constant, km^3/s^2
//           aj2      double     second zonal harmonic of the averaged motion
//           current  double[6]  the elements in use (a km, e, i, raan, argp,
//                               M deg): their argp is kept when the mean e is
//                               below 1e-10, where argp has no meaning
// Returned: mean     double[6]  mean elements, angles in [0, 360); may be
//                               current itself
//           status   int32      0 done; 1 (message, mean untouched) a state
//                               that is not finite, not a bound orbit above
//                               the earth's surface, or of an inclination
//                               within 0.01 degree of 0 or 180
// Notes: 1. The J2 short-period terms are removed by averaging the osculating
//           elements over one nodal period of the J2 motion centred on the
//           state (mean_of_state); the conversion is regular at e = 0.
//        2. A state and the mean elements agree with propagate_orbit: its
//           first step is the state of these mean elements (round trip to
//           well under a millimetre).
// Called: above_surface, mean_of_state, nonsingular_to_elements, message.
#include <cmath>

#include "companion/companion.h"
#include "base/message.h"
#include "companion/orbit_model.h"

namespace scannav {

void state_to_mean_elements(const double state[6], double ge, double aj2, const double current[6], double mean[6],
                            int32_t& status) {
  status = 1;
  Nonsingular m;
  if (!(ge > 0.0 && std::isfinite(ge) && std::isfinite(aj2)) || !std::isfinite(current[4]) ||
      !above_surface(state) || !mean_of_state(state, ge, aj2, m)) {
    Line().text("STATE_TO_MEAN_ELEMENTS:  State is not a valid orbit").item(state[0]).item(state[1]).item(state[2]).put();
    return;
  }
  nonsingular_to_elements(m, current[4], mean);
  status = 0;
}

}  // namespace scannav
