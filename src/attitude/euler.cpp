// euler: the attitude matrix of yaw, roll and pitch.
//
// Given:    ang  float[3], yaw, roll, pitch (degrees)
// Returned: xm   float[9], 3 x 3 column-major, xm = X(yaw) . Y(roll) . Z(pitch)
// Notes:  1. xm turns orbital-frame components into spacecraft-body
//            components; axis 1 of both frames is the yaw axis (towards
//            nadir at zero attitude), axis 3 the pitch axis. Row by row:
//              X = [1 0 0; 0 c1 s1; 0 -s1 c1]   (yaw, about axis 1)
//              Y = [c2 0 s2; 0 1 0; -s2 0 c2]   (roll, about axis 2)
//              Z = [c3 -s3 0; s3 c3 0; 0 0 1]   (pitch, about axis 3)
//         2. Single precision throughout: each angle is divided by the
//            float constant 57.29578 degrees per radian (not by radeg), and
//            its sine and cosine are taken in float.
//         3. The working matrices are local: no state between calls.
// Called: matrix_multiply
#include <cmath>

#include "base/array.h"
#include "src/attitude/attitude.h"
#include "companion/companion.h"

namespace scannav {

namespace {
constexpr float kDegreesPerRadian = 57.29578f;
}  // namespace

void euler(const float ang[3], float xm[9]) {
  float s[3];
  float c[3];
  for (int k = 0; k < 3; ++k) {
    const float r = ang[k] / kDegreesPerRadian;
    s[k] = std::sin(r);
    c[k] = std::cos(r);
  }
  float xm1[9] = {};
  float xm2[9] = {};
  float xm3[9] = {};
  const auto m1 = mat3(xm1);
  const auto m2 = mat3(xm2);
  const auto m3 = mat3(xm3);
  // Rows as in note 1; the remaining elements stay 0.
  m1(1, 1) = 1.0f;
  m1(2, 2) = c[0];
  m1(2, 3) = s[0];
  m1(3, 2) = -s[0];
  m1(3, 3) = c[0];
  m2(1, 1) = c[1];
  m2(1, 3) = s[1];
  m2(2, 2) = 1.0f;
  m2(3, 1) = -s[1];
  m2(3, 3) = c[1];
  m3(1, 1) = c[2];
  m3(1, 2) = -s[2];
  m3(2, 1) = s[2];
  m3(2, 2) = c[2];
  m3(3, 3) = 1.0f;
  float xmm[9];
  matrix_multiply(xm2, xm3, xmm);
  matrix_multiply(xm1, xmm, xm);
}

}  // namespace scannav
