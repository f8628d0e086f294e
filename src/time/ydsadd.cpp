// ydsadd: normalising addition of days and seconds to a time.
//
// Given and returned: year, doy   int32, year and day of year
//                     sec         double, seconds of day
// Given:              days        int32, days to add (any sign and size)
//                     secs        double, seconds to add (any sign and size)
// Notes: 1. J = julian_day(year, 1, doy + days); S = sec + secs;
//           J += trunc(S / 86400); R = S mod 86400 (sign of S); a negative R
//           borrows one day. The new year is that of J and doy counts within it.
//        2. The seconds of the result lie in [0, 86400): a remainder so
//           close below 0 that R + 86400 rounds to 86400 becomes 0 s of the
//           next day.
//        3. A non-finite S, or one beyond +-1e9 days, is outside the
//           calendar: year, doy and sec are left unchanged.
//        4. A result within the same day of the year's first 365 days
//           (0 <= S / 86400 < 1, 1 <= doy + days <= 365, |year| <= 1e6) is
//           year, doy + days and S directly: the conversions of note 1 give
//           exactly that (0 <= S < 86400 there, so R = S), checked for every
//           such year and day.
// Called: julian_day, julian_to_ymd, exact_fmod
#include <cmath>

#include "companion/constants.h"
#include "companion/companion.h"
#include "companion/exact_fmod.h"
#include "src/time/time.h"

namespace scannav {

namespace {
using constants::kSecondsPerDay;
constexpr double kMaxDays = 1e9;  // offsets the calendar can hold
constexpr int64_t kMaxDayCount = 1000000000;
constexpr int64_t kShortYear = 365;        // days every year has
constexpr int32_t kDirectYears = 1000000;  // years of the direct case (note 4)
}  // namespace

void ydsadd(int32_t& year, int32_t& doy, double& sec, int32_t days, double secs) {
  const double s = sec + secs;
  const double q = s / kSecondsPerDay;
  const int64_t d = int64_t{doy} + days;
  if (q >= 0.0 && q < 1.0 && d >= 1 && d <= kShortYear && year >= -kDirectYears && year <= kDirectYears) {
    doy = static_cast<int32_t>(d);  // note 4
    sec = s;
    return;
  }
  const double whole_days = std::trunc(q);
  if (!(std::fabs(whole_days) <= kMaxDays)) return;  // also rejects NaN
  if (d > kMaxDayCount || d < -kMaxDayCount) return;
  int64_t j = julian_day(year, 1, static_cast<int32_t>(d)) + static_cast<int64_t>(whole_days);
  double r = exact_fmod(s, kSecondsPerDay);
  if (r < 0.0) {
    j -= 1;
    r += kSecondsPerDay;
    if (r >= kSecondsPerDay) {  // -tiny + 86400 rounded up
      j += 1;
      r = 0.0;
    }
  }
  int32_t month = 0;
  int32_t dom = 0;
  julian_to_ymd(static_cast<int32_t>(j), year, month, dom);
  doy = static_cast<int32_t>(j - julian_day(year, 1, 1) + 1);
  sec = r;
}

}  // namespace scannav
