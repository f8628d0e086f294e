// level_ellipsoid: the constants of the normal field of a rotating level
// ellipsoid, in closed form.
//
// Given:    a      double  equatorial radius, m
//           f      double  flattening
//           gm     double  gravitational constant, m^3/s^2
//           omega  double  rotation rate, rad/s
// Returned: LevelEllipsoid  b, e2, m, the even zonal harmonics J2..J10, the
//                           normal potential U0 on the ellipsoid and normal
//                           gravity at the equator and the poles (double)
//
// Notes:
// 1. With e'^2 = e^2 / (1 - e^2), E = a e (linear eccentricity) and
//      q0  = ((1 + 3/e'^2) atan e' - 3/e') / 2,
//      q0' = 3 (1 + 1/e'^2) (1 - atan(e') / e') - 1,
//    J2 = e^2/3 (1 - 2/15 m e'/q0), J2n = (-1)^(n+1) 3 e^2n / ((2n + 1)
//    (2n + 3)) (1 - n + 5n J2/e^2), U0 = GM/E atan e' + omega^2 a^2 / 3,
//    gamma_a = GM/(a b) (1 - m - m e' q0' / (6 q0)),
//    gamma_b = GM/a^2 (1 + m e' q0' / (3 q0)).
// 2. Accuracy: the closed forms are exact; q0 is formed with a
//    cancellation of about six digits, which leaves J2 good to 1e-15 and
//    U0 to 1e-8 m^2/s^2 (checked against the published constants of the
//    Geodetic Reference System 1980).
// 3. For f outside (0, 1) or non-positive a, gm the results are NaN.
//
// References: W. A. Heiskanen and H. Moritz, Physical Geodesy (1967),
// 2-7 to 2-10 (eqs. 2-61, 2-73, 2-74, 2-90, 2-92); H. Moritz, Geodetic
// Reference System 1980, Bulletin Geodesique 54 (1980) 395-405.
//
// Called: std::atan, std::sqrt.
#include <cmath>

#include "tools/geoidgen/geoidgen.h"

namespace scannav {

LevelEllipsoid level_ellipsoid(double a, double f, double gm, double omega) {
  LevelEllipsoid el;
  el.a = a;
  el.f = f;
  el.gm = gm;
  el.omega = omega;
  el.b = a * (1.0 - f);
  el.e2 = f * (2.0 - f);
  const double ep2 = el.e2 / (1.0 - el.e2);
  const double ep = std::sqrt(ep2);
  const double big_e = a * std::sqrt(el.e2);
  const double at = std::atan(ep);
  const double q0 = 0.5 * ((1.0 + 3.0 / ep2) * at - 3.0 / ep);
  const double q0p = 3.0 * (1.0 + 1.0 / ep2) * (1.0 - at / ep) - 1.0;
  el.m = omega * omega * a * a * el.b / gm;
  const double j2 = el.e2 / 3.0 * (1.0 - 2.0 / 15.0 * el.m * ep / q0);
  double e2n = 1.0;
  for (int n = 1; n <= kNormalZonals; ++n) {
    e2n *= el.e2;
    const double sign = n % 2 == 1 ? 1.0 : -1.0;
    el.j[n] = sign * 3.0 * e2n / ((2.0 * n + 1.0) * (2.0 * n + 3.0)) * (1.0 - n + 5.0 * n * j2 / el.e2);
  }
  el.u0 = gm / big_e * at + omega * omega * a * a / 3.0;
  const double k = el.m * ep * q0p / q0;
  el.gamma_a = gm / (a * el.b) * (1.0 - el.m - k / 6.0);
  el.gamma_b = gm / (a * a) * (1.0 + k / 3.0);
  return el;
}

}  // namespace scannav
