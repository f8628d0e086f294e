// celestial_to_inertial: the rotation from the celestial reference frame
// (GCRS) to the propagator's inertial frame (true equator and equinox of
// date) at an instant.
//
// Given:    eo       EarthOrientation  the pass's earth-orientation values
//           year, day int32   date (day of year)
//           seconds  double   s UTC from 00:00 of that day (may run past it)
// Returned: c        double[3][3]  x_inertial = c x_celestial
// Notes: 1. c = NPB (IAU 2000B bias-precession-nutation), interpolated
//           linearly between the prepared nodes, or computed directly by
//           earth_node outside the window. A non-finite time gives NaN.
// Called: eop_instant, locate_node, earth_node.
#include "companion/earth_nodes.h"
#include "companion/earth_orientation.h"

namespace scannav {

void celestial_to_inertial(const EarthOrientation& eo, int32_t year, int32_t day, double seconds, double c[3][3]) {
  const EopInstant t = eop_instant(year, day, seconds);
  int k = 0;
  double f = 0.0;
  if (!locate_node(eo, t, k, f)) {
    const EarthNode n = earth_node(eo.eop, t.mjd, t.fraction, false);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) c[i][j] = n.npb[i][j];
    return;
  }
  const EarthNode& a = eo.node[k];
  const EarthNode& b = eo.node[k + 1];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i][j] = lerp(a.npb[i][j], b.npb[i][j], f);
}

}  // namespace scannav
