// attnoise: noise levels of the attitude smoother, from the scene's own
// residuals.
//
// Given:    seed      bool: true for the starting values, false for the
//                     estimate from st.sums
//           st.sums   sums of the last backward pass (rtsmooth)
//           st.max_inflation  largest factor of each noise (note 1)
// Given and returned:
//           st.noise  measurement variances r (rad^2: sun across its
//                     direction, nadir body components 2 and 3, on-board
//                     yaw, roll, pitch) and rate intensities q (rad^2/s^3)
// Notes: 1. Estimate (the maximisation step of Shumway and Stoffer, J. Time
//           Ser. Anal. 3 (1982) 253, for a diagonal noise): r = mean over
//           the rows of (e^2 + h Ps h') times (1 + rho) / (1 - rho), rho
//           the lag-one autocorrelation of the row's residuals (within 0
//           and 0.999; the factor at most st.max_inflation: the variance
//           of the mean of an AR(1) series, so that values of a running
//           fit, correlated over its window, weigh as the independent
//           information they hold), q = sum of the rate increments' second
//           moments / sum of the steps. A variance with fewer than
//           kMinRows rows, or an intensity over less than kMinSpan seconds,
//           keeps its value; each is held within [floor, ceiling] so that
//           a scene of perfect or of wild data cannot stall the filter.
//        2. Starting values (replaced by the estimate after the first pass
//           wherever the scene has the rows): 0.003 deg on a sun or nadir
//           component, 0.01 deg on an on-board angle (one frame's reading),
//           rate intensity 1e-13 rad^2/s^3 (a nutation of 0.015 deg at a
//           period of 650 s gives about 6e-14).
// Called: none
#include <cmath>

#include "src/attitude/smoother.h"

namespace scannav {

namespace {

constexpr double kDeg = 0.017453292519943295;  // rad per degree
constexpr double kSeedSensor = 0.003 * kDeg * 0.003 * kDeg;
constexpr double kSeedBoard = 0.01 * kDeg * 0.01 * kDeg;
constexpr double kSeedRate = 1e-13;
constexpr double kFloorR = 1e-6 * kDeg * 1e-6 * kDeg;  // 1e-6 deg
constexpr double kCeilR = 1.0 * kDeg * 1.0 * kDeg;     // 1 deg
constexpr double kFloorQ = 1e-20;
constexpr double kCeilQ = 1e-8;
constexpr int64_t kMinRows = 20;
constexpr double kMaxLagOne = 0.999;  // largest lag-one autocorrelation taken (inflation 1999)
constexpr double kMinSpan = 60.0;  // s

double held(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void attnoise(bool seed, smoother_storage& st) {
  SmoothNoise& n = st.noise;
  if (seed) {
    for (int k = 0; k < kSmoothNoises; ++k) n.r[k] = k < 3 ? kSeedSensor : kSeedBoard;
    for (double& q : n.q) q = kSeedRate;
    return;
  }
  const SmoothNoiseSums& s = st.sums;
  for (int k = 0; k < kSmoothNoises; ++k) {
    if (s.nr[k] < kMinRows) continue;
    // Lag-one autocorrelation of the residuals, within [0, kMaxLagOne],
    // and its factor, within st.max_inflation.
    const double rho = s.e2[k] > 0.0 ? held(s.e1[k] / s.e2[k], 0.0, kMaxLagOne) : 0.0;
    const double inflation = std::fmin((1.0 + rho) / (1.0 - rho), st.max_inflation[k]);
    n.r[k] = held(inflation * s.r[k] / static_cast<double>(s.nr[k]), kFloorR, kCeilR);
  }
  if (s.tq >= kMinSpan) {
    for (int k = 0; k < 3; ++k) n.q[k] = held(s.q[k] / s.tq, kFloorQ, kCeilQ);
  }
}

}  // namespace scannav
