// test_orbit_prior: the a-priori elements of a fit tested against the data:
// each element's departure normalised by its standard deviation under a
// consistent prior.
//
// Given:    s0          double[6]   a-priori weights the fit used (per km^2,
//                                   per unit e^2, per deg^2; >= 0)
//           departure   double[6]   the fitted elements minus the a-priori
//                                   ones (km, -, deg; argp with u held, u)
//           covariance  double[36]  (6, 6) the fit's covariance
//                                   (fit_orbit_to_gps)
// Returned: z           double[6]   normalised departures (note 1)
//           (result)    int         1..6: the element of the largest |z|
//                                   beyond kPriorRejectSigma; 0: consistent
// Notes: 1. When the a-priori elements x0 are the truth plus an error of
//           covariance S = diag(1/s0) and the data are as the weights state,
//           the fitted x has the covariance P of the fit, and the departure
//           d = x - x0 has the covariance S - P (the fit's error and the
//           departure are uncorrelated: Bierman's test of a prior, the
//           "innovation" of the estimate). So z(j) = d(j) / sqrt(1/s0(j) -
//           P(j, j)) is a standard normal deviate under a consistent prior.
//           An element without a prior (s0 = 0), or one that the data do
//           not inform (1/s0 - P at most 1e-6 / s0: its departure is then
//           the prior's own, near 0), has z = 0.
//        2. Threshold kPriorRejectSigma = 5: a consistent prior exceeds it
//           on one element with probability 5.7e-7, on any of the six with
//           at most 3.4e-6 (one pass in about 300000 refitted without its
//           prior, which costs such a pass nothing where the data fix all
//           six elements). Stored elements 20 m off in a against the
//           default 10 m (s0 = 1e4 per km^2) give z = 2 and keep their
//           prior; elements from two-line elements or from before a
//           manoeuvre, kilometres off, give z in the hundreds.
// References: G. J. Bierman, Factorization Methods for Discrete Sequential
//           Estimation, Academic Press 1977, ch. VIII (residual tests of a
//           priori information); B. D. Tapley, B. E. Schutz, G. H. Born,
//           Statistical Orbit Determination, Elsevier 2004, sect. 4.6.
// Called: none
#include <cmath>

#include "companion/companion.h"

namespace scannav {

namespace {
constexpr int kN = kOrbitElementCount;
constexpr double kUninformed = 1.0e-6;  // (1/s0 - P) / (1/s0) at or below: the data say nothing
}  // namespace

int test_orbit_prior(const double s0[6], const double departure[6], const double covariance[36], double z[6]) {
  int worst = 0;
  for (int j = 0; j < kN; ++j) {
    z[j] = 0.0;
    if (!(s0[j] > 0.0)) continue;
    const double prior = 1.0 / s0[j];
    const double variance = prior - covariance[j + kN * j];
    if (!(variance > kUninformed * prior)) continue;
    z[j] = departure[j] / std::sqrt(variance);
    if (!(std::fabs(z[j]) <= kPriorRejectSigma) && (worst == 0 || std::fabs(z[j]) > std::fabs(z[worst - 1])))
      worst = j + 1;
  }
  return worst;
}

}  // namespace scannav
