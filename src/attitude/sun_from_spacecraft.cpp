// sun_from_spacecraft: unit vector toward the sun as the spacecraft sees
// it, earth-fixed, from the geocentric direction and distance of the sun.
//
// Given:    sun_unit   float[3], apparent geocentric unit vector toward the
//                      sun, earth-fixed (light time and the earth's annual
//                      aberration included)
//           distance   double, earth-sun distance, AU
//           pos        float[3], earth-fixed position of the spacecraft, km
//           vel        float[3], earth-fixed velocity of the spacecraft, km/s
//           earth_rate double, earth rotation rate, rad/s
// Returned: sun_sc     float[3], unit vector toward the sun seen from the
//                      spacecraft, earth-fixed, in double, rounded to float
// Notes: 1. Parallax: the direction from the spacecraft, g = unit(distance
//           sun_unit - pos), differs from the geocentric one by up to
//           |pos| / distance (4.7e-5 rad, 0.0027 degrees, at 7086 km).
//        2. Aberration by the spacecraft's velocity relative to the
//           geocentre, v = vel + w x pos (w = earth_rate about the earth-
//           fixed z axis): sun_sc = unit(g + v / c), first order in v / c
//           (up to 2.5e-5 rad, 0.0014 degrees; the second order is below
//           1e-9 rad, as is the earth's pole offset from the z axis in w).
//        3. Both normalisations are first order, in |pos| / distance and
//           in v / c: they scale the vector without turning it, and leave
//           |sun_sc| within 3e-9 of 1 (float resolution is 6e-8), with no
//           square root.
//        4. sun_sc may be the same array as sun_unit. A non-positive or
//           non-finite distance, or non-finite input, gives NaN components
//           (never a silent geocentric fallback).
// References: IAU 2012 Resolution B2 (the astronomical unit, exact in m);
//           Explanatory Supplement to the Astronomical Almanac, 3rd ed.
//           (2013), 7.2.3 (aberration, first order in v / c).
// Called: (none)
#include <cmath>

#include "src/attitude/attitude.h"

namespace scannav {

namespace {
constexpr double kAuKm = 149597870.700;    // km per astronomical unit
constexpr double kInverseLightSpeed = 1.0 / 299792.458;  // s/km

double dot(const double a[3], const double b[3]) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }
}  // namespace

void sun_from_spacecraft(const float sun_unit[3], double distance, const float pos[3], const float vel[3],
                         double earth_rate, float sun_sc[3]) {
  const double d = distance > 0.0 ? distance * kAuKm : std::nan("");
  const double r[3] = {pos[0], pos[1], pos[2]};
  const double w = earth_rate;
  const double v[3] = {vel[0] - w * r[1], vel[1] + w * r[0], vel[2]};  // vel + w x pos
  const double s[3] = {sun_unit[0], sun_unit[1], sun_unit[2]};
  const double di = 1.0 / d;
  // 1 / |d s - pos| = (1 + s.pos / d) / d to first order (note 3).
  const double gi = di * (1.0 + dot(s, r) * di);
  double u[3];
  for (int i = 0; i < 3; ++i) u[i] = (d * s[i] - r[i]) * gi + v[i] * kInverseLightSpeed;
  // 1 / |u| = 1 - u.v / c to first order.
  const double ui = 1.0 - dot(u, v) * kInverseLightSpeed;
  for (int i = 0; i < 3; ++i) sun_sc[i] = static_cast<float>(u[i] * ui);
}

}  // namespace scannav
