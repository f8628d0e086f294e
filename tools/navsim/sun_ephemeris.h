// navsim sun ephemeris: the apparent geocentric sun in the earth-fixed
// frame.
//
// Solar coordinates of the standard low-accuracy theory with its
// time-dependent coefficients (geometric mean longitude and anomaly, the
// equation of the centre to 3M, the orbit's eccentricity), the lunar term
// of the earth's motion about the earth-moon barycentre (6.4" sin D), the
// aberration and the main nutation terms; the apparent right ascension and
// declination on the true equator turn into the earth-fixed frame by the
// apparent sidereal angle (mean angle plus the equation of the equinoxes).
// Direction good to about 0.004 degrees in 1990-2020 (checked against a
// full planetary and nutation theory). Terrestrial time is
// taken as UTC + 65 s (within about 2 s over 2000-2020).
#ifndef NAVSIM_SUN_EPHEMERIS_H
#define NAVSIM_SUN_EPHEMERIS_H

#include "tools/navsim/geometry.h"

namespace navsim {

inline constexpr double kAstronomicalUnit = 149597870.7;  // km

// Earth-fixed position of the sun (km) at a J2000 time (UTC seconds).
Vec sun_earth_fixed(double t);

}  // namespace navsim

#endif  // NAVSIM_SUN_EPHEMERIS_H
