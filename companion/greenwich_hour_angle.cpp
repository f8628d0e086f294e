// greenwich_hour_angle: Greenwich mean sidereal angle at a year and day.
//
// Given:    year   int32   calendar year (1901-2099)
//           day    double  day of year plus the fraction of the day elapsed
//                          (1.0 = 1 January 00:00 UTC, 1.5 = 1 January 12:00);
//                          counted on linearly, so it may be below 1 or past
//                          the year's end (note 2)
// Returned: angle  double  Greenwich mean sidereal angle, degrees, [0, 360)
//
// Notes: 1. IAU 1982 expression of mean sidereal time, with UT1 taken as UTC
//           (|UT1 - UTC| < 0.9 s, so the angle is good to about 0.004 deg):
//             GMST = 24110.54841 s + 8640184.812866 s T + 0.093104 s T^2
//                    - 6.2e-6 s T^3 + 1.002737909350795 UT,
//           written here on the days d since 2000 January 1 12:00 UT
//           (T = d / 36525) as 67310.54841 s + 86400 s d + 8640184.812866 s T
//           + 0.093104 s T^2 - 6.2e-6 s T^3, one second of time = 1/240 deg.
//        2. d is split into a whole number of days n (from julian_day) and a
//           fraction f; the 360 n degrees of the daily term are whole turns and
//           are dropped, so no term exceeds 2e4 degrees and the angle keeps
//           full double precision (about 1e-11 deg).
//        3. A day that is not finite or beyond +-1e6 gives a NaN angle.
//        4. Earth-fixed X = cos(angle) x + sin(angle) y for inertial (x, y).
// Called: julian_day, exact_fmod.
#include <cmath>
#include <limits>

#include "companion/companion.h"
#include "companion/exact_fmod.h"

namespace scannav {

namespace {
constexpr double kSecondsPerDegree = 240.0;        // seconds of time per degree
constexpr double kConstant = 67310.54841 / kSecondsPerDegree;   // at J2000.0, deg
constexpr double kRateT = 8640184.812866 / kSecondsPerDegree;   // deg per century
constexpr double kRateT2 = 0.093104 / kSecondsPerDegree;        // deg per century^2
constexpr double kRateT3 = -6.2e-6 / kSecondsPerDegree;         // deg per century^3
constexpr double kDegreesPerDay = 360.0;            // 86400 s of time per day
constexpr double kDaysPerCentury = 36525.0;
constexpr int32_t kJulianDayJ2000 = 2451545;        // day of 2000 January 1 12:00
constexpr double kMaxDay = 1.0e6;                   // largest |day| accepted
}  // namespace

void greenwich_hour_angle(int32_t year, double day, double& angle) {
  if (!(std::fabs(day) <= kMaxDay)) {
    angle = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  const double whole = std::floor(day);
  // Julian day number of the date: the day that begins at noon of the date,
  // so 00:00 of the date lies half a day before it.
  const int32_t jd = julian_day(year, 1, static_cast<int32_t>(whole));
  const double n = static_cast<double>(jd - kJulianDayJ2000);  // whole days
  const double f = (day - whole) - 0.5;                          // [-0.5, 0.5)
  const double t = (n + f) / kDaysPerCentury;
  const double theta = kConstant + kDegreesPerDay * f + (kRateT + (kRateT2 + kRateT3 * t) * t) * t;
  double a = exact_fmod(theta, 360.0);
  if (a < 0.0) a += 360.0;
  if (a >= 360.0) a -= 360.0;  // a tiny negative remainder rounds up to 360
  angle = a;
}

}  // namespace scannav
