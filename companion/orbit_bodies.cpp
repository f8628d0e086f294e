// cover_bodies, body_positions: the sun and moon of the force model, at
// hourly nodes and between them.
//
// cover_bodies(model, t0, t1)
//   Given:    t0, t1 double  s from the model's origin (either order)
//   Given and returned: model.window  the nodes around [t0, t1]
// body_positions(model, t, sun, moon)
//   Given:    t double  s from the model's origin, inside the window (note 4)
//   Returned: sun[3], moon[3] double  geocentric positions, km, in the
//             propagator's inertial frame
// Notes: 1. Node k is at k x 3600 s from 00:00 UTC of the model's date. Its
//           positions: ERFA's eraEpv00 (the earth's heliocentric position;
//           the sun is its negative, with the aberration-free geometric
//           direction, good to a few thousandths of a degree) and eraMoon98
//           (the moon, geocentric, good to a few arcseconds), both GCRS in au
//           at TT = UTC + (TAI - UTC) + 32.184 s (eraUtctai, eraTaitt),
//           turned inertial by celestial_to_inertial at the node. eraUtctai's
//           status +1 (the leap-second table may be out of date; reported
//           once for the pass by prepare_earth_orientation) keeps the
//           table's last value; a status < 0 (a date before 1960, or one
//           ERFA refuses) takes TAI = UTC, as tai_minus_utc does (less than
//           a minute off: 0.0002 deg of sun, 0.01 deg of moon); eraTaitt
//           has no failure (status 0).
//        2. Between the nodes the cubic Lagrange polynomial through the four
//           nodes around t: for the moon (0.55 deg/hour) the error is below
//           1 m, for the sun far below; either changes the accelerations of a
//           low orbit by parts in 1e8.
//        3. The window holds kBodyNodes consecutive nodes; when [t0, t1] needs
//           nodes outside it, it moves to start one node before min(t0, t1),
//           keeping the nodes it already has. No allocation.
//        4. The window is checked to hold the four nodes around t: when it
//           does not (cover_bodies not called for t), they are computed
//           directly for this call (the same values, at the cost of four
//           node computations); a t that is not finite or beyond
//           kMaxBodySeconds gives NaN positions. Nothing outside the window
//           is read.
// References: ERFA (derived from the IAU SOFA library): eraEpv00 (Bretagnon
//   and Francou VSOP87 series fit), eraMoon98 (Meeus, Astronomical
//   Algorithms, 2nd ed., chapter 47).
// Called: eraUtctai, eraTaitt, eraEpv00, eraMoon98, julian_day,
//         celestial_to_inertial.
#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <limits>

#include "companion/companion.h"
#include "companion/orbit_model.h"

namespace scannav {

namespace {

constexpr double kAuKm = ERFA_DAU / 1000.0;  // km per au

constexpr double kMaxBodySeconds = 1e12;     // s, |t| beyond which node numbers are not formed (note 4)

long node_below(double t) { return static_cast<long>(std::floor(t / kBodyNodeSeconds)); }

// TT (two-part Julian date) of the UTC instant utc1 + utc2 (note 1).
void tt_of_utc(double utc1, double utc2, double& tt1, double& tt2) {
  double tai1 = utc1, tai2 = utc2;
  if (eraUtctai(utc1, utc2, &tai1, &tai2) < 0) {
    tai1 = utc1;
    tai2 = utc2;
  }
  if (eraTaitt(tai1, tai2, &tt1, &tt2) != 0) tt1 = tt2 = std::numeric_limits<double>::quiet_NaN();
}

// Sun and moon at node k (note 1).
void compute_node(const ForceModel& model, long k, double sun[3], double moon[3]) {
  const double t = kBodyNodeSeconds * static_cast<double>(k);
  const double utc1 = julian_day(model.year, 1, model.day) - 0.5;
  const double utc2 = t / kOrbitSecondsPerDay;
  double tt1 = 0.0, tt2 = 0.0;
  tt_of_utc(utc1, utc2, tt1, tt2);
  double pvh[2][3], pvb[2][3], pvm[2][3];
  eraEpv00(tt1, tt2, pvh, pvb);
  eraMoon98(tt1, tt2, pvm);
  double c[3][3];
  celestial_to_inertial(*model.eo, model.year, model.day, t, c);
  for (int i = 0; i < 3; ++i) {
    sun[i] = 0.0;
    moon[i] = 0.0;
    for (int j = 0; j < 3; ++j) {
      sun[i] -= c[i][j] * pvh[0][j] * kAuKm;
      moon[i] += c[i][j] * pvm[0][j] * kAuKm;
    }
  }
}

}  // namespace

void cover_bodies(ForceModel& model, double t0, double t1) {
  if (!model.full || !model.bodies) return;
  const double lo = t0 < t1 ? t0 : t1, hi = t0 < t1 ? t1 : t0;
  BodyWindow& w = model.window;
  if (w.filled && node_below(lo) - 1 >= w.first && node_below(hi) + 2 < w.first + kBodyNodes) return;
  const long first = node_below(lo) - 1;
  BodyWindow next;
  next.first = first;
  next.filled = true;
  for (int k = 0; k < kBodyNodes; ++k) {
    const long old = first + k - w.first;
    if (w.filled && old >= 0 && old < kBodyNodes) {
      for (int c = 0; c < 3; ++c) {
        next.sun[k][c] = w.sun[old][c];
        next.moon[k][c] = w.moon[old][c];
      }
    } else {
      compute_node(model, first + k, next.sun[k], next.moon[k]);
    }
  }
  w = next;
}

void body_positions(const ForceModel& model, double t, double sun[3], double moon[3]) {
  if (!(std::fabs(t) <= kMaxBodySeconds)) {
    for (int c = 0; c < 3; ++c) sun[c] = moon[c] = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  const BodyWindow& w = model.window;
  const double x = t / kBodyNodeSeconds;
  const long k = node_below(t) - 1;  // the four nodes k .. k + 3
  const long at = k - w.first;       // their place in the window
  double own_sun[4][3], own_moon[4][3];
  const double(*ns)[3] = own_sun;
  const double(*nm)[3] = own_moon;
  if (w.filled && at >= 0 && at + 4 <= kBodyNodes) {
    ns = w.sun + at;
    nm = w.moon + at;
  } else {
    for (int j = 0; j < 4; ++j) compute_node(model, k + j, own_sun[j], own_moon[j]);
  }
  double l[4];
  for (int j = 0; j < 4; ++j) {
    l[j] = 1.0;
    for (int i = 0; i < 4; ++i)
      if (i != j) l[j] *= (x - static_cast<double>(k + i)) / static_cast<double>(j - i);
  }
  for (int c = 0; c < 3; ++c) {
    sun[c] = 0.0;
    moon[c] = 0.0;
    for (int j = 0; j < 4; ++j) {
      sun[c] += l[j] * ns[j][c];
      moon[c] += l[j] * nm[j][c];
    }
  }
}

}  // namespace scannav
