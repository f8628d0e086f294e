// attitude_partials: partial derivatives of the attitude matrix with respect
// to yaw, roll and pitch.
//
// Given:    att    float[3], yaw, roll, pitch, degrees
//           m      float[9], 3 x 3 column-major, euler(att) = X(yaw) Y(roll)
//                  Z(pitch)
//           radeg  double, degrees per radian
// Returned: dmda   float[27], 3 x 3 x 3 column-major: dmda(., ., k) =
//                  dm / d(angle k), per radian
// Notes: 1. From m itself and the sines and cosines of att (double, stored
//           as float): d/dyaw: row 1 zero, row 2 = row 3 of m, row 3 =
//           -(row 2 of m); d/droll: column 1 = -cos(pitch) column 3 of m,
//           column 2 = sin(pitch) column 3 of m, column 3 = (cos roll,
//           -sin yaw sin roll, -cos yaw sin roll); d/dpitch: column 1 =
//           column 2 of m, column 2 = -(column 1 of m), column 3 zero.
//           Exact derivatives of the product, to single precision.
//        2. dmda must not overlap m.
// Called: none
#include <cmath>

#include "base/array.h"
#include "src/attitude/attitude.h"

namespace scannav {

void attitude_partials(const float att[3], const float apm[9], double radeg, float dmda[27]) {
  float s[3];
  float co[3];
  for (int k = 0; k < 3; ++k) {
    const double a = static_cast<double>(att[k]) / radeg;
    s[k] = static_cast<float>(std::sin(a));
    co[k] = static_cast<float>(std::cos(a));
  }
  const auto m = mat3(apm);
  const View3<float> dm(dmda, 3, 3, 3);
  for (int j = 1; j <= 3; ++j) {  // yaw: row 1 zero, row 2 = row 3 of m, row 3 = -(row 2 of m)
    dm(1, j, 1) = 0.0f;
    dm(2, j, 1) = m(3, j);
    dm(3, j, 1) = -m(2, j);
  }
  for (int i = 1; i <= 3; ++i) {  // roll: columns 1, 2 from column 3 of m
    dm(i, 1, 2) = -co[2] * m(i, 3);
    dm(i, 2, 2) = s[2] * m(i, 3);
  }
  dm(1, 3, 2) = co[1];
  dm(2, 3, 2) = -s[0] * s[1];
  dm(3, 3, 2) = -co[0] * s[1];
  for (int i = 1; i <= 3; ++i) {  // pitch: column 1 = column 2 of m, column 2 = -(column 1)
    dm(i, 1, 3) = m(i, 2);
    dm(i, 2, 3) = -m(i, 1);
    dm(i, 3, 3) = 0.0f;
  }
}

}  // namespace scannav
