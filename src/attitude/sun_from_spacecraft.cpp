// sun_from_spacecraft: unit vector from the spacecraft toward the sun,
// earth-fixed, from the geocentric direction and distance of the sun.
//
// Given:    sun_unit  float[3], unit vector from the earth's centre toward
//                     the sun, earth-fixed (apparent direction)
//           distance  double, earth-sun distance, AU
//           pos       float[3], earth-fixed position of the spacecraft, km
// Returned: sun_sc    float[3], unit vector from the spacecraft toward the
//                     sun, earth-fixed: unit(distance sun_unit - pos), in
//                     double, rounded to float
// Notes: 1. The sun sensors see the sun from the spacecraft: its direction
//           differs from the geocentric one by up to |pos| / distance
//           (4.7e-5 rad, 0.0027 degrees, at 7086 km), the solar parallax
//           of the orbit. The aberration and light time of the geocentric
//           direction are kept: the spacecraft's velocity relative to the
//           earth's centre (7.5 km/s) changes the aberration by 2.5e-5 rad
//           at most, across the sun direction; it is not applied here.
//        2. sun_sc may be the same array as sun_unit. A non-positive or
//           non-finite distance, or non-finite input, gives NaN components
//           (never a silent geocentric fallback).
// References: IAU 2012 Resolution B2 (the astronomical unit, exact in m).
// Called: (none)
#include <cmath>

#include "src/attitude/attitude.h"

namespace scannav {

namespace {
constexpr double kAuKm = 149597870.700;  // km per astronomical unit
}

void sun_from_spacecraft(const float sun_unit[3], double distance, const float pos[3], float sun_sc[3]) {
  const double d = distance > 0.0 ? distance * kAuKm : std::nan("");
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = d * static_cast<double>(sun_unit[i]) - static_cast<double>(pos[i]);
  const double n = std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]);
  for (int i = 0; i < 3; ++i) sun_sc[i] = static_cast<float>(v[i] / n);
}

}  // namespace scannav
