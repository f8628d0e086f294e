// state_partials: derivatives of the earth-fixed positions at the GPS times
// with respect to the six mean elements at the epoch.
//
// Given:    eo        EarthOrientation  the pass's earth orientation
//           ngps      int32   GPS vectors, 0..kOrbitGpsCapacity
//           data_year, data_day int32  origin of the GPS times
//           gpsec     double[ngps]    GPS times, s from 00:00 of the data day
//           vecs      double[6 ngps]  earth-fixed states at those times
//                                     (propagate_orbit_partials)
//           elements  double[6]  the mean elements (a km, e, i, raan, argp,
//                                M deg)
//           epoch_year, epoch_day int32, epoch_seconds double: their epoch
// Returned: driv      double[18 ngps] (3, 6, ngps): d position / d element,
//                                km per km, km per unit e, km per degree;
//                                element 5 is argp with u = argp + M held,
//                                element 6 is u
//           status    int32   0 done; 1 (message, driv untouched) a count out
//                             of range, invalid elements, or a state that is
//                             not a valid orbit
// Notes: 1. Two-body partials about each state: with the osculating
//           non-singular elements (a, xi, eta, i, raan, lambda) of the state,
//             dr/da = r / a - 3/2 (n / a) (t - t0) dr/dlambda (the epoch's a
//                     sets the mean motion n from t0 to t; mean a and n),
//             dr/di = Y W (Y the in-plane coordinate along Q, W the normal),
//             dr/draan = z_hat x r,  dr/dlambda = v / n (osculating n),
//           and dr/dxi, dr/deta by central differences of the position
//           (step 1e-6, truncation and rounding near 1e-9 relative). Then
//             dr/de = cos(argp) dr/dxi + sin(argp) dr/deta,
//             dr/dargp = e (-sin(argp) dr/dxi + cos(argp) dr/deta),
//           with e and argp of the mean elements, and angles per degree.
//        2. The J2 secular rates and the short-period terms change these by
//           parts in a thousand, which only slows the fit's convergence
//           slightly (each iteration still removes over 99% of the error).
//        3. The columns are rotated earth-fixed with the positions (the
//           rotation does not depend on the elements).
// Called: day_difference, earth_rotation_at, earth_fixed_to_inertial,
//         state_to_nonsingular, nonsingular_to_position, elements_valid,
//         message.
#include <cmath>

#include "base/array.h"
#include "companion/companion.h"
#include "base/message.h"
#include "companion/orbit_model.h"

namespace scannav {

namespace {

constexpr double kStep = 1.0e-6;  // central-difference step of xi and eta

// d position / d xi (which = 0) or d eta (which = 1) at fixed a, i, raan, lambda.
void difference(const Nonsingular& e, int which, double d[3]) {
  Nonsingular lo = e, hi = e;
  (which == 0 ? lo.xi : lo.eta) -= kStep;
  (which == 0 ? hi.xi : hi.eta) += kStep;
  double rl[3], rh[3];
  nonsingular_to_position(lo, rl);
  nonsingular_to_position(hi, rh);
  for (int c = 0; c < 3; ++c) d[c] = (rh[c] - rl[c]) / (2.0 * kStep);
}

// Rotates an inertial vector earth-fixed (position part of the rotation).
void to_earth_fixed(const EarthRotation& rot, const double in[3], double* out) {
  for (int i = 0; i < 3; ++i) out[i] = rot.m[i][0] * in[0] + rot.m[i][1] * in[1] + rot.m[i][2] * in[2];
}

}  // namespace

void state_partials(const EarthOrientation& eo, int32_t ngps, int32_t data_year, int32_t data_day, const double* gpsec, const double* vecs,
                    const double elements[6], int32_t epoch_year, int32_t epoch_day, double epoch_seconds,
                    double* driv, int32_t& status) {
  status = 1;
  if (ngps < 0 || ngps > kOrbitGpsCapacity || !elements_valid(elements) || !std::isfinite(epoch_seconds)) {
    Line().text("STATE_PARTIALS:  GPS count or elements out of range").item(ngps).put();
    return;
  }
  const View1<const double> g(gpsec, ngps);
  const View2<const double> v(vecs, 6, ngps);
  const double offset = kOrbitSecondsPerDay * day_difference(data_year, data_day, epoch_year, epoch_day);
  // Check every state first, so that a failure leaves driv untouched.
  for (int i = 1; i <= ngps; ++i) {
    double y[6];
    Nonsingular e;
    earth_fixed_to_inertial(earth_rotation_at(eo, epoch_year, epoch_day, g(i) + offset), v.col(i), y);
    if (!std::isfinite(g(i)) || !state_to_nonsingular(y, kOrbitGe, e)) {
      Line().text("STATE_PARTIALS:  State at GPS vector").item(i).text(" is not a valid orbit").put();
      return;
    }
  }
  const double a0 = elements[0];
  const double n0 = std::sqrt(kOrbitGe / (a0 * a0 * a0));
  const double ecc = elements[1];
  const double cw = std::cos(elements[4] / kOrbitRadeg), sw = std::sin(elements[4] / kOrbitRadeg);
  View3<double> d(driv, 3, 6, ngps);
  for (int i = 1; i <= ngps; ++i) {
    const double x = g(i) + offset;
    const EarthRotation rot = earth_rotation_at(eo, epoch_year, epoch_day, x);
    double y[6];
    Nonsingular e;
    earth_fixed_to_inertial(rot, v.col(i), y);
    state_to_nonsingular(y, kOrbitGe, e);
    const double n = std::sqrt(kOrbitGe / (e.a * e.a * e.a));
    const double* r = y;
    double col[6][3];
    double dxi[3], deta[3];
    difference(e, 0, dxi);
    difference(e, 1, deta);
    const double drift = -1.5 * (n0 / a0) * (x - epoch_seconds);  // d lambda / d a, rad/km
    const double yq = r[2] / std::sin(e.inc);                         // in-plane coordinate along Q
    const double w[3] = {std::sin(e.inc) * std::sin(e.raan), -std::sin(e.inc) * std::cos(e.raan), std::cos(e.inc)};
    for (int c = 0; c < 3; ++c) {
      const double dlam = y[c + 3] / n;
      col[0][c] = r[c] / e.a + drift * dlam;
      col[1][c] = cw * dxi[c] + sw * deta[c];
      col[2][c] = yq * w[c] / kOrbitRadeg;
      col[4][c] = ecc * (-sw * dxi[c] + cw * deta[c]) / kOrbitRadeg;
      col[5][c] = dlam / kOrbitRadeg;
    }
    col[3][0] = -r[1] / kOrbitRadeg;
    col[3][1] = r[0] / kOrbitRadeg;
    col[3][2] = 0.0;
    for (int j = 1; j <= 6; ++j) to_earth_fixed(rot, col[j - 1], &d(1, j, i));
  }
  status = 0;
}

}  // namespace scannav
