// conv_tilt: tilt angle from the two tilt-mechanism readings.
//
// Given:    a      float, first reading (telemetry counts; tilt_tlm(2, j))
//           b      float, second reading (telemetry counts; tilt_tlm(1, j))
//           c      gconst, uses radeg (degrees per radian, double)
// Returned: tilt   float, tilt angle, degrees
// Notes:    1. The mechanism is two cranks of radius r = 1.025 driving links
//              of lengths L1 = 7.088 and L2 = 6.0 whose far ends are
//              D = 4.07 apart. Crank angles: theta1 = (a - 1.5) + 80 deg,
//              theta2 = 0.964 b + 235 deg (single precision).
//           2. Each crank and its link form a triangle with the included
//              angle theta; its third side d = sqrt(L^2 + r^2 - 2 L r cos theta)
//              (double, rounded to float) and the angle alpha opposite r,
//              asin(r sin theta / d) (double, rounded to float). Since
//              r < L, alpha is acute and the principal arc sine is the angle.
//           3. gamma, the angle between d1 and d2 opposite D, by the law of
//              cosines in single precision; tilt = (gamma - alpha1 - alpha2)
//              in degrees minus the zero offset 35.068 deg (difference in
//              float, scaling and offset in double, rounded to float).
//           4. Readings outside the mechanism's range can make the arc
//              cosine or arc sine argument exceed 1: tilt is then NaN, and a
//              NaN reading gives NaN. Callers treat a non-finite tilt as
//              unusable.
// Called:   std::sin, std::cos, std::sqrt, std::asin (double), std::acos (float)
#include <cmath>

#include "src/telemetry/telemetry.h"

namespace scannav {

namespace {
// Linkage dimensions (single precision, the mechanism's length unit).
constexpr float kR = 1.025f;   // crank radius
constexpr float kL1 = 7.088f;  // link 1
constexpr float kL2 = 6.0f;    // link 2
constexpr float kD = 4.07f;    // distance of the far ends of the links
// Products in single precision.
constexpr float kTwoL1R = 2.0f * kL1 * kR;        // 14.530399
constexpr float kL1SqRSq = kL1 * kL1 + kR * kR;  // 51.290367
constexpr float kTwoL2R = 2.0f * kL2 * kR;        // 12.299999
constexpr float kL2SqRSq = kL2 * kL2 + kR * kR;  // 37.050625
constexpr float kDSq = kD * kD;                   // 16.564901
static_assert(kTwoL1R == 14.530399f && kL1SqRSq == 51.290367f && kTwoL2R == 12.299999f &&
                  kL2SqRSq == 37.050625f && kDSq == 16.564901f,
              "single-precision linkage products");

// Reading calibrations to crank angles, degrees.
constexpr float kOffsetA = 1.5f, kZeroA = 80.0f;
constexpr float kScaleB = 0.964f, kOffsetB = 0.0f, kZeroB = 235.0f;
constexpr double kTiltZero = 35.068;  // tilt of the zero position, degrees

// Third side (float) and the angle opposite the crank (float, radians) of a
// crank-link triangle with crank angle theta_deg.
void crank_triangle(float theta_deg, float two_lr, float lsq_rsq, double radeg, float& d,
                    float& alpha) {
  const double theta = static_cast<double>(theta_deg) / radeg;
  const double s = std::sin(theta);
  const double co = std::cos(theta);
  d = static_cast<float>(std::sqrt(static_cast<double>(lsq_rsq) - static_cast<double>(two_lr) * co));
  alpha = static_cast<float>(std::asin(static_cast<double>(kR) * s / static_cast<double>(d)));
}
}  // namespace

void conv_tilt(float a, float b, const gconst& c, float& tilt) {
  const float theta1 = (a - kOffsetA) + kZeroA;
  const float theta2 = kScaleB * b + kOffsetB + kZeroB;
  float d1, alpha1, d2, alpha2;
  crank_triangle(theta1, kTwoL1R, kL1SqRSq, c.radeg, d1, alpha1);
  crank_triangle(theta2, kTwoL2R, kL2SqRSq, c.radeg, d2, alpha2);
  const float gamma = std::acos(((d2 * d2 + d1 * d1) - kDSq) / ((d1 + d1) * d2));
  const float angle = (gamma - alpha1) - alpha2;  // radians, float
  tilt = static_cast<float>(static_cast<double>(angle) * c.radeg - kTiltZero);
}

}  // namespace scannav
