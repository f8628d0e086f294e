// exact_fmod: the floating remainder of x by a whole number of units, the
// same value as std::fmod (which is exact), computed with one division
// instead of the library's digit-by-digit reduction.
//
// Given:    x  double, any value
//           y  double, a whole number, 1 <= y < 2^40 (360 degrees, 86400 s)
// Returns:  double, x - n y with n = trunc(x / y) taken exactly: the sign of
//           x (zero keeps the sign of x), |result| < y; for |x| >= 2^52 or a
//           non-finite x the result of std::fmod itself.
// Notes: For 0 <= a = |x| < 2^52 and Q = floor(a / y), a / y lies in
//        [Q, Q + 1) and its rounded value stays below Q + 1: a is at least
//        ulp(a) below (Q + 1) y, so a / y is at least ulp(a) / y below Q + 1,
//        more than half the spacing ulp(Q) of the doubles in [Q, Q + 1),
//        because ulp(a) >= 2^floor(log2 y) ulp(Q) > y ulp(Q) / 2 (for Q = 0
//        a / y rounds below 1 likewise). Hence trunc(a / y) = Q; Q y is
//        exact (below 2^53), and a - Q y, in [0, y) and a multiple of
//        ulp(a) >= ulp(y) (or a itself when Q = 0), has at most 53
//        significant bits and is exact: the value std::fmod returns, given
//        the sign of x.
#ifndef SCANNAV_EXACT_FMOD_H
#define SCANNAV_EXACT_FMOD_H

#include <cmath>

namespace scannav {

inline double exact_fmod(double x, double y) {
  constexpr double kLimit = 4503599627370496.0;  // 2^52
  const double a = std::fabs(x);
  if (!(a < kLimit)) return std::fmod(x, y);  // also NaN and infinities
  return std::copysign(a - std::trunc(a / y) * y, x);
}

}  // namespace scannav

#endif  // SCANNAV_EXACT_FMOD_H
