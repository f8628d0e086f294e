// earcnst: consistency walk of the horizon-scanner measurements.
//
// Given:    gaclac   int, 1 = GAC (5 lines per frame), else LAC (1)
//           qc       navqc: es_rate(2), allowed change per scan line of the
//                    width and of the phase, degrees
// Given and returned:
//           earrng   int(2, 2), span of frames of scanner k (-1 = none):
//                    narrowed to its consistent pairs, or cancelled (-1)
//           earthsen tlm_sensor(2): flag(., 2) of the frames dropped
// Notes: 1. Walks the usable frames of each span in order and tests each
//           pair of consecutive ones (width and phase changes within
//           es_rate x frame gap x lines per frame, gap at most 6 frames). A
//           frame consistent with neither its predecessor nor its successor
//           is flagged; so is the last usable frame when it did not pair
//           with its predecessor (also a lone usable frame).
//        2. No usable frame in a span: " EARCNST: no unflagged earth angle
//           values found", then " for sensor:" with k in 7 columns. No
//           consistent pair: " EARCNST: no consistent pairs of earth sensor",
//           then " width, phase were found for sensor:" with k in 7 columns.
//           Either cancels the span.
// Called:   lines_per_frame, sensor_pair_walk
#include "src/attitude/sensors.h"

namespace scannav {

namespace {
constexpr sensor_walk_messages kEarthTexts = {
    " EARCNST: no unflagged earth angle values found", " for sensor:",
    " EARCNST: no consistent pairs of earth sensor", " width, phase were found for sensor:"};
}  // namespace

void earcnst(int gaclac, const navqc& qc, earth_spans& earrng, Array1<tlm_sensor, kEarthSensors>& earthsen) {
  const int nper = lines_per_frame(gaclac);
  for (int k = 1; k <= kEarthSensors; ++k) {
    tlm_sensor& sen = earthsen(k);
    const sensor_walk_end end = sensor_pair_walk(sen, qc.es_rate, nper, k, kEarthTexts, &earrng(1, k));
    // Earth sensors only: a last usable frame that did not pair with its
    // predecessor is dropped as well.
    if (end.last > 0 && !end.paired) sen.flag(end.last, 2) = 1;
  }
}

}  // namespace scannav
