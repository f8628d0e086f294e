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
//           dvel      double[18 ngps] (3, 6, ngps), or null: the same for the
//                                earth-fixed velocity, km/s per unit
//           status    int32   0 done; 1 (message, driv untouched) a count out
//                             of range, invalid elements, or a state that is
//                             not a valid orbit
// Notes: 1. Variational equations: the partials of the inertial state with
//           respect to the elements, Y = d y / d el (6 x 6), obey
//           dY/dt = [[0, I], [G, 0]] Y with G = d acceleration / d position,
//           integrated together with the state from the epoch through the
//           GPS times (Gragg-Bulirsch-Stoer, 3 levels, steps of at most
//           120 s: the partials to parts in 1e6). G is that of the dominant
//           terms of the force model, the central attraction and J2 of the
//           earth's field (GM and J2 =
//           -sqrt(5) C20 of geopotential.h), by central differences of the
//           acceleration (1 km, truncation below 1e-7 relative), along the
//           motion under those terms. The omitted terms (higher harmonics,
//           sun and moon, drag, radiation pressure) change the partials by
//           parts in 1e4 over hours and up to 1e-2 over a day, which costs
//           the fit an iteration at most (each iteration removes all but
//           that part of the error); they do not change the fitted orbit,
//           which the residuals of the full propagation define.
//        2. Y at the epoch: the derivatives of the state with respect to the
//           mean non-singular elements (a, xi, eta, i, raan, lambda), the
//           inverse of the Jacobian of mean_of_state at the state of the
//           mean elements (central differences, steps 1 m and 1 mm/s),
//           combined as
//             d/de = cos(argp) d/dxi + sin(argp) d/deta,
//             d/dargp = e (-sin(argp) d/dxi + cos(argp) d/deta),
//           with e and argp of the mean elements, and angles per degree. The
//           mean elements matter here: the osculating a swings by 10 km with
//           the argument of latitude, so a change of the mean u changes the
//           osculating a and, over a day, the along-track position by a
//           third of the direct effect; two-body partials miss it.
//        3. The rows are rotated earth-fixed with the states (the rotation
//           does not depend on the elements): d v_ef = m d v - omega x (m d r).
// Called: day_difference, earth_rotation_at, earth_fixed_to_inertial,
//         state_to_nonsingular, mean_elements_to_state, mean_of_state,
//         wrap_near, invert_matrix, j2_force_model, orbit_derivative,
//         gbs_step, elements_valid, message.
#include <cmath>

#include "base/array.h"
#include "base/message.h"
#include "companion/companion.h"
#include "companion/gbs_step.h"
#include "companion/geopotential.h"
#include "companion/orbit_model.h"

namespace scannav {

namespace {

constexpr int kDim = 42;             // state and the six columns of Y
constexpr double kPositionStep = 1.0e-3;  // km, steps of the mean-element differences
constexpr double kVelocityStep = 1.0e-6;  // km/s
constexpr double kGradientStep = 1.0;  // km, step of the gradient differences
constexpr int kLevels = 3;           // extrapolation levels of the variational steps
constexpr double kMaxStep = 120.0;   // s, longest variational step

// d state / d (mean a, xi, eta, inc, raan, lambda) at the state s: the
// inverse of the Jacobian of the mean elements of the state (mean_of_state),
// by central differences; false when a mean is not defined or the Jacobian
// is singular.
bool element_columns(const double s[6], double col[6][6]) {
  double jac[36];  // column-major: d mean(i) / d s(k) at [i + 6 k]
  for (int k = 0; k < 6; ++k) {
    double lo[6], hi[6];
    for (int c = 0; c < 6; ++c) lo[c] = hi[c] = s[c];
    const double step = k < 3 ? kPositionStep : kVelocityStep;
    lo[k] -= step;
    hi[k] += step;
    Nonsingular ml, mh;
    if (!mean_of_state(lo, kOrbitGe, kOrbitJ2, ml) || !mean_of_state(hi, kOrbitGe, kOrbitJ2, mh)) return false;
    const double d[6] = {mh.a - ml.a, mh.xi - ml.xi, mh.eta - ml.eta, mh.inc - ml.inc,
                         wrap_near(mh.raan - ml.raan, 0.0), wrap_near(mh.lambda - ml.lambda, 0.0)};
    for (int i = 0; i < 6; ++i) jac[i + 6 * k] = d[i] / (2.0 * step);
  }
  const double zero[6] = {};
  double x[6];
  int st = 0;
  invert_matrix(jac, zero, 6, 6, x, st);
  if (st != 0) return false;
  for (int j = 0; j < 6; ++j)
    for (int c = 0; c < 6; ++c) col[j][c] = jac[c + 6 * j];
  return true;
}

// The variational system at the epoch: the state and Y (note 2); false for
// elements without a state.
bool initial_system(const double el[6], double y[kDim]) {
  double s[6];
  double d[6][6];
  if (!mean_elements_to_state(el, s) || !element_columns(s, d)) return false;
  const double cw = std::cos(el[4] / kOrbitRadeg), sw = std::sin(el[4] / kOrbitRadeg);
  for (int c = 0; c < 6; ++c) {
    y[c] = s[c];
    double* col = y + 6;
    col[6 * 0 + c] = d[0][c];
    col[6 * 1 + c] = cw * d[1][c] + sw * d[2][c];
    col[6 * 2 + c] = d[3][c] / kOrbitRadeg;
    col[6 * 3 + c] = d[4][c] / kOrbitRadeg;
    col[6 * 4 + c] = el[1] * (-sw * d[1][c] + cw * d[2][c]) / kOrbitRadeg;
    col[6 * 5 + c] = d[5][c] / kOrbitRadeg;
  }
  return true;
}

// d(state, Y)/dt under the central and J2 terms (note 1).
void variational_derivative(const ForceModel& model, const double y[kDim], double dy[kDim]) {
  orbit_derivative(model, 0.0, y, dy);
  double g[3][3];
  for (int j = 0; j < 3; ++j) {
    double lo[6], hi[6], dl[6], dh[6];
    for (int c = 0; c < 6; ++c) lo[c] = hi[c] = y[c];
    lo[j] -= kGradientStep;
    hi[j] += kGradientStep;
    orbit_derivative(model, 0.0, lo, dl);
    orbit_derivative(model, 0.0, hi, dh);
    for (int i = 0; i < 3; ++i) g[i][j] = (dh[i + 3] - dl[i + 3]) / (2.0 * kGradientStep);
  }
  for (int k = 0; k < 6; ++k) {
    const double* col = y + 6 + 6 * k;
    double* dcol = dy + 6 + 6 * k;
    for (int i = 0; i < 3; ++i) {
      dcol[i] = col[i + 3];
      dcol[i + 3] = g[i][0] * col[0] + g[i][1] * col[1] + g[i][2] * col[2];
    }
  }
}

// Carries the system from t to x in steps of at most kMaxStep.
void advance(const ForceModel& model, double& t, double x, double y[kDim]) {
  const auto f = [&model](double, const double* s, double* d) { variational_derivative(model, s, d); };
  while (t != x) {
    double h = x - t;
    if (h > kMaxStep) h = kMaxStep;
    if (h < -kMaxStep) h = -kMaxStep;
    gbs_step<kDim, kLevels>(f, t, y, h);
    t = (h == x - t) ? x : t + h;
  }
}

}  // namespace

void state_partials(const EarthOrientation& eo, int32_t ngps, int32_t data_year, int32_t data_day, const double* gpsec, const double* vecs,
                    const double elements[6], int32_t epoch_year, int32_t epoch_day, double epoch_seconds,
                    double* driv, double* dvel, int32_t& status) {
  status = 1;
  double y[kDim];
  if (ngps < 0 || ngps > kOrbitGpsCapacity || !elements_valid(elements) || !std::isfinite(epoch_seconds) ||
      !initial_system(elements, y)) {
    Line().text("STATE_PARTIALS:  GPS count or elements out of range").item(ngps).put();
    return;
  }
  const View1<const double> g(gpsec, ngps);
  const View2<const double> v(vecs, 6, ngps);
  const double offset = kOrbitSecondsPerDay * day_difference(data_year, data_day, epoch_year, epoch_day);
  // Check every state first, so that a failure leaves driv untouched.
  for (int i = 1; i <= ngps; ++i) {
    double s[6];
    Nonsingular e;
    earth_fixed_to_inertial(earth_rotation_at(eo, epoch_year, epoch_day, g(i) + offset), v.col(i), s);
    if (!std::isfinite(g(i)) || !state_to_nonsingular(s, kOrbitGe, e)) {
      Line().text("STATE_PARTIALS:  State at GPS vector").item(i).text(" is not a valid orbit").put();
      return;
    }
  }
  const double j2 = -std::sqrt(5.0) * kGeopotentialCoefficients[3].c;
  const ForceModel model = j2_force_model(kGeopotentialGm, j2);
  View3<double> d(driv, 3, 6, ngps);
  double t = epoch_seconds;
  for (int i = 1; i <= ngps; ++i) {
    const double x = g(i) + offset;
    advance(model, t, x, y);
    const EarthRotation rot = earth_rotation_at(eo, epoch_year, epoch_day, x);
    for (int j = 1; j <= 6; ++j) {
      const double* col = y + 6 + 6 * (j - 1);
      double dr[3], dv[3];
      for (int c = 0; c < 3; ++c) {
        dr[c] = rot.m[c][0] * col[0] + rot.m[c][1] * col[1] + rot.m[c][2] * col[2];
        dv[c] = rot.m[c][0] * col[3] + rot.m[c][1] * col[4] + rot.m[c][2] * col[5];
        d(c + 1, j, i) = dr[c];
      }
      if (dvel == nullptr) continue;
      const double* w = rot.omega;  // v_ef = m v - omega x r_ef
      double* out = dvel + 3 * (j - 1) + 18 * (i - 1);
      out[0] = dv[0] - (w[1] * dr[2] - w[2] * dr[1]);
      out[1] = dv[1] - (w[2] * dr[0] - w[0] * dr[2]);
      out[2] = dv[2] - (w[0] * dr[1] - w[1] * dr[0]);
    }
  }
  status = 0;
}

}  // namespace scannav
