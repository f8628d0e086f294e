// Test helper: the rigorous earth orientation and apparent sun, by ERFA's
// full IAU 2006/2000A routines, evaluated at every instant without
// shortcuts: an independent route to what the library prepares on nodes
// with IAU 2000B.
//
// Times are UTC (year, day of year, seconds of day, any value); TT from
// ERFA's leap-second table; UT1 = UTC + dut1; pole xp, yp in radians.
// Frames: GCRS (celestial), true equator and equinox of date (the
// propagator's inertial frame), ITRS (terrestrial).
#ifndef SCANNAV_TESTS_RIGOROUS_EARTH_H
#define SCANNAV_TESTS_RIGOROUS_EARTH_H

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <cstdint>

#include "companion/companion.h"

namespace scannav::test {

struct RigorousTime {
  double utc1, utc2, tt1, tt2, ut11, ut12;  // two-part Julian dates
};

inline RigorousTime rigorous_time(int32_t year, int32_t day, double seconds, double dut1) {
  RigorousTime t{};
  double d1 = 0.0, d2 = 0.0;
  eraCal2jd(year, 1, 1, &d1, &d2);  // 00:00 of 1 January
  t.utc1 = d1 + d2;
  t.utc2 = (day - 1) + seconds / 86400.0;
  double tai1 = 0.0, tai2 = 0.0;
  eraUtctai(t.utc1, t.utc2, &tai1, &tai2);
  eraTaitt(tai1, tai2, &t.tt1, &t.tt2);
  t.ut11 = t.utc1;
  t.ut12 = t.utc2 + dut1 / 86400.0;
  return t;
}

// r_itrs = m r_tod: W(xp, yp, s') R3(GAST), GAST of IAU 2006/2000A.
inline void rigorous_tod_to_itrs(const RigorousTime& t, double xp, double yp, double m[3][3]) {
  double w[3][3], r[3][3];
  eraPom00(xp, yp, eraSp00(t.tt1, t.tt2), w);
  eraIr(r);
  eraRz(eraGst06a(t.ut11, t.ut12, t.tt1, t.tt2), r);
  eraRxr(w, r, m);
}

// r_itrs = m r_gcrs, CIO based (ERFA C2t06a).
inline void rigorous_gcrs_to_itrs(const RigorousTime& t, double xp, double yp, double m[3][3]) {
  eraC2t06a(t.tt1, t.tt2, t.ut11, t.ut12, xp, yp, m);
}

// Apparent geocentric direction of the sun (unit, GCRS): the earth's
// barycentric state (Epv00), the sun's position one light time earlier
// (iterated), annual aberration (Ab). Distance geometric, AU.
inline void rigorous_apparent_sun(const RigorousTime& t, double p[3], double& distance) {
  double pvh[2][3], pvb[2][3];
  eraEpv00(t.tt1, t.tt2, pvh, pvb);
  double e[3];
  for (int i = 0; i < 3; ++i) e[i] = pvb[0][i];
  distance = std::sqrt(eraPdp(pvh[0], pvh[0]));
  double q[3], tau = 0.0;
  for (int it = 0; it < 3; ++it) {  // light time: the sun at t - tau
    double pvh2[2][3], pvb2[2][3];
    eraEpv00(t.tt1, t.tt2 - tau, pvh2, pvb2);
    for (int i = 0; i < 3; ++i) q[i] = (pvb2[0][i] - pvh2[0][i]) - e[i];
    tau = std::sqrt(eraPdp(q, q)) / ERFA_DC;
  }
  double pn[3], v[3], dq = 0.0;
  eraPn(q, &dq, pn);
  for (int i = 0; i < 3; ++i) v[i] = pvb[1][i] / ERFA_DC;
  eraAb(pn, v, dq, std::sqrt(1.0 - eraPdp(v, v)), p);
}

// Earth-fixed state of a true-of-date inertial state: R = m r,
// V = m v - omega x R with omega the rate of GAST about the pole.
inline void rigorous_tod_state_to_itrs(const RigorousTime& t, double xp, double yp, const double in[6],
                                       double out[6]) {
  double m[3][3];
  rigorous_tod_to_itrs(t, xp, yp, m);
  constexpr double kRate = 7.2921158553e-5;  // rad/s, GAST rate
  double r[3], v[3], rin[3] = {in[0], in[1], in[2]}, vin[3] = {in[3], in[4], in[5]};
  eraRxp(m, rin, r);
  eraRxp(m, vin, v);
  double pole[3] = {0.0, 0.0, kRate}, omega[3], wr[3];
  double wm[3][3];
  eraPom00(xp, yp, eraSp00(t.tt1, t.tt2), wm);
  eraRxp(wm, pole, omega);
  eraPxp(omega, r, wr);
  for (int i = 0; i < 3; ++i) {
    out[i] = r[i];
    out[i + 3] = v[i] - wr[i];
  }
}

}  // namespace scannav::test

#endif  // SCANNAV_TESTS_RIGOROUS_EARTH_H
