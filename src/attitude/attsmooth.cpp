// attsmooth: attitude of every scan line of a scene by the attitude
// smoother (forward filter, backward pass, noises from the data).
//
// Given:    s        SmootherScene: the scene's lines, the preprocessed sun
//                    and horizon measurements and their flags, the on-board
//                    attitude of every frame (degrees) with its flags and
//                    limits (navqc att_lim), the horizon parameters
// Given and returned:
//           blk      navblk(nlines): flag_orb and sun_unit read; att_ang
//                    (degrees) written on every line with flag_orb = 0;
//                    flag_att and flag_qual set to 1 on the lines note 3
//                    names (never cleared)
//           st       the smoother's storage; st.sigma(., l) the smoothed
//                    1-sigma of yaw, roll, pitch (degrees, float), NaN on
//                    the lines not estimated
//           cal      horizon calibration table (earth)
// Returned: nad_bod, nadbodfl  float(3, kMaxLines), int32(kMaxLines): the
//                    nadir measured by the horizon model (body frame) at
//                    the first pass's predicted yaw, and its flag
// Notes: 1. On-board attitude: frame i's yaw, roll, pitch at the frame's
//           first line, when its telemetry flag is 0 and every angle lies
//           within att_lim (limits included).
//        2. Three passes of filter and smoother: the first with the
//           starting noises (attnoise) and the horizon model at the
//           filter's predicted yaw; the second with the noises estimated
//           from the first's residuals, the third with those of the
//           second, both with the first's nadir. (The horizon model taken
//           again at the smoothed yaw changed no RMS error of the navsim
//           passes by 1e-5 degrees and cost 13% of the time.) The noises
//           of the last pass stay in st.noise.
//        3. A line is not to be trusted (flag_att = flag_qual = 1) when the
//           smoothed 1-sigma of yaw, roll or pitch is above
//           kSmoothedSigmaLimit (0.02 degrees), when its yaw is beyond
//           +-6 degrees (kYawLimit), or when its attitude is not finite.
//           A scene without any sun, nadir or on-board measurement keeps
//           the prior (zero attitude, 1 rad 1-sigma): every line flagged.
//        4. The factor (1 + rho) / (1 - rho) of the noise estimation
//           (attnoise) is held at most at the number of lines of the
//           running fit's window for the sun and the nadir values (the
//           errors of a fitted value are correlated over one window, not
//           more: ss_nfpts, es_nfpts frames in GAC, 20 times as many in
//           LAC, sensor_layout), and at 1999 for the on-board angles.
// Called: sensor_layout, lines_per_frame, attnoise, attsmooth_filter,
//         rtsmooth
#include <cmath>
#include <limits>

#include "src/attitude/attitude_driver.h"
#include "src/attitude/sensors.h"
#include "src/attitude/smoother.h"

namespace scannav {

namespace {

constexpr int kPasses = 3;
constexpr double kMaxBoardInflation = 1999.0;  // (1 + rho) / (1 - rho) at rho = 0.999

// Frame of line l's usable on-board attitude, or 0 (note 1).
void board_lines(const SmootherScene& s, smoother_storage& st) {
  for (int l = 1; l <= s.nlines; ++l) st.board(l) = 0;
  const int nper = lines_per_frame(s.gaclac);
  const int nframes = (s.nlines + nper - 1) / nper;
  for (int i = 1; i <= nframes; ++i) {
    if (s.board.flag(i) != 0) continue;
    bool within = true;
    for (int c = 1; c <= 3; ++c) {
      const float v = s.board.val(c, i);
      within = within && v >= s.att_lim[2 * (c - 1)] && v <= s.att_lim[2 * (c - 1) + 1];
    }
    if (within) st.board((i - 1) * nper + 1) = i;
  }
}

// Largest inflation of each noise (note 4): the lines of the running fit's
// window for the sun and the nadir, kMaxBoardInflation for the on-board
// angles (single readings).
void inflation_limits(const SmootherScene& s, smoother_storage& st) {
  const sensor_fit_layout sun = sensor_layout(s.gaclac, s.ctl.ss_nfpts, s.ctl.ss_nskip);
  const sensor_fit_layout ear = sensor_layout(s.gaclac, s.ctl.es_nfpts, s.ctl.es_nskip);
  const double sun_lines = std::fmax(1.0, static_cast<double>(sun.nfpts) * sun.nper);
  const double ear_lines = std::fmax(1.0, static_cast<double>(ear.nfpts) * ear.nper);
  const double limits[kSmoothNoises] = {sun_lines, ear_lines, ear_lines,
                                        kMaxBoardInflation, kMaxBoardInflation, kMaxBoardInflation};
  for (int k = 0; k < kSmoothNoises; ++k) st.max_inflation[k] = limits[k];
}

// att_ang, sigma and the quality flags of line l from its smoothed state.
void finish(const SmootherScene& s, int l, navblk& b, smoother_storage& st) {
  bool poor = false;
  for (int k = 1; k <= 3; ++k) {
    const float a = static_cast<float>(st.xs(k, l) * s.c.radeg);
    const float sg = static_cast<float>(std::sqrt(st.ps(k + kSmoothStates * (k - 1), l)) * s.c.radeg);
    b.att_ang[k - 1] = a;
    st.sigma(k, l) = sg;
    poor = poor || !std::isfinite(a) || !(sg <= kSmoothedSigmaLimit);
  }
  if (poor || !(std::fabs(b.att_ang[0]) <= kYawLimit)) {
    b.flag_att = 1;
    b.flag_qual = 1;
  }
}

}  // namespace

void attsmooth(const SmootherScene& s, navblk* blk, float* nad_bod, int32_t* nadbodfl, smoother_storage& st,
               calcom_storage& cal) {
  board_lines(s, st);
  inflation_limits(s, st);
  attnoise(true, st);
  for (int pass = 1; pass <= kPasses; ++pass) {
    if (pass > 1) attnoise(false, st);
    attsmooth_filter(s, blk, pass == 1, nad_bod, nadbodfl, st, cal);
    rtsmooth(s, blk, st);
  }
  constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
  for (int l = 1; l <= s.nlines; ++l) {
    if (blk[l - 1].flag_orb != 0) {
      for (int k = 1; k <= 3; ++k) st.sigma(k, l) = kNone;
      continue;
    }
    finish(s, l, blk[l - 1], st);
  }
}

}  // namespace scannav
