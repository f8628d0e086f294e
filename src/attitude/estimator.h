// Attitude estimator: one extended-Kalman-filter step per scan line, with the
// filter covariance kept between calls.
//
// Conventions as in attitude.h: 3-vectors are float[3]; matrices are
// column-major; angles crossing this interface are degrees, variances
// radians squared.
#ifndef SCANNAV_ESTIMATOR_H
#define SCANNAV_ESTIMATOR_H

#include <cstdint>

#include "base/array.h"
#include "src/attitude/horizon.h"
#include "scannav/records.h"

namespace scannav {

// Orbital rate of the spacecraft, rad/s: the rate at which a momentum-biased
// spacecraft exchanges yaw and roll (the process model of both estimators).
constexpr double kOrbitRate = 0.00106;

// What attdet keeps from one call to the next.
struct attdet_storage {
  // Covariance of the attitude error (yaw, roll, pitch), radians squared;
  // the identity until the first call, reset to it by any call whose time
  // step is 0, otherwise carried from call to call and across scenes.
  Array2<double, 3, 3> p{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  // Flag of the nadir measured by the last call (earth): 0 measured, 1 none.
  int32_t nadbodfl = 1;
};

// attdet: attitude of one scan line, one filter step.
//   blk       navblk, in/out: sun_unit (geocentric unit sun vector,
//             earth-fixed; its polar component is the horizon model's
//             season value) read; att_ang (yaw, roll, pitch, degrees)
//             written.
//   sun_ref   float[3]: unit vector toward the sun seen from the
//             spacecraft, earth-fixed: the reference of the sun measurement.
//   ctl       navctl: nyawmax, yawtol (degrees), prtlvl (> 2: four debug
//             lines), and the horizon-scanner parameters passed to earth.
//   nad_bod   float[3], out: nadir measured by earth, body frame (flag in
//             st.nadbodfl).
//   attxfm    float[9]: earth-fixed to orbital frame of the line.
//   pos, vel  float[3]: earth-fixed position (km), velocity (km/s).
//   wp1, flg1 float[2] (width, phase, degrees) and flag of scanner 1.
//   wp2, flg2 the same for scanner 2.
//   sun_bod   float[3]: measured unit sun vector, body frame; sunbodfl its
//             flag (0 usable).
//   att_prev  float[3], degrees: estimate of the previous line of the pass;
//             may be the same array as blk.att_ang.
//   delta_t   float, seconds: this line's time minus the previous line's
//             (negative backwards); 0 restarts the filter.
//   covar     float[3], out: diagonal of the updated covariance, rad^2.
//   st        filter state kept between calls.
//   c         gconst: radeg (and the constants earth uses).
//   cal       horizon-scanner calibration table (earth, earcal).
void attdet(navblk& blk, const float sun_ref[3], const navctl& ctl, float nad_bod[3], const float attxfm[9], const float pos[3],
            const float vel[3], const float wp1[2], int32_t flg1, const float wp2[2], int32_t flg2,
            const float sun_bod[3], int32_t sunbodfl, const float att_prev[3], float delta_t, float covar[3],
            attdet_storage& st, const gconst& c, calcom_storage& cal);

}  // namespace scannav

#endif  // SCANNAV_ESTIMATOR_H
