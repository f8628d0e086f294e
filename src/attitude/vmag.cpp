// vmag: length of a 3-vector, single precision.
//
// Given:   v  float[3]
// Returns: float, sqrt((v(1)^2 + v(2)^2) + v(3)^2), every step in single
//          precision. No guard against overflow: a component beyond about
//          1.8e19 gives infinity.
#include <cmath>

#include "src/attitude/attitude.h"

namespace scannav {

float vmag(const float v[3]) {
  const float sum = v[0] * v[0] + v[1] * v[1];
  return std::sqrt(sum + v[2] * v[2]);
}

}  // namespace scannav
