// xpose: transpose of a 3 x 3 single-precision matrix.
//
// Given:    a  float[9], 3 x 3 column-major
// Returned: b  float[9], b(i, j) = a(j, i)
// Notes:    b must not overlap a (the transpose is written element by
//           element while a is read). Also a host entry (src/abi).
#include "base/array.h"
#include "src/attitude/attitude.h"

namespace scannav {

void xpose(const float a[9], float b[9]) {
  const auto A = mat3(a);
  const auto B = mat3(b);
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 3; ++i) B(i, j) = A(j, i);
  }
}

}  // namespace scannav
