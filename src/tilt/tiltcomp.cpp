// tiltcomp: tilt angle and flag of every scan line.
//
// Given:    nlines     int32, scan lines of the scene, 0..16000
//           telemetry  tlm: ntlm, tilt.flag(5, ntlm) (0 static, 2 moving, 1 unusable) and
//                      tilt.val(5, ntlm) (degrees, float) per line slot and frame
//           timref     double(3), scene reference time; not read
//           time       double(nlines), line times, s
//           gaclac     int32, 1 GAC (5 lines per frame), anything else LAC (1 line per frame)
//           qc         navqc; not read
// Work:     work       tiltcomp_storage: fit buffers; fit: runfit3t_storage
// Returned: tiltpr     float(nlines), tilt angle, degrees, within -20..20
//           tiltfl     int32(nlines), 0 angle of a static line, 1 no usable angle, 2 smoothed
// Notes:
//   1. Lines take their slot's state and angle (lines beyond ntlm frames: angle 0, flag 1).
//      Static lines keep their angle. Non-static lines between two static lines of one angle,
//      and unusable lines before the first or after the last static line, take the angle of
//      the static line beside them (flag 0). Lines of a tilt change between static lines of
//      different angles are rate-checked (a moving reading implying more than 1 deg/s against
//      the change or 10 deg/s along it is not used) and take the running cubic fit (window 9,
//      step 2 lines) anchored on the two static lines; moving lines before the first and after
//      the last static line are fitted together with the static lines next to them.
//   2. Fewer than two static lines: "Insufficient static tilt data samples" and " Smoothing
//      attempted", then every line takes a fit over the whole scene.
//   3. A line that takes the fit but gets no fitted value (its range could not be fitted, or
//      no window covered its time) gets flag 1 and keeps its own angle (its moving reading,
//      or 0 when it had none). Fit ranges may be as long as the scene.
//   4. Angles over 20 or under -20 degrees are set to the limit with flag 1; an angle that is
//      not a number is set to 0 with flag 1.
//   5. nlines over 16000: "TILTCOMP: more than 16000 lines, tilt not determined"; lines
//      1..16000 get angle 0 and flag 1 (nothing is written past 16000). nlines < 1: nothing.
// Called:   fndflg, runfit3t, message
#include <algorithm>
#include <cmath>

#include "base/array.h"
#include "base/message.h"
#include "src/smoothing/smoothing.h"
#include "src/tilt/tilt.h"

namespace scannav {

namespace {

constexpr float kTiltLimit = 20.0f;  // degrees
constexpr float kMinRate = -1.0f;    // deg/s along the change (so 1 deg/s against it)
constexpr float kMaxRate = 10.0f;    // deg/s along the change
constexpr int kStatic = 0, kUnusable = 1, kMoving = 2;

class TiltScene {
 public:
  TiltScene(int nlines, const double* time, float* tiltpr, int32_t* tiltfl, tiltcomp_storage& work,
            runfit3t_storage& fit)
      : n_(nlines),
        time_(time, nlines),
        pr_(tiltpr, nlines),
        fl_(tiltfl, nlines),
        w_(work),
        fit_(fit) {}

  void load(const tlm& telemetry, int gaclac);
  void run();

 private:
  int next_static(int from) const {
    int found = -1;
    fndflg(fl_.data(), n_, from, found);
    return found;
  }
  int count_moving(int first, int last) const;
  void release_moving(int first, int last);  // flag 2 -> 0: used by the fit unchecked
  int fit(int a, int b);                     // fits lines a..b; returns runfit3t's status
  void take(int j) {                         // line j takes the last fit
    pr_(j) = w_.tout(j - fit_start_ + 1);
    fl_(j) = kMoving - w_.tfl(j - fit_start_ + 1);
  }
  // Lines first..last take the last fit (use_fit) or the angle and flag of line source.
  void serve(int first, int last, bool use_fit, int source) {
    for (int j = first; j <= last; ++j) {
      if (use_fit) {
        take(j);
      } else {
        pr_(j) = pr_(source);
        fl_(j) = fl_(source);
      }
    }
  }
  void whole_scene();
  void rate_check(int i2, int i3);
  void limit();

  int n_;
  View1<const double> time_;
  View1<float> pr_;
  View1<int32_t> fl_;
  tiltcomp_storage& w_;
  runfit3t_storage& fit_;
  int fit_start_ = 1;  // first line of the last fit range
};

void TiltScene::load(const tlm& telemetry, int gaclac) {
  const int nper = gaclac == 1 ? kSlots : 1;
  for (int l = 1; l <= n_; ++l) {
    pr_(l) = 0.0f;
    fl_(l) = kUnusable;
  }
  const int ntlm = std::clamp(telemetry.ntlm, 0, kMaxFrames);
  for (int i = 1; i <= ntlm; ++i) {
    for (int s = 1; s <= nper; ++s) {
      const int l = (i - 1) * nper + s;
      if (l > n_) return;
      fl_(l) = telemetry.tilt.flag(s, i);
      pr_(l) = telemetry.tilt.val(s, i);
    }
  }
}

int TiltScene::count_moving(int first, int last) const {
  int n = 0;
  for (int l = first; l <= last; ++l) n += fl_(l) == kMoving ? 1 : 0;
  return n;
}

void TiltScene::release_moving(int first, int last) {
  for (int l = first; l <= last; ++l) {
    if (fl_(l) == kMoving) fl_(l) = kStatic;
  }
}

int TiltScene::fit(int a, int b) {
  const int ntilt = b - a + 1;
  // A line the fit gives no value keeps its own angle with fit flag 1, also when the range is
  // refused (runfit3t then writes nothing).
  for (int i = 1; i <= ntilt; ++i) {
    w_.tout(i) = pr_(a + i - 1);
    w_.tfl(i) = 1;
    w_.tdif(i) = 0.0f;
  }
  int iret = 0;
  runfit3t(kTiltFitWindow, kTiltFitStep, w_.tlcl.data(), &pr_(a), ntilt, 1, &fl_(a), 1, &time_(a),
           w_.tdif.data(), w_.tout.data(), w_.tfl.data(), iret, fit_);
  fit_start_ = a;
  return iret;
}

void TiltScene::whole_scene() {
  message("Insufficient static tilt data samples");
  message(" Smoothing attempted");
  release_moving(1, n_);
  fit(1, n_);
  for (int l = 1; l <= n_; ++l) take(l);
}

// Moving lines of the change i2..i3 that imply an implausible rate are left at flag 2 (not
// used by the fit); the others get flag 0. A reading is compared with the previous one
// checked (at first the static line i2); the line before a failed reading is flagged 1 unless
// it had passed itself, as is the last line checked when it failed (or i2 when none was).
void TiltScene::rate_check(int i2, int i3) {
  bool gottwo = false;
  int jp = i2;
  const int sgn = pr_(i3) > pr_(i2) ? 1 : -1;
  for (int j = i2 + 1; j <= i3 - 1; ++j) {
    if (fl_(j) != kMoving) continue;
    if (time_(j) == time_(jp)) {
      fl_(j) = kUnusable;
      continue;
    }
    // Angle difference in single precision, divided in double, rate rounded to single: deg/s.
    const float dang = static_cast<float>(sgn) * (pr_(j) - pr_(jp));
    const float rate = static_cast<float>(static_cast<double>(dang) / (time_(j) - time_(jp)));
    if (kMinRate <= rate && rate <= kMaxRate) {
      fl_(j) = kStatic;
      gottwo = true;
    } else {
      if (!gottwo) fl_(jp) = kUnusable;
      gottwo = false;
    }
    jp = j;
  }
  if (!gottwo) fl_(jp) = kUnusable;
}

void TiltScene::limit() {
  for (int l = 1; l <= n_; ++l) {
    if (pr_(l) > kTiltLimit) {
      pr_(l) = kTiltLimit;
      fl_(l) = kUnusable;
    } else if (pr_(l) < -kTiltLimit) {
      pr_(l) = -kTiltLimit;
      fl_(l) = kUnusable;
    } else if (std::isnan(pr_(l))) {
      pr_(l) = 0.0f;
      fl_(l) = kUnusable;
    }
  }
}

void TiltScene::run() {
  // The first four static lines; with only two, in3 repeats in2 (and in4 = -1).
  int in1 = next_static(1);
  int in2 = in1 == -1 ? -1 : next_static(in1 + 1);
  if (in2 == -1) {
    whole_scene();
    limit();
    return;
  }
  int in3 = next_static(in2 + 1);
  if (in3 == -1) in3 = in2;
  int in4 = next_static(in3 + 1);

  // Head: the lines before in1, and the first gap, from a fit of 1..in3.
  const int n1 = count_moving(1, in1 - 1);
  release_moving(1, in3 - 1);
  int iret = fit(1, in3);
  serve(1, in1 - 1, n1 >= 1 && iret == 0, in1);
  serve(in1 + 1, in2 - 1, pr_(in1) != pr_(in2), in1);

  // Middle: every gap between static lines up to the last three; in4 only grows.
  while (in4 != -1) {
    const bool change = pr_(in3) != pr_(in2);
    if (change) {
      rate_check(in2, in3);
      fit(in2, in3);
    }
    serve(in2 + 1, in3 - 1, change, in2);
    in1 = in2;
    in2 = in3;
    in3 = in4;
    in4 = next_static(in3 + 1);
  }

  // Tail: the last gap and the lines after the last static line, from a fit of in1..nlines.
  const int n2 = count_moving(in3 + 1, n_);
  release_moving(in2, n_);
  iret = fit(in1, n_);
  serve(in2 + 1, in3 - 1, pr_(in2) != pr_(in3), in2);
  serve(in3 + 1, n_, n2 >= 1 && iret == 0, in3);
  limit();
}

}  // namespace

void tiltcomp(int nlines, const tlm& telemetry, const double* /*timref*/, const double* time,
              int gaclac, const navqc& /*qc*/, float* tiltpr, int32_t* tiltfl,
              tiltcomp_storage& work, runfit3t_storage& fit) {
  if (nlines < 1) return;
  if (nlines > kMaxLines) {
    message("TILTCOMP: more than 16000 lines, tilt not determined");
    for (int l = 0; l < kMaxLines; ++l) {
      tiltpr[l] = 0.0f;
      tiltfl[l] = kUnusable;
    }
    return;
  }
  TiltScene scene(nlines, time, tiltpr, tiltfl, work, fit);
  scene.load(telemetry, gaclac);
  scene.run();
}

}  // namespace scannav
