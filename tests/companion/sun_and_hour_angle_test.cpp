// Greenwich mean sidereal angle (greenwich_hour_angle, the host entry
// eci2ecef's rotation) against published almanac values and an
// independent computation.
#include <gtest/gtest.h>

#include <cmath>

#include "companion/companion.h"

namespace scannav::test {
namespace {

// Hours, minutes, seconds (of time or of arc) as one decimal value.
constexpr double sexagesimal(double h, double m, double s) { return h + m / 60.0 + s / 3600.0; }

// Difference of two angles in degrees, reduced to [-180, 180).
double angle_diff(double a, double b) {
  const double d = std::fmod(a - b + 540.0, 360.0);
  return d - 180.0;
}

struct HourAngleCase {
  const char* source;
  int32_t year;
  double day;   // day of year + fraction
  double want;  // degrees
  double tol;   // degrees
};

// Meeus, Astronomical Algorithms (2nd ed.), examples 12.a and 12.b: mean
// sidereal time at Greenwich on 1987 April 10 (day 100) at 0h UT is
// 13h10m46.3668s and at 19h21m00s UT is 8h34m57.0896s.
// 2000 January 1 12h UT: by definition of the expression, 18h41m50.54841s.
// 1950 January 1 0h and 2049 December 31 21h36m UT: the IAU 1982 expression
// evaluated independently (a standard astronomy library's gmst82).
const HourAngleCase kHourAngles[] = {
    {"Meeus 12.a", 1987, 100.0, 15.0 * sexagesimal(13, 10, 46.3668), 1e-6},
    {"Meeus 12.b", 1987, 100.0 + sexagesimal(19, 21, 0) / 24.0, 15.0 * sexagesimal(8, 34, 57.0896), 1e-6},
    {"J2000.0", 2000, 1.5, 15.0 * sexagesimal(18, 41, 50.54841), 1e-8},
    {"1950 Jan 1 0h", 1950, 1.0, 100.07568855739738, 1e-8},
    {"2049 Dec 31 21h36m", 2049, 365.9, 64.74717741948189, 1e-8},
};

TEST(GreenwichHourAngle, MatchesPublishedSiderealTimes) {
  for (const auto& c : kHourAngles) {
    double angle = -1.0;
    greenwich_hour_angle(c.year, c.day, angle);
    EXPECT_NEAR(angle, c.want, c.tol) << c.source;
    EXPECT_GE(angle, 0.0) << c.source;
    EXPECT_LT(angle, 360.0) << c.source;
  }
}

TEST(GreenwichHourAngle, CountsTheDayOnAcrossYearEnds) {
  // 1986 has 365 days: its day 365.75 is 1986 December 31 18h, which is also
  // day 0.75 of 1987; day 366.25 of 1987 is 1988 January 1 6h.
  const struct {
    int32_t year_a; double day_a; int32_t year_b; double day_b;
  } pairs[] = {{1986, 365.75, 1987, 0.75}, {1987, 366.25, 1988, 1.25}, {2000, -30.5, 1999, 334.5}};
  for (const auto& p : pairs) {
    double a = 0.0, b = 0.0;
    greenwich_hour_angle(p.year_a, p.day_a, a);
    greenwich_hour_angle(p.year_b, p.day_b, b);
    EXPECT_NEAR(angle_diff(a, b), 0.0, 1e-9) << p.year_a << " day " << p.day_a;
  }
}

TEST(GreenwichHourAngle, NonFiniteDayGivesNaN) {
  double angle = 0.0;
  greenwich_hour_angle(2000, std::nan(""), angle);
  EXPECT_TRUE(std::isnan(angle));
  greenwich_hour_angle(2000, INFINITY, angle);
  EXPECT_TRUE(std::isnan(angle));
}

}  // namespace
}  // namespace scannav::test
