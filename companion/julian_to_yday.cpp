// julian_to_yday: year and day of year of a Julian day number.
//
// Given:    jd     Julian day number (int32)
// Returned: year, yday (1 = 1 January)
// Called:   julian_to_ymd, julian_day
#include "companion/companion.h"

namespace scannav {

void julian_to_yday(int32_t jd, int32_t& year, int32_t& yday) {
  int32_t month = 0;
  int32_t day = 0;
  julian_to_ymd(jd, year, month, day);
  yday = jd - julian_day(year, 1, 1) + 1;
}

}  // namespace scannav
