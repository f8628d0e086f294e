// navsim sun ephemeris (see sun_ephemeris.h).
#include "tools/navsim/sun_ephemeris.h"

#include <cmath>

#include "tools/navsim/truth_orbit.h"

namespace navsim {

namespace {
constexpr double kTtMinusUtc = 65.0;        // s
constexpr double kArcsecond = kDegree / 3600.0;
}  // namespace

Vec sun_earth_fixed(double t) {
  const double tc = (t + kTtMinusUtc) / kSecondsPerDay / 36525.0;  // Julian centuries of TT
  const double l0 = 280.46646 + (36000.76983 + 0.0003032 * tc) * tc;
  const double m = (357.52911 + (35999.05029 - 0.0001537 * tc) * tc) * kDegree;
  const double e = 0.016708634 - (0.000042037 + 0.0000001267 * tc) * tc;
  const double c = (1.914602 - (0.004817 + 0.000014 * tc) * tc) * std::sin(m) +
                   (0.019993 - 0.000101 * tc) * std::sin(2.0 * m) + 0.000289 * std::sin(3.0 * m);
  const double nu = m + c * kDegree;
  const double r = 1.000001018 * (1.0 - e * e) / (1.0 + e * std::cos(nu));  // AU
  // Mean elongation of the moon (lunar term) and the moon's node (nutation).
  const double d = (297.85036 + 445267.111480 * tc) * kDegree;
  const double om = (125.04452 - 1934.136261 * tc) * kDegree;
  const double dpsi = -17.20 * kArcsecond * std::sin(om);  // nutation in longitude
  const double deps = 9.20 * kArcsecond * std::cos(om);    // nutation in obliquity
  const double aberration = -20.4898 * kArcsecond / r;
  const double lambda = (l0 + c) * kDegree + 6.4 * kArcsecond * std::sin(d) + dpsi + aberration;
  const double eps0 = (23.0 + 26.0 / 60.0 + 21.448 / 3600.0) * kDegree -
                      (46.8150 + (0.00059 - 0.001813 * tc) * tc) * tc * kArcsecond;
  const double eps = eps0 + deps;
  // True-of-date equatorial direction, then the apparent sidereal angle.
  const Vec q{std::cos(lambda), std::cos(eps) * std::sin(lambda), std::sin(eps) * std::sin(lambda)};
  const double g = gmst(t) + dpsi * std::cos(eps);
  const double cg = std::cos(g), sg = std::sin(g);
  const Vec f{cg * q[0] + sg * q[1], -sg * q[0] + cg * q[1], q[2]};
  return (r * kAstronomicalUnit) * f;
}

}  // namespace navsim
