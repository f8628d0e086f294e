// invert_matrix: in-place inverse of a square double matrix, with the
// solution of one linear system.
//
// Given and returned: a  double[ndim * n], n x n column-major, leading
//                        dimension ndim; replaced by its inverse
// Given:    b       double[n], right-hand side (not changed)
//           n       int, order, 1..kMaxInvertOrder
//           ndim    int, leading dimension of a, >= n
// Returned: x       double[n], x = a^-1 . b (a as given)
//           status  int: 0 success; 1 singular; 2 n or ndim out of range
// Notes:  1. Gauss-Jordan elimination with scaled partial pivoting: each
//            row's scale is its largest original element in magnitude; the
//            pivot of column k is the remaining row whose element, divided by
//            its row's scale, is largest. The row interchanges are undone on
//            the columns of the inverse at the end; x is carried through the
//            elimination as an extra column.
//         2. Singular (status 1): a row of zeros or with a non-finite
//            element, or a best scaled pivot at most n times the double
//            epsilon or not finite (NaN fails every comparison). The routine
//            stops there; a and x are then partly eliminated, and no
//            division by zero has happened.
//         3. An inverse or solution that overflows (rows of very different
//            size, such as 1e-200 and 1e+200, can overflow on the way) is
//            reported as singular too, never as a success.
//         4. Status 2: nothing is read or written but status.
//         5. x must not alias a or b. Fixed local storage, no allocation.
#include <cmath>
#include <limits>
#include <utility>

#include "base/array.h"
#include "companion/companion.h"

namespace scannav {

namespace {

// Largest magnitude of row i, or -1 when the row has a non-finite element.
double row_scale(const View2<double>& a, int i, int n) {
  double s = 0.0;
  for (int j = 1; j <= n; ++j) {
    const double v = std::fabs(a(i, j));
    if (!std::isfinite(v)) return -1.0;
    if (v > s) s = v;
  }
  return s;
}

// Row (k..n) with the largest scaled element in column k, and that ratio.
int choose_pivot(const View2<double>& a, const double* scale, int k, int n, double& best) {
  int p = k;
  best = -1.0;
  for (int i = k; i <= n; ++i) {
    const double r = std::fabs(a(i, k)) / scale[i - 1];
    if (r > best) {
      best = r;
      p = i;
    }
  }
  return p;
}

// True when every element of the n x n matrix a and of x is finite.
bool all_finite(const View2<double>& a, const View1<double>& x, int n) {
  for (int j = 1; j <= n; ++j) {
    if (!std::isfinite(x(j))) return false;
    for (int i = 1; i <= n; ++i)
      if (!std::isfinite(a(i, j))) return false;
  }
  return true;
}

void swap_rows(const View2<double>& a, int r1, int r2, int n) {
  for (int j = 1; j <= n; ++j) std::swap(a(r1, j), a(r2, j));
}

void swap_columns(const View2<double>& a, int c1, int c2, int n) {
  for (int i = 1; i <= n; ++i) std::swap(a(i, c1), a(i, c2));
}

// One Gauss-Jordan step on pivot (k, k): row k divided by the pivot, column
// k eliminated from every other row, the inverse built in place.
void eliminate(const View2<double>& a, const View1<double>& x, int k, int n) {
  const double piv = a(k, k);
  a(k, k) = 1.0;
  for (int j = 1; j <= n; ++j) a(k, j) /= piv;
  x(k) /= piv;
  for (int i = 1; i <= n; ++i) {
    if (i == k) continue;
    const double f = a(i, k);
    a(i, k) = 0.0;
    for (int j = 1; j <= n; ++j) a(i, j) -= f * a(k, j);
    x(i) -= f * x(k);
  }
}

}  // namespace

void invert_matrix(double* a, const double* b, int n, int ndim, double* x, int& status) {
  if (n < 1 || n > kMaxInvertOrder || ndim < n) {
    status = 2;
    return;
  }
  const View2<double> A(a, ndim, n);
  const View1<double> X(x, n);
  double scale[kMaxInvertOrder];
  int pivot_row[kMaxInvertOrder];
  status = 1;
  for (int i = 1; i <= n; ++i) {
    scale[i - 1] = row_scale(A, i, n);
    if (!(scale[i - 1] > 0.0)) return;
    X(i) = b[i - 1];
  }
  const double tiny = n * std::numeric_limits<double>::epsilon();
  for (int k = 1; k <= n; ++k) {
    double best = 0.0;
    const int p = choose_pivot(A, scale, k, n, best);
    if (!(best > tiny && std::isfinite(best))) return;
    pivot_row[k - 1] = p;
    if (p != k) {
      swap_rows(A, k, p, n);
      std::swap(scale[k - 1], scale[p - 1]);
      std::swap(X(k), X(p));
    }
    eliminate(A, X, k, n);
  }
  // The inverse of the row-interchanged matrix times the interchanges gives
  // the inverse of a: swap its columns back, last interchange first.
  for (int k = n; k >= 1; --k) {
    if (pivot_row[k - 1] != k) swap_columns(A, k, pivot_row[k - 1], n);
  }
  status = all_finite(A, X, n) ? 0 : 1;
}

}  // namespace scannav
