// earth_rotation_at: the inertial-to-earth-fixed rotation at an instant.
//
// Given:    eo       EarthOrientation  the pass's earth-orientation values
//           year, day int32   date (day of year)
//           seconds  double   s UTC from 00:00 of that day (may run past it)
// Returned: EarthRotation     m (earth-fixed = m inertial) and omega (rad/s)
// Notes: 1. m is the rotation about z through the Greenwich mean sidereal
//           angle h of greenwich_hour_angle: X = cos h x + sin h y,
//           Y = cos h y - sin h x, Z = z; omega = (0, 0, kOrbitEarthRate).
// Called: greenwich_hour_angle.
#include <cmath>

#include "companion/companion.h"
#include "companion/earth_orientation.h"
#include "companion/orbit_model.h"

namespace scannav {

EarthRotation earth_rotation_at(const EarthOrientation& /*eo*/, int32_t year, int32_t day, double seconds) {
  double angle = 0.0;
  greenwich_hour_angle(year, day + seconds / kOrbitSecondsPerDay, angle);
  const double c = std::cos(angle / kOrbitRadeg), s = std::sin(angle / kOrbitRadeg);
  EarthRotation rot;
  rot.m[0][0] = c;
  rot.m[0][1] = s;
  rot.m[1][0] = -s;
  rot.m[1][1] = c;
  rot.m[2][2] = 1.0;
  rot.omega[2] = kOrbitEarthRate;
  return rot;
}

}  // namespace scannav
