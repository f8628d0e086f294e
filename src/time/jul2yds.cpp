// jul2yds: year, day of year and seconds of day of a day number.
//
// Given:    jd    double, Julian day number + fraction of the day since midnight
// Returned: year, doy   int32
//           sec         double, (jd modulo 1, sign of jd) * 86400
// Called:   julian_to_ymd, ymd2day
#include <cmath>

#include "companion/constants.h"
#include "companion/companion.h"
#include "src/time/time.h"

namespace scannav {

void jul2yds(double jd, int32_t& year, int32_t& doy, double& sec) {
  const auto j = static_cast<int32_t>(jd);  // truncation toward zero
  int32_t month = 0;
  int32_t dom = 0;
  julian_to_ymd(j, year, month, dom);
  ymd2day(year, month, dom, doy);
  sec = std::fmod(jd, 1.0) * constants::kSecondsPerDay;
}

}  // namespace scannav
