/*
 * scannav host entries: the C ABI.
 *
 * Every argument is passed by pointer, in the documented order. Types:
 * int32_t (integer), int16_t, int8_t (1-byte integer and logical), float
 * (real 4), double (real 8). Text arguments are blank-padded fixed-width
 * buffers without a terminating NUL.
 *
 * Each entry is also exported with a trailing underscore (sctime_, ...), so a
 * host compiled with gfortran links to it directly; text arguments of those
 * aliases take their hidden lengths at the end, as gfortran passes them.
 *
 * No entry throws or aborts on bad input; entries without a status argument
 * document what they do with values outside their domain.
 *
 * The library is not reentrant: the C entries share one process-wide working
 * storage and must be called from one thread at a time.
 */
#ifndef SCANNAV_SCANNAV_H
#define SCANNAV_SCANNAV_H

#include <stddef.h>
#include <stdint.h>

#include "scannav/records.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define SCANNAV_API __attribute__((visibility("default")))
#else
#define SCANNAV_API
#endif

/* ---- Calendar and time conversions ------------------------------------
 * Leap rule: a year divisible by 4 is a leap year (no century rule).
 * Day of year 1 = 1 January. A day number is the Julian day number of the
 * civil date plus the fraction of the day since midnight (seconds / 86400).
 */

/* True (1) when year is divisible by 4, else 0. */
SCANNAV_API int8_t leapchk(const int32_t* year);

/* Day of year of a date. month outside 1..12 is clamped to 1..12 (the day
 * of month is not checked and counts on linearly). */
SCANNAV_API void ymd2day(const int32_t* year, const int32_t* month, const int32_t* dom,
                         int32_t* doy);

/* Month and day of month of a day of year. A day of year <= 31 is returned
 * as January's day unchanged (also when <= 0); one beyond the year's end
 * (365 or 366) is taken as December's day, counted on past the 31st. */
SCANNAV_API void yd2ymd(const int32_t* year, const int32_t* doy, int32_t* month, int32_t* dom);

/* Day number of year, day of year (any integer, counted on linearly) and
 * seconds of day. */
SCANNAV_API void yds2jul(const int32_t* year, const int32_t* doy, const double* sec, double* jd);

/* Year, day of year and seconds of day of a day number. */
SCANNAV_API void jul2yds(const double* jd, int32_t* year, int32_t* doy, double* sec);

/* Adds days and seconds (either may be negative or of any size) to year,
 * day of year and seconds of day, in place; the result has seconds in
 * [0, 86400) and the day of year counted within the resulting year. */
SCANNAV_API void ydsadd(int32_t* year, int32_t* doy, double* sec, const int32_t* days,
                        const double* secs);

/* Year, day of year and milliseconds of day of the spacecraft's four-word
 * time code: day count w1*8 + w2/128 from 13 January 1993, milliseconds from
 * the low 7 bits of w2 and the 10-bit words w3 and w4. */
SCANNAV_API void sctime(const int16_t code[4], int32_t* year, int32_t* doy, int32_t* msec);

/* ---- Orbit number from NORAD two-line elements -----------------------
 * Element files: $NORAD/selDDDYY.dat (NORAD names the directory; DDD the
 * day of year, three digits; YY the year less 1900 up to 1999, less 2000
 * from 2000 on), text lines of up to 69 characters in the two-line element
 * format. The spacecraft's set is the one whose catalogue number (line 1,
 * columns 3-7) equals the setting SCANNAV_NORAD_ID: exactly five digits
 * (leading zeros allowed); when the variable is not set, 99999 is used.
 */

/* Revolution (orbit) number at a time.
 *   year    year, 1901..2099
 *   day     day of year
 *   msec    milliseconds of day
 *   orbit   out: revolution number (truncated toward zero); 0 unless
 *           status is 0
 *   status  out: 0 success;
 *           1 no element file dated within the 30 days up to the requested
 *             day, the spacecraft not in the file, the file unreadable (a
 *             line longer than 69 characters, a truncated line or a field
 *             that cannot be read in any element set), SCANNAV_NORAD_ID not
 *             five digits, or the year outside 1901..2099;
 *           2 the element set gives no orbit: mean motion <= 1e-10 rev/day,
 *             eccentricity outside [0, 1), epoch day outside [0, 367) or a
 *             period or count that is not a finite positive number
 *   line1   out: 69 characters, blank padded, no NUL: the last line examined
 *           as the first line of a set (the spacecraft's on success)
 *   line2   out: 69 characters: the line read after it
 * Messages on standard output say which failure occurred. The newest file
 * of the 30 days is used; days before 1 January continue from 31 December
 * of the year before (day 366 in a year divisible by 4). */
SCANNAV_API void getorbit(const int32_t* year, const int32_t* day, const int32_t* msec,
                          int32_t* orbit, int32_t* status, char line1[69], char line2[69]);

/* The gfortran form of getorbit: line1_len and line2_len are the hidden
 * lengths of the two texts; each text receives the 69 characters, cut to its
 * length or blank padded beyond 69. */
SCANNAV_API void getorbit_(const int32_t* year, const int32_t* day, const int32_t* msec,
                           int32_t* orbit, int32_t* status, char* line1, char* line2,
                           size_t line1_len, size_t line2_len);

/* ---- Earth-fixed conversion ---------------------------------------------- */

/* Earth-fixed state of an inertial state vector.
 *   jd    day number: Julian day number of the civil date plus the fraction
 *         of the day since midnight (2451545.5 = 1 January 2000, 12:00 UTC)
 *   eci   inertial position x, y, z (km) and velocity (km/s)
 *   ecef  out: earth-fixed position (km) and velocity (km/s), rotated by the
 *         Greenwich mean sidereal angle (UT1 taken as UTC); the velocity
 *         includes -omega x r of the earth's rotation (7.29211585e-5 rad/s)
 * eci and ecef may be the same array. The first call also fills the
 * library's constants. */
SCANNAV_API void eci2ecef(const double* jd, const double eci[6], double ecef[6]);

/* ---- Matrix helpers ---------------------------------------------------- */

/* b = transpose of the 3 x 3 matrix a (column-major). a and b must not
 * overlap. */
SCANNAV_API void xpose(const float a[9], float b[9]);

/* Earth-sun distance, astronomical units, at day of year iday and hours of
 * day. */
SCANNAV_API double earthsundist(const int32_t* iday, const double* hours);

#ifdef __cplusplus
}
#endif

#endif /* SCANNAV_SCANNAV_H */
