// propagate_orbit: inertial states at one-minute steps from mean elements.
//
// Given:    eo        EarthOrientation  the pass's earth orientation
//           li, mi    int32   degree and order of the earth's field (>= 0),
//                             capped at kOrbitMaxDegree, the order at the
//                             degree; li below 2 gives the central force
//                             alone
//           iplt      int32   unused
//           elements  double[6]  mean elements at the epoch (a km, e, i,
//                             raan, argp, M deg)
//           epoch_year, epoch_day int32  date of the epoch (UTC)
//           epoch_seconds double  epoch, s from 00:00 UTC of the epoch day
//           nstp      int32   steps, 1..kOrbitStepCapacity
//           cdrg      double  drag parameter Cd A / m, m^2/kg, >= 0
// Returned: tsap      double[nstp]     step times, s from 00:00 of the epoch
//                             day: epoch_seconds + 60 (k - 1)
//           asap      double[6 nstp]   inertial states (km, km/s)
//           status    int32   0 done; 1 (message) bad arguments (outputs
//                             untouched), or the orbit left the valid range
//                             on the way (non-finite, below the earth's
//                             surface: the steps before it are written)
// Notes: 1. The state at the epoch is the osculating state of the mean
//           elements (mean_elements_to_state); each following step is one
//           minute of advance_step (two Adams-Bashforth-Moulton steps of 30 s)
//           with the force model of full_force_model: the EGM2008 field to degree
//           min(li, 90) and order min(mi, degree) turning with the earth
//           (earth_rotation_at of eo), sun and moon, radiation pressure and
//           drag scaled by cdrg.
//        2. The step states are in the true equator and equinox of date of
//           earth_orientation.h, treated as inertial over the propagation.
// Called: full_force_model, mean_elements_to_state, advance_step,
//         above_surface, message.
#include <cmath>

#include "base/array.h"
#include "companion/companion.h"
#include "base/message.h"
#include "companion/orbit_model.h"

namespace scannav {

namespace {
constexpr char kWho[] = "PROPAGATE_ORBIT:  ";

bool arguments_valid(int32_t li, int32_t mi, double epoch_seconds, int32_t nstp, double cdrg) {
  if (nstp < 1 || nstp > kOrbitStepCapacity) {
    Line().text(kWho).text("Step count outside 1 ..").item(kOrbitStepCapacity).text(":").item(nstp).put();
    return false;
  }
  if (li < 0 || mi < 0 || !std::isfinite(epoch_seconds) || !(cdrg >= 0.0 && std::isfinite(cdrg))) {
    Line().text(kWho).text("Invalid degree, order, epoch or drag").item(li).item(mi).item(epoch_seconds).item(cdrg).put();
    return false;
  }
  return true;
}
}  // namespace

void propagate_orbit(const EarthOrientation& eo, int32_t li, int32_t mi, int32_t /*iplt*/, const double elements[6], int32_t epoch_year,
                     int32_t epoch_day, double epoch_seconds, int32_t nstp, double cdrg, double* tsap,
                     double* asap, int32_t& status) {
  status = 1;
  if (!arguments_valid(li, mi, epoch_seconds, nstp, cdrg)) return;
  double y[6];
  if (!mean_elements_to_state(elements, y)) {
    Line().text(kWho).text("Invalid mean elements").item(elements[0]).item(elements[1]).item(elements[2]).put();
    return;
  }
  ForceModel model = full_force_model(eo, epoch_year, epoch_day, li, mi, cdrg);
  MultistepHistory history;
  View1<double> times(tsap, nstp);
  View2<double> states(asap, 6, nstp);
  for (int k = 1; k <= nstp; ++k) {
    if (k > 1) advance_step(model, history, epoch_seconds + kOrbitStepSeconds * (k - 2), y);
    bool finite = true;
    for (int c = 0; c < 6; ++c) finite = finite && std::isfinite(y[c]);
    if (!finite || !above_surface(y)) {
      Line().text(kWho).text("Orbit not valid at step").item(k).put();
      return;
    }
    times(k) = epoch_seconds + kOrbitStepSeconds * (k - 1);
    for (int c = 1; c <= 6; ++c) states(c, k) = y[c - 1];
  }
  status = 0;
}

}  // namespace scannav
