// Tilt: one tilt angle and flag per scan line from the tilt telemetry.
#ifndef SCANNAV_TILT_H
#define SCANNAV_TILT_H

#include <cstdint>

#include "base/array.h"
#include "scannav/records.h"
#include "src/smoothing/smoothing.h"
#include "src/tlm.h"

namespace scannav {

// Running fit of a tilt change: window and step, lines.
constexpr int kTiltFitWindow = 9;
constexpr int kTiltFitStep = 2;

// Fit buffers of tiltcomp, sized for a fit range as long as the scene, so that ranges of
// any length (a whole-scene fit, a long change) are served in one piece. Nothing in them is
// carried from one call to the next.
struct tiltcomp_storage {
  Array1<float, kTiltFitWindow> tlcl;  // one window's fitted angles, degrees
  Array1<float, kMaxLines> tout;       // fitted angle of each line of the range, degrees
  Array1<int32_t, kMaxLines> tfl;      // fit flag of each line of the range, 0 fitted
  Array1<float, kMaxLines> tdif;       // time offsets of the lines handed to the fit, all 0 s
};

// Tilt angle tiltpr(nlines) (float, degrees) and flag tiltfl(nlines) (0 static, 1 no usable
// tilt, 2 moving, smoothed) of every line from tlm's tilt states; time(nlines) line times, s;
// gaclac = 1 for GAC (5 lines per frame), else LAC. timref and navqc are not read.
void tiltcomp(int nlines, const tlm& telemetry, const double timref[3], const double* time,
              int gaclac, const navqc& qc, float* tiltpr, int32_t* tiltfl, tiltcomp_storage& work,
              runfit3t_storage& fit);

}  // namespace scannav

#endif  // SCANNAV_TILT_H
