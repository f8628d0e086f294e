// celestial_to_inertial: the rotation from the celestial reference frame
// (GCRS) to the propagator's inertial frame at an instant.
//
// Given:    eo       EarthOrientation  the pass's earth-orientation values
//           year, day int32   date (day of year)
//           seconds  double   s UTC from 00:00 of that day (may run past it)
// Returned: c        double[3][3]  x_inertial = c x_celestial
// Notes: 1. Today's model treats the two frames as one (the identity).
// Called: none.
#include "companion/earth_orientation.h"

namespace scannav {

void celestial_to_inertial(const EarthOrientation& /*eo*/, int32_t /*year*/, int32_t /*day*/, double /*seconds*/,
                           double c[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i][j] = i == j ? 1.0 : 0.0;
}

}  // namespace scannav
