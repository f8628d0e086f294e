// suncomp: measured sun direction of every scan line from the sun sensors.
//
// Given:    time      double(nlines), s of every scan line from the scene
//                     reference time
//           nlines    int, scan lines, 0..16000
//           gaclac    int, 1 = GAC (5 lines per frame), else LAC (1)
//           qc        navqc: ss_lim(2, 2), ss_rate(2), reading units
//           ctl       navctl: ss_nfpts, ss_nskip (fit window and step,
//                     frames for GAC; 20 times both for LAC), ss_mat,
//                     ss_scale, ss_offset (see sunvec), prtlvl
// Given and returned:
//           telemetry tlm: ntlm and sunsen(s), s = 1..3: flag(16000, 2)
//                     (column 1 reading valid, column 2 reading usable,
//                     0 = yes; column 2 updated), val(2, 16000) readings,
//                     dt(16000) reading time from the frame's first line (s)
//           st        suncomp_storage: sunrng, procrng, measlcl (reset by
//                     each call); sunproc, sun_bod3 (kept: entries of lines
//                     without a value keep earlier contents)
// Work:     fit       runfit3t_storage
// Returned: sun_bod   float(3, 16000), measured sun direction of line l,
//                     body frame, weighted mean of unit vectors (sunwgt)
//           sunbodfl  int32(16000), 0 valid, 1 no sensor contributed
// Notes: 1. Per sensor: span of frames with data, limit walk (suntol),
//           consistency walk (suncnst), running cubic fit of the span onto
//           its lines; a span starting at frame 3 or earlier is fitted from
//           frame 1, its end is not widened. Then one unit vector per
//           sensor and line (sunvec), combined by weight (sunwgt).
//        2. prtlvl > 2: one free-format line per line l and sensor s:
//           l, sun_bod3(1..3, s, l).
//        3. A scene whose frames do not fit its lines (see
//           sensor_scene_fits) is refused with a message: lines 1..nlines
//           (at most 16000) get sun_bod = 0 and sunbodfl = 1.
// Called:   actrng, suntol, suncnst, sunvec, sunwgt, sensor_layout,
//           sensor_scene_fits, sensor_span_fit, Line
#include <algorithm>

#include "base/array.h"
#include "base/message.h"
#include "src/attitude/sensors.h"
#include "src/smoothing/smoothing.h"

namespace scannav {

namespace {

void print_sensor_vectors(const sun_vectors& sun_bod3, int nlines) {
  for (int l = 1; l <= nlines; ++l) {
    for (int s = 1; s <= kSunSensors; ++s) {
      Line().item(l).item(sun_bod3(1, s, l)).item(sun_bod3(2, s, l)).item(sun_bod3(3, s, l)).put();
    }
  }
}

}  // namespace

void suncomp(tlm& telemetry, const double* time, int nlines, int gaclac, const navqc& qc, const navctl& ctl,
             float* sun_bod, int32_t* sunbodfl, suncomp_storage& st, runfit3t_storage& fit) {
  const int nflag = std::clamp(nlines, 0, kMaxLines);
  for (int s = 1; s <= kSunSensors; ++s) {
    for (int l = 1; l <= nflag; ++l) st.sunproc(s).flag(l) = 1;
  }
  const int ntlm = telemetry.ntlm;
  const sensor_fit_layout lay = sensor_layout(gaclac, ctl.ss_nfpts, ctl.ss_nskip);
  if (!sensor_scene_fits("SUNCOMP", ntlm, lay.nper, nlines)) {
    sunwgt(st.sun_bod3, st.sunproc, nflag, sun_bod, sunbodfl);  // no sensor has a value: all flagged
    return;
  }

  for (int s = 1; s <= kSunSensors; ++s) actrng(ntlm, telemetry.sunsen(s).flag.col(1), &st.sunrng(1, s));
  suntol(telemetry.sunsen, qc, st.sunrng);
  suncnst(gaclac, qc, st.sunrng, telemetry.sunsen);

  for (int s = 1; s <= kSunSensors; ++s) {
    sunproc_sensor& sp = st.sunproc(s);
    sensor_span_fit(telemetry.sunsen(s), lay, time, &st.sunrng(1, s), sp.val.view(), sp.flag.view(),
                    st.measlcl.data(), fit, &st.procrng(1, s));
  }
  sunvec(st.procrng, st.sunproc, ctl, st.sun_bod3);
  if (ctl.prtlvl > 2) print_sensor_vectors(st.sun_bod3, nlines);
  sunwgt(st.sun_bod3, st.sunproc, nlines, sun_bod, sunbodfl);
}

}  // namespace scannav
