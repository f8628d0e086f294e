// Greenwich mean sidereal angle and the earth-fixed sun vector against
// published almanac values and an independent computation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "companion/companion.h"

namespace scannav::test {
namespace {

constexpr double kRad = std::numbers::pi / 180.0;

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

struct SunCase {
  const char* source;
  int32_t year;
  int32_t day;
  double seconds;
  double ra;        // apparent right ascension, degrees
  double dec;       // apparent declination, degrees
  double distance;  // AU; 0 = not checked
};

// Right ascension and declination recovered from the earth-fixed vector by
// turning it back through the hour angle: x = cos(g) X - sin(g) Y,
// y = sin(g) X + cos(g) Y.
void sun_ra_dec(const SunCase& c, double& ra, double& dec, double& distance, double& norm) {
  float sun[3] = {0.0f, 0.0f, 0.0f};
  sun_position(c.year, c.day, c.seconds, sun, distance);
  double g = 0.0;
  greenwich_hour_angle(c.year, c.day + c.seconds / 86400.0, g);
  const double cg = std::cos(g * kRad), sg = std::sin(g * kRad);
  const double x = cg * sun[0] - sg * sun[1];
  const double y = sg * sun[0] + cg * sun[1];
  ra = std::atan2(y, x) / kRad;
  dec = std::asin(sun[2]) / kRad;
  norm = std::sqrt(double{sun[0]} * sun[0] + double{sun[1]} * sun[1] + double{sun[2]} * sun[2]);
}

// Meeus, Astronomical Algorithms (2nd ed.), example 25.b: 1992 October 13.0
// TD (day 287; 0h UT is 59 s earlier, which moves the sun by 0.001 deg):
// apparent RA 13h13m30.749s, dec -7 47' 01.74", distance 0.99760775 AU.
// Equinoxes and solstices of 2000 (US Naval Observatory, Earth's seasons):
// March 20 07:35, June 21 01:48, September 22 17:27, December 21 13:37 UT,
// where the apparent longitude is 0, 90, 180, 270 deg: RA 0, 90, 180, 270 and
// dec 0 or +-23.4380 (true obliquity of date; checked independently).
// Perihelion 2000 January 3 05h, aphelion 2000 July 4 00h (US Naval
// Observatory): distances and directions there, and at 1955 August 5 6h
// and 2045 February 17 15h UT, computed independently from
// a full planetary theory with aberration and IAU 2006/2000A precession-
// nutation (a standard astronomy library).
const SunCase kSuns[] = {
    {"Meeus 25.b", 1992, 287, 0.0, 15.0 * sexagesimal(13, 13, 30.749), -sexagesimal(7, 47, 1.74), 0.99760775},
    {"2000 March equinox", 2000, 80, 7 * 3600.0 + 35 * 60.0, 0.0, 0.0, 0.0},
    {"2000 June solstice", 2000, 173, 1 * 3600.0 + 48 * 60.0, 90.0, 23.4380, 0.0},
    {"2000 September equinox", 2000, 266, 17 * 3600.0 + 27 * 60.0, 180.0, 0.0, 0.0},
    {"2000 December solstice", 2000, 356, 13 * 3600.0 + 37 * 60.0, 270.0, -23.4380, 0.0},
    {"2000 perihelion", 2000, 3, 5 * 3600.0, 283.16318, -22.88580, 0.98332},
    {"2000 aphelion", 2000, 186, 0.0, 103.39881, 22.86642, 1.01674},
    {"1955 August 5 6h", 1955, 217, 6 * 3600.0, 134.51676, 17.18300, 1.01441},
    {"2045 February 17 15h", 2045, 48, 15 * 3600.0, 331.47072, -11.69684, 0.98822},
};

TEST(SunPosition, MatchesPublishedDirectionsAndDistances) {
  constexpr double kTolAngle = 0.01;      // deg
  constexpr double kTolDistance = 1e-4;   // AU
  for (const auto& c : kSuns) {
    double ra = 0.0, dec = 0.0, distance = 0.0, norm = 0.0;
    sun_ra_dec(c, ra, dec, distance, norm);
    EXPECT_NEAR(angle_diff(ra, c.ra), 0.0, kTolAngle) << c.source << " ra " << ra;
    EXPECT_NEAR(dec, c.dec, kTolAngle) << c.source;
    if (c.distance != 0.0) {
      EXPECT_NEAR(distance, c.distance, kTolDistance) << c.source;
    }
    EXPECT_NEAR(norm, 1.0, 2e-7) << c.source;
  }
}

TEST(SunPosition, CountsDaysAndSecondsOnLinearly) {
  // 1999 has 365 days: day 366 of 1999 is 2000 January 1; 86400 + 3600 s of
  // day 79 of 2000 is day 80 at 1h.
  float a[3], b[3];
  double ra = 0.0, rb = 0.0;
  sun_position(1999, 366, 43200.0, a, ra);
  sun_position(2000, 1, 43200.0, b, rb);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << i;
  EXPECT_NEAR(ra, rb, 1e-12);
  sun_position(2000, 79, 86400.0 + 3600.0, a, ra);
  sun_position(2000, 80, 3600.0, b, rb);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << i;
}

}  // namespace
}  // namespace scannav::test
