// julian_day: Julian day number of a calendar date.
//
// Given:  year, month (any integer, carried into the year), day (any
//         integer, counted on linearly from the first of the month).
// Returns the Julian day number (int32) of the day that begins at noon of
//         the date; 1 January 2000 gives 2451545.
// Notes:  1. Leap rule: divisible by 4; it agrees with the Gregorian
//            calendar from 1 March 1900 to 28 February 2100.
//         2. The count runs on a year that starts on 1 March, so that the
//            leap day is the last of its year and the days before each month
//            follow (153 m + 2) / 5.
//         3. With month 1 the day is a day of year; month 0 is December of
//            the year before, so the result steps by one per day across
//            year ends for both.
#include "companion/companion.h"
#include "companion/floor_div.h"

namespace scannav {

int32_t julian_day(int32_t year, int32_t month, int32_t day) {
  const int64_t carried_year = year + floor_div(int64_t{month} - 1, 12);
  const int64_t m = floor_mod(int64_t{month} - 1, 12) + 1;  // 1..12
  const int64_t before_march = m <= 2 ? 1 : 0;
  const int64_t yy = carried_year - before_march;             // March-based year
  const int64_t mp = m + 12 * before_march - 3;               // 0 = March .. 11 = February
  const int64_t days = 365 * yy + floor_div(yy, 4) + (153 * mp + 2) / 5 + day;
  return static_cast<int32_t>(days + kJulianDayOffset);
}

}  // namespace scannav
