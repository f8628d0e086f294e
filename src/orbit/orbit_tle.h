// Orbit subsystem, host services: the revolution number from NORAD
// two-line elements (getorbit, selfilnm, dkeplr) and the inertial to
// earth-fixed conversion of a state vector (eci2ecef, ecef).
#ifndef SCANNAV_ORBIT_TLE_H
#define SCANNAV_ORBIT_TLE_H

#include <cstdint>
#include <string_view>

#include "scannav/records.h"

namespace scannav {

// ---- Two-line elements --------------------------------------------------

// Width of a two-line-element text line and of the line outputs of getorbit.
constexpr int kTleLineWidth = 69;
// Length of an element file name buffer (blank padded, no NUL).
constexpr int kTleFileNameLength = 128;
// The spacecraft's NORAD catalogue number when the settings give none
// (their norad_id: exactly five digits).
constexpr int32_t kDefaultNoradId = 99999;

// Revolution number of the spacecraft at (year, day of year, milliseconds
// of day) from the newest element file $NORAD/selDDDYY.dat of the 30 days up
// to that date, for the spacecraft of catalogue number norad_id (the
// settings' norad_id; empty: kDefaultNoradId). status: 0 success; 1 no file, spacecraft not found, file
// unreadable, catalogue-number setting invalid or year outside 1901..2099;
// 2 the element set gives no orbit (mean motion <= 1e-10, eccentricity
// outside [0, 1), epoch day outside [0, 367), or a semi-major axis, period or
// revolution number that is not finite or representable). orbit is 0 unless
// status is 0. line1, line2 (kTleLineWidth characters, blank padded, no NUL)
// receive the last line examined as a line 1 and the line read after it.
void getorbit(int32_t year, int32_t day, int32_t msec, std::string_view norad_id, int32_t& orbit, int32_t& status,
              char line1[kTleLineWidth], char line2[kTleLineWidth]);

// Element file name of a date, "$NORAD/sel" + day of year (3 digits) + year
// (2 digits) + ".dat", blank padded to kTleFileNameLength and expanded by
// expand_env_path. Returns expand_env_path's status (0 success; otherwise
// the name is all blanks and a message names the variable).
int selfilnm(int32_t year, int32_t day, char filenm[kTleFileNameLength]);

// Eccentric anomaly (radians) of mean anomaly m (radians) and eccentricity
// e in [0, 1), reduced modulo 2 pi with the sign of the solution.
double dkeplr(double m, double e);

// ---- Earth-fixed conversion ----------------------------------------------

// Storage kept between calls of eci2ecef: firstcall is 1 until the first
// call has filled the constants.
struct eci2ecef_storage {
  int32_t firstcall = 1;
};

// Earth-fixed state (km, km/s) of an inertial state at a day number (Julian
// day number + fraction of the day since midnight). Fills constants on the
// first call. eci and ecef_state may be the same array.
void eci2ecef(eci2ecef_storage& storage, gconst& constants, double jd, const double eci[6],
              double ecef_state[6]);

// Rotation by the Greenwich hour angle gha (degrees) of an inertial position
// (km) and velocity (km/s), the velocity less omega x the earth-fixed
// position. Outputs may alias inputs.
void ecef(const gconst& constants, double gha, const double pos[3], const double vel[3],
          double pos_ef[3], double vel_ef[3]);

}  // namespace scannav

#endif  // SCANNAV_ORBIT_TLE_H
