// Attitude determination driver: the attitude of every scan line of a scene
// from the sun sensors and horizon scanners, by a forward-backward pass of
// the attitude filter, and the attitude words of the navigation blocks.
//
// Conventions: per-line arrays are flat, column-major, with the line
// capacity kMaxLines as their line dimension where they are kept here, and
// the scene's nlines where they belong to the caller (pos, vel, attxfm,
// time, navblk, tiltpr, tiltfl). Angles are degrees, variances radians
// squared, flags 0 usable and anything else flagged.
#ifndef SCANNAV_ATTITUDE_DRIVER_H
#define SCANNAV_ATTITUDE_DRIVER_H

#include <cstdint>

#include "base/array.h"
#include "companion/earth_orientation.h"
#include "src/attitude/estimator.h"
#include "src/attitude/horizon.h"
#include "src/attitude/sensors.h"
#include "scannav/records.h"
#include "src/attitude/smoother.h"
#include "src/smoothing/smoothing.h"
#include "src/tilt/tilt.h"
#include "src/tlm.h"

namespace scannav {

// Storage of attcmp, kept between calls; each scene overwrites what it uses.
struct attcmp_storage {
  Array2<float, 3, kMaxLines> sun_bod{};                 // (c, l): measured sun, body frame (suncomp)
  Array1<int32_t, kMaxLines> sunbodfl{};                 // (l): 1 no sun measurement
  Array2<float, 3, kMaxLines> nad_bod{};                 // (c, l): measured nadir, body frame (last estimate)
  Array1<int32_t, kMaxLines> nadbodfl{};                 // (l): 1 neither scanner usable (nad_bod.out)
  Array3<float, 2, kMaxLines, kEarthSensors> widphse{};  // (1|2, l, k): width, phase, degrees (earcomp)
  Array2<int32_t, kMaxLines, kEarthSensors> widphfl{};   // (l, k): 0 smoothed value available
  Array2<float, 3, kMaxLines> covpass1{};                // (c, l): forward, then merged variances, rad^2
  int32_t first = 0;     // 1 until the forward pass has estimated its first line
  float delta_t = 0.0f;  // time step of the filter, s (negative backwards)
  float att_prev[3]{};   // estimate of the previous estimated line of the pass, degrees
  float covar[3]{};      // variances returned by the last attdet call, rad^2
  navblk navblk1{};      // block of the backward pass (sun_unit in, att_ang out)
  int32_t year = 0;      // date of the current line: year, day of year, seconds of day
  int32_t day = 0;
  double sec = 0.0;
  int32_t delday = 0;  // days added to the reference date: always 0
  double rs = 0.0;     // earth-sun distance of the current line from sun_position, AU
  Array2<float, 3, kMaxLines> sun_seen{};  // (c, l): unit sun vector seen from the spacecraft, earth-fixed
};

// The pieces of the workspace that the attitude stage works with.
struct attcmp_pieces {
  attcmp_storage& att;      // this stage's kept arrays
  suncomp_storage& sun;     // sun sensor preprocessing
  earcomp_storage& ear;     // earth sensor preprocessing
  tiltcomp_storage& tilt;   // tilt fit buffers
  runfit3t_storage& fit;    // running cubic fit windows
  attdet_storage& filter;   // attitude filter state (covariance)
  calcom_storage& calcom;   // horizon-scanner calibration table
  const gconst& constants;  // radeg, re, omfsq, earth_rate
  const EarthOrientation& earth;  // the pass's earth orientation (sun_position)
  smoother_storage* smoother = nullptr;  // storage of the attitude smoother (estimator 1)
  int32_t estimator = SCANNAV_ATTITUDE_DESCRIBED;  // SCANNAV_ATTITUDE_DESCRIBED or _SMOOTHER
};

// Yaw magnitude above which a line's attitude is of degraded quality, degrees.
constexpr float kYawLimit = 6.0f;
// Yaw variance from which a line's attitude is of degraded quality, rad^2.
constexpr float kYawVarianceLimit = 1e-6f;

// Attitude of every scan line 1..nlines from the sensors: fills navblk
// words 4-27, sets flag_sun, flag_earth, flag_att, flag_qual, flag_nav to 1
// where they apply and overwrites flag_tilt with the tilt flag; tiltpr
// (degrees) and tiltfl receive the tilt of every line. With prtlvl > 1 it
// writes sun_bod.out and nad_bod.out to the working directory.
void attcmp(int nlines, int gaclac, tlm& telemetry, const float* pos, const float* vel, const double timref[3],
            const double* time, const navctl& ctl, const navqc& qc, const float* attxfm, navblk* blk,
            float* tiltpr, int32_t* tiltfl, const attcmp_pieces& w);

}  // namespace scannav

#endif  // SCANNAV_ATTITUDE_DRIVER_H
