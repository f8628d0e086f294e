// sun_position: unit vector toward the sun in the earth-fixed frame, and the
// earth-sun distance.
//
// Given:    eo        EarthOrientation  the pass's earth-orientation values
//           year      int32      calendar year
//           day       int32      day of year (1 = 1 January); counted on
//                                linearly, so it may lie outside 1..366
//           seconds   double     seconds of day (UTC); any value, counted on
//                                linearly from 00:00 of the day
// Returned: sun       float[3]   unit vector toward the sun, terrestrial
//                                frame (that of the orbit positions)
//           distance  double     geometric earth-sun distance, AU
//
// Notes: 1. The apparent geocentric direction (light time, annual
//           aberration) on the true equator and equinox of date comes from
//           the prepared nodes (linear interpolation: below 1e-9 rad over
//           the 6 h between nodes, the direction turning 0.25 degrees) when
//           both nodes of the interval have the sun (prepare_sun_nodes),
//           otherwise from earth_node directly; earth_rotation_at
//           turns it into the terrestrial frame.
//        2. Accuracy: within 0.0002 degrees of a rigorous reduction
//           (IAU 2006/2000A, full ephemeris) 1980-2040 with the same
//           earth-orientation values; the largest parts are the ephemeris
//           (2e-8 rad) and UT1 - UTC when no data are given (up to 0.9 s,
//           0.004 degrees).
//        3. Computed in double; the vector is normalised in double and then
//           rounded to float (at most 6e-8 rad, 3.4e-6 degrees). A
//           non-finite time gives NaN outputs.
// Called: eop_instant, locate_node, earth_node, node_rotation,
//         earth_rotation_at.
#include <cmath>

#include "companion/earth_nodes.h"
#include "companion/earth_orientation.h"

namespace scannav {

void sun_position(const EarthOrientation& eo, int32_t year, int32_t day, double seconds, float sun[3],
                  double& distance) {
  const EopInstant t = eop_instant(year, day, seconds);
  int k = 0;
  double f = 0.0;
  double s[3];
  EarthRotation rot;
  if (locate_node(eo, t, k, f) && eo.node[k].have_sun && eo.node[k + 1].have_sun) {
    const EarthNode& a = eo.node[k];
    const EarthNode& b = eo.node[k + 1];
    for (int i = 0; i < 3; ++i) s[i] = lerp(a.sun[i], b.sun[i], f);
    distance = lerp(a.sun_distance, b.sun_distance, f);
    rot = earth_rotation_at(eo, year, day, seconds);
  } else {
    const EarthNode n = earth_node(eo.eop, t.mjd, t.fraction, true);
    for (int i = 0; i < 3; ++i) s[i] = n.sun[i];
    distance = n.sun_distance;
    rot = node_rotation(n, t);
  }
  double e[3];
  for (int i = 0; i < 3; ++i) e[i] = rot.m[i][0] * s[0] + rot.m[i][1] * s[1] + rot.m[i][2] * s[2];
  const double norm = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  for (int i = 0; i < 3; ++i) sun[i] = static_cast<float>(e[i] / norm);  // double to float here
}

}  // namespace scannav
