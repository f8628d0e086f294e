// Telemetry conversion: navigation frames to the processed telemetry record
// tlm and the scene's tilt states and ranges.
//
// Tilt states, as kept in navtlm_storage::tilt_flags and reported in
// tiltblk::range_flag: -1 unusable or unknown; 0, 1, 2 the static states
// (angle 0, navctl tilt_ang1, navctl tilt_ang2); 3 tilt moving.
#ifndef SCANNAV_TELEMETRY_H
#define SCANNAV_TELEMETRY_H

#include <cstdint>

#include "base/array.h"
#include "scannav/records.h"
#include "src/tlm.h"

namespace scannav {

// Storage navtlm keeps between calls (one per workspace).
struct navtlm_storage {
  // (l): tilt state of scan line l of the last scene; entries past nlines
  // keep what an earlier, longer scene left there.
  Array1<int32_t, kMaxLines> tilt_flags{};
  int32_t nlines = 0;  // scan lines of the last scene
  int32_t nper = 1;    // lines per frame: 5 GAC, 1 LAC
  int32_t ntlts = 0;   // tilt ranges of the last scene
};

// Builds tlm from the scene's frames, decodes and cleans the tilt state of
// every scan line and writes the tilt ranges (ntlts, range_flag,
// tilt_range) of tb. gaclac: 1 GAC (first frame's dtype 15), 0 LAC.
// At most kMaxLines lines are converted (nframes is clamped to
// kMaxLines / nper); nframes <= 0 gives an empty scene. See navtlm.cpp.
void navtlm(const nav_frame* frames, int nframes, const navctl& ctl, const gconst& c,
            navtlm_storage& st, int& gaclac, tlm& t, tiltblk& tb);

// Tilt angle (degrees, single precision) from the two tilt-mechanism
// readings a and b, by the geometry of the two-crank linkage.
void conv_tilt(float a, float b, const gconst& c, float& tilt);

}  // namespace scannav

#endif  // SCANNAV_TELEMETRY_H
