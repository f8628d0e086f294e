// julian_to_ymd: calendar date of a Julian day number.
//
// Given:    jd     Julian day number (int32)
// Returned: year, month (1..12), day of month
// Notes:    Inverse of julian_day on its calendar (leap rule: divisible by 4),
//           for every Julian day number.
#include "companion/companion.h"
#include "companion/floor_div.h"

namespace scannav {

void julian_to_ymd(int32_t jd, int32_t& year, int32_t& month, int32_t& day) {
  const int64_t z = int64_t{jd} - kJulianDayOffset - 1;        // days since 1 March of year 0
  const int64_t yy = floor_div(4 * z + 3, 1461);                // March-based year
  const int64_t in_year = z - (365 * yy + floor_div(yy, 4));     // 0..365
  const int64_t mp = (5 * in_year + 2) / 153;                    // 0 = March
  day = static_cast<int32_t>(in_year - (153 * mp + 2) / 5 + 1);
  month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int32_t>(yy + (month <= 2 ? 1 : 0));
}

}  // namespace scannav
