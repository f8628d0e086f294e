// matrix_multiply: product of two 3 x 3 single-precision matrices.
//
// Given:    a, b  float[9], 3 x 3 column-major (left and right factor)
// Returned: c     float[9], 3 x 3 column-major, c = a . b
// Notes:    c(i, j) = a(i,1) b(1,j) + a(i,2) b(2,j) + a(i,3) b(3,j), summed
//           in that order in single precision. c must not alias a or b.
#include "base/array.h"
#include "companion/companion.h"

namespace scannav {

void matrix_multiply(const float a[9], const float b[9], float c[9]) {
  const auto A = mat3(a);
  const auto B = mat3(b);
  const auto C = mat3(c);
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 3; ++i) {
      float sum = 0.0f;
      for (int k = 1; k <= 3; ++k) sum += A(i, k) * B(k, j);
      C(i, j) = sum;
    }
  }
}

}  // namespace scannav
