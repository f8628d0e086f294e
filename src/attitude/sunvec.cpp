// sunvec: unit sun vector of each sun sensor, body frame, at its fitted lines.
//
// Given:    procrng   int(2, 3), first and last scan line fitted for sensor
//                     s; procrng(1, s) <= 0: sensor skipped
//           sunproc   per sensor s: val(2, 16000) smoothed readings r1, r2,
//                     flag(16000), 0 = smoothed value at the line
//           ctl       navctl: ss_scale(2, 3), ss_offset(2, 3) (reading
//                     calibration), ss_mat(3, 3, 3) (sensor-frame to body
//                     components)
// Returned: sun_bod3  float(3, 3, 16000): (., s, l) unit vector towards the
//                     sun seen by sensor s at line l, body frame; written
//                     only for the lines of procrng(., s) with flag 0
// Notes:    t_j = r_j ss_scale(j, s) - ss_offset(j, s) are the tangents of
//           the sun's angles from the sensor's first axis towards its
//           second and third axes; the sensor-frame vector is (e, t1 e,
//           t2 e) with e = 1 / sqrt(t1^2 + t2^2 + 1). Single precision.
// Called:   matvec
#include <cmath>

#include "base/array.h"
#include "src/attitude/attitude.h"
#include "src/attitude/sensors.h"

namespace scannav {

void sunvec(const sun_spans& procrng, const sun_smoothed& sunproc, const navctl& ctl, sun_vectors& sun_bod3) {
  const View2<const float> scale(ctl.ss_scale, 2, kSunSensors);
  const View2<const float> offset(ctl.ss_offset, 2, kSunSensors);
  const View3<const float> mat(ctl.ss_mat, 3, 3, kSunSensors);
  for (int s = 1; s <= kSunSensors; ++s) {
    if (procrng(1, s) <= 0) continue;
    const sunproc_sensor& sp = sunproc(s);
    for (int l = procrng(1, s); l <= procrng(2, s); ++l) {
      if (sp.flag(l) != 0) continue;
      const float t1 = sp.val(1, l) * scale(1, s) - offset(1, s);
      const float t2 = sp.val(2, l) * scale(2, s) - offset(2, s);
      const float e = 1.0f / std::sqrt(t1 * t1 + t2 * t2 + 1.0f);
      const float v[3] = {e, t1 * e, t2 * e};
      matvec(mat.slice(s), v, &sun_bod3(1, s, l));
    }
  }
}

}  // namespace scannav
