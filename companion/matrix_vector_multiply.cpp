// matrix_vector_multiply: product of a square double matrix and a vector.
//
// Given:    m  double[n * n], n x n column-major (leading dimension n)
//           n  int, order; nothing is written when n <= 0
//           x  double[n]
// Returned: y  double[n], y = m . x, summed over ascending columns in double
// Notes:    y must not alias x.
#include "base/array.h"
#include "companion/companion.h"

namespace scannav {

void matrix_vector_multiply(const double* m, int n, const double* x, double* y) {
  if (n <= 0) return;
  const View2<const double> M(m, n, n);
  const View1<const double> X(x, n);
  const View1<double> Y(y, n);
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) sum += M(i, j) * X(j);
    Y(i) = sum;
  }
}

}  // namespace scannav
