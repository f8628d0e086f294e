// geopotential: the earth's potential in spherical harmonics at an
// earth-fixed position.
//
// Given:    degree int  highest degree n of the sum, 0..kGeopotentialDegree
//           order  int  highest order m, 0..degree (larger is taken as degree)
//           r      double[3]  earth-fixed position, km (not the origin)
// Returned: U, km^2/s^2: GM/a sum (C_nm V_nm + S_nm W_nm), the central term
//           GM/r included (positive, the sign convention of geodesy: the
//           acceleration is +grad U)
// Notes: 1. The normalised solid harmonics of geopotential_columns.h, order by
//           order, to degree `degree` only. Used by the tests of the
//           acceleration (its numerical gradient) and by the energy integral.
// References: as geopotential_acceleration.
// Called: harmonic_seed, harmonic_column.
#include "companion/geopotential.h"
#include "companion/geopotential_columns.h"

namespace scannav {

double geopotential(int degree, int order, const double r[3]) {
  using namespace geopotential_detail;
  const HarmonicSeed seed = harmonic_seed(r);
  const int last = order < degree ? order : degree;
  HarmonicColumn col[2];
  double u = 0.0;
  for (int m = 0; m <= last; ++m) {
    harmonic_column(seed, m, degree, col[(m + 1) % 2], col[m % 2]);
    const HarmonicColumn& cur = col[m % 2];
    for (int n = m; n <= degree; ++n) {
      const GeopotentialCoefficient& k = kGeopotentialCoefficients[tri(n, m)];
      u += k.c * cur.v[n] + k.s * cur.w[n];
    }
  }
  return kGeopotentialGm / kGeopotentialRadius * u;
}

}  // namespace scannav
