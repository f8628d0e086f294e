// The apparent sun of the companion layer (sun_position) against published
// almanac values (apparent right ascension and declination of the sun, the
// apparent sidereal time, the instants of the equinoxes) and against
// ERFA's rigorous reduction evaluated here at every instant (full ephemeris,
// light time, aberration, CIO-based IAU 2006/2000A rotation), 1980-2040,
// with and without earth-orientation data, directly and in a prepared
// window.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "companion/earth_orientation.h"
#include "tests/support/eop_files.h"
#include "tests/support/rigorous_earth.h"

namespace scannav::test {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

double sexagesimal(double h, double m, double s) { return h + m / 60.0 + s / 3600.0; }

// Apparent right ascension and declination (degrees) of sun_position's
// vector, turned back into the true equator and equinox of date with the
// same instant's rotation (W R3(GAST))^T.
void sun_ra_dec(const EarthOrientation& eo, int32_t year, int32_t day, double sec, double& ra, double& dec,
                double& distance) {
  float s[3];
  sun_position(eo, year, day, sec, s, distance);
  const EarthRotation r = earth_rotation_at(eo, year, day, sec);
  double q[3];
  for (int j = 0; j < 3; ++j) q[j] = r.m[0][j] * s[0] + r.m[1][j] * s[1] + r.m[2][j] * s[2];
  ra = std::atan2(q[1], q[0]) / kDeg;
  if (ra < 0.0) ra += 360.0;
  dec = std::asin(q[2]) / kDeg;
}

// Angle (degrees) between sun_position's vector and the rigorous one.
double sun_error(const EarthOrientation& eo, int32_t year, int32_t day, double sec, double xp, double yp,
                 double dut1) {
  float s[3];
  double distance = 0.0, p[3], want_distance = 0.0, m[3][3], e[3];
  sun_position(eo, year, day, sec, s, distance);
  const RigorousTime t = rigorous_time(year, day, sec, dut1);
  rigorous_apparent_sun(t, p, want_distance);
  rigorous_gcrs_to_itrs(t, xp, yp, m);
  eraRxp(m, p, e);
  EXPECT_NEAR(distance, want_distance, 1e-7) << year << " " << day;  // 15 km: interpolated over 6 h
  const double c[3] = {s[1] * e[2] - s[2] * e[1], s[2] * e[0] - s[0] * e[2], s[0] * e[1] - s[1] * e[0]};
  return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), s[0] * e[0] + s[1] * e[1] + s[2] * e[2]) /
         kDeg;
}

TEST(SunPosition, MatchesTheAlmanacsApparentPlace) {
  // Meeus, Astronomical Algorithms (2nd ed., 1998), example 25.b: 1992
  // October 13.0 TD (TT - UTC = 58.184 s: 1992 October 12, 23:59:01.816
  // UTC, day 286), full VSOP87 theory with FK5, nutation and aberration:
  // apparent RA 13h13m30.749s, dec -7 47' 01.74", distance 0.99760775 AU.
  double ra = 0.0, dec = 0.0, distance = 0.0;
  sun_ra_dec(EarthOrientation{}, 1992, 286, 86341.816, ra, dec, distance);
  EXPECT_NEAR(ra, 15.0 * sexagesimal(13, 13, 30.749), 0.0002 / std::cos(7.78 * kDeg));
  EXPECT_NEAR(dec, -sexagesimal(7, 47, 1.74), 0.0002);
  EXPECT_NEAR(distance, 0.99760775, 1e-6);
}

TEST(SunPosition, MatchesTheAlmanacsApparentSiderealTime) {
  // Meeus (2nd ed.), example 12.a: 1987 April 10 (day 100), 0h UT: apparent
  // sidereal time at Greenwich 13h10m46.1351s, by the IAU 1982 mean
  // sidereal time and the IAU 1980 nutation. The IAU 2006/2000 angle is
  // 3.8 ms of time larger at this date (the mean sidereal time of IAU 2006
  // exceeds that of IAU 1982 by 3.3 ms, the nutations differ by 0.5 ms):
  // 5 ms allowed. UT1 taken as the given instant.
  const EarthRotation r = earth_rotation_at(EarthOrientation{}, 1987, 100, 0.0);
  double gast = std::atan2(r.m[0][1], r.m[0][0]) / kDeg;
  if (gast < 0.0) gast += 360.0;
  EXPECT_NEAR(gast, 15.0 * sexagesimal(13, 10, 46.1351), 15.0 * 0.005 / 3600.0);
}

TEST(SunPosition, CrossesTheEquinoxesAtTheAlmanacsInstants) {
  // Instants of the equinoxes (US Naval Observatory, Earth's seasons, to
  // the minute UT): the apparent right ascension passes 0h (March) and 12h
  // (September) there, within the minute's rounding and the sun's latitude
  // (up to 1", 11 s of its motion).
  struct Case {
    int32_t year, day;
    double hour, minute;
    bool march;
  } cases[] = {
      {2000, 80, 7, 35, true},  {2000, 266, 17, 27, false}, {2010, 79, 17, 32, true},
      {2010, 266, 3, 9, false}, {2020, 80, 3, 50, true},    {2020, 266, 13, 31, false},
  };
  for (const Case& c : cases) {
    auto offset = [&](double s) {  // RA - target, degrees, in (-180, 180]
      double ra = 0.0, dec = 0.0, d = 0.0;
      sun_ra_dec(EarthOrientation{}, c.year, c.day, s, ra, dec, d);
      return std::remainder(ra - (c.march ? 0.0 : 180.0), 360.0);
    };
    const double at = 3600.0 * c.hour + 60.0 * c.minute;
    double lo = at - 1800.0, hi = at + 1800.0;
    ASSERT_LT(offset(lo), 0.0);
    ASSERT_GT(offset(hi), 0.0);
    for (int k = 0; k < 40; ++k) (offset(0.5 * (lo + hi)) < 0.0 ? lo : hi) = 0.5 * (lo + hi);
    EXPECT_NEAR(0.5 * (lo + hi), at, 45.0) << c.year << " " << c.day;
  }
}

TEST(SunPosition, MatchesTheRigorousReduction1980To2040) {
  // Every 61.7 days at a varying time of day, UT1 = UTC, no pole: directly,
  // and through a window prepared around the date.
  auto prepared = std::make_unique<EarthOrientation>();
  double worst = 0.0;
  for (double d = 0.0; d < 60.0 * 365.25; d += 61.7) {
    const int32_t year = 1980 + static_cast<int32_t>(d / 365.25);
    const int32_t day = 1 + static_cast<int32_t>(std::fmod(d, 365.0));
    const double sec = std::fmod(d * 10007.0, 86400.0);
    const double direct = sun_error(EarthOrientation{}, year, day, sec, 0.0, 0.0, 0.0);
    prepare_earth_orientation(*prepared, year, day, 0, 1);
    prepare_sun_nodes(*prepared, year, day, sec, sec);
    ASSERT_TRUE(prepared->node[static_cast<int>(sec / 21600.0)].have_sun);
    const double window = sun_error(*prepared, year, day, sec, 0.0, 0.0, 0.0);
    EXPECT_LT(direct, 0.0002) << year << " " << day;
    EXPECT_LT(window, 0.0002) << year << " " << day;
    worst = std::fmax(worst, std::fmax(direct, window));
  }
  // The budget is dominated by the float rounding (3.4e-6 deg).
  EXPECT_LT(worst, 1e-5);
}

TEST(SunPosition, TakesUt1AndThePoleFromTheData) {
  const June2003 data;
  ASSERT_TRUE(data.read);
  EarthOrientation& eo = *data.eo;
  prepare_earth_orientation(eo, 2003, 166, 7, 3);
  prepare_sun_nodes(eo, 2003, 161, 0.0, 9 * 86400.0);
  for (int k = 8; k < 17; ++k) {  // 2003 June 9..17 at 06:00 UTC
    const EopValues v = june_2003_at(k, 0.25);
    const double xp = v.xp, yp = v.yp, dut1 = v.dut1;
    EXPECT_LT(sun_error(eo, 2003, 153 + k, 21600.0, xp, yp, dut1), 1e-5) << k;
    // Without the data the sun is off by the earth's turn in UT1 - UTC.
    EXPECT_GT(sun_error(EarthOrientation{}, 2003, 153 + k, 21600.0, xp, yp, dut1), 0.001) << k;
  }
}

TEST(SunPosition, CountsDaysAndSecondsOnLinearlyAndGivesNaNForNaN) {
  // 1999 has 365 days: day 366 of 1999 is 2000 January 1; 86400 + 3600 s of
  // day 79 of 2000 is day 80 at 1h.
  float a[3], b[3];
  double ra = 0.0, rb = 0.0;
  sun_position(EarthOrientation{}, 1999, 366, 43200.0, a, ra);
  sun_position(EarthOrientation{}, 2000, 1, 43200.0, b, rb);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]) << i;
  sun_position(EarthOrientation{}, 2000, 79, 86400.0 + 3600.0, a, ra);
  sun_position(EarthOrientation{}, 2000, 80, 3600.0, b, rb);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-7f) << i;
  sun_position(EarthOrientation{}, 2000, 80, std::nan(""), a, ra);
  EXPECT_TRUE(std::isnan(a[0]) && std::isnan(ra));
}

}  // namespace
}  // namespace scannav::test
