// yds2jul: day number of a year, day of year and seconds of day.
//
// Given:    year, doy   int32 (doy counted linearly: 0, negative or beyond
//                       the year's end move into the neighbouring years)
//           sec         double, seconds of day
// Returned: jd          double, Julian day number of the date + sec / 86400
// Called:   julian_day
#include "companion/constants.h"
#include "companion/companion.h"
#include "src/time/time.h"

namespace scannav {

void yds2jul(int32_t year, int32_t doy, double sec, double& jd) {
  jd = julian_day(year, 1, doy) + sec / constants::kSecondsPerDay;
}

}  // namespace scannav
