// navsim sun ephemeris: the apparent geocentric sun in the earth-fixed
// frame, by the rigorous reduction of ERFA evaluated at every instant: the
// earth's barycentric and heliocentric state (Epv00, 4.6 km RMS), the sun
// one light time earlier (iterated), the annual aberration (Ab), and the
// CIO-based rotation from the GCRS to the ITRS (C2t06a: IAU 2006/2000A,
// the pass's UT1 - UTC and pole). Direction good to about 1e-7 degrees.
#ifndef NAVSIM_SUN_EPHEMERIS_H
#define NAVSIM_SUN_EPHEMERIS_H

#include "tools/navsim/earth_frames.h"
#include "tools/navsim/geometry.h"

namespace navsim {

inline constexpr double kAstronomicalUnit = 149597870.7;  // km

// Earth-fixed position of the sun (km; the direction apparent, the
// distance geometric) at a J2000 UTC time, with the pass's earth data.
Vec sun_earth_fixed(const EarthData& e, double t);

}  // namespace navsim

#endif  // NAVSIM_SUN_EPHEMERIS_H
