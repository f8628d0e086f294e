// vector_atan2: the four-quadrant arc tangent in double precision, written
// without branches or calls so that a loop of it vectorises; coarse_atan2,
// the same to 6e-9 rad.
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
//    S(z), z = q^2, with S the polynomial of degree 9 fitted (weighted least
//    squares on 200 Chebyshev nodes of [0, tan^2(pi/8)], in 40-digit
//    arithmetic) to (atan(q) - q) / (q z): relative error of the formula
//    3.8e-17 with the coefficients rounded to double; evaluated by Estrin's
//    scheme, whose short dependency chain keeps the vector units busy (a
//    rational form costs a second division on the critical path). The
//    octant and quadrant are restored from the swap and the signs.
// 2. Accuracy: within 5e-16 rad of the exact angle over all inputs
//    (checked against the maths library in tests/geoloc on a dense grid of
//    every octant); ground points need 1.6e-10 rad (1 mm on the earth),
//    angles 1.7e-8 rad (1e-6 degrees).
// 3. Edges: (0, 0) gives 0 (also with signed zeros); NaN in either
//    argument gives NaN; the sign of a zero y is not looked at (y = -0,
//    x < 0 gives +pi);
//    both infinite gives NaN.
// 4. coarse_atan2: the same reduction and edges with S of degree 3 (fitted
//    likewise, 400 nodes), within 6e-9 rad of the exact angle (4 cm on the
//    earth; checked as in note 2): for the cell and fraction of a grid
//    lookup that needs the point to a metre, at less than half the
//    polynomial's cost.
// 5. Built with -fno-trapping-math (see CMakeLists.txt): both sides of each
//    select are computed, which neither changes a value nor raises a trap.
//
// References: J.-M. Muller, Elementary Functions: Algorithms and
// Implementation, 3rd ed., Birkhauser 2016 (range reduction of atan,
// polynomial approximation, Estrin's scheme).
//
// Called: std::fabs.
#ifndef SCANNAV_GEOLOC_VECTOR_ATAN2_H
#define SCANNAV_GEOLOC_VECTOR_ATAN2_H

#include <cmath>
#include <limits>

namespace scannav {

namespace atan2_detail {

// The arc tangent of note 1 with s(z) for S.
template <class S>
[[gnu::always_inline]] inline double atan2_with(double y, double x, S s) {
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kTanPi8 = 0.41421356237309504880;  // tan(pi/8)
  const double ax = std::fabs(x), ay = std::fabs(y);
  const bool swap = ay > ax;
  const double mn = swap ? ax : ay, mx = swap ? ay : ax;
  const bool reduce = mn > kTanPi8 * mx;
  const double num = reduce ? mn - mx : mn;
  const double den = reduce ? mn + mx : mx;
  double q = num / den;
  q = mx == 0.0 && mn == 0.0 ? 0.0 : q;  // (0, 0); a NaN stays NaN
  const double z = q * q;
  double a = q + q * (z * s(z));
  a = reduce ? 0.25 * kPi + a : a;
  a = swap ? 0.5 * kPi - a : a;
  a = x < 0.0 ? kPi - a : a;
  a = y < 0.0 ? -a : a;
  return a;
}

}  // namespace atan2_detail

[[gnu::always_inline]] inline double vector_atan2(double y, double x) {
  return atan2_detail::atan2_with(y, x, [](double z) {
    // atan(q) = q + q z S(z), z = q^2 <= tan^2(pi/8): S of degree 9 (note 1),
    // by Estrin's scheme (a short chain of dependent operations).
    constexpr double C0 = -0.3333333333333001, C1 = 0.19999999999062132, C2 = -0.14285714193373011,
                     C3 = 0.11111106585838057, C4 = -0.0909078100448785, C5 = 0.07690050350453657,
                     C6 = -0.06640978676645641, C7 = 0.05691851840917154, C8 = -0.04357253738852811,
                     C9 = 0.02123880364848641;
    const double z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
    const double s01 = C0 + C1 * z, s23 = C2 + C3 * z, s45 = C4 + C5 * z, s67 = C6 + C7 * z, s89 = C8 + C9 * z;
    const double s03 = s01 + s23 * z2, s47 = s45 + s67 * z2;
    return (s03 + s47 * z4) + s89 * z8;
  });
}

// The same to 6e-9 rad (note 4): S of degree 3.
[[gnu::always_inline]] inline double coarse_atan2(double y, double x) {
  return atan2_detail::atan2_with(y, x, [](double z) {
    constexpr double C0 = -0.333327268161865, C1 = 0.19971036194222216, C2 = -0.1381710885730254,
                     C3 = 0.07882428420047108;
    return (C0 + C1 * z) + (C2 + C3 * z) * (z * z);
  });
}

}  // namespace scannav

#endif  // SCANNAV_GEOLOC_VECTOR_ATAN2_H
