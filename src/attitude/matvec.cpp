// matvec: 3 x 3 single-precision matrix times a 3-vector.
//
// Given:    a    float[9], 3 x 3 column-major
//           v    float[3]
// Returned: out  float[3], out(i) = a(i,1) v(1) + a(i,2) v(2) + a(i,3) v(3)
// Notes:    Each sum starts at 0 and adds the three products in that order,
//           in single precision. out must not overlap a or v.
#include "base/array.h"
#include "src/attitude/attitude.h"

namespace scannav {

void matvec(const float a[9], const float v[3], float out[3]) {
  const auto A = mat3(a);
  for (int i = 1; i <= 3; ++i) {
    float sum = 0.0f;
    for (int j = 1; j <= 3; ++j) sum += A(i, j) * v[j - 1];
    out[i - 1] = sum;
  }
}

}  // namespace scannav
