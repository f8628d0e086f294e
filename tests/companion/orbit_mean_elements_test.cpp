// Mean elements: the round trip mean -> state -> mean, the short-period terms
// against the first-order J2 theory for a circular orbit, the mean semi-major
// axis at successive ascending nodes, and refused states.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "companion/companion.h"
#include "base/message.h"
#include "companion/orbit_model.h"
#include "tests/support/orbit_truth.h"

namespace scannav::test {
namespace {

TEST(MeanElements, RoundTripMeanStateMean) {
  // Mean elements -> osculating state -> mean elements -> state: the two
  // states within 1 mm (the requirement is 1 m), for circular to e = 0.2
  // orbits, prograde and retrograde.
  const double cases[][6] = {
      {7200.0, 0.0, 98.7, 40.0, 0.0, 10.0},      {7200.0, 1.0e-4, 98.7, 40.0, 270.0, 200.0},
      {7200.0, 0.0011, 98.7, 300.0, 90.0, 359.9}, {7000.0, 0.05, 63.4, 120.0, 45.0, 90.0},
      {8000.0, 0.2, 30.0, 10.0, 200.0, 180.0},    {7500.0, 0.01, 150.0, 250.0, 120.0, 300.0},
  };
  for (const auto& el : cases) {
    double y1[6], y2[6], mean[6];
    ASSERT_TRUE(mean_elements_to_state(el, y1)) << el[1];
    int32_t status = -1;
    state_to_mean_elements(y1, kOrbitGe, kOrbitJ2, el, mean, status);
    ASSERT_EQ(status, 0) << el[1];
    ASSERT_TRUE(mean_elements_to_state(mean, y2)) << el[1];
    EXPECT_LT(distance3(y1, y2), 1e-6) << "km, e = " << el[1] << " i = " << el[2];
    EXPECT_NEAR(mean[0], el[0], 1e-7) << el[1];
    EXPECT_NEAR(mean[1], el[1], 1e-10) << el[1];
    EXPECT_NEAR(mean[2], el[2], 1e-8) << el[1];
    // The argument of latitude is defined at every e.
    EXPECT_NEAR(std::remainder(mean[4] + mean[5] - el[4] - el[5], 360.0), 0.0, 1e-8) << el[1];
  }
}

TEST(MeanElements, ShortPeriodTermsOfACircularOrbit) {
  // First-order J2 theory for a circular orbit (osculating minus mean, u the
  // argument of latitude, R = 6378.137 km):
  //   da = 3/2 J2 R^2 / a sin^2 i cos 2u
  //   di = 3/4 J2 (R/a)^2 sin i cos i cos 2u
  //   draan = 3/4 J2 (R/a)^2 cos i sin 2u
  // agreeing to the second-order terms (J2^2 a, about 10 m; 1e-6 rad).
  const double a = 7200.0, inc = 98.7;
  for (double u : {0.0, 30.0, 100.0, 135.0, 250.0}) {
    const double el[6] = {a, 0.0, inc, 40.0, 0.0, u};
    double y[6];
    ASSERT_TRUE(mean_elements_to_state(el, y));
    Nonsingular osc;
    ASSERT_TRUE(state_to_nonsingular(y, kOrbitGe, osc));
    const double i = inc * kDeg, c2u = std::cos(2.0 * u * kDeg), s2u = std::sin(2.0 * u * kDeg);
    const double k = 0.75 * kOrbitJ2 * (kOrbitRe / a) * (kOrbitRe / a);
    EXPECT_NEAR(osc.a - a, 1.5 * kOrbitJ2 * kOrbitRe * kOrbitRe / a * std::sin(i) * std::sin(i) * c2u, 0.02) << u;
    EXPECT_NEAR(osc.inc - i, k * std::sin(i) * std::cos(i) * c2u, 2e-6) << u;
    EXPECT_NEAR(std::remainder(osc.raan - 40.0 * kDeg, 2.0 * kOrbitPi), k * std::cos(i) * s2u, 2e-6) << u;
  }
}

TEST(MeanElements, SemiMajorAxisSteadyAtAscendingNodesOfAJ2Orbit) {
  // A day of J2-only motion: the mean a at the steps just after the ascending
  // nodes stays within 20 m, while the osculating a swings by kilometres.
  const double el[6] = {7200.0, 0.0011, 98.7, 40.0, 90.0, 10.0};
  constexpr int kSteps = 1441;
  std::vector<double> t(kSteps), s(6 * kSteps);
  int32_t status = -1;
  propagate_orbit(EarthOrientation{}, 2, 0, 0, el, 2020, 100, 0.0, kSteps, 0.0, t.data(), s.data(), status);
  ASSERT_EQ(status, 0);
  double lo = 1e9, hi = -1e9, osc_lo = 1e9, osc_hi = -1e9;
  int nodes = 0;
  for (int k = 1; k < kSteps; ++k) {
    Nonsingular osc;
    ASSERT_TRUE(state_to_nonsingular(&s[6 * k], kOrbitGe, osc));
    osc_lo = std::fmin(osc_lo, osc.a);
    osc_hi = std::fmax(osc_hi, osc.a);
    if (!(s[6 * (k - 1) + 2] < 0.0 && s[6 * k + 2] > 0.0)) continue;
    double mean[6];
    state_to_mean_elements(&s[6 * k], kOrbitGe, kOrbitJ2, el, mean, status);
    ASSERT_EQ(status, 0);
    lo = std::fmin(lo, mean[0]);
    hi = std::fmax(hi, mean[0]);
    ++nodes;
  }
  EXPECT_EQ(nodes, 14);
  EXPECT_LT(hi - lo, 0.020) << "km";
  EXPECT_NEAR(0.5 * (hi + lo), 7200.0, 0.020);
  EXPECT_GT(osc_hi - osc_lo, 5.0) << "km";
}

TEST(MeanElements, RefusedStates) {
  const double current[6] = {7200.0, 0.001, 98.7, 40.0, 90.0, 10.0};
  struct Case {
    double y[6];
    const char* why;
  } cases[] = {
      {{7000.0, 0.0, 0.0, 0.0, 12.0, 0.0}, "hyperbolic"},
      {{7000.0, 0.0, 0.0, 0.0, 7.5, 0.0}, "equatorial"},
      {{6000.0, 0.0, 0.0, 0.0, 0.0, 8.0}, "inside the earth"},
      {{7000.0, 0.0, std::nan(""), 0.0, 0.0, 7.5}, "not finite"},
      {{7000.0, 0.0, 0.0, 7000.0, 0.0, 0.0}, "radial, no plane"},
  };
  for (const auto& c : cases) {
    double mean[6] = {-7.0, -7.0, -7.0, -7.0, -7.0, -7.0};
    int32_t status = 0;
    MessageCapture capture;
    state_to_mean_elements(c.y, kOrbitGe, kOrbitJ2, current, mean, status);
    EXPECT_EQ(status, 1) << c.why;
    EXPECT_EQ(mean[0], -7.0) << c.why;
    EXPECT_NE(capture.text().find("STATE_TO_MEAN_ELEMENTS:  State is not a valid orbit"), std::string::npos) << c.why;
  }
}

TEST(MeanElements, CircularOrbitKeepsTheCurrentArgumentOfPerigee) {
  // The state of a circular orbit built without J2 has osculating e = 0; its
  // mean e is of order J2, so build the mean-circular state and ask for it.
  const double el[6] = {7200.0, 0.0, 98.7, 40.0, 123.0, 17.0};
  double y[6], mean[6];
  ASSERT_TRUE(mean_elements_to_state(el, y));
  int32_t status = -1;
  state_to_mean_elements(y, kOrbitGe, kOrbitJ2, el, mean, status);
  ASSERT_EQ(status, 0);
  EXPECT_LT(mean[1], kOrbitCircularE);
  EXPECT_EQ(mean[4], 123.0);
  EXPECT_NEAR(mean[5], 17.0, 1e-8);
}

}  // namespace
}  // namespace scannav::test
