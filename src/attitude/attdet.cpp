// General double-precision matrix helpers of the attitude estimator.
//
// dxpose: transpose.
//   Given:    a  double[n * m], n x m column-major
//             n, m  int, dimensions of a
//   Returned: b  double[m * n], m x n column-major, b(j, i) = a(i, j)
//   Notes:    nothing is written when n <= 0 or m <= 0. b must not overlap a.
//
// dmatmp: matrix product.
//   Given:    a  double[l * m], l x m column-major
//             b  double[m * n], m x n column-major
//             l, m, n  int
//   Returned: c  double[l * n], l x n column-major, c = a . b
//   Notes:    c(i, j) starts at 0 and adds a(i,k) b(k,j) for k = 1..m in
//             ascending order, in double: all zeros when m <= 0; nothing is
//             written when l <= 0 or n <= 0. c must not overlap a or b.
#include "array.h"
#include "attitude.h"

namespace scannav {

void dxpose(const double* a, double* b, int n, int m) {
  if (n <= 0 || m <= 0) return;
  const View2<const double> A(a, n, m);
  const View2<double> B(b, m, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= m; ++j) B(j, i) = A(i, j);
  }
}

void dmatmp(const double* a, const double* b, double* c, int l, int m, int n) {
  if (l <= 0 || n <= 0) return;
  const View2<const double> A(a, l, m);
  const View2<const double> B(b, m, n);
  const View2<double> C(c, l, n);
  for (int i = 1; i <= l; ++i) {
    for (int j = 1; j <= n; ++j) {
      C(i, j) = 0.0;
      for (int k = 1; k <= m; ++k) C(i, j) += A(i, k) * B(k, j);
    }
  }
}

}  // namespace scannav
