// geopotential_acceleration: the gradient of the earth's potential in
// spherical harmonics at an earth-fixed position.
//
// Given:    degree int  highest degree n of the sum, 0..kGeopotentialDegree
//           order  int  highest order m, 0..degree (larger is taken as degree)
//           r      double[3]  earth-fixed position, km (not the origin)
// Returned: acc    double[3]  acceleration, km/s^2, earth-fixed components
// Notes: 1. The sums of Cunningham's acceleration formulas (Montenbruck and
//           Gill 2000, eq. 3.33) in fully normalised form, with V, W of
//           degree n + 1 (geopotential_columns.h) and GM/a^2 of the model:
//             m = 0: ax = -C K0 V(n+1,1), ay = -C K0 W(n+1,1),
//             m > 0: ax = 1/2 [K1 (-C V(n+1,m+1) - S W(n+1,m+1))
//                             + K2 (C V(n+1,m-1) + S W(n+1,m-1))],
//                    ay = 1/2 [K1 (-C W(n+1,m+1) + S V(n+1,m+1))
//                             + K2 (-C W(n+1,m-1) + S V(n+1,m-1))],
//             az = K3 (-C V(n+1,m) - S W(n+1,m)),
//           K0 = sqrt((2n + 1)(n + 1)(n + 2) / (2 (2n + 3))),
//           K1 = sqrt((2n + 1)(n + m + 1)(n + m + 2) / (2n + 3)),
//           K2 = sqrt((1 + delta_m1)(2n + 1)(n - m + 1)(n - m + 2) / (2n + 3)),
//           K3 = sqrt((2n + 1)(n + m + 1)(n - m + 1) / (2n + 3)):
//           the unnormalised factors times N_nm / N_(n+1,k). Degree 0 gives
//           the central attraction -GM r / |r|^3.
//        2. The columns of orders m - 1, m and m + 1 are kept (fixed local
//           storage, no allocation); the work grows as (degree + 2)(order + 2).
// References: Montenbruck, O. and Gill, E., Satellite Orbits, Springer 2000,
//   3.2.4-3.2.5; Cunningham, L. E., Celestial Mechanics 2 (1970) 207.
// Called: harmonic_seed, harmonic_column.
#include "companion/geopotential.h"
#include "companion/geopotential_columns.h"

namespace scannav {

namespace {

using namespace geopotential_detail;

struct AccelerationFactors {
  double k0[kGeopotentialDegree + 1] = {};
  double k1[kGeopotentialCount] = {};
  double k2[kGeopotentialCount] = {};
  double k3[kGeopotentialCount] = {};
};

constexpr AccelerationFactors make_acceleration_factors() {
  const double* r = kRootTable.r;
  AccelerationFactors f;
  for (int n = 0; n <= kGeopotentialDegree; ++n) {
    f.k0[n] = r[2 * n + 1] * r[n + 1] * r[n + 2] / (r[2] * r[2 * n + 3]);
    for (int m = 0; m <= n; ++m) {
      const int i = tri(n, m);
      f.k1[i] = r[2 * n + 1] * r[n + m + 1] * r[n + m + 2] / r[2 * n + 3];
      f.k2[i] = (m == 1 ? r[2] : 1.0) * r[2 * n + 1] * r[n - m + 1] * r[n - m + 2] / r[2 * n + 3];
      f.k3[i] = r[2 * n + 1] * r[n + m + 1] * r[n - m + 1] / r[2 * n + 3];
    }
  }
  return f;
}
constexpr AccelerationFactors kFactors = make_acceleration_factors();

}  // namespace

void geopotential_acceleration(int degree, int order, const double r[3], double acc[3]) {
  const HarmonicSeed seed = harmonic_seed(r);
  const int top = degree + 1;
  const int last = order < degree ? order : degree;
  HarmonicColumn col[3];  // order m at col[m % 3]: m - 1, m and m + 1 are kept
  harmonic_column(seed, 0, top, col[2], col[0]);
  harmonic_column(seed, 1, top, col[0], col[1]);
  double ax = 0.0, ay = 0.0, az = 0.0;
  for (int n = 0, i = 0; n <= degree; i += ++n) {  // order 0 (S_n0 = 0)
    const double c = kGeopotentialCoefficients[i].c;
    ax -= c * kFactors.k0[n] * col[1].v[n + 1];
    ay -= c * kFactors.k0[n] * col[1].w[n + 1];
    az -= kFactors.k3[i] * c * col[0].v[n + 1];
  }
  for (int m = 1; m <= last; ++m) {
    if (m + 1 <= last + 1) harmonic_column(seed, m + 1, top, col[m % 3], col[(m + 1) % 3]);
    const HarmonicColumn& cur = col[m % 3];
    const HarmonicColumn& up = col[(m + 1) % 3];
    const HarmonicColumn& down = col[(m + 2) % 3];  // order m - 1
    for (int n = m, i = tri(m, m); n <= degree; i += ++n) {
      const double c = kGeopotentialCoefficients[i].c, s = kGeopotentialCoefficients[i].s;
      const double k1 = kFactors.k1[i], k2 = kFactors.k2[i];
      const double vu = up.v[n + 1], wu = up.w[n + 1], vd = down.v[n + 1], wd = down.w[n + 1];
      ax += 0.5 * (k1 * (-c * vu - s * wu) + k2 * (c * vd + s * wd));
      ay += 0.5 * (k1 * (-c * wu + s * vu) + k2 * (-c * wd + s * vd));
      az += kFactors.k3[i] * (-c * cur.v[n + 1] - s * cur.w[n + 1]);
    }
  }
  const double g = kGeopotentialGm / (kGeopotentialRadius * kGeopotentialRadius);
  acc[0] = g * ax;
  acc[1] = g * ay;
  acc[2] = g * az;
}

}  // namespace scannav
