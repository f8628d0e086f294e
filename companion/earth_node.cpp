// earth_node: the slowly varying parts of the earth orientation, and the
// apparent sun, at one UTC instant, computed directly.
//
// Given:    eop       const EopTable*  earth-orientation data, or null (UT1 =
//                     UTC, no polar motion)
//           mjd       int32   modified Julian day (UTC)
//           fraction  double  fraction of that day (any value)
//           with_sun  bool    also the sun (sun, sun_distance)
// Returned: EarthNode  npb, w, gast_era, ut1_tai, tai_utc, and with_sun the
//                     sun's apparent direction (true of date) and distance
// Notes: 1. TAI - UTC from the leap-second table (tai_minus_utc) at the
//           instant; TT = TAI + 32.184 s. Beyond the table's validity its
//           last value is used (the warning is prepare_earth_orientation's),
//           before 1960 0 s (the time scales then differ by less than a
//           minute, 0.0002 degrees of sun).
//        2. NPB: ERFA Pnm00b (IAU 2000B, frame bias, precession, nutation).
//           GAST - ERA = -EO, EO = Eors(NPB, s) with the CIO locator
//           s = S00(x, y) of the CIP coordinates of NPB.
//        3. W: Pom00(xp, yp, s'), s' from Sp00.
//        4. Sun: Epv00 gives the earth's heliocentric and barycentric
//           position and velocity (TDB taken as TT: 1.7 ms). The sun seen
//           from the earth at t is where it was one light time earlier,
//           p = (S_b - E_b) - tau v_Sb (tau = |S - E| / c, the sun's
//           barycentric velocity v_Sb is constant over the 500 s); the
//           annual aberration (ERFA Ab, earth's barycentric velocity) gives
//           the apparent direction, which NPB turns into the true equator
//           and equinox of date. Epv00: 4.6 km RMS in the earth's position
//           (2e-8 rad).
//        5. A non-finite instant gives NaN everywhere (no ERFA call).
// References: IERS Conventions (2010), ch. 5; Urban & Seidelmann (eds.),
//           Explanatory Supplement to the Astronomical Almanac, 3rd ed.
//           (2013), sec. 7.2.
// Called: eop_at, tai_minus_utc, eraPnm00b, eraBpn2xy, eraS00, eraEors,
//         eraSp00, eraPom00, eraEpv00, eraAb, eraRxp
#include <cmath>
#include <limits>

#include <erfa.h>
#include <erfam.h>

#include "companion/earth_orientation.h"

namespace scannav {

namespace {
constexpr double kMjdZero = 2400000.5;   // Julian date of MJD 0
constexpr double kTtMinusTai = 32.184;   // s
constexpr double kSecondsPerDay = 86400.0;

// The apparent geocentric sun (unit vector, GCRS) and its geometric
// distance (AU) at TT (kMjdZero, tt).
void apparent_sun(double tt, double p[3], double& distance) {
  double pvh[2][3], pvb[2][3];
  eraEpv00(kMjdZero, tt, pvh, pvb);
  double g[3], v[3], v2 = 0.0, d2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    g[i] = -pvh[0][i];
    d2 += g[i] * g[i];
  }
  distance = std::sqrt(d2);
  const double tau = distance / ERFA_DC;  // light time, days
  double n2 = 0.0;
  for (int i = 0; i < 3; ++i) {
    p[i] = g[i] - tau * (pvb[1][i] - pvh[1][i]);
    n2 += p[i] * p[i];
    v[i] = pvb[1][i] / ERFA_DC;  // earth's barycentric velocity, units of c
    v2 += v[i] * v[i];
  }
  const double n = std::sqrt(n2);
  double pnat[3];
  for (int i = 0; i < 3; ++i) pnat[i] = p[i] / n;
  eraAb(pnat, v, n, std::sqrt(1.0 - v2), p);
}
}  // namespace

EarthNode earth_node(const EopTable* eop, int32_t mjd, double fraction, bool with_sun) {
  EarthNode node;
  if (!std::isfinite(fraction)) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) node.npb[i][j] = node.w[i][j] = nan;
      node.sun[i] = nan;
    }
    node.gast_era = node.ut1_tai = node.tai_utc = node.sun_distance = nan;
    return node;
  }
  int leap_status = 0;  // +1 and < 0 taken as note 1 says
  node.tai_utc = tai_minus_utc(mjd, fraction, leap_status);
  double xp = 0.0, yp = 0.0;
  node.ut1_tai = -node.tai_utc;  // UT1 = UTC without data
  if (eop != nullptr && eop->n > 0) eop_at(*eop, mjd, fraction, xp, yp, node.ut1_tai);
  const double tt = static_cast<double>(mjd) + fraction + (node.tai_utc + kTtMinusTai) / kSecondsPerDay;

  eraPnm00b(kMjdZero, tt, node.npb);
  double x = 0.0, y = 0.0;
  eraBpn2xy(node.npb, &x, &y);
  node.gast_era = -eraEors(node.npb, eraS00(kMjdZero, tt, x, y));
  eraPom00(xp, yp, eraSp00(kMjdZero, tt), node.w);
  node.have_sun = with_sun;
  if (with_sun) {
    double p[3];
    apparent_sun(tt, p, node.sun_distance);
    eraRxp(node.npb, p, node.sun);
  }
  return node;
}

}  // namespace scannav
