// earth_rotation_at: the inertial-to-earth-fixed rotation at an instant.
//
// Given:    eo       EarthOrientation  the pass's earth-orientation values
//           year, day int32   date (day of year)
//           seconds  double   s UTC from 00:00 of that day (may run past it)
// Returned: EarthRotation     m (earth-fixed = m inertial, inertial the true
//                             equator and equinox of date) and omega (rad/s)
// Notes: 1. m = W R3(GAST), GAST = ERA(UT1) + (GAST - ERA). Inside the
//           prepared window UT1 - TAI, TAI - UTC (of the interval's first
//           node: leap seconds fall on nodes), GAST - ERA and W are
//           interpolated linearly between the nodes and ERA is evaluated
//           exactly; outside it every part comes from earth_node directly.
//        2. omega = W (0, 0, rate), rate that of GAST (about 7.29211585e-5
//           rad/s): the ERA rate plus that of GAST - ERA, between the nodes
//           with the nutation's part; computed directly, the precession's
//           mean rate (up to about 1e-11 rad/s off: 0.1 mm/s at 7000 km).
//        3. A non-finite time gives NaN.
// Called: eop_instant, locate_node, earth_rotation_angle,
//         terrestrial_rotation, earth_node, node_rotation.
#include "companion/earth_nodes.h"
#include "companion/earth_orientation.h"

namespace scannav {

EarthRotation earth_rotation_at(const EarthOrientation& eo, int32_t year, int32_t day, double seconds) {
  const EopInstant t = eop_instant(year, day, seconds);
  int k = 0;
  double f = 0.0;
  if (!locate_node(eo, t, k, f)) {
    return node_rotation(earth_node(eo.eop, t.mjd, t.fraction, false), t);
  }
  const EarthNode& a = eo.node[k];
  const EarthNode& b = eo.node[k + 1];
  const double dut1 = lerp(a.ut1_tai, b.ut1_tai, f) + (f < 1.0 ? a.tai_utc : b.tai_utc);
  double w[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) w[i][j] = lerp(a.w[i][j], b.w[i][j], f);
  return terrestrial_rotation(w, earth_rotation_angle(t, dut1) + lerp(a.gast_era, b.gast_era, f),
                              kEraRateRadians + (b.gast_era - a.gast_era) / kNodeSeconds);
}

}  // namespace scannav
