// suncnst: consistency walk of the sun-sensor readings.
//
// Given:    gaclac  int, 1 = GAC (5 lines per frame), else LAC (1)
//           qc      navqc: ss_rate(2), allowed change per scan line of each
//                   reading, reading units
// Given and returned:
//           sunrng  int(2, 3), span of frames of sensor s (-1 = none):
//                   narrowed to its consistent pairs, or cancelled (-1)
//           sunsen  tlm_sensor(3): flag(., 2) of the frames dropped
// Notes: 1. The walk of earcnst (changes within ss_rate x frame gap x lines
//           per frame, gap at most 6 frames): a reading consistent with
//           neither usable neighbour is flagged, but the last usable
//           reading of a span never is, even when it did not pair with its
//           predecessor.
//        2. No usable reading in a span: " SUNCNST: no unflagged sun angle
//           values found", then " for sensor:" with s in 7 columns. No
//           consistent pair: " SUNCNST: no consistent pairs of sun sensor",
//           then " angles were found for sensor:" with s in 7 columns.
//           Either cancels the span.
// Called:   lines_per_frame, sensor_pair_walk
#include "src/attitude/sensors.h"

namespace scannav {

namespace {
constexpr sensor_walk_messages kSunTexts = {
    " SUNCNST: no unflagged sun angle values found", " for sensor:",
    " SUNCNST: no consistent pairs of sun sensor", " angles were found for sensor:"};
}  // namespace

void suncnst(int gaclac, const navqc& qc, sun_spans& sunrng, Array1<tlm_sensor, kSunSensors>& sunsen) {
  const int nper = lines_per_frame(gaclac);
  // Sun sensors keep the last usable reading whatever the walk found for it.
  for (int s = 1; s <= kSunSensors; ++s) sensor_pair_walk(sunsen(s), qc.ss_rate, nper, s, kSunTexts, &sunrng(1, s));
}

}  // namespace scannav
