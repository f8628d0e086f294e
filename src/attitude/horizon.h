// Horizon-scanner model: the measured nadir direction of one scan line from
// the widths and phases of the two horizon scanners, and the crossing-angle
// calibration table behind it.
//
// Conventions as in attitude.h: 3-vectors are float[3]; matrices are
// column-major float; angles crossing these interfaces are degrees.
#ifndef SCANNAV_HORIZON_H
#define SCANNAV_HORIZON_H

#include <cstdint>

#include "base/array.h"
#include "scannav/records.h"

namespace scannav {

// Number of records (table points) of the calibration file hs_cal.dat.
constexpr int kCalPoints = 541;

// The horizon-scanner calibration table, loaded once per workspace from
// "$NAVCTL/hs_cal.dat" by the first earcal call and kept afterwards.
struct calcom_storage {
  // (j, k): calibrated crossing angle at table point j for crossing k
  // (1, 2 scanner 1; 3, 4 scanner 2), degrees.
  Array2<float, kCalPoints, 4> calval{};
  // (j): raw crossing angle of table point j, degrees; ascending.
  Array1<float, kCalPoints> calraw{};
  // 1: the table must be read at the next earcal call; 0: done (loaded or
  // failed, see calbad). Never set back to 1: there is no reload.
  int32_t calload = 1;
  // 0: the table is usable; 1: the file could not be opened or read (the
  // message naming the file and the fault has been printed once); every
  // later earcal call then reports the table as unusable.
  int32_t calbad = 0;
};

// earcal: calibrated crossing angles by cubic Lagrange interpolation in the
// table (extrapolated below calraw(2) and above calraw(540)).
//   xang1  float[4], in/out, degrees: raw crossing angles 1..4; a negative
//          angle is replaced by the angle + 360 (the only change made).
//   xang   float[4], out, degrees: calibrated crossing angles.
//   cal    the calibration table; loaded on the first call.
//   Returns 0 when xang holds calibrated angles; 1 when the table is
//   unusable (file missing, unreadable, short or malformed): xang is then a
//   copy of xang1 and must not be taken as calibrated.
int earcal(float xang1[4], float xang[4], calcom_storage& cal);

// earth: measured nadir direction of one scan line in spacecraft-body
// coordinates, from the two horizon scanners' crossings of a seasonal horizon
// ellipsoid.
//   pos     float[3], km: spacecraft position, earth-fixed.
//   vel     float[3], km/s: spacecraft velocity, earth-fixed (relative to
//           the rotating earth; the model adds earth rotation itself).
//   wp1     float[2], degrees: smoothed width (wp1[0]) and phase (wp1[1]) of
//           scanner 1 for the line (widphse(1..2, line, 1)).
//   flg1    int32: 0 when wp1 is usable, anything else when not
//           (widphfl(line, 1)).
//   wp2     float[2], degrees: width and phase of scanner 2.
//   flg2    int32: flag of scanner 2.
//   yawest  float, degrees: current yaw estimate.
//   ctl     navctl: es_mat (3, 3, 2) scanner-to-body mounting matrices,
//           es_cone(2) cone half angles (degrees), es_bias(2, 2) crossing
//           biases (degrees; (k, 1) first, (k, 2) second crossing of
//           scanner k), prtlvl (> 2: one debug line per crossing).
//   nad     float[3], out: measured nadir unit vector, body frame; (0, 0, 0)
//           when flag is 1.
//   flag    int32, out: 0 measured; 1 no nadir measurement for the line
//           (neither scanner usable, the calibration table unusable, or no
//           real solution of the geometry for any usable scanner).
//   sunz    float: third (polar-axis) component of the line's unit sun
//           vector, earth-fixed (sine of the solar declination).
//   c       gconst: radeg, re (km), earth_rate (rad/s).
//   cal     calibration table (earcal); loaded on the first call that has a
//           usable scanner.
// Computation in single precision with the documented double steps; a
// scanner whose geometry has no real solution for the line is treated as
// unusable for that line. Keeps nothing between calls but the table.
void earth(const float pos[3], const float vel[3], const float wp1[2], int32_t flg1, const float wp2[2],
           int32_t flg2, float yawest, const navctl& ctl, float nad[3], int32_t& flag, float sunz, const gconst& c,
           calcom_storage& cal);

}  // namespace scannav

#endif  // SCANNAV_HORIZON_H
