// earcomp: smoothed horizon-scanner width and phase at every scan line.
//
// Given:    time      double(nlines), s of every scan line from the scene
//                     reference time
//           nlines    int, scan lines, 0..16000
//           gaclac    int, 1 = GAC (5 lines per frame), else LAC (1)
//           qc        navqc: es_lim(2, 2), es_rate(2), degrees
//           ctl       navctl: es_nfpts, es_nskip (fit window and step,
//                     frames for GAC; 20 times both for LAC)
// Given and returned:
//           telemetry tlm: ntlm and earthsen(k), k = 1, 2: flag(16000, 2)
//                     (column 1 frame has data, column 2 measurement usable,
//                     0 = yes; column 2 updated), val(2, 16000) width and
//                     phase (degrees), dt(16000) measurement time from the
//                     frame's first line (s)
// Work:     st        earcomp_storage: earrng, procrng, measlcl
//           fit       runfit3t_storage
// Returned: widphse   float(2, 16000, 2): (1, l, k) width, (2, l, k) phase
//                     of scanner k at line l, degrees; written where fitted
//           widphfl   int32(16000, 2): 0 where widphse(., l, k) holds a
//                     smoothed value, 1 for every other line 1..nlines
// Notes: 1. Per scanner: span of frames with data, limit walk (eartol),
//           consistency walk (earcnst), then the running cubic fit of the
//           span onto its lines. A span starting at frame 3 or earlier is
//           fitted from frame 1, one ending at frame ntlm - 3 or later to
//           frame ntlm.
//        2. A scanner without usable data, or a span too short for the fit,
//           leaves all its lines flagged (messages from earcnst, runfit3t).
//        3. A scene whose frames do not fit its lines (see
//           sensor_scene_fits) is refused with a message: lines 1..nlines
//           (at most 16000) flagged, nothing else read or written.
// Called:   actrng, eartol, earcnst, sensor_layout, sensor_scene_fits,
//           sensor_span_fit
#include <algorithm>

#include "base/array.h"
#include "src/attitude/sensors.h"
#include "src/smoothing/smoothing.h"

namespace scannav {

namespace {
constexpr int kWidenEnd = 3;  // frames: a span ending this close to ntlm is fitted to ntlm
}  // namespace

void earcomp(tlm& telemetry, const double* time, int nlines, int gaclac, const navqc& qc, const navctl& ctl,
             float* widphse, int32_t* widphfl, earcomp_storage& st, runfit3t_storage& fit) {
  const View3<float> wp(widphse, 2, kMaxLines, kEarthSensors);
  const View2<int32_t> wf(widphfl, kMaxLines, kEarthSensors);
  const int nflag = std::clamp(nlines, 0, kMaxLines);
  for (int k = 1; k <= kEarthSensors; ++k) {
    for (int l = 1; l <= nflag; ++l) wf(l, k) = 1;
  }
  const int ntlm = telemetry.ntlm;
  const sensor_fit_layout lay = sensor_layout(gaclac, ctl.es_nfpts, ctl.es_nskip);
  if (!sensor_scene_fits("EARCOMP", ntlm, lay.nper, nlines)) return;

  for (int k = 1; k <= kEarthSensors; ++k) actrng(ntlm, telemetry.earthsen(k).flag.col(1), &st.earrng(1, k));
  eartol(telemetry.earthsen, qc, st.earrng);
  earcnst(gaclac, qc, st.earrng, telemetry.earthsen);

  for (int k = 1; k <= kEarthSensors; ++k) {
    int* rng = &st.earrng(1, k);
    // Earth sensors only: the end of a span is widened too.
    if (rng[0] >= 1 && rng[1] >= ntlm - kWidenEnd) rng[1] = ntlm;
    sensor_span_fit(telemetry.earthsen(k), lay, time, rng, View2<float>(wp.slice(k), 2, kMaxLines),
                    View1<int32_t>(wf.col(k), kMaxLines), st.measlcl.data(), fit, &st.procrng(1, k));
  }
}

}  // namespace scannav
