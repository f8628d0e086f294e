// sctime: year, day of year and milliseconds of a spacecraft time code.
//
// Given:    code  int16(4): w1..w4, signed 16-bit words
// Returned: year, doy, msec   int32
// Notes:    Day count C = w1*8 + w2/128 (truncating division); Julian day
//           number = C + 2449001 (day count 0 is 13 January 1993).
//           msec = ((w2 mod 128)*1024 + w3)*1024 + w4, mod with the sign of
//           w2: the low 7 bits of w2 and the 10-bit words w3, w4 form a
//           27-bit millisecond count.
// Called:   julian_to_yday
#include "companion/companion.h"
#include "src/time/time.h"

namespace scannav {

namespace {
constexpr int32_t kDayCountEpoch = 2449001;  // Julian day number of 13 January 1993
}

void sctime(const int16_t code[4], int32_t& year, int32_t& doy, int32_t& msec) {
  const int32_t w1 = code[0], w2 = code[1], w3 = code[2], w4 = code[3];
  const int32_t count = w1 * 8 + w2 / 128;
  julian_to_yday(count + kDayCountEpoch, year, doy);
  msec = ((w2 % 128) * 1024 + w3) * 1024 + w4;
}

}  // namespace scannav
