// cross_product: right-handed vector product of two 3-vectors.
//
// Given:    a, b  float[3], any unit (c takes the product of their units)
// Returned: c     float[3], c = a x b, single precision
// Notes:    c must not alias a or b (it is written while they are read).
#include "companion/companion.h"

namespace scannav {

void cross_product(const float a[3], const float b[3], float c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace scannav
