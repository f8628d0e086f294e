// The earth's rotation of the companion layer (earth_rotation_at with
// celestial_to_inertial) against ERFA's rigorous CIO-based reduction
// (C2t06a, IAU 2006/2000A) with the same earth-orientation values, the
// prepared window against the direct computation, and the angular velocity
// against the rate of the rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "companion/earth_orientation.h"
#include "tests/support/eop_files.h"
#include "tests/support/rigorous_earth.h"

namespace scannav::test {
namespace {

constexpr double kArcsec = 3.14159265358979323846 / 648000.0;

// Largest element difference of m_itrs = rot.m c against the rigorous one.
double rotation_error(const EarthOrientation& eo, int32_t year, int32_t day, double sec, double xp, double yp,
                      double dut1) {
  const EarthRotation rot = earth_rotation_at(eo, year, day, sec);
  double c[3][3], want[3][3];
  celestial_to_inertial(eo, year, day, sec, c);
  rigorous_gcrs_to_itrs(rigorous_time(year, day, sec, dut1), xp, yp, want);
  double worst = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double got = rot.m[i][0] * c[0][j] + rot.m[i][1] * c[1][j] + rot.m[i][2] * c[2][j];
      worst = std::fmax(worst, std::fabs(got - want[i][j]));
    }
  return worst;
}

TEST(EarthRotation, MatchesTheRigorousReductionWithoutData) {
  // Every 97.3 days 1980-2040, UT1 = UTC, no pole: within 1 mas (the IAU
  // 2000B nutation's bound) plus margin.
  const EarthOrientation none{};
  for (double d = 0.0; d < 60.0 * 365.25; d += 97.3) {
    const int32_t year = 1980 + static_cast<int32_t>(d / 365.25);
    const int32_t day = 1 + static_cast<int32_t>(std::fmod(d, 365.0));
    const double sec = std::fmod(d * 7919.0, 86400.0);
    EXPECT_LT(rotation_error(none, year, day, sec, 0.0, 0.0, 0.0), 2.0 * 1e-3 * kArcsec) << year << " " << day;
  }
}

TEST(EarthRotation, TakesUt1AndThePoleFromTheData) {
  const June2003 data;
  ASSERT_TRUE(data.read);
  for (int k = 2; k < 28; k += 5) {  // 2003 June 3..28 at 15:00 UTC
    const EopValues v = june_2003_at(k, 15.0 / 24.0);
    const int32_t day = 152 + k;  // June 1 is day 152 of 2003
    EXPECT_LT(rotation_error(*data.eo, 2003, day, 54000.0, v.xp, v.yp, v.dut1), 2.0 * 1e-3 * kArcsec) << day;
    // Without the data the rotation is off by UT1 - UTC (0.37 s: 5.6 arcsec).
    EXPECT_GT(rotation_error(EarthOrientation{}, 2003, day, 54000.0, v.xp, v.yp, v.dut1), 4.0 * kArcsec) << day;
  }
}

TEST(EarthRotation, PreparedWindowAgreesWithTheDirectComputation) {
  const June2003 data;
  ASSERT_TRUE(data.read);
  auto prepared = std::make_unique<EarthOrientation>(*data.eo);
  const EarthOrientation& direct = *data.eo;
  prepare_earth_orientation(*prepared, 2003, 166, 2, 2);
  ASSERT_EQ(prepared->nnodes, 17);
  for (double s = -2.0 * 86400.0; s <= 2.0 * 86400.0; s += 3917.3) {
    ASSERT_TRUE(earth_orientation_covers(*prepared, 2003, 166, s, s));
    const EarthRotation a = earth_rotation_at(*prepared, 2003, 166, s);
    const EarthRotation b = earth_rotation_at(direct, 2003, 166, s);
    double ca[3][3], cb[3][3];
    celestial_to_inertial(*prepared, 2003, 166, s, ca);
    celestial_to_inertial(direct, 2003, 166, s, cb);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(a.omega[i], b.omega[i], 2e-11) << s;  // the nutation part of the rate
      for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(a.m[i][j], b.m[i][j], 3e-9) << s;  // 0.6 mas: the nutation curving between nodes
        EXPECT_NEAR(ca[i][j], cb[i][j], 3e-9) << s;
      }
    }
  }
  EXPECT_FALSE(earth_orientation_covers(*prepared, 2003, 166, 0.0, 2.0 * 86400.0 + 1.0));
}

TEST(EarthRotation, AngularVelocityIsTheRateOfTheRotation) {
  // R(t) = m(t) r for a fixed inertial r: dR/dt = -omega x R (central
  // difference over +-1 s: truncation error 5e-10 km/s), in the prepared window; the
  // direct computation neglects the nutation's part of the rate (2e-11
  // rad/s at most: 1e-7 km/s here).
  auto prepared = std::make_unique<EarthOrientation>();
  prepare_earth_orientation(*prepared, 2010, 77, 1, 1);
  const EarthOrientation& none = *prepared;
  const double r[3] = {4000.0, -3000.0, 4500.0};
  for (const double sec : {1000.0, 30000.0, 86000.0}) {  // not on a node
    const EarthRotation a = earth_rotation_at(none, 2010, 77, sec - 1.0);
    const EarthRotation b = earth_rotation_at(none, 2010, 77, sec + 1.0);
    const EarthRotation m = earth_rotation_at(none, 2010, 77, sec);
    double rr[3], w[3];
    for (int i = 0; i < 3; ++i) rr[i] = m.m[i][0] * r[0] + m.m[i][1] * r[1] + m.m[i][2] * r[2];
    w[0] = m.omega[1] * rr[2] - m.omega[2] * rr[1];
    w[1] = m.omega[2] * rr[0] - m.omega[0] * rr[2];
    w[2] = m.omega[0] * rr[1] - m.omega[1] * rr[0];
    for (int i = 0; i < 3; ++i) {
      double d = 0.0;
      for (int j = 0; j < 3; ++j) d += (b.m[i][j] - a.m[i][j]) / 2.0 * r[j];
      EXPECT_NEAR(d, -w[i], 1e-9) << sec << " " << i;
      const EarthRotation direct = earth_rotation_at(EarthOrientation{}, 2010, 77, sec);
      EXPECT_NEAR(direct.omega[i], m.omega[i], 2e-11) << sec << " " << i;
    }
  }
}

TEST(EarthRotation, NonFiniteTimeGivesNaN) {
  const EarthRotation r = earth_rotation_at(EarthOrientation{}, 2003, 100, std::nan(""));
  EXPECT_TRUE(std::isnan(r.m[0][0]));
  double c[3][3];
  celestial_to_inertial(EarthOrientation{}, 2003, 100, INFINITY, c);
  EXPECT_TRUE(std::isnan(c[1][1]));
}

}  // namespace
}  // namespace scannav::test
