// yd2ymd: month and day of month of a day of year.
//
// Given:    year, doy (day of year)        int32
// Returned: month (1..12), dom             int32
// Notes:    1. doy <= 31 is January's day doy, passed through unchanged (also
//              when doy <= 0).
//           2. Otherwise month is the smallest m >= 2 with
//              endofmonth(m, leap) >= doy, and dom = doy - endofmonth(m-1).
//           3. A doy beyond the year's end (365 or 366) stops the search at
//              December: month 12, dom counted on past 31. The table is
//              never read past its end.
// Called:   leapchk
#include "src/time/calendar_tables.h"

namespace scannav {

void yd2ymd(int32_t year, int32_t doy, int32_t& month, int32_t& dom) {
  month = 1;
  if (doy <= 31) {
    dom = doy;
    return;
  }
  const int leap = leap_column(year);
  int m = 2;
  while (m < 12 && endofmonth(m, leap) < doy) ++m;
  month = m;
  dom = doy - endofmonth(m - 1, leap);
}

}  // namespace scannav
