// suntol: limit walk of the sun-sensor readings.
//
// Given:    qc      navqc: ss_lim(2, 2), reading units: ss_lim(1, j) lowest
//                   and ss_lim(2, j) highest acceptable value of reading j
//           sunrng  int(2, 3), span of frames of sensor s; -1 = none
// Given and returned:
//           sunsen  tlm_sensor(3): flag(i, 2) set to 1 for every usable
//                   frame i of sensor s's span with a reading val(j, i)
//                   outside its limits, or whose sensor reported no valid
//                   reading (flag(i, 1) set: a frame in a stretch without
//                   sun between two sunlit stretches of one span)
// Notes:    Flags already set stay set; frames outside a span, and sensors
//           without one, are not touched. A value that is not a number is
//           outside its limits.
// Called:   sensor_limit_walk
#include "src/attitude/sensors.h"

namespace scannav {

void suntol(Array1<tlm_sensor, kSunSensors>& sunsen, const navqc& qc, const sun_spans& sunrng) {
  for (int s = 1; s <= kSunSensors; ++s) sensor_limit_walk(sunsen(s), qc.ss_lim, &sunrng(1, s));
}

}  // namespace scannav
