// The attitude helpers: small matrix routines, the attitude-angle
// convention (euler), the axis rotation (eaxis), the earth-sun distance, and
// the host entries xpose and earthsundist.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "src/attitude/attitude.h"
#include "companion/companion.h"
#include "scannav/scannav.h"

namespace scannav::test {
namespace {

using Rows = float[3][3];

// Element (i, j), 1-based, of a column-major 3 x 3 matrix.
float at(const float m[9], int i, int j) { return m[(i - 1) + 3 * (j - 1)]; }

void expect_rows(const float m[9], const Rows& want, float tol, const char* what) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(at(m, i, j), want[i - 1][j - 1], tol) << what << ": element (" << i << ", " << j << ")";
}

gconst constants() {
  gconst c;
  init_constants(c);
  return c;
}

TEST(SmallMatrices, MatvecXposeVmagHandValues) {
  // a rows (1 2 3; 4 5 6; 7 8 10), column-major.
  const float a[9] = {1, 4, 7, 2, 5, 8, 3, 6, 10};
  const float v[3] = {1, -1, 2};
  float out[3];
  matvec(a, v, out);
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_EQ(out[1], 11.0f);
  EXPECT_EQ(out[2], 19.0f);

  float b[9];
  xpose(a, b);
  const Rows at_rows = {{1, 4, 7}, {2, 5, 8}, {3, 6, 10}};
  expect_rows(b, at_rows, 0.0f, "xpose");

  const float w[3] = {3, 4, 12};
  EXPECT_EQ(vmag(w), 13.0f);
  const float zero[3] = {0, 0, 0};
  EXPECT_EQ(vmag(zero), 0.0f);
}

TEST(DoubleMatrices, DmatmpAndDxposeOnRectangularShapes) {
  // a (2 x 3) rows (1 2 3; 4 5 6), b (3 x 2) rows (1 0; 0 1; 2 -1):
  // a.b rows (7 -1; 16 -1), worked by hand.
  const double a[6] = {1, 4, 2, 5, 3, 6};
  const double b[6] = {1, 0, 2, 0, 1, -1};
  double c[4];
  dmatmp(a, b, c, 2, 3, 2);
  EXPECT_EQ(c[0], 7.0);
  EXPECT_EQ(c[1], 16.0);
  EXPECT_EQ(c[2], -1.0);
  EXPECT_EQ(c[3], -1.0);

  double t[6];
  dxpose(a, t, 2, 3);  // 3 x 2, rows (1 4; 2 5; 3 6)
  const double want_t[6] = {1, 2, 3, 4, 5, 6};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(t[k], want_t[k]) << k;
}

TEST(DoubleMatrices, EmptyDimensions) {
  const double a[6] = {1, 2, 3, 4, 5, 6};
  const double sentinel = 99.0;
  // Inner dimension 0: an l x n matrix of zeros.
  double c[6] = {sentinel, sentinel, sentinel, sentinel, sentinel, sentinel};
  dmatmp(a, a, c, 2, 0, 3);
  for (double v : c) EXPECT_EQ(v, 0.0);
  // No rows or no columns: nothing written.
  double d[6] = {sentinel, sentinel, sentinel, sentinel, sentinel, sentinel};
  dmatmp(a, a, d, 0, 2, 3);
  dmatmp(a, a, d, 2, 2, 0);
  dxpose(a, d, 0, 3);
  dxpose(a, d, 3, -1);
  for (double v : d) EXPECT_EQ(v, sentinel);
}

TEST(Euler, AttitudeMatrixOfHandWorkedAngles) {
  // X(yaw) . Y(roll) . Z(pitch) for quarter turns, multiplied out by hand;
  // a single-precision angle of 90 degrees leaves cosines of about 4e-8.
  struct Case { float ang[3]; Rows want; } cases[] = {
      {{0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {{90, 0, 0}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
      {{0, 90, 0}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
      {{0, 0, 90}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
      {{90, 90, 0}, {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}},   // Y . X would differ
      {{90, 90, 90}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
      // Pitch 30 alone: rows (c, -s, 0; s, c, 0; 0, 0, 1).
      {{0, 0, 30}, {{0.8660254f, -0.5f, 0}, {0.5f, 0.8660254f, 0}, {0, 0, 1}}},
  };
  for (const auto& c : cases) {
    float xm[9];
    euler(c.ang, xm);
    expect_rows(xm, c.want, 2e-7f, "euler");
  }
}

TEST(Eaxis, HandWorkedRotations) {
  const gconst c = constants();
  const float axes[3][3] = {{1, 0, 0}, {0.6f, 0.8f, 0}, {0.2f, -0.3f, 0.7f}};
  for (const auto& u : axes) {
    float m[9];
    eaxis(u, 0.0f, c, m);  // angle 0: the identity for any axis
    const Rows identity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    expect_rows(m, identity, 0.0f, "eaxis angle 0");
  }
  const float z[3] = {0, 0, 1};
  float m[9];
  eaxis(z, 90.0f, c, m);
  const Rows want = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  expect_rows(m, want, 2e-7f, "eaxis z 90");
  // cos(90 deg) taken in double is 6e-17 before rounding to float; a float
  // cosine of the float angle would leave -4.4e-8.
  EXPECT_LT(std::fabs(at(m, 1, 1)), 1e-15f);
}

TEST(Eaxis, AgreesWithEulerAboutEachAxis) {
  // eaxis about axis k is the single-axis factor of the attitude matrix:
  // X(yaw) turns with the angle, Y(roll) and Z(pitch) against it.
  const gconst c = constants();
  const float angle = 37.5f;
  const float e[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const float sense[3] = {1, -1, -1};
  for (int k = 0; k < 3; ++k) {
    float ang[3] = {0, 0, 0};
    ang[k] = sense[k] * angle;
    float want[9], got[9];
    euler(ang, want);
    eaxis(e[k], angle, c, got);
    for (int n = 0; n < 9; ++n) EXPECT_NEAR(got[n], want[n], 2e-7f) << "axis " << k + 1 << " element " << n;
  }
}

TEST(Eaxis, GivesComponentsInTheTurnedFrame) {
  // Independent check by Rodrigues' formula in double: the components of a
  // fixed vector v in a frame turned by +ang about the unit axis u are v
  // turned by -ang: v cos - (u x v) sin + u (u . v)(1 - cos).
  const gconst c = constants();
  const double ud[3] = {2.0 / 7, 3.0 / 7, -6.0 / 7};
  const float u[3] = {static_cast<float>(ud[0]), static_cast<float>(ud[1]), static_cast<float>(ud[2])};
  const double v[3] = {0.3, -1.2, 0.8};
  for (float ang : {-130.0f, -20.0f, 15.0f, 75.0f, 180.0f}) {
    float m[9];
    eaxis(u, ang, c, m);
    const double r = ang * std::numbers::pi / 180.0;
    const double uv = ud[0] * v[0] + ud[1] * v[1] + ud[2] * v[2];
    const double uxv[3] = {ud[1] * v[2] - ud[2] * v[1], ud[2] * v[0] - ud[0] * v[2], ud[0] * v[1] - ud[1] * v[0]};
    for (int i = 1; i <= 3; ++i) {
      const double want = v[i - 1] * std::cos(r) - uxv[i - 1] * std::sin(r) + ud[i - 1] * uv * (1 - std::cos(r));
      double got = 0.0;
      for (int j = 1; j <= 3; ++j) got += at(m, i, j) * v[j - 1];
      EXPECT_NEAR(got, want, 1e-6) << "angle " << ang << " component " << i;
    }
  }
}

TEST(EarthSunDist, PerihelionAphelionAndReferenceValues) {
  // Near perihelion (day 3) and aphelion (day 185): about 0.9833 and 1.0167 AU.
  EXPECT_NEAR(earthsundist(3, 0.0), 0.9833, 5e-5);
  EXPECT_NEAR(earthsundist(185, 0.0), 1.0167, 5e-5);
  // Reference values of the formula evaluated separately (Python, the
  // constants rounded to float32 and widened): the float constants shift
  // the result by about 5e-8 AU against decimal constants.
  struct Case { int32_t iday; double hours, au; } cases[] = {
      {3, 0.0, 0.9832905999673611},
      {185, 0.0, 1.0167068816027571},
      {100, 12.5, 1.0019137043501478},
      {366, 23.9, 0.9832979336432983},
      {-5, 0.0, 0.983474363471033},
  };
  for (const auto& c : cases) EXPECT_NEAR(earthsundist(c.iday, c.hours), c.au, 1e-14) << c.iday << " " << c.hours;
  // A whole day of hours is the next day.
  EXPECT_EQ(earthsundist(2, 24.0), earthsundist(3, 0.0));
}

TEST(HostEntries, XposeAndEarthsundist) {
  const float a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  float b[9] = {};
  ::xpose(a, b);
  const Rows want = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  expect_rows(b, want, 0.0f, "entry xpose");
  float untouched[9] = {};
  ::xpose(nullptr, untouched);
  for (float v : untouched) EXPECT_EQ(v, 0.0f);

  const int32_t iday = 185;
  const double hours = 6.0;
  EXPECT_EQ(::earthsundist(&iday, &hours), earthsundist(185, 6.0));
  EXPECT_TRUE(std::isnan(::earthsundist(nullptr, &hours)));
  EXPECT_TRUE(std::isnan(::earthsundist(&iday, nullptr)));
}

}  // namespace
}  // namespace scannav::test
