// navsim sun ephemeris (see sun_ephemeris.h).
#include "tools/navsim/sun_ephemeris.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

namespace navsim {

// Builds the sun vector from two parts: a unit direction corrected for light time and aberration,
// then rotated to earth-fixed axes, and a length taken from the uncorrected earth-sun distance at
// t.
Vec sun_earth_fixed(const EarthData& e, double t) {
  const ErfaDates d = erfa_dates(e, t);
  double pvh[2][3], pvb[2][3];
  eraEpv00(d.tt1, d.tt2, pvh, pvb);
  double q[3] = {}, tau = 0.0;
  for (int it = 0; it < 3; ++it) {  // the sun one light time earlier
    double ph[2][3], pb[2][3];
    eraEpv00(d.tt1, d.tt2 - tau, ph, pb);
    // Barycentric minus heliocentric earth gives the barycentric sun, here at t - tau, while the
    // earth stays at t.
    for (int i = 0; i < 3; ++i) q[i] = (pb[0][i] - ph[0][i]) - pvb[0][i];
    // ERFA_DC is in au per day, so tau is in days like tt2.
    tau = std::sqrt(eraPdp(q, q)) / ERFA_DC;
  }
  double pn[3], dist = 0.0, v[3], ppr[3], c2t[3][3], s[3];
  eraPn(q, &dist, pn);
  for (int i = 0; i < 3; ++i) v[i] = pvb[1][i] / ERFA_DC;
  eraAb(pn, v, dist, std::sqrt(1.0 - eraPdp(v, v)), ppr);
  eraC2t06a(d.tt1, d.tt2, d.ut1, d.ut2, d.xp, d.yp, c2t);
  eraRxp(c2t, ppr, s);
  return (std::sqrt(eraPdp(pvh[0], pvh[0])) * ERFA_DAU / 1000.0) * Vec{s[0], s[1], s[2]};
}

}  // namespace navsim
