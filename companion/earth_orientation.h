// Earth orientation: the rotation between the propagator's inertial frame
// and the terrestrial (earth-fixed) frame of the orbit positions.
//
// EarthOrientation holds what one pass needs to form that rotation at any
// instant (the earth-orientation values of the pass); earth_rotation_at
// forms it, and inertial_to_earth_fixed / earth_fixed_to_inertial turn
// states with it. Every conversion of the companion layer between inertial
// and earth-fixed states goes through these, so the orbit, the GPS vectors
// and the sun are in one frame.
//
// Today's model (no earth-orientation data): the inertial frame is the
// equator of date, turned into the earth-fixed frame about z by the
// Greenwich mean sidereal angle of greenwich_hour_angle (UT1 taken as UTC,
// no polar motion); the earth's angular velocity is kOrbitEarthRate about z.
#ifndef SCANNAV_COMPANION_EARTH_ORIENTATION_H
#define SCANNAV_COMPANION_EARTH_ORIENTATION_H

#include <cstdint>

namespace scannav {

// The earth-orientation values of one pass. Value-initialised: none
// (UT1 = UTC, no polar motion).
struct EarthOrientation {
  bool have_eop = false;  // earth-orientation data in use
};

// The rotation at one instant: r_ef = m r_in; the earth's angular velocity
// omega (rad/s, earth-fixed components), so v_ef = m v_in - omega x r_ef.
struct EarthRotation {
  double m[3][3] = {};
  double omega[3] = {};
};

// The rotation at (year, day of year, seconds UTC from 00:00 of that day;
// seconds may run past the day).
EarthRotation earth_rotation_at(const EarthOrientation& eo, int32_t year, int32_t day, double seconds);

// The rotation from the celestial reference frame (GCRS, the frame of the
// solar-system ephemerides) to the inertial frame at the same instant:
// x_inertial = c x_celestial. Today's model: the identity.
void celestial_to_inertial(const EarthOrientation& eo, int32_t year, int32_t day, double seconds, double c[3][3]);

// Inertial state (km, km/s) to earth-fixed, and back; out may alias in.
void inertial_to_earth_fixed(const EarthRotation& rot, const double in[6], double out[6]);
void earth_fixed_to_inertial(const EarthRotation& rot, const double in[6], double out[6]);

}  // namespace scannav

#endif  // SCANNAV_COMPANION_EARTH_ORIENTATION_H
