// eci2ecef: earth-fixed state vector of an inertial one at a given time;
// with ecef, the rotation by the Greenwich hour angle.
//
// eci2ecef
//   Given:    jd          double     day number: Julian day number of the
//                                    civil date + fraction of the day since
//                                    midnight
//             eci         double[6]  inertial position (km), velocity (km/s)
//   Returned: ecef_state  double[6]  earth-fixed position (km), velocity (km/s)
//   Given and returned:
//             storage     firstcall: 1 before the first call, then 0
//             constants   gconst, filled by init_constants on the first call
// ecef
//   Given:    constants   gconst: radeg, earth_rate (rad/s)
//             gha         double     Greenwich hour angle, degrees
//             pos, vel    double[3]  inertial position (km), velocity (km/s)
//   Returned: pos_ef, vel_ef double[3] earth-fixed position (km), velocity
//                                    (km/s): the rotated velocity less
//                                    omega x the earth-fixed position
// Notes:
//  1. Outputs may be the same arrays as the inputs: every input is read
//     before an output is written.
//  2. The hour angle comes from greenwich_hour_angle at the year and the day
//     of year plus the fraction of the day given by jul2yds.
// Called: init_constants, jul2yds, greenwich_hour_angle.
#include <cmath>

#include "companion/constants.h"
#include "companion/companion.h"
#include "src/orbit/orbit_tle.h"
#include "src/time/time.h"

namespace scannav {

void ecef(const gconst& constants, double gha, const double pos[3], const double vel[3],
          double pos_ef[3], double vel_ef[3]) {
  const double theta = gha / constants.radeg;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const double w = constants.earth_rate;
  const double x = c * pos[0] + s * pos[1];
  const double y = c * pos[1] - s * pos[0];
  const double z = pos[2];
  const double vx = c * vel[0] + s * vel[1] + w * y;
  const double vy = c * vel[1] - s * vel[0] - w * x;
  const double vz = vel[2];
  pos_ef[0] = x;
  pos_ef[1] = y;
  pos_ef[2] = z;
  vel_ef[0] = vx;
  vel_ef[1] = vy;
  vel_ef[2] = vz;
}

void eci2ecef(eci2ecef_storage& storage, gconst& constants, double jd, const double eci[6],
              double ecef_state[6]) {
  if (storage.firstcall != 0) {
    init_constants(constants);
    storage.firstcall = 0;
  }
  int32_t year = 0;
  int32_t doy = 0;
  double sec = 0.0;
  jul2yds(jd, year, doy, sec);
  double gha = 0.0;
  greenwich_hour_angle(year, doy + sec / constants::kSecondsPerDay, gha);
  ecef(constants, gha, eci, eci + 3, ecef_state, ecef_state + 3);
}

}  // namespace scannav
