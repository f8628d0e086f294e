// propagate_orbit_vectors: earth-fixed states at the propagator's steps.
//
// Given:    eo        EarthOrientation  the pass's earth orientation
//           epoch_year, epoch_day int32  origin of the step times
//           tsap   double[nstp]    step times, s from 00:00 of the epoch day
//           asap   double[6 nstp]  inertial states (km, km/s)
//           nstp   int32           1..kOrbitStepCapacity
// Returned: ecef   double[6 nstp]  earth-fixed states; may be asap itself
//           status int32           0 done; 1 (message, ecef untouched) nstp
//                                  out of range
// Notes: 1. Position and velocity rotated by the hour angle of each step time,
//           the velocity then less omega x r (inertial_to_earth_fixed).
// Called: earth_rotation_at, inertial_to_earth_fixed, message.
#include "base/array.h"
#include "companion/companion.h"
#include "base/message.h"
#include "companion/orbit_model.h"

namespace scannav {

void propagate_orbit_vectors(const EarthOrientation& eo, int32_t epoch_year, int32_t epoch_day, const double* tsap, const double* asap,
                             int32_t nstp, double* ecef, int32_t& status) {
  status = 1;
  if (nstp < 1 || nstp > kOrbitStepCapacity) {
    Line().text("PROPAGATE_ORBIT_VECTORS:  Step count out of range").item(nstp).put();
    return;
  }
  const View1<const double> t(tsap, nstp);
  for (int k = 1; k <= nstp; ++k) {
    const double* in = asap + 6 * (k - 1);
    inertial_to_earth_fixed(earth_rotation_at(eo, epoch_year, epoch_day, t(k)), in, ecef + 6 * (k - 1));
  }
  status = 0;
}

}  // namespace scannav
