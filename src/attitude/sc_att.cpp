// sc_att: screening of the spacecraft-provided attitude and its spread over
// the scan lines.
//
// Given:    gaclac    int32, 1 GAC (5 lines per frame), else LAC (1 line)
//           qc        navqc: att_lim (2, 3) lowest, highest yaw, roll, pitch
//                     (float, degrees); att_rate (3) largest change per scan
//                     line of yaw, roll, pitch (float, degrees)
// Given and returned:
//           t         tlm: ntlm, att.val (3, ntlm) yaw, roll, pitch of every
//                     frame (float, degrees) read; att.flag (ntlm) (0 usable)
//                     read and set to 1 for frames failing a test
// Returned: att_ang   float(3, ntlm * nper), yaw, roll, pitch of every line,
//                     degrees (written only on success)
//           attangfl  int32(ntlm * nper), 0 where att_ang holds a value
//           status    int32, -1 on failure, unchanged on success
// Notes:  1. Limits: a usable frame whose angle c is not within
//            [att_lim(1, c), att_lim(2, c)] is flagged. The limits are valid
//            values; the test is written so that a NaN angle (or a NaN
//            limit) fails it.
//         2. Jumps, over consecutive usable frames i1 < i2: the pair is
//            flagged (both frames) when an angle rises by more than
//            att_rate(c) (i2 - i1) nper tolmult (float; tolmult 4.0 GAC,
//            1.0 LAC). Signed: a fall of any size passes. The next pair
//            starts from i2 whether or not the pair was flagged.
//         3. Failures, each with its message and status -1, att_ang and
//            attangfl untouched: no usable frame after the limits
//            (" SC_ATT: no unflagged S/C based attitude values found"); a
//            single one (" SC_ATT: no consistent pairs of S/C based attitude
//            were        found"); ntlm * nper beyond the 16000 lines of the
//            line arrays (" SC_ATT: more than 16000 lines, attitude not
//            spread", nothing is read or written).
//         4. The jump test may leave fewer than two usable frames after the
//            pair count; fitrng then writes only the frames' own first lines
//            (see fitrng), so a caller wanting every other line defined
//            clears att_ang and attangfl beforehand.
// Called: fndflg, fitrng, message
#include "base/array.h"
#include "src/attitude/attitude.h"
#include "base/message.h"
#include "src/smoothing/smoothing.h"

namespace scannav {

namespace {

constexpr int kAngles = 3;          // yaw, roll, pitch
constexpr float kGacTolmult = 4.0f;
constexpr float kLacTolmult = 1.0f;

// Next usable frame at or after start, 0 when there is none.
int next_usable(const tlm& t, int start) {
  int found = -1;
  fndflg(t.att.flag.data(), t.ntlm, start, found);
  return found < 1 ? 0 : found;
}

// Step 2: flags every usable frame with an angle outside its limits.
void apply_limits(tlm& t, const navqc& qc) {
  const View2<const float> lim(qc.att_lim, 2, kAngles);
  for (int i = 1; i <= t.ntlm; ++i) {
    if (t.att.flag(i) != 0) continue;
    for (int c = 1; c <= kAngles; ++c) {
      const float v = t.att.val(c, i);
      if (!(lim(1, c) <= v && v <= lim(2, c))) t.att.flag(i) = 1;
    }
  }
}

// Step 4: the jump test over the pairs of consecutive usable frames from i1.
// Returns true when at least one pair was seen.
bool apply_jumps(tlm& t, const navqc& qc, int i1, int nper, float tolmult) {
  bool found = false;
  // i2 > i1 on every turn: at most ntlm turns.
  for (int i2 = next_usable(t, i1 + 1); i2 != 0; i1 = i2, i2 = next_usable(t, i1 + 1)) {
    found = true;
    bool jump = false;
    for (int c = 1; c <= kAngles; ++c) {
      const float diff = t.att.val(c, i2) - t.att.val(c, i1);
      const float toldif = qc.att_rate[c - 1] * static_cast<float>(i2 - i1) * static_cast<float>(nper) * tolmult;
      if (diff > toldif) jump = true;
    }
    if (jump) {
      t.att.flag(i1) = 1;
      t.att.flag(i2) = 1;
    }
  }
  return found;
}

}  // namespace

void sc_att(int gaclac, tlm& t, const navqc& qc, float* att_ang, int32_t* attangfl, int& status) {
  const bool gac = gaclac == 1;
  const int nper = gac ? SCANNAV_GAC_LINES_PER_FRAME : 1;
  const float tolmult = gac ? kGacTolmult : kLacTolmult;
  if (static_cast<long>(t.ntlm) * nper > kMaxLines) {
    message(" SC_ATT: more than 16000 lines, attitude not spread");
    status = -1;
    return;
  }
  apply_limits(t, qc);
  const int i1 = next_usable(t, 1);
  if (i1 == 0) {
    message(" SC_ATT: no unflagged S/C based attitude values found");
    status = -1;
    return;
  }
  if (!apply_jumps(t, qc, i1, nper, tolmult)) {
    message(" SC_ATT: no consistent pairs of S/C based attitude were        found");
    status = -1;
    return;
  }
  fitrng(t.att.val.data(), t.ntlm, kAngles, t.att.flag.data(), nper, att_ang, attangfl);
}

}  // namespace scannav
