// leapchk: is the year a leap year?
//
// Given:   year  (int32)
// Returns: true when the two lowest bits of the year are zero (divisible by
//          4); there is no century rule, so 1900 and 2100 are leap years.
#include "src/time/time.h"

namespace scannav {

bool leapchk(int32_t year) { return (year & 3) == 0; }

}  // namespace scannav
