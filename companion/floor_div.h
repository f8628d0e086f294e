// Floor division and modulo of integers (the quotient rounded toward minus
// infinity, the remainder with the sign of the divisor), for calendar
// arithmetic across negative counts.
#ifndef SCANNAV_FLOOR_DIV_H
#define SCANNAV_FLOOR_DIV_H

#include <cstdint>

namespace scannav {

constexpr int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr int64_t floor_mod(int64_t a, int64_t b) { return a - b * floor_div(a, b); }

// Julian day number minus the count of days of the March-based calendar
// below (day 1 = 1 March of year 0 under the divisible-by-4 leap rule); it
// makes 1 January 2000 day 2451545.
constexpr int64_t kJulianDayOffset = 1721104;

}  // namespace scannav

#endif  // SCANNAV_FLOOR_DIV_H
