// navsim sensor models: what the horizon scanners, the sun sensors and the
// tilt mechanism report for a known geometry.
//
// Horizon scanners: the line of sight of scanner k at crossing angle t is
// es_mat(k) . (sin c cos t, sin c sin t, cos c) in body components (c the
// cone half angle); a crossing is where its nadir angle equals the nadir
// angle of the limb of the seasonal horizon ellipsoid X^2 + Y^2 + (Z -
// h)^2 / (1 - f)^2 = R^2 in its own vertical plane, plus the crossing bias
// (f = 1/185 - Q/640, h = 11.5 Q km, R = re - 4.5 Q km, Q the polar
// component of the unit sun vector). The limb angle is the exact tangency
// of a ray with the ellipsoid (a quadratic in the tangent of the nadir
// angle); the crossings are bracketed on a 1-degree scan of the cone and
// bisected to 1e-9 degree.
//
// Sun sensors: ss_mat(k) turns sensor components into body components; a
// reading pair is r_j = (tan a_j + ss_offset(j, k)) / ss_scale(j, k), a_j
// the sun's angle from the boresight (sensor axis 1) toward sensor axis
// j + 1.
//
// Tilt mechanism: the crank linkage (cranks of radius 1.025 driving links
// 7.088 and 6.0 whose far ends are 4.07 apart; crank angles (a - 1.5) + 80
// and 0.964 b + 235 degrees; zero offset 35.068 degrees), in double.
#ifndef NAVSIM_SENSORS_H
#define NAVSIM_SENSORS_H

#include "tools/navsim/geometry.h"
#include "scannav/records.h"

namespace navsim {

struct HorizonReading {
  double enter = 0.0;  // crossing angle where the line of sight enters the earth, degrees
  double leave = 0.0;  // and where it leaves it, degrees (enter < leave)
};

// Crossings of scanner k (1, 2) for the spacecraft at earth-fixed p (km),
// body = B . earth-fixed, season value q; re the equatorial radius (km).
// False when the cone does not cross the horizon twice.
bool horizon_crossings(const navctl& ctl, int k, const Vec& p, const Mat& body, double q, double re,
                       HorizonReading& out);

// Readings of sun sensor k (1..3) for the unit sun direction in body
// components, with angle noise n1, n2 (degrees) added to a_1, a_2. False
// when the sun is behind the sensor or a reading lies outside +-fov.
bool sun_readings(const navctl& ctl, int k, const Vec& sun_body, double n1, double n2, double fov, float& r1,
                  float& r2);

// Tilt angle (degrees) of the readings a = tilt_tlm(2), b = tilt_tlm(1).
double linkage_tilt(double a, double b);

// Readings on the straight path from (a0, b0) to (a1, b1) whose tilt is
// angle (degrees); angle must lie between the tilts of the two ends.
void linkage_readings(double a0, double b0, double a1, double b1, double angle, double& a, double& b);

}  // namespace navsim

#endif  // NAVSIM_SENSORS_H
