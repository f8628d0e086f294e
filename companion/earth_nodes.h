// earth_nodes: the small steps shared by the routines that read the
// prepared earth orientation (earth_rotation_at, celestial_to_inertial,
// sun_position): the instant as a modified Julian day and fraction, the
// interval of prepared nodes that holds it, the earth rotation angle, and
// the terrestrial rotation from the pole matrix and the sidereal angle.
//
// Precision: everything in double. The fraction of day is kept apart from
// the whole day so that the rotation angle keeps its 1e-11 rad resolution.
// References: IERS Conventions (2010), eq. 5.15 (ERA); ERFA Era00.
#ifndef SCANNAV_COMPANION_EARTH_NODES_H
#define SCANNAV_COMPANION_EARTH_NODES_H

#include <cmath>
#include <cstdint>
#include <numbers>

#include "companion/companion.h"
#include "companion/earth_orientation.h"

namespace scannav {

constexpr double kEopSecondsPerDay = 86400.0;
constexpr int32_t kJulianDayOfMjdZero = 2400001;  // julian_day of MJD 0 (1858 November 17)
constexpr int32_t kMjdJ2000 = 51544;              // MJD of 2000 January 1 (J2000.0 is its noon)
// Earth rotation angle, turns: ERA = 2 pi (kEra0 + kEraRate Du + frac(Du)),
// Du = UT1 days from J2000.0 (IERS Conventions 2010, eq. 5.15).
constexpr double kEra0 = 0.7790572732640;
constexpr double kEraRate = 0.00273781191135448;
// Rate of the earth rotation angle, rad/s.
constexpr double kEraRateRadians = 2.0 * std::numbers::pi * (1.0 + kEraRate) / 86400.0;
// Mean rate of GAST - ERA: the general precession in right ascension,
// 4612.156534 arcsec per Julian century (IAU 2006), in rad/s. The
// nutation adds about 1e-11 rad/s at most (the 13.7 d and 183 d terms of the
// equation of the equinoxes), which the prepared nodes carry.
constexpr double kPrecessionRate = 4612.156534 / 206264.80624709636 / (36525.0 * 86400.0);
// Seconds between prepared nodes.
constexpr double kNodeSeconds = kEopSecondsPerDay / kEarthNodesPerDay;

// A UTC instant of (year, day of year, seconds of day).
struct EopInstant {
  int32_t mjd = 0;        // modified Julian day of the date
  double fraction = 0.0;  // seconds / 86400, any value
};

inline EopInstant eop_instant(int32_t year, int32_t day, double seconds) {
  return {julian_day(year, 1, day) - kJulianDayOfMjdZero, seconds / kEopSecondsPerDay};
}

// The prepared interval of an instant: nodes k and k + 1, weight f of k + 1
// in [0, 1]. False when the instant lies outside the window (or is NaN).
inline bool locate_node(const EarthOrientation& eo, const EopInstant& t, int& k, double& f) {
  if (eo.nnodes < 2) return false;
  const double x = (static_cast<double>(t.mjd - eo.mjd0) + t.fraction) * kEarthNodesPerDay;
  const double last = static_cast<double>(eo.nnodes - 1);
  if (!(x >= 0.0 && x <= last)) return false;
  k = x < last ? static_cast<int>(x) : eo.nnodes - 2;
  f = x - static_cast<double>(k);
  return true;
}

// Node k of the window of eo computed directly (earth_node at its instant,
// mjd0 + k / kEarthNodesPerDay).
inline EarthNode window_node(const EarthOrientation& eo, int k, bool with_sun) {
  constexpr int kPerDay = static_cast<int>(kEarthNodesPerDay);
  return earth_node(eo.eop, eo.mjd0 + k / kPerDay, static_cast<double>(k % kPerDay) / kEarthNodesPerDay, with_sun);
}

inline double lerp(double a, double b, double f) { return a + f * (b - a); }

// Earth rotation angle (radians, [0, 2 pi)) at the UTC instant t with
// UT1 - UTC = dut1 seconds.
inline double earth_rotation_angle(const EopInstant& t, double dut1) {
  const double f = t.fraction + dut1 / kEopSecondsPerDay - 0.5;  // UT1 day from noon
  const double du = static_cast<double>(t.mjd - kMjdJ2000) + f;
  double turns = kEra0 + kEraRate * du + f;
  turns -= std::floor(turns);
  return 2.0 * std::numbers::pi * turns;
}

// r_ef = w R3(theta) r_in and omega = w (0, 0, rate), theta the apparent
// sidereal angle (radians), rate its rate (rad/s).
inline EarthRotation terrestrial_rotation(const double w[3][3], double theta, double rate) {
  const double c = std::cos(theta), s = std::sin(theta);
  EarthRotation rot;
  for (int i = 0; i < 3; ++i) {
    rot.m[i][0] = w[i][0] * c - w[i][1] * s;
    rot.m[i][1] = w[i][0] * s + w[i][1] * c;
    rot.m[i][2] = w[i][2];
    rot.omega[i] = w[i][2] * rate;
  }
  return rot;
}

// The rotation at the instant t from the node values n computed at t (the
// rate of GAST - ERA taken as the precession's).
inline EarthRotation node_rotation(const EarthNode& n, const EopInstant& t) {
  return terrestrial_rotation(n.w, earth_rotation_angle(t, n.ut1_tai + n.tai_utc) + n.gast_era,
                              kEraRateRadians + kPrecessionRate);
}

}  // namespace scannav

#endif  // SCANNAV_COMPANION_EARTH_NODES_H
