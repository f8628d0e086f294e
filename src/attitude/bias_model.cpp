// bias_model: transition and process noise of the smoother's state model
// over one time step.
//
// Given:    tau   double, step, s (negative backwards in time)
//           qk    double[3], intensities of the yaw, roll and pitch
//                 disturbance-rate random walks, rad^2 / s^3
// Returned: f     double[36], 6 x 6 column-major transition matrix
//           q     double[36], 6 x 6 column-major process noise, rad^2 and
//                 rad^2 / s^2
// Notes: 1. State (yaw, roll, pitch, u_yaw, u_roll, u_pitch), radians and
//           rad/s. Model of a momentum-biased spacecraft: d(yaw)/dt =
//           -w roll + u_yaw, d(roll)/dt = w yaw + u_roll, d(pitch)/dt =
//           u_pitch, du/dt = white noise of intensity qk, w the orbital
//           rate (kOrbitRate). The u carry the nutation and every other
//           slow disturbance as a correlated process (integrated random
//           walk; Bar-Shalom, Li and Kirubarajan 2001, section 6.2).
//        2. f is exact: yaw and roll turn by k = w tau, f(yaw..roll, u) =
//           (1/w) [sin k, -(1 - cos k); 1 - cos k, sin k], pitch gains tau
//           u_pitch; 1 - cos k is formed as 2 sin^2(k/2) (no cancellation).
//        3. q per axis is qk [|tau|^3/3, tau|tau|/2; tau|tau|/2, |tau|]
//           for (angle, rate): the rotation over the step is left out of
//           the noise, a relative error below w |tau| (2e-4 for a GAC line,
//           0.1 over a gap of 100 s).
//
// bias_times: b = f a for a transition f of bias_model and any 6 x 6 a
// (column-major), from the nonzero elements of f alone (rows 1-2: columns
// 1, 2, 4, 5; row 3: columns 3, 6; rows 4-6: the identity): 10 products a
// column instead of 36. b must not overlap a.
// Called: none
#include <cmath>

#include "src/attitude/estimator.h"
#include "src/attitude/smoother.h"

namespace scannav {

void bias_model(double tau, const double qk[3], double f[kSmoothCov], double q[kSmoothCov]) {
  const View2<double> F(f, kSmoothStates, kSmoothStates);
  const View2<double> Q(q, kSmoothStates, kSmoothStates);
  for (int j = 1; j <= kSmoothStates; ++j) {
    for (int i = 1; i <= kSmoothStates; ++i) {
      F(i, j) = i == j ? 1.0 : 0.0;
      Q(i, j) = 0.0;
    }
  }
  const double k = kOrbitRate * tau;
  const double s = std::sin(k), c = std::cos(k);
  const double h = std::sin(0.5 * k);
  const double one_minus_c = 2.0 * h * h;
  F(1, 1) = c;
  F(1, 2) = -s;
  F(2, 1) = s;
  F(2, 2) = c;
  F(1, 4) = s / kOrbitRate;
  F(1, 5) = -one_minus_c / kOrbitRate;
  F(2, 4) = one_minus_c / kOrbitRate;
  F(2, 5) = s / kOrbitRate;
  F(3, 6) = tau;
  const double a = std::fabs(tau);
  for (int i = 1; i <= 3; ++i) {
    Q(i, i) = qk[i - 1] * a * a * a / 3.0;
    Q(i, i + 3) = qk[i - 1] * tau * a / 2.0;
    Q(i + 3, i) = Q(i, i + 3);
    Q(i + 3, i + 3) = qk[i - 1] * a;
  }
}

void bias_times(const double f[kSmoothCov], const double a[kSmoothCov], double b[kSmoothCov]) {
  const View2<const double> F(f, kSmoothStates, kSmoothStates);
  const View2<const double> A(a, kSmoothStates, kSmoothStates);
  const View2<double> B(b, kSmoothStates, kSmoothStates);
  for (int j = 1; j <= kSmoothStates; ++j) {
    for (int i = 1; i <= 2; ++i)
      B(i, j) = F(i, 1) * A(1, j) + F(i, 2) * A(2, j) + F(i, 4) * A(4, j) + F(i, 5) * A(5, j);
    B(3, j) = A(3, j) + F(3, 6) * A(6, j);
    for (int i = 4; i <= kSmoothStates; ++i) B(i, j) = A(i, j);
  }
}

}  // namespace scannav
