// eaxis: rotation matrix of a turn by an angle about an axis.
//
// Given:    u    float[3], rotation axis (x, y, z), used as given (not
//                normalised; a unit vector gives an orthonormal matrix)
//           ang  float, angle (degrees)
//           c    gconst, radeg (degrees per radian)
// Returned: m    float[9], 3 x 3 column-major, with f = 1 - cos:
//                  row 1: x^2 f + cos,   x y f + sin z,  x z f - sin y
//                  row 2: x y f - sin z, y^2 f + cos,    y z f + sin x
//                  row 3: x z f + sin y, y z f - sin x,  z^2 f + cos
// Notes:  1. m is the transpose of the right-handed rotation of a vector by
//            ang about u: it gives the components of a fixed vector in a
//            frame turned by ang about u.
//         2. cos(ang / radeg) and sin(ang / radeg) are computed in double
//            and rounded to float; the rest is single precision.
//         3. A zero axis gives cos times the identity; a non-finite input
//            propagates into m. m must not overlap u.
#include <cmath>

#include "base/array.h"
#include "src/attitude/attitude.h"

namespace scannav {

void eaxis(const float u[3], float ang, const gconst& c, float m[9]) {
  const double r = static_cast<double>(ang) / c.radeg;
  const float co = static_cast<float>(std::cos(r));
  const float si = static_cast<float>(std::sin(r));
  const float f = 1.0f - co;
  const float x = u[0];
  const float y = u[1];
  const float z = u[2];
  const auto M = mat3(m);
  M(1, 1) = x * x * f + co;
  M(1, 2) = x * y * f + si * z;
  M(1, 3) = x * z * f - si * y;
  M(2, 1) = x * y * f - si * z;
  M(2, 2) = y * y * f + co;
  M(2, 3) = y * z * f + si * x;
  M(3, 1) = x * z * f + si * y;
  M(3, 2) = y * z * f - si * x;
  M(3, 3) = z * z * f + co;
}

}  // namespace scannav
