// Time subsystem: calendar and time conversions, scan-line times.
//
// Time forms: (year, day of year, seconds of day); (year, month, day of
// month); a day number = Julian day number of the civil date plus the
// fraction of the day since midnight. Leap rule: divisible by 4.
#ifndef SCANNAV_TIME_H
#define SCANNAV_TIME_H

#include <cstdint>

#include "base/array.h"
#include "scannav/records.h"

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

// ---- Scan-line times ----------------------------------------------------

// Working storage of proctim2, kept between calls; capacity 16000 frames.
struct proctim2_storage {
  Array1<int32_t, SCANNAV_MAX_FRAMES> flag;     // (i): year/day of the tag, 0 good, 1 bad
  Array1<int32_t, SCANNAV_MAX_FRAMES> flagsec;  // (i): seconds of the tag, 0 good, 1 bad
  Array1<double, SCANNAV_MAX_FRAMES> timtag;    // (i): tag seconds of day, s (86400 added
                                                //      per midnight crossed in the scene)
  int32_t gaclac;      // 1 GAC, 0 LAC
  int32_t nper;        // scan lines per frame: 5 GAC, 1 LAC
  double tolmult;      // 4.0 GAC, 1.0 LAC; line spacing = tolmult / 6 s
  int32_t daycross;    // 1 once a midnight crossing has been seen
  int32_t crossframe;  // frame after the last crossing seen, 0 if none
  int32_t found;       // 1 when at least two frames have good seconds
};

// One time per scan line (s after line 1) and the scene reference time
// (year, day of year, seconds of day) from the frames' time tags; then the
// clock-shift table (checkshift). status 0 success, -1 failure (message
// printed). time holds 16000 lines.
void proctim2(const nav_frame* frames, int ntim, const navqc& qc, proctim2_storage& st,
              double* time, double timref[3], int& nlines, int& status);

// Adds the known clock offset, if any, of the reference time's day number to
// timref(3), seconds.
void checkshift(double timref[3]);

}  // namespace scannav

#endif  // SCANNAV_TIME_H
