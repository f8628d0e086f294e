// Internal to the geopotential routines: the recursion factors of the fully
// normalised solid harmonics V_nm, W_nm and their columns of one order m
// (see geopotential.h for the method and the references).
//
// With rho = a/r, and x' = x a / r^2, y' = y a / r^2, z' = z a / r^2:
//   V_00 = rho, W_00 = 0,
//   V_mm = D_m (x' V_m-1,m-1 - y' W_m-1,m-1),
//   W_mm = D_m (x' W_m-1,m-1 + y' V_m-1,m-1),
//   V_nm = A_nm z' V_n-1,m - B_nm rho^2 V_n-2,m  (n > m; the same for W),
// with D_m = sqrt((1 + delta_m1)(2m + 1) / (2m)),
//   A_nm = sqrt((2n - 1)(2n + 1) / ((n - m)(n + m))),
//   B_nm = sqrt((2n + 1)(n + m - 1)(n - m - 1) / ((2n - 3)(n + m)(n - m))).
// The factors are formed at compile time from a table of square roots of
// the integers (Newton's iteration, exact to the last bit or one unit).
#ifndef SCANNAV_COMPANION_GEOPOTENTIAL_COLUMNS_H
#define SCANNAV_COMPANION_GEOPOTENTIAL_COLUMNS_H

#include <cmath>

#include "companion/geopotential.h"

namespace scannav::geopotential_detail {

constexpr int kTop = kGeopotentialDegree + 1;  // highest degree of V, W (the acceleration needs n + 1)
constexpr int kTriangle = (kTop + 1) * (kTop + 2) / 2;
constexpr int kRoots = 2 * kTop + 8;  // square roots of 0 .. kRoots - 1

constexpr int tri(int n, int m) { return n * (n + 1) / 2 + m; }

struct RootTable {
  double r[kRoots] = {};
};

constexpr RootTable make_roots() {
  RootTable t;
  for (int k = 1; k < kRoots; ++k) {
    double x = static_cast<double>(k);
    for (int it = 0; it < 60; ++it) x = 0.5 * (x + k / x);
    t.r[k] = x;
  }
  return t;
}
inline constexpr RootTable kRootTable = make_roots();

struct RecursionFactors {
  double a[kTriangle] = {};
  double b[kTriangle] = {};
  double d[kTop + 1] = {};
};

constexpr RecursionFactors make_recursion_factors() {
  const double* r = kRootTable.r;
  RecursionFactors f;
  for (int m = 1; m <= kTop; ++m) f.d[m] = r[2 * m + 1] / r[2 * m] * (m == 1 ? r[2] : 1.0);
  for (int n = 1; n <= kTop; ++n) {
    for (int m = 0; m < n; ++m) {
      f.a[tri(n, m)] = r[2 * n - 1] * r[2 * n + 1] / (r[n - m] * r[n + m]);
      if (n > m + 1) f.b[tri(n, m)] = r[2 * n + 1] * r[n + m - 1] * r[n - m - 1] / (r[2 * n - 3] * r[n + m] * r[n - m]);
    }
  }
  return f;
}
inline constexpr RecursionFactors kRecursion = make_recursion_factors();

// One column: V_nm, W_nm of one order m at index n = m .. top.
struct HarmonicColumn {
  double v[kTop + 1];
  double w[kTop + 1];
};

// The scaled coordinates of a position.
struct HarmonicSeed {
  double rho = 0.0;   // a / r
  double rho2 = 0.0;  // (a / r)^2
  double x = 0.0, y = 0.0, z = 0.0;  // x a / r^2 ...
};

inline HarmonicSeed harmonic_seed(const double p[3]) {
  const double r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
  const double a = kGeopotentialRadius;
  HarmonicSeed s;
  s.rho2 = a * a / r2;
  s.rho = std::sqrt(s.rho2);
  s.x = p[0] * a / r2;
  s.y = p[1] * a / r2;
  s.z = p[2] * a / r2;
  return s;
}

// Column m (0 <= m <= top) to degree top from column m - 1 (ignored for m = 0).
inline void harmonic_column(const HarmonicSeed& s, int m, int top, const HarmonicColumn& prev, HarmonicColumn& col) {
  if (m == 0) {
    col.v[0] = s.rho;
    col.w[0] = 0.0;
  } else {
    const double dm = kRecursion.d[m];
    col.v[m] = dm * (s.x * prev.v[m - 1] - s.y * prev.w[m - 1]);
    col.w[m] = dm * (s.x * prev.w[m - 1] + s.y * prev.v[m - 1]);
  }
  if (m + 1 <= top) {
    const double a = kRecursion.a[tri(m + 1, m)] * s.z;
    col.v[m + 1] = a * col.v[m];
    col.w[m + 1] = a * col.w[m];
  }
  for (int n = m + 2; n <= top; ++n) {
    const double a = kRecursion.a[tri(n, m)] * s.z;
    const double b = kRecursion.b[tri(n, m)] * s.rho2;
    col.v[n] = a * col.v[n - 1] - b * col.v[n - 2];
    col.w[n] = a * col.w[n - 1] - b * col.w[n - 2];
  }
}

}  // namespace scannav::geopotential_detail

#endif  // SCANNAV_COMPANION_GEOPOTENTIAL_COLUMNS_H
