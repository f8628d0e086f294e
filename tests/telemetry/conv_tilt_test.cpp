// conv_tilt: tilt angle of the two-crank linkage, checked against the
// linkage solved here with explicit point coordinates and a bisection for
// the closing angle (no law of cosines, no arc cosine).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "companion/companion.h"
#include "src/telemetry/telemetry.h"

namespace scannav::test {
namespace {

constexpr double kR = 1.025, kL1 = 7.088, kL2 = 6.0, kD = 4.07;
constexpr double kZeroOffsetDeg = 35.068;

struct Triangle {
  double d;      // distance from the common vertex X to the crank tip Z
  double alpha;  // signed angle at X from the link to XZ, radians
};

// Link X-Y of length l along +x from X = (0, 0); crank of radius r at Y
// turned by theta from the direction Y->X; tip Z.
Triangle crank(double l, double theta_deg) {
  const double th = theta_deg * std::numbers::pi / 180.0;
  const double zx = l - kR * std::cos(th);
  const double zy = kR * std::sin(th);
  return {std::hypot(zx, zy), std::atan2(zy, zx)};
}

// Angle at X between XZ1 (|XZ1| = d1, along +x) and XZ2 (|XZ2| = d2) that
// puts Z1 and Z2 kD apart: |Z1 Z2| grows with the angle on [0, pi].
double closing_angle(double d1, double d2) {
  double lo = 0.0, hi = std::numbers::pi;
  for (int it = 0; it < 200; ++it) {
    const double m = 0.5 * (lo + hi);
    (std::hypot(d2 * std::cos(m) - d1, d2 * std::sin(m)) < kD ? lo : hi) = m;
  }
  return 0.5 * (lo + hi);
}

double reference_tilt(double a, double b) {
  const Triangle t1 = crank(kL1, (a - 1.5) + 80.0);
  const Triangle t2 = crank(kL2, 0.964 * b + 235.0);
  EXPECT_LT(std::fabs(t1.d - t2.d), kD);
  EXPECT_GT(t1.d + t2.d, kD);
  const double gamma = closing_angle(t1.d, t2.d);
  return (gamma - t1.alpha - t2.alpha) * 180.0 / std::numbers::pi - kZeroOffsetDeg;
}

float tilt_of(float a, float b) {
  gconst c;
  init_constants(c);
  float tilt = -999.0f;
  conv_tilt(a, b, c, tilt);
  return tilt;
}

// Single-precision steps (float side lengths, float arc cosine) keep the
// result within about 3e-5 deg of the exact geometry; 1e-4 deg allows for it.
constexpr double kTolDeg = 1e-4;

TEST(ConvTilt, MatchesTheLinkageGeometryOverTheReadingRange) {
  for (int a = 49; a <= 224; a += 5) {
    for (int b = 49; b <= 224; b += 5) {
      const float fa = static_cast<float>(a), fb = static_cast<float>(b);
      EXPECT_NEAR(tilt_of(fa, fb), reference_tilt(a, b), kTolDeg) << "a " << a << " b " << b;
    }
  }
}

TEST(ConvTilt, ReferencePoints) {
  // Values from the coordinate construction above, computed separately in
  // double precision; the fixtures of the navtlm tests use these readings.
  struct Case { float a, b; double tilt; } cases[] = {
      {197.0f, 180.0f, -0.00049227}, {184.0f, 106.0f, 10.00082356},
      {121.0f, 138.0f, -9.99943512}, {195.0f, 88.0f, 14.99975690}};
  for (const auto& c : cases) EXPECT_NEAR(tilt_of(c.a, c.b), c.tilt, kTolDeg) << c.a << " " << c.b;
}

TEST(ConvTilt, NonFiniteReadingGivesNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(std::isnan(tilt_of(nan, 100.0f)));
  EXPECT_TRUE(std::isnan(tilt_of(100.0f, nan)));
  EXPECT_FALSE(std::isfinite(tilt_of(inf, 100.0f)));
}

}  // namespace
}  // namespace scannav::test
