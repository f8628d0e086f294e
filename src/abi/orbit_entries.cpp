// C entries of the two-line-element orbit number (its settings from the
// environment at each call) and the earth-fixed conversion (see scannav.h).
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/paths.h"
#include "scannav/navigator.h"
#include "src/abi/entry.h"
#include "src/orbit/orbit_tle.h"
#include "src/workspace.h"

namespace {

// Copies a kTleLineWidth-character line into a host text of length len:
// cut when shorter, blank padded when longer.
void copy_text(const char* line, char* text, std::size_t len) {
  constexpr auto kWidth = static_cast<std::size_t>(scannav::kTleLineWidth);
  const std::size_t n = len < kWidth ? len : kWidth;
  // No terminating null is written. A 69-character line in an 80-character text gets 11 trailing
  // blanks; in a 60-character text it loses its last 9 characters.
  std::memcpy(text, line, n);
  if (len > n) std::memset(text + n, ' ', len - n);
}

}  // namespace

extern "C" {

void getorbit(const int32_t* year, const int32_t* day, const int32_t* msec, int32_t* orbit,
              int32_t* status, char line1[69], char line2[69]) {
  if (!scannav::all_present(year, day, msec, orbit, status, line1, line2)) {
    if (status != nullptr) *status = 1;
    return;
  }
  *status = 1;
  *orbit = 0;
  std::memset(line1, ' ', scannav::kTleLineWidth);
  std::memset(line2, ' ', scannav::kTleLineWidth);
  const bool done = scannav::guarded("getorbit", [&] {
    // Settings of its own, read now: the entry shares no storage (hosts
    // may call it from any thread).
    const scannav::Settings settings = scannav::settings_from_environment();
    const scannav::ScopedDirectories files(settings.directories);
    scannav::getorbit(*year, *day, *msec, settings.norad_id, *orbit, *status, line1, line2);
  });
  if (!done) {
    *status = SCANNAV_GETORBIT_INTERNAL_ERROR;
    *orbit = 0;
  }
}

// Fortran passes the text lengths as hidden trailing arguments by value.
SCANNAV_API void getorbit_(const int32_t* year, const int32_t* day, const int32_t* msec,
                           int32_t* orbit, int32_t* status, char* line1, char* line2,
                           size_t line1_len, size_t line2_len) {
  char l1[scannav::kTleLineWidth];
  char l2[scannav::kTleLineWidth];
  // getorbit returns before blanking the lines when an argument is missing, and the copies below
  // would then read uninitialised characters.
  std::memset(l1, ' ', sizeof l1);
  std::memset(l2, ' ', sizeof l2);
  // The local lines are never null, so a host that omits a text still gets its orbit number.
  getorbit(year, day, msec, orbit, status, l1, l2);
  if (line1 != nullptr) copy_text(l1, line1, line1_len);
  if (line2 != nullptr) copy_text(l2, line2, line2_len);
}

void eci2ecef(const double* jd, const double eci[6], double ecef[6]) {
  if (!scannav::all_present(jd, eci, ecef)) return;
  double state[6];  // ecef may be eci
  std::copy_n(eci, 6, state);
  // Without the copy above, an in-place call would convert NaN values.
  scannav::reset_reals(ecef, 6);
  scannav::guarded("eci2ecef", [&] {
    // Fetched inside the guard because creating the storage on first use can throw.
    scannav::Workspace& ws = scannav::process_workspace();
    scannav::eci2ecef(ws.earth_fixed, ws.constants, *jd, state, ecef);
  });
}

}  // extern "C"

SCANNAV_FORTRAN_ALIAS(eci2ecef);
