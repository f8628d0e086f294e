// ymd2day: day of year of a calendar date.
//
// Given:    year, month (1..12), dom (day of month)   int32
// Returned: doy = dom + startofmonth(month, leap)      int32
// Notes:    A month outside 1..12 is clamped to 1..12 (never a read past
//           the table); the day of month is not checked.
// Called:   leapchk
#include <algorithm>

#include "src/time/calendar_tables.h"

namespace scannav {

void ymd2day(int32_t year, int32_t month, int32_t dom, int32_t& doy) {
  const int m = std::clamp(month, 1, 12);
  doy = dom + startofmonth(m, leap_column(year));
}

}  // namespace scannav
