// fit_orbit_to_gps: weighted least-squares corrections of the six mean
// elements from the GPS position residuals, and their covariance.
//
// Given:    ngps   int32          GPS vectors, 0..kOrbitGpsCapacity
//           gps    double[6 ngps] earth-fixed GPS position (km) and velocity
//                                 (km/s); the velocities only with dvel
//           nsig   int32[ngps]    tracking counts
//           rejected uint8[ngps]  non-zero: vector k is left out (an outlier,
//                                 screen_gps_residuals); null: none is
//           vecs   double[6 ngps] computed earth-fixed states at the GPS times
//           driv   double[18 ngps] (3, 6, ngps) partials (state_partials)
//           dvel   double[18 ngps] (3, 6, ngps) velocity partials, or null:
//                                 the velocities are then not used
//           s0     double[6]      a-priori weights of the elements: per km^2,
//                                 per unit e^2, per deg^2 (>= 0)
//           departure double[6]   the elements in use minus the a-priori
//                                 ones (those of the elements file), in the
//                                 terms of the corrections (a km, e, i,
//                                 raan, argp deg with u held, u deg; the
//                                 angles within +-180)
// Returned: corrections double[6] a km, e, i, raan, argp deg (u held), u deg
//           covariance double[36] (6, 6) the inverse of the normal matrix
//                                 (note 4), or null: not returned
//           status int32  kFitSolved; else (message, corrections 0, the
//                         covariance not written) kFitCountOutOfRange,
//                         kFitBadPrior (a negative or non-finite s0 or
//                         departure), kFitSingular (normal equations that
//                         cannot be solved, e.g. no weighted data and a zero
//                         s0, or corrections not finite)
// Notes: 1. Minimises sum_k w_k |g_k - p_k - D_k c|^2 + sum_j s0_j (d_j + c_j)^2
//           (g GPS, p computed positions, D_k the 3 x 6 partials, d the
//           departure): s0 is a-priori information on the total departure
//           of the fitted elements from the a-priori ones, not on each
//           step, so the iterations of a fit converge to the minimum of the
//           whole problem. Normal equations
//           (sum w D'D + diag s0) c = sum w D'(g - p) - diag(s0) d.
//        2. w_k = gps_weight(nsig_k, kGpsSigma4) per km^2 and component: a
//           4-satellite solution is taken as good to kGpsSigma4 (10 m) per
//           component, and the variance falls as 1/nsig (counts capped at
//           kGpsCountCap). The velocities (with dvel) add the same sum over
//           the velocity residuals and partials, with kGpsVelocitySigma4
//           (2 cm/s). A position (velocity) with nsig <= 0 or a non-finite
//           value, state or partial has no weight, nor has a rejected vector.
//        3. The normal matrix is scaled to unit diagonal before it is solved
//           (the columns differ by 1e5 in size), and scaled back.
//        4. The covariance is the formal one of the weights: the inverse of
//           (sum w D'D + diag s0) in the units of the corrections (km^2,
//           km deg, ...), element (j, l) at [(j - 1) + 6 (l - 1)]; its
//           diagonal gives the 1 sigma of the elements when the GPS noise is
//           as the weights state.
// Called: invert_matrix, message.
#include <cmath>

#include "base/array.h"
#include "companion/companion.h"
#include "base/message.h"

namespace scannav {

namespace {

constexpr int kN = kOrbitElementCount;

// True when the three components from row first of vector k (1: the
// position, 4: the velocity) and their partials d are finite.
bool usable(const View2<const double>& gps, const View2<const double>& vecs, const View3<const double>& d, int first,
            int k) {
  for (int c = 1; c <= 3; ++c) {
    if (!std::isfinite(gps(first + c - 1, k)) || !std::isfinite(vecs(first + c - 1, k))) return false;
    for (int j = 1; j <= kN; ++j)
      if (!std::isfinite(d(c, j, k))) return false;
  }
  return true;
}

// Adds the three components from row first of vector k, weight w, to the
// normal equations.
void accumulate(const View2<const double>& g, const View2<const double>& p, const View3<const double>& d, int first,
                int k, double w, Array2<double, kN, kN>& normal, Array1<double, kN>& rhs) {
  for (int c = 1; c <= 3; ++c) {
    const double res = g(first + c - 1, k) - p(first + c - 1, k);
    for (int j = 1; j <= kN; ++j) {
      rhs(j) += w * d(c, j, k) * res;
      for (int l = 1; l <= kN; ++l) normal(j, l) += w * d(c, j, k) * d(c, l, k);
    }
  }
}

void fail(const char* text, int32_t why, double corrections[6], int32_t& status) {
  for (int j = 0; j < kN; ++j) corrections[j] = 0.0;
  Line().text("FIT_ORBIT_TO_GPS:  ").text(text).put();
  status = why;
}

}  // namespace

void fit_orbit_to_gps(int32_t ngps, const double* gps, const int32_t* nsig, const uint8_t* rejected, const double* vecs,
                      const double* driv, const double* dvel, const double s0[6], const double departure[6],
                      double corrections[6], double covariance[36], int32_t& status) {
  status = kFitSolved;
  if (ngps < 0 || ngps > kOrbitGpsCapacity)
    return fail("GPS count out of range", kFitCountOutOfRange, corrections, status);
  for (int j = 0; j < kN; ++j)
  {
    if (!(s0[j] >= 0.0 && std::isfinite(s0[j])))
      return fail("A-priori weights negative or not finite", kFitBadPrior, corrections, status);
    if (!std::isfinite(departure[j]))
      return fail("Departure from the a-priori elements not finite", kFitBadPrior, corrections, status);
  }
  const View2<const double> g(gps, 6, ngps), p(vecs, 6, ngps);
  const View3<const double> d(driv, 3, kN, ngps);
  const View1<const int32_t> counts(nsig, ngps);
  Array2<double, kN, kN> normal{};
  Array1<double, kN> rhs{};
  for (int j = 1; j <= kN; ++j) {
    normal(j, j) = s0[j - 1];
    rhs(j) = -s0[j - 1] * departure[j - 1];
  }
  const View3<const double> dv(dvel, 3, kN, dvel != nullptr ? ngps : 0);
  for (int k = 1; k <= ngps; ++k) {
    if (counts(k) <= 0 || (rejected != nullptr && rejected[k - 1] != 0)) continue;
    if (usable(g, p, d, 1, k)) accumulate(g, p, d, 1, k, gps_weight(counts(k), kGpsSigma4), normal, rhs);
    if (dvel != nullptr && usable(g, p, dv, 4, k))
      accumulate(g, p, dv, 4, k, gps_weight(counts(k), kGpsVelocitySigma4), normal, rhs);
  }
  Array1<double, kN> scale{};
  for (int j = 1; j <= kN; ++j) {
    if (!(normal(j, j) > 0.0 && std::isfinite(normal(j, j))))
      return fail("Normal equations singular (an element without data or a-priori weight)", kFitSingular,
                  corrections, status);
    scale(j) = 1.0 / std::sqrt(normal(j, j));
  }
  for (int j = 1; j <= kN; ++j) {
    rhs(j) *= scale(j);
    for (int l = 1; l <= kN; ++l) normal(j, l) *= scale(j) * scale(l);
  }
  Array1<double, kN> x{};
  int st = 0;
  invert_matrix(normal.data(), rhs.data(), kN, kN, x.data(), st);
  if (st != 0) return fail("Normal equations singular", kFitSingular, corrections, status);
  for (int j = 1; j <= kN; ++j) {
    corrections[j - 1] = x(j) * scale(j);
    if (!std::isfinite(corrections[j - 1])) return fail("Corrections not finite", kFitSingular, corrections, status);
  }
  if (covariance == nullptr) return;
  for (int l = 1; l <= kN; ++l)  // normal holds the inverse of the scaled matrix
    for (int j = 1; j <= kN; ++j) covariance[(j - 1) + kN * (l - 1)] = normal(j, l) * scale(j) * scale(l);
}

}  // namespace scannav
