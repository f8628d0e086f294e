// vector_atan2: the four-quadrant arc tangent in double precision, written
// without branches or calls so that a loop of it vectorises.
//
// Given:    y, x  double  ordinate and abscissa (any finite or infinite
//                         values; only their ratio and signs matter)
// Returned: double  the angle of (x, y), radians, in [-pi, pi]
//
// Notes:
// 1. Method: with r = min(|x|, |y|) / max(|x|, |y|) in [0, 1], the angle
//    atan(r) is reduced to |q| <= tan(pi/8) by atan(r) = pi/4 +
//    atan((r - 1) / (r + 1)) for r > tan(pi/8) (the reduced value is formed
//    as (min - max) / (min + max), one rounding), then atan(q) = q + q z
//    P(z) / Q(z), z = q^2, with the rational approximation of degree 4/5 of
//    the Cephes library (relative error below 2e-17 on |q| <= 0.66), and
//    the octant and quadrant restored from the swap and the signs.
// 2. Accuracy: within 5e-16 rad of the exact angle over all inputs
//    (checked against the maths library in tests/geoloc on a dense grid of
//    every octant); ground points need 1.6e-10 rad (1 mm on the earth),
//    angles 1.7e-8 rad (1e-6 degrees).
// 3. Edges: (0, 0) gives 0 (also with signed zeros); NaN in either
//    argument gives NaN; the sign of a zero y is not looked at (y = -0,
//    x < 0 gives +pi);
//    both infinite gives NaN.
// 4. Built with -fno-trapping-math (see CMakeLists.txt): both sides of each
//    select are computed, which neither changes a value nor raises a trap.
//
// References: S. L. Moshier, Methods and Programs for Mathematical
// Functions, Ellis Horwood 1989 (the Cephes atan coefficients).
//
// Called: std::fabs.
#ifndef SCANNAV_GEOLOC_VECTOR_ATAN2_H
#define SCANNAV_GEOLOC_VECTOR_ATAN2_H

#include <cmath>
#include <limits>

namespace scannav {

[[gnu::always_inline]] inline double vector_atan2(double y, double x) {
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kTanPi8 = 0.41421356237309504880;  // tan(pi/8)
  constexpr double P0 = -8.750608600031904122785e-1, P1 = -1.615753718733365076637e1,
                   P2 = -7.500855792314704667340e1, P3 = -1.228866684490136173410e2,
                   P4 = -6.485021904942025371773e1;
  constexpr double Q0 = 2.485846490142306297962e1, Q1 = 1.650270098316988542046e2,
                   Q2 = 4.328810604912902668951e2, Q3 = 4.853903996359136964868e2,
                   Q4 = 1.945506571482613964425e2;
  const double ax = std::fabs(x), ay = std::fabs(y);
  const bool swap = ay > ax;
  const double mn = swap ? ax : ay, mx = swap ? ay : ax;
  const bool reduce = mn > kTanPi8 * mx;
  const double num = reduce ? mn - mx : mn;
  const double den = reduce ? mn + mx : mx;
  double q = num / den;
  q = mx == 0.0 && mn == 0.0 ? 0.0 : q;  // (0, 0); a NaN stays NaN
  const double z = q * q;
  const double pz = (((P0 * z + P1) * z + P2) * z + P3) * z + P4;
  const double qz = ((((z + Q0) * z + Q1) * z + Q2) * z + Q3) * z + Q4;
  double a = q + q * (z * pz / qz);
  a = reduce ? 0.25 * kPi + a : a;
  a = swap ? 0.5 * kPi - a : a;
  a = x < 0.0 ? kPi - a : a;
  a = y < 0.0 ? -a : a;
  return a;
}

}  // namespace scannav

#endif  // SCANNAV_GEOLOC_VECTOR_ATAN2_H
