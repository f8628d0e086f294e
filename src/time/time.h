// Time subsystem: calendar and time conversions, scan-line times.
//
// Time forms: (year, day of year, seconds of day); (year, month, day of
// month); a day number = Julian day number of the civil date plus the
// fraction of the day since midnight. Leap rule: divisible by 4.
#ifndef SCANNAV_TIME_H
#define SCANNAV_TIME_H

#include <cstdint>

namespace scannav {

// True when year is divisible by 4.
bool leapchk(int32_t year);

// Day of year of (year, month, day of month). month outside 1..12 is
// clamped to 1..12 so that the month table is never read past its end.
void ymd2day(int32_t year, int32_t month, int32_t dom, int32_t& doy);

// Month and day of month of a day of year. doy <= 31 gives January and doy
// itself (also for doy <= 0); a doy beyond the year's end gives December,
// with the day counted on past the 31st.
void yd2ymd(int32_t year, int32_t doy, int32_t& month, int32_t& dom);

// Day number of (year, day of year counted linearly, seconds of day).
void yds2jul(int32_t year, int32_t doy, double sec, double& jd);

// (year, day of year, seconds of day) of a day number.
void jul2yds(double jd, int32_t& year, int32_t& doy, double& sec);

// Normalising addition: (year, doy, sec) + days + secs, seconds of the
// result in [0, 86400), the day of year within the resulting year.
void ydsadd(int32_t& year, int32_t& doy, double& sec, int32_t days, double secs);

// Year, day of year and milliseconds of day of a spacecraft time code.
void sctime(const int16_t code[4], int32_t& year, int32_t& doy, int32_t& msec);

}  // namespace scannav

#endif  // SCANNAV_TIME_H
