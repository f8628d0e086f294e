// ellxfm: the sensor matrix is eaxis(tilt) . sen_align . euler . attxfm, and
// the scan-ellipse coefficients put the rays of the scan plane on the earth
// ellipsoid.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "src/attitude/attitude.h"
#include "companion/companion.h"

namespace scannav::test {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

using Rows = float[3][3];

void set_rows(float m[9], const Rows& rows) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i + 3 * j] = rows[i][j];
}

float at(const float m[9], int i, int j) { return m[(i - 1) + 3 * (j - 1)]; }

struct EllxfmFixture : ::testing::Test {
  EllxfmFixture() {
    init_constants(c);
    rd = 1.0 / c.omfsq;
    set_rows(ctl.sen_align, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    ctl.tilt_axis[0] = 0;
    ctl.tilt_axis[1] = 0;
    ctl.tilt_axis[2] = 1;
  }
  gconst c;
  navctl ctl{};
  double rd;
  float smat[9];
  float coef[6];
};

TEST_F(EllxfmFixture, ZeroAttitudeAndTiltGiveTheOrbitalFrame) {
  float attxfm[9];
  set_rows(attxfm, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  const float ang[3] = {0, 0, 0};
  const float pos[3] = {7000, 0, 0};
  ellxfm(attxfm, ang, 0.0f, pos, ctl, c, smat, coef);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(smat[k], attxfm[k]) << "element " << k;
  EXPECT_EQ(coef[0], 1.0f);
  EXPECT_EQ(coef[1], 0.0f);
  EXPECT_FLOAT_EQ(coef[2], static_cast<float>(rd));
  EXPECT_FLOAT_EQ(coef[3], 14000.0f);  // 2 s(1,1) p(1)
  EXPECT_EQ(coef[4], 0.0f);
  EXPECT_FLOAT_EQ(coef[5], static_cast<float>(49e6 - c.re * c.re));
}

TEST_F(EllxfmFixture, FactorsComposeInTheirOrder) {
  // attxfm P, attitude (90, 90, 90), sen_align Z(90), tilt 90 about axis 2:
  // E . S . X Y Z . P multiplied out by hand gives rows (0 1 0; 1 0 0; 0 0 -1);
  // every other order of the factors, or any one factor transposed, differs.
  float attxfm[9];
  set_rows(attxfm, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}});
  set_rows(ctl.sen_align, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}});
  ctl.tilt_axis[0] = 0;
  ctl.tilt_axis[1] = 1;
  ctl.tilt_axis[2] = 0;
  const float ang[3] = {90, 90, 90};
  const float pos[3] = {1000, 2000, 3000};
  ellxfm(attxfm, ang, 90.0f, pos, ctl, c, smat, coef);
  const Rows want = {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(at(smat, i, j), want[i - 1][j - 1], 3e-7f) << i << "," << j;
  // With s(1,3) = 0, s(3,3) = -1, s(1,2) = 1 (hand values from the rows):
  // 1, 0, rd; 2 p(2); -2 rd p(3); rd p(3)^2 + p(1)^2 + p(2)^2 - re^2.
  EXPECT_NEAR(coef[0], 1.0, 1e-6);
  EXPECT_NEAR(coef[1], 0.0, 1e-6);
  EXPECT_NEAR(coef[2], rd, 1e-6);
  EXPECT_NEAR(coef[3], 4000.0, 1e-2);
  EXPECT_NEAR(coef[4], -6000.0 * rd, 1e-2);
  EXPECT_NEAR(coef[5], rd * 9e6 + 5e6 - c.re * c.re, 4.0);  // km^2
}

// A realistic line: 705 km sun-synchronous orbit, geocentric orbital frame
// (axis 1 to the earth's centre, axis 3 against the orbit normal), small
// attitude, a slightly misaligned sensor tilted 20 degrees fore.
struct Line {
  float attxfm[9];
  float pos[3];
};

Line realistic_line(double node_deg, double arg_lat_deg) {
  const double r = 6378.137 + 705.0;
  const double inc = 98.2 * kDeg, node = node_deg * kDeg, u = arg_lat_deg * kDeg;
  const double p[3] = {r * (std::cos(node) * std::cos(u) - std::sin(node) * std::sin(u) * std::cos(inc)),
                       r * (std::sin(node) * std::cos(u) + std::cos(node) * std::sin(u) * std::cos(inc)),
                       r * std::sin(u) * std::sin(inc)};
  const double normal[3] = {std::sin(node) * std::sin(inc), -std::cos(node) * std::sin(inc), std::cos(inc)};
  double row[3][3];
  for (int j = 0; j < 3; ++j) {
    row[0][j] = -p[j] / r;
    row[2][j] = -normal[j];
  }
  // row 2 = row 3 x row 1, so that the rows form a right-handed frame.
  row[1][0] = row[2][1] * row[0][2] - row[2][2] * row[0][1];
  row[1][1] = row[2][2] * row[0][0] - row[2][0] * row[0][2];
  row[1][2] = row[2][0] * row[0][1] - row[2][1] * row[0][0];
  Line line;
  for (int i = 0; i < 3; ++i) {
    line.pos[i] = static_cast<float>(p[i]);
    for (int j = 0; j < 3; ++j) line.attxfm[i + 3 * j] = static_cast<float>(row[i][j]);
  }
  return line;
}

// Signed height (km, approximately) of x above the ellipsoid
// x^2 + y^2 + z^2 / omfsq = re^2: the residual over its gradient's length.
double height_above_ellipsoid(const double x[3], const gconst& c) {
  const double f = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] / c.omfsq - c.re * c.re;
  const double g = 2.0 * std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2] / (c.omfsq * c.omfsq));
  return f / g;
}

TEST_F(EllxfmFixture, CoefficientsPutScanRaysOnTheEllipsoid) {
  // For each ray d = A row1 + C row3 of smat (scan angle a: A = cos a,
  // C = sin a), the nearer root t of the quadratic in the coefficients must
  // give a point pos + t d on the ellipsoid, checked directly.
  const float misalign[3] = {0.3f, -0.2f, 0.1f};
  euler(misalign, ctl.sen_align);
  const float ang[3] = {1.2f, -0.7f, 0.4f};
  const float tilt = 20.0f;
  for (double arg_lat : {10.0, 130.0, 200.0, 265.0}) {
    const Line line = realistic_line(30.0, arg_lat);
    ellxfm(line.attxfm, ang, tilt, line.pos, ctl, c, smat, coef);
    for (double scan : {-50.0, -20.0, 0.0, 15.0, 45.0}) {
      const double a = std::cos(scan * kDeg), cc = std::sin(scan * kDeg);
      const double qa = coef[0] * a * a + coef[1] * a * cc + coef[2] * cc * cc;
      const double qb = coef[3] * a + coef[4] * cc;
      const double qc = coef[5];
      const double disc = qb * qb - 4.0 * qa * qc;
      ASSERT_GT(disc, 0.0) << "ray misses the earth: lat arg " << arg_lat << " scan " << scan;
      const double t = (-qb - std::sqrt(disc)) / (2.0 * qa);
      EXPECT_GT(t, 700.0);
      EXPECT_LT(t, 1500.0);
      double x[3];
      for (int j = 1; j <= 3; ++j) {
        const double d = a * at(smat, 1, j) + cc * at(smat, 3, j);
        x[j - 1] = line.pos[j - 1] + t * d;
      }
      EXPECT_NEAR(height_above_ellipsoid(x, c), 0.0, 1e-3) << "lat arg " << arg_lat << " scan " << scan;
    }
  }
}

TEST_F(EllxfmFixture, NadirRayMeetsTheEllipsoidAtItsGeocentricRadius) {
  // Zero attitude and tilt: row 1 of smat points to the earth's centre, so
  // t = |pos| - R(phi), with R(phi) = re sqrt(omfsq / (omfsq cos^2 + sin^2))
  // the ellipsoid radius at geocentric latitude phi.
  const float ang[3] = {0, 0, 0};
  for (double arg_lat : {0.0, 45.0, 80.0, 135.0}) {
    const Line line = realistic_line(-60.0, arg_lat);
    ellxfm(line.attxfm, ang, 0.0f, line.pos, ctl, c, smat, coef);
    const double p[3] = {line.pos[0], line.pos[1], line.pos[2]};
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const double sphi = p[2] / r, cphi2 = 1.0 - sphi * sphi;
    const double want = r - c.re * std::sqrt(c.omfsq / (c.omfsq * cphi2 + sphi * sphi));
    // A = 1, C = 0: coef1 t^2 + coef4 t + coef6 = 0, nearer root.
    const double t = (-coef[3] - std::sqrt(double{coef[3]} * coef[3] - 4.0 * coef[0] * coef[5])) / (2.0 * coef[0]);
    EXPECT_NEAR(t, want, 1e-3) << "lat arg " << arg_lat;  // km
  }
}

}  // namespace
}  // namespace scannav::test
