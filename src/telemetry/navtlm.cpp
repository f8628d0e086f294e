// navtlm: processed telemetry and tilt states of a scene.
//
// Given:    frames   nav_frame(nframes), the scene's minor frames
//           nframes  int32, number of frames
//           ctl      navctl, uses tilt_ang1, tilt_ang2 (float, degrees)
//           c        gconst, uses radeg (through conv_tilt)
// Returned: gaclac   int32, 1 GAC (first frame's dtype = 15), 0 LAC
//           t        tlm: ntlm; tilt.flag, tilt.val (5, ntlm); att.val
//                    (3, ntlm), att.flag; sunsen(1..3), earthsen(1..2):
//                    flag (ntlm, 2), val (2, ntlm), dt (ntlm) float seconds
//           tb       tiltblk: ntlts, range_flag, tilt_range (tilt is the
//                    driver's)
// Given and returned:
//           st       navtlm_storage: tilt_flags (1..nlines) int32, nlines,
//                    nper, ntlts
// Notes:    1. Capacity: a scene has nframes x nper lines (nper 5 GAC, 1
//              LAC) and the storage holds kMaxLines. The scene driver
//              refuses larger scenes with a status and a message before
//              calling; here nframes is clamped to 0..kMaxLines / nper as a
//              last guard, so nothing is ever written past capacity: only
//              the first kMaxLines / nper frames are converted, tlm.ntlm
//              and nlines count only those. nframes <= 0 reads no frame:
//              gaclac = 0, ntlm = 0, nlines = 0, tb.ntlts = 0.
//           2. Per slot: state from the code 4 b1 + 2 b2 + b3 of the three
//              signed tilt bits (3 -> 0, 6 -> 1, 5 -> 2, 7 with both
//              readings in (48, 225) -> 3 moving with the measured angle,
//              anything else unusable). A slot is also unusable unless its
//              measured angle lies within 0.25 deg of the state's angle;
//              the test is written so that a NaN angle (NaN or out-of-range
//              readings, NaN tilt_ang1/2) fails it.
//           3. Clean-up: a usable state without an equal usable neighbour
//              (the nearest usable line before or after) is rejected; the
//              lines without a state then take that of their usable
//              neighbours (the higher code between two states, so a gap
//              next to a moving tilt is moving).
//           4. A scene with no usable state left after the clean-up keeps
//              every line at -1 and reports one range, lines 1..nlines,
//              with range_flag -1: the tilt is unknown, and no state is
//              invented for it.
//           5. At most 20 ranges: the 20th change prints the message
//              " navtlm: Error: excessive tilt changes." between two empty
//              lines and the 20th range runs to the scene's end. Range
//              entries past ntlts are zeroed.
//           6. conv_tilt depends on the two readings alone; a slot whose
//              readings repeat those of the slot converted before it takes
//              that slot's angle without a new conversion.
// Called:   conv_tilt, message, Line
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "base/message.h"
#include "src/telemetry/telemetry.h"

namespace scannav {

namespace {

constexpr int kMframeDivisor = 128;     // mf = mframe_word / 128
constexpr int kAttitudeFrame = 1;       // minor frame carrying attitude and sensor data
constexpr int kNoTiltRemainder = 2;     // (j + mf - 1) mod 3 = 2: slot without tilt telemetry
constexpr float kReadingLow = 48.0f;    // tilt readings usable strictly inside (48, 225)
constexpr float kReadingHigh = 225.0f;
constexpr float kTiltTolerance = 0.25f; // degrees between measured and state angle
constexpr int kSunValid = 3;            // sun_stat value of a valid sample
constexpr float kPhaseWrap = 180.0f;    // earth phase above this: minus 360, degrees
constexpr int32_t kMsecPerDay = 86400000;
constexpr double kMsecPerSec = 1000.0;
constexpr float kSampleLate = 0.0f;     // sample after the frame time: flagged
constexpr float kSampleEarly = -10.0f;  // sample more than 10 s before: flagged
constexpr int kUnusable = -1;           // tilt state of an unusable or unknown line
constexpr int kMovingState = 3;         // tilt state of a moving tilt

bool reading_in_range(float x) { return x > kReadingLow && x < kReadingHigh; }

// Tilt angles of the readings through conv_tilt, a function of the two
// readings alone: a slot whose readings repeat, bit for bit, those of the
// slot converted before it (a static tilt) takes that slot's angle.
class TiltConversion {
 public:
  explicit TiltConversion(const gconst& c) : c_(c) {}
  float operator()(float a, float b) {
    const uint32_t ka = std::bit_cast<uint32_t>(a);
    const uint32_t kb = std::bit_cast<uint32_t>(b);
    if (!valid_ || ka != a_ || kb != b_) {
      conv_tilt(a, b, c_, tilt_);
      a_ = ka;
      b_ = kb;
      valid_ = true;
    }
    return tilt_;
  }

 private:
  const gconst& c_;
  bool valid_ = false;
  uint32_t a_ = 0;
  uint32_t b_ = 0;
  float tilt_ = 0.0f;
};

// Tilt state of slot j of frame f; sets the slot's tlm angle and flag.
int decode_slot(const nav_frame& f, int j, const navctl& ctl, TiltConversion& conv, float& val,
                int32_t& flag) {
  const float b = nav_frame_tilt_tlm(&f, 1, j);
  const float a = nav_frame_tilt_tlm(&f, 2, j);
  const float ttilt = conv(a, b);
  const int code = 4 * nav_frame_tilt_bits(&f, 1, j) + 2 * nav_frame_tilt_bits(&f, 2, j) +
                   nav_frame_tilt_bits(&f, 3, j);
  int tflag = kUnusable;
  val = 0.0f;
  flag = 1;
  if (code == 3) {
    tflag = 0;
  } else if (code == 6) {
    tflag = 1;
    val = ctl.tilt_ang1;
  } else if (code == 5) {
    tflag = 2;
    val = ctl.tilt_ang2;
  } else if (code == 7 && reading_in_range(a) && reading_in_range(b)) {
    tflag = kMovingState;
    val = ttilt;
  }
  // tlm flag: 0 static state, 2 moving, 1 unusable.
  if (tflag != kUnusable) flag = tflag == kMovingState ? 2 : 0;
  // Written so that NaN fails: implausible or non-finite angles are unusable.
  if (!(std::fabs(ttilt - val) <= kTiltTolerance)) {
    val = 0.0f;
    flag = 1;
    tflag = kUnusable;
  }
  return tflag;
}

// Sample-time check of sensor sample k (1..5) of frame f, frame index i.
void check_sample_time(const nav_frame& f, int k, int i, tlm_sensor& s) {
  const int32_t t = nav_frame_sens_msec(&f, k) % kMsecPerDay;
  // Difference in double (exact for any int32 values), stored as float.
  s.dt(i) = static_cast<float>((static_cast<double>(t) - nav_frame_tag_msec(&f)) / kMsecPerSec);
  s.flag(i, 2) = (s.dt(i) > kSampleLate || s.dt(i) < kSampleEarly) ? 1 : 0;
}

// Attitude and sensor samples of a usable frame with mf = 1.
void fill_frame_data(const nav_frame& f, int i, tlm& t) {
  for (int q = 1; q <= 3; ++q) t.att.val(q, i) = nav_frame_acs_att(&f, q);
  t.att.flag(i) = 0;
  for (int k = 1; k <= kSunSensors; ++k) {
    tlm_sensor& s = t.sunsen(k);
    s.flag(i, 1) = nav_frame_sun_stat(&f, k) == kSunValid ? 0 : 1;
    s.val(1, i) = nav_frame_sun_ang(&f, 1, k);
    s.val(2, i) = nav_frame_sun_ang(&f, 2, k);
    check_sample_time(f, k, i, s);
  }
  for (int k = 1; k <= kEarthSensors; ++k) {
    tlm_sensor& e = t.earthsen(k);
    e.flag(i, 1) = 0;
    e.val(1, i) = nav_frame_earth_pw(&f, 2, k);
    const float phase = nav_frame_earth_pw(&f, 1, k);
    e.val(2, i) = phase > kPhaseWrap ? phase - 360.0f : phase;
    check_sample_time(f, kSunSensors + k, i, e);
  }
}

void clear_sensor(int i, tlm_sensor& s) {
  s.flag(i, 1) = 1;
  s.flag(i, 2) = 1;
  s.val(1, i) = 0.0f;
  s.val(2, i) = 0.0f;
  s.dt(i) = 0.0f;
}

// Per-frame data of an unusable frame or of a frame with mf != 1.
void clear_frame_data(int i, tlm& t) {
  for (int q = 1; q <= 3; ++q) t.att.val(q, i) = 0.0f;
  t.att.flag(i) = 1;
  for (int k = 1; k <= kSunSensors; ++k) clear_sensor(i, t.sunsen(k));
  for (int k = 1; k <= kEarthSensors; ++k) clear_sensor(i, t.earthsen(k));
}

// Frame i: tilt of every slot, then the per-frame data.
void convert_frame(const nav_frame& f, int i, const navctl& ctl, TiltConversion& conv,
                   navtlm_storage& st, tlm& t) {
  const int mf = nav_frame_mframe_word(&f) / kMframeDivisor;
  const bool usable = nav_frame_frmfl(&f) == 0;
  for (int j = 1; j <= st.nper; ++j) {
    int tflag = kUnusable;
    if (usable && (j + mf - 1) % 3 != kNoTiltRemainder) {
      tflag = decode_slot(f, j, ctl, conv, t.tilt.val(j, i), t.tilt.flag(j, i));
    } else {
      t.tilt.flag(j, i) = 1;
      t.tilt.val(j, i) = 0.0f;
    }
    st.tilt_flags((i - 1) * st.nper + j) = tflag;
  }
  if (usable && mf == kAttitudeFrame) {
    fill_frame_data(f, i, t);
  } else {
    clear_frame_data(i, t);
  }
}

// First line from l on with a usable state; nlines + 1 when there is none.
int next_usable(const navtlm_storage& st, int l) {
  while (l <= st.nlines && st.tilt_flags(l) == kUnusable) ++l;
  return l;
}

// Rejects the state of line m, in tilt_flags and in the slot's tlm flag.
void reject(int m, navtlm_storage& st, tlm& t) {
  st.tilt_flags(m) = kUnusable;
  t.tilt.flag((m - 1) % st.nper + 1, (m - 1) / st.nper + 1) = 1;
}

// A usable state survives only next to an equal usable state.
void confirm_states(navtlm_storage& st, tlm& t) {
  int ip = next_usable(st, 1);
  if (ip > st.nlines) return;
  bool gottwo = false;
  for (int l = next_usable(st, ip + 1); l <= st.nlines; l = next_usable(st, l + 1)) {
    if (st.tilt_flags(l) == st.tilt_flags(ip)) {
      gottwo = true;
    } else {
      if (!gottwo) reject(ip, st, t);
      gottwo = false;
    }
    ip = l;
  }
  if (!gottwo) reject(ip, st, t);
}

// Lines without a state take the state of their usable neighbours.
void fill_states(navtlm_storage& st) {
  View1<int32_t> tf = st.tilt_flags.view();
  int ip = next_usable(st, 1);
  if (ip > st.nlines) return;  // no usable state: every line stays -1
  for (int l = 1; l < ip; ++l) tf(l) = tf(ip);
  for (int l = next_usable(st, ip + 1); l <= st.nlines; l = next_usable(st, l + 1)) {
    const int32_t gap = std::max(tf(l), tf(ip));
    for (int m = ip + 1; m < l; ++m) tf(m) = gap;
    ip = l;
  }
  for (int l = ip + 1; l <= st.nlines; ++l) tf(l) = tf(ip);
}

// Ranges of constant state, at most SCANNAV_MAX_TILT_RANGES.
void tilt_ranges(navtlm_storage& st, tiltblk& tb) {
  constexpr int kMaxRanges = SCANNAV_MAX_TILT_RANGES;
  const View1<int32_t> tf = st.tilt_flags.view();
  const View1<int16_t> range_flag(tb.range_flag, kMaxRanges);
  const View2<int16_t> tilt_range(&tb.tilt_range[0][0], 2, kMaxRanges);
  int ntlts = 1;
  range_flag(1) = static_cast<int16_t>(tf(1));
  tilt_range(1, 1) = 1;
  for (int l = 2; l <= st.nlines; ++l) {
    if (tf(l) == tf(l - 1)) continue;
    tilt_range(2, ntlts) = static_cast<int16_t>(l - 1);
    if (ntlts == kMaxRanges) {
      message("");
      Line().text(" navtlm: Error: excessive tilt changes.").put();
      message("");
      break;
    }
    ++ntlts;
    tilt_range(1, ntlts) = static_cast<int16_t>(l);
    range_flag(ntlts) = static_cast<int16_t>(tf(l));
  }
  tilt_range(2, ntlts) = static_cast<int16_t>(st.nlines);
  st.ntlts = ntlts;
  tb.ntlts = ntlts;
}

void clear_ranges(tiltblk& tb) {
  std::fill(std::begin(tb.range_flag), std::end(tb.range_flag), int16_t{0});
  std::fill(&tb.tilt_range[0][0], &tb.tilt_range[0][0] + 2 * SCANNAV_MAX_TILT_RANGES, int16_t{0});
}

}  // namespace

void navtlm(const nav_frame* frames, int nframes, const navctl& ctl, const gconst& c,
            navtlm_storage& st, int& gaclac, tlm& t, tiltblk& tb) {
  st.ntlts = 0;
  gaclac = (nframes > 0 && nav_frame_dtype(&frames[0]) == SCANNAV_DTYPE_GAC) ? 1 : 0;
  st.nper = gaclac == 1 ? kSlots : 1;
  const int nf = std::clamp(nframes, 0, kMaxLines / st.nper);
  t.ntlm = nf;
  st.nlines = nf * st.nper;
  for (int l = 1; l <= st.nlines; ++l) st.tilt_flags(l) = kUnusable;
  TiltConversion conv(c);
  for (int i = 1; i <= nf; ++i) convert_frame(frames[i - 1], i, ctl, conv, st, t);

  clear_ranges(tb);
  tb.ntlts = 0;
  if (st.nlines == 0) return;
  confirm_states(st, t);
  fill_states(st);
  tilt_ranges(st, tb);
}

}  // namespace scannav
