// Steps shared by the earth- and sun-sensor preprocessing: fit layout, scene
// capacity check, limit walk, consistency walk, span fit. The two families
// differ only in what their callers do around these steps (the last-reading
// rule of the consistency walk, the widening of a span's end).
//
// sensor_layout
//   Given:    gaclac     int, 1 = GAC (5 lines per frame), else LAC (1)
//             ctl_nfpts  int, fit window of the control file, frames (GAC)
//             ctl_nskip  int, fit step of the control file, frames (GAC)
//   Returned: nfpts, nskip, nper: GAC the control values, 5; LAC 20 times
//             the control values, 1.
//   Notes:    The LAC products are formed in 64 bits and limited to
//             0..16000 frames: the running fit treats a window or step
//             beyond the scene's frames as the scene's length and refuses
//             one below 4 (window) or 1 (step) with its own message, so the
//             limits change no result and no product overflows.
//
// sensor_scene_fits
//   Given:    routine  text, name for the message ("EARCOMP", "SUNCOMP")
//             ntlm     int, frames; nper int, lines per frame
//             nlines   int, scan lines (entries of the time array)
//   Returned: true when 0 <= nlines <= 16000, 0 <= ntlm <= 16000 and
//             ntlm x nper <= nlines (every frame's lines have a time and a
//             place in the line arrays); otherwise false after one message
//             " <ROUTINE>: scene of <ntlm> frames does not fit <nlines>
//             scan lines; not processed".
//
// sensor_limit_walk
//   Given:    lim   float(2, 2), lim(1, j) lowest, lim(2, j) highest
//                   acceptable value of reading j (limits themselves pass)
//             rng   int(2), span of frames; rng(1) = -1: nothing done
//   Given and returned:
//             sen   tlm_sensor: flag(i, 2) set to 1 for every frame i of
//                   the span with flag(i, 2) = 0 and a reading outside its
//                   limits, or without a valid reading (flag(i, 1) set: a sun
//                   sensor that does not see the sun reports a status, not a
//                   direction; its readings inside the span would otherwise
//                   be smoothed as a sun on the boresight). A reading that is
//                   not a number fails the test.
//
// sensor_pair_walk
//   Given:    rate   float(2), allowed change of reading j per scan line
//             nper   int, lines per frame; k int, sensor number
//             texts  the two two-line messages
//   Given and returned:
//             sen    tlm_sensor: flag(., 2) of frames failing both pairs
//             rng    int(2), span: narrowed to the first frame of the first
//                    consistent pair .. the second frame of the last one,
//                    or cancelled (rng(1) = -1) after a message
//   Returned: the last usable frame reached and whether it paired with its
//             predecessor ({-1, false} when the walk did not run).
//   Notes: 1. Consecutive usable frames i1 < i2, gap g = i2 - i1, are
//             consistent when g <= 6 and |val(1, i2) - val(1, i1)| <=
//             rate(1) g nper tolmult and |val(2, i2) - val(2, i1)| <=
//             tolmult (nper (g rate(2))), products in single precision in
//             that order, tolmult = 1. A difference equal to its tolerance
//             is consistent; one that is not a number is not.
//          2. A frame that fails its pair while the frame before it had not
//             paired either is flagged; the next pair starts from the later
//             frame, so the pair around an outlier is never tested.
//          3. Messages: the first line of a pair of texts, then the second
//             followed by k right-aligned in 7 columns.
//
// sensor_span_fit
//   Given:    sen    tlm_sensor: val(2, ntlm), flag(., 2), dt(ntlm) (s)
//             lay    fit layout; time double(nlines), s of every line
//   Given and returned:
//             rng    int(2), span of frames; rng(1) <= 3 becomes 1
//             fitout float(2, 16000), fitflg int32(16000): smoothed
//                    readings and flags of the span's lines (runfit3t)
//   Work:     measlcl float(2 x 16000), fit runfit3t_storage
//   Returned: procrng int(2), first and last line of the span;
//             procrng(1) = -1 (and nothing fitted) when rng(1) < 1.
//   Notes:    A span the running fit refuses (under 4 frames) leaves its
//             lines as they were (flagged by the caller).
//
// Called: fndflg, runfit3t, message, Line
#include <algorithm>
#include <cmath>

#include "base/array.h"
#include "base/message.h"
#include "src/attitude/sensors.h"
#include "src/smoothing/smoothing.h"

namespace scannav {

namespace {

constexpr int kGacLinesPerFrame = 5;
constexpr int kLacLinesPerFrame = 1;
constexpr long kLacFitScale = 20;  // LAC fit window and step, in control-value units
constexpr float kTolmult = 1.0f;   // tolerance multiplier of the consistency walk
constexpr int kMaxGap = 6;         // frames; a longer gap is inconsistent
constexpr int kWidenStart = 3;     // a span starting at this frame or earlier starts at frame 1
constexpr int kQuantities = 2;     // readings per frame

int lac_scaled(int v) {
  return static_cast<int>(std::clamp(kLacFitScale * v, 0L, static_cast<long>(kMaxFrames)));
}

// |b - a| <= tol, false when any of them is not a number.
bool within_rate(float a, float b, float tol) { return std::fabs(b - a) <= tol; }

bool consistent(const tlm_sensor& sen, int i1, int i2, const float rate[2], int nper) {
  const int g = i2 - i1;
  const float gf = static_cast<float>(g);
  const float pf = static_cast<float>(nper);
  const float tol1 = rate[0] * gf * pf * kTolmult;
  const float tol2 = kTolmult * (pf * (gf * rate[1]));
  return g <= kMaxGap && within_rate(sen.val(1, i1), sen.val(1, i2), tol1) &&
         within_rate(sen.val(2, i1), sen.val(2, i2), tol2);
}

void two_line_message(std::string_view first, std::string_view second, int k) {
  message(first);
  Line().text(second).i(k, 7).put();
}

}  // namespace

int lines_per_frame(int gaclac) { return gaclac == 1 ? kGacLinesPerFrame : kLacLinesPerFrame; }

sensor_fit_layout sensor_layout(int gaclac, int ctl_nfpts, int ctl_nskip) {
  if (gaclac == 1) return {ctl_nfpts, ctl_nskip, kGacLinesPerFrame};
  return {lac_scaled(ctl_nfpts), lac_scaled(ctl_nskip), kLacLinesPerFrame};
}

bool sensor_scene_fits(std::string_view routine, int ntlm, int nper, int nlines) {
  const bool fits = nlines >= 0 && nlines <= kMaxLines && ntlm >= 0 && ntlm <= kMaxFrames &&
                    static_cast<long>(ntlm) * nper <= nlines;
  if (!fits) {
    Line()
        .text(" ")
        .text(routine)
        .text(": scene of")
        .item(ntlm)
        .text(" frames does not fit")
        .item(nlines)
        .text(" scan lines; not processed")
        .put();
  }
  return fits;
}

void sensor_limit_walk(tlm_sensor& sen, const float lim[4], const int rng[2]) {
  if (rng[0] == -1) return;
  const View2<const float> L(lim, 2, 2);
  for (int i = rng[0]; i <= rng[1]; ++i) {
    if (sen.flag(i, 2) != 0) continue;
    const float r1 = sen.val(1, i);
    const float r2 = sen.val(2, i);
    const bool inside = r1 >= L(1, 1) && r1 <= L(2, 1) && r2 >= L(1, 2) && r2 <= L(2, 2);
    if (sen.flag(i, 1) != 0 || !inside) sen.flag(i, 2) = 1;
  }
}

sensor_walk_end sensor_pair_walk(tlm_sensor& sen, const float rate[2], int nper, int k,
                                 const sensor_walk_messages& texts, int rng[2]) {
  if (rng[0] == -1) return {-1, false};
  const int32_t* usable = sen.flag.col(2);
  const int nrng = rng[1];
  int i1 = -1;
  fndflg(usable, nrng, rng[0], i1);
  if (i1 < 1) {
    two_line_message(texts.no_values1, texts.no_values2, k);
    rng[0] = -1;
    return {-1, false};
  }
  bool found = false, gottwo = false;
  int j1 = 0, j2 = 0;
  // i1 grows with every pass and stays <= nrng: at most nrng passes.
  for (;;) {
    int i2 = -1;
    fndflg(usable, nrng, i1 + 1, i2);
    if (i2 < 1) break;
    if (consistent(sen, i1, i2, rate, nper)) {
      if (!found) j1 = i1;
      found = true;
      gottwo = true;
      j2 = i2;
    } else {
      if (!gottwo) sen.flag(i1, 2) = 1;
      gottwo = false;
    }
    i1 = i2;
  }
  if (found) {
    rng[0] = std::max(rng[0], j1);
    rng[1] = std::min(rng[1], j2);
  } else {
    two_line_message(texts.no_pairs1, texts.no_pairs2, k);
    rng[0] = -1;
  }
  return {i1, gottwo};
}

void sensor_span_fit(const tlm_sensor& sen, const sensor_fit_layout& lay, const double* time, int rng[2],
                     View2<float> fitout, View1<int32_t> fitflg, float* measlcl, runfit3t_storage& fit,
                     int procrng[2]) {
  if (rng[0] < 1) {
    procrng[0] = -1;
    return;
  }
  if (rng[0] <= kWidenStart) rng[0] = 1;
  const int first = rng[0];
  const int last = rng[1];
  const int numact = last - first + 1;
  procrng[0] = (first - 1) * lay.nper + 1;
  procrng[1] = last * lay.nper;
  int iret = 0;  // not examined: a refused span leaves its lines flagged
  runfit3t(lay.nfpts, lay.nskip, measlcl, &sen.val(1, first), numact, kQuantities, &sen.flag(first, 2), lay.nper,
           time + (procrng[0] - 1), &sen.dt(first), &fitout(1, procrng[0]), &fitflg(procrng[0]), iret, fit);
}

}  // namespace scannav
