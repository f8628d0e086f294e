// geoid_parallel: geoid heights along a parallel of the ellipsoid, by
// spherical-harmonic synthesis of the disturbing potential.
//
// Given:    g     GeoidModel  ellipsoid, coefficients, GM, radius, degree, W0
//           phi   double      geodetic latitude, rad
//           cml   double[nlon * (degree + 1)]  cos(m lambda_j) at [j (degree + 1) + m]
//           sml   double[nlon * (degree + 1)]  sin(m lambda_j), likewise
//           nlon  int         number of longitudes
// Returned: n     double[nlon]  geoid heights above the ellipsoid, m
//
// Notes:
// 1. The point is on the ellipsoid (geocentric radius r, geocentric
//    latitude psi). The disturbing potential is
//      T = GM/r sum_{n=0..N} (a/r)^n sum_m (dC_nm cos m lambda + S_nm sin m lambda) P_nm(sin psi)
//    with dC = C minus the normal field's coefficients: for n = 0,
//    1 - GM_ellipsoid / GM (the zero-degree term of the two GMs); for
//    n = 2, 4, ..., 10, m = 0, -J_n / sqrt(2n + 1) (GM_ellipsoid / GM)
//    (a_ellipsoid / a)^n, the normal zonals in the model's normalisation
//    and scale. Bruns's formula gives N = (T - (W0 - U0)) / gamma with
//    normal gravity gamma at the point: the second part of the zero-degree
//    term, -(W0 - U0) / gamma, is applied.
// 2. Fully normalised Legendre functions by the standard forward column
//    recursion (sectoral seeds P_mm = u sqrt((2m + 1) / 2m) P_m-1,m-1, then
//    P_nm = a_nm t P_n-1,m - b_nm P_n-2,m); no scaling is needed to degree
//    90 (u^90 stays above the double range's floor except within 1e-3 deg
//    of the poles, where those terms vanish).
// 3. Accuracy: rounding only, below 1e-6 m to degree 90. The height
//    anomaly on the ellipsoid is taken as the geoid height (no correction
//    for the topography).
//
// References: W. A. Heiskanen and H. Moritz, Physical Geodesy (1967),
// eqs. 2-144 and 2-237; S. A. Holmes and W. E. Featherstone, A unified
// approach to the Clenshaw summation and the recursive computation of very
// high degree and order normalised associated Legendre functions, Journal
// of Geodesy 76 (2002) 279-299, eqs. 11-13.
//
// Called: normal_gravity, std::sqrt.
#include <cmath>
#include <vector>

#include "tools/geoidgen/geoidgen.h"

namespace scannav {

namespace {

// The coefficient differences dC_nm (normal field removed) and S_nm.
double delta_c(const GeoidModel& g, int n, int m) {
  const double c = g.c[n * (n + 1) / 2 + m].c;
  if (m != 0) return c;
  if (n == 0) return c - g.el.gm / g.gm;
  if (n % 2 != 0 || n > 2 * kNormalZonals) return c;
  const double scale = g.el.gm / g.gm * std::pow(g.el.a / g.a, n);
  return c + g.el.j[n / 2] / std::sqrt(2.0 * n + 1.0) * scale;
}

}  // namespace

void geoid_parallel(const GeoidModel& g, double phi, const double* cml, const double* sml, int nlon, double* n_out) {
  const int top = g.degree;
  const LevelEllipsoid& el = g.el;
  const double sp = std::sin(phi), cp = std::cos(phi);
  const double nu = el.a / std::sqrt(1.0 - el.e2 * sp * sp);
  const double p = nu * cp, z = nu * (1.0 - el.e2) * sp;
  const double r = std::sqrt(p * p + z * z);
  const double t = z / r, u = p / r, q = g.a / r;
  std::vector<double> qn(top + 1), am(top + 1), bm(top + 1), col(top + 1);
  qn[0] = 1.0;
  for (int k = 1; k <= top; ++k) qn[k] = qn[k - 1] * q;
  double pmm = 1.0;
  for (int m = 0; m <= top; ++m) {
    if (m == 1) pmm = std::sqrt(3.0) * u;
    if (m >= 2) pmm *= u * std::sqrt((2.0 * m + 1.0) / (2.0 * m));
    col[m] = pmm;
    for (int k = m + 1; k <= top; ++k) {
      const double a = std::sqrt((2.0 * k - 1.0) * (2.0 * k + 1.0) / ((k - m) * static_cast<double>(k + m)));
      const double b = k == m + 1 ? 0.0
                                  : std::sqrt((2.0 * k + 1.0) * (k + m - 1.0) * (k - m - 1.0) /
                                              ((k - m) * static_cast<double>(k + m) * (2.0 * k - 3.0)));
      col[k] = a * t * col[k - 1] - (b != 0.0 ? b * col[k - 2] : 0.0);
    }
    double sa = 0.0, sb = 0.0;
    for (int k = m; k <= top; ++k) {
      sa += qn[k] * delta_c(g, k, m) * col[k];
      sb += qn[k] * g.c[k * (k + 1) / 2 + m].s * col[k];
    }
    am[m] = sa;
    bm[m] = sb;
  }
  const double gamma = normal_gravity(el, sp);
  for (int j = 0; j < nlon; ++j) {
    double s = 0.0;
    for (int m = 0; m <= top; ++m) s += am[m] * cml[j * (top + 1) + m] + bm[m] * sml[j * (top + 1) + m];
    n_out[j] = (g.gm / r * s - (g.w0 - el.u0)) / gamma;
  }
}

}  // namespace scannav
