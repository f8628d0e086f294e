// Times of the companion orbit layer.
//
// day_difference(year1, day1, year0, day0) -> int32 whole days
// normalize_epoch(year, day, seconds): seconds into [0, 86400), whole days
//   carried into the date (either direction, across year ends); seconds that
//   are not finite or beyond 1e9 in size are left as they are
// Called: julian_day, julian_to_yday.
#include <cmath>

#include "companion/companion.h"
#include "companion/orbit_model.h"

namespace scannav {

namespace {
constexpr double kMaxSeconds = 1.0e9;  // |seconds| normalised (about 31 years)
}  // namespace

int32_t day_difference(int32_t year1, int32_t day1, int32_t year0, int32_t day0) {
  return julian_day(year1, 1, day1) - julian_day(year0, 1, day0);
}

void normalize_epoch(int32_t& year, int32_t& day, double& seconds) {
  if (!(std::fabs(seconds) < kMaxSeconds)) return;  // left for the caller's range check
  double whole = std::floor(seconds / kOrbitSecondsPerDay);
  seconds -= whole * kOrbitSecondsPerDay;
  if (seconds >= kOrbitSecondsPerDay) {  // a tiny negative remainder rounded up
    seconds -= kOrbitSecondsPerDay;
    whole += 1.0;
  }
  const int32_t jd = julian_day(year, 1, day) + static_cast<int32_t>(whole);
  julian_to_yday(jd, year, day);
}

}  // namespace scannav
