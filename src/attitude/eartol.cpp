// eartol: limit walk of the horizon-scanner measurements.
//
// Given:    qc       navqc: es_lim(2, 2), degrees: es_lim(1, 1), es_lim(2, 1)
//                    lowest and highest width, es_lim(1, 2), es_lim(2, 2)
//                    lowest and highest phase (the limits are acceptable)
//           earrng   int(2, 2), span of frames of scanner k; -1 = none
// Given and returned:
//           earthsen tlm_sensor(2): flag(i, 2) set to 1 for every usable
//                    frame i of scanner k's span whose width val(1, i) or
//                    phase val(2, i) lies outside its limits
// Notes:    Flags already set stay set; frames outside a span, and scanners
//           without one, are not touched. A value that is not a number is
//           outside its limits.
// Called:   sensor_limit_walk
#include "src/attitude/sensors.h"

namespace scannav {

void eartol(Array1<tlm_sensor, kEarthSensors>& earthsen, const navqc& qc, const earth_spans& earrng) {
  for (int k = 1; k <= kEarthSensors; ++k) sensor_limit_walk(earthsen(k), qc.es_lim, &earrng(1, k));
}

}  // namespace scannav
