// screen_gps_residuals: post-fit residuals of the GPS vectors, their robust
// scale, and the rejection of the vectors far outside it.
//
// Given:    ngps       int32           GPS vectors, 0..kOrbitGpsCapacity (a
//                                      count outside gives an empty result)
//           gps        double[6 ngps]  earth-fixed GPS positions (km) and
//                                      velocities (km/s)
//           nsig       int32[ngps]     tracking counts
//           vecs       double[6 ngps]  computed states of the fitted orbit
//           velocities bool            the fit used the GPS velocities
// Given and returned:
//           rejected   uint8[ngps]     non-zero: left out; marks are only added
// Returned: work       double[3 ngps]  scratch (the normalised residuals)
//           result     GpsScreen       vectors used, rejected by this call,
//                                      RMS residuals (km, km/s), scales
// Notes: 1. Normalised residual of a component: sqrt(gps_weight(nsig,
//           sigma4)) (g - p), the residual in units of the standard
//           deviation the fit's weights give it, so a vector's weight and its
//           test agree. A vector counts when nsig > 0 and its position and
//           computed position are finite; its velocity counts when finite too.
//        2. Robust scale: s = 1.4826 x median |normalised residual| over the
//           counted components of the vectors not yet rejected (the median
//           absolute deviation about zero, which the residuals of a least-
//           squares fit have as their centre; 1.4826 makes it the standard
//           deviation of Gaussian residuals; breakdown point one half),
//           taken at least 1: a vector within kGpsRejectSigma of the GPS
//           accuracy the weights state is never rejected, however small the
//           scatter of the pass (noise-free or quantised data).
//        3. Rejection: a vector with a position component, or a counted
//           velocity component, beyond kGpsRejectSigma (5) scales of its own
//           kind. For Gaussian residuals a component exceeds 5 sigma with
//           probability 5.7e-7, so a clean pass of 100 vectors (600
//           components) loses one with probability 3e-4.
//        4. The RMS residuals are over the vectors used after this call's
//           rejections: sqrt(mean |g - p|^2) of the position and of the
//           counted velocities.
//        5. The median is taken by std::nth_element in work: no allocation.
// References: P. J. Huber, E. M. Ronchetti, Robust Statistics, 2nd ed.,
//           Wiley 2009, sect. 5.1 (the MAD and its 1.4826).
// Called: gps_weight
#include <algorithm>
#include <cmath>

#include "base/array.h"
#include "companion/companion.h"

namespace scannav {

namespace {

constexpr double kMadToSigma = 1.4826;  // standard deviation / MAD of a Gaussian
constexpr double kScaleFloor = 1.0;     // normalised units: the weights' sigma

bool finite3(const View2<const double>& a, int first, int k) {
  return std::isfinite(a(first, k)) && std::isfinite(a(first + 1, k)) && std::isfinite(a(first + 2, k));
}

struct Screen {
  const View2<const double>& g;
  const View2<const double>& p;
  const View1<const int32_t>& counts;
  uint8_t* rejected;

  bool counted(int k, int first) const {
    return counts(k) > 0 && rejected[k - 1] == 0 && finite3(g, 1, k) && finite3(p, 1, k) &&
           (first == 1 || (finite3(g, first, k) && finite3(p, first, k)));
  }

  // The robust scale of the components from row first (1: positions, 4:
  // velocities) with standard deviation sigma4 at 4 satellites.
  double scale(int ngps, int first, double sigma4, double* work) const {
    int m = 0;
    for (int k = 1; k <= ngps; ++k) {
      if (!counted(k, first)) continue;
      const double root = std::sqrt(gps_weight(counts(k), sigma4));
      for (int c = 0; c < 3; ++c) work[m++] = std::fabs(root * (g(first + c, k) - p(first + c, k)));
    }
    if (m == 0) return kScaleFloor;
    std::nth_element(work, work + m / 2, work + m);
    return std::fmax(kMadToSigma * work[m / 2], kScaleFloor);
  }

  bool outside(int k, int first, double sigma4, double limit) const {
    const double root = std::sqrt(gps_weight(counts(k), sigma4));
    for (int c = 0; c < 3; ++c)
      if (!(std::fabs(root * (g(first + c, k) - p(first + c, k))) <= limit)) return true;
    return false;
  }

  double sum_squares(int k, int first) const {
    double s = 0.0;
    for (int c = 0; c < 3; ++c) s += (g(first + c, k) - p(first + c, k)) * (g(first + c, k) - p(first + c, k));
    return s;
  }
};

}  // namespace

void screen_gps_residuals(int32_t ngps, const double* gps, const int32_t* nsig, const double* vecs, bool velocities,
                          uint8_t* rejected, double* work, GpsScreen& result) {
  result = GpsScreen{};
  if (ngps < 0 || ngps > kOrbitGpsCapacity) return;
  const View2<const double> g(gps, 6, ngps), p(vecs, 6, ngps);
  const View1<const int32_t> counts(nsig, ngps);
  const Screen s{g, p, counts, rejected};
  result.position_scale = s.scale(ngps, 1, kGpsSigma4, work);
  result.velocity_scale = velocities ? s.scale(ngps, 4, kGpsVelocitySigma4, work) : 0.0;
  const double plimit = kGpsRejectSigma * result.position_scale, vlimit = kGpsRejectSigma * result.velocity_scale;
  double sp = 0.0, sv = 0.0;
  int nv = 0;
  for (int k = 1; k <= ngps; ++k) {
    if (!s.counted(k, 1)) continue;
    const bool vel = velocities && s.counted(k, 4);
    if (s.outside(k, 1, kGpsSigma4, plimit) || (vel && s.outside(k, 4, kGpsVelocitySigma4, vlimit))) {
      rejected[k - 1] = 1;
      ++result.rejected;
      continue;
    }
    ++result.used;
    sp += s.sum_squares(k, 1);
    if (vel) {
      sv += s.sum_squares(k, 4);
      ++nv;
    }
  }
  if (result.used > 0) result.position_rms = std::sqrt(sp / result.used);
  if (nv > 0) result.velocity_rms = std::sqrt(sv / nv);
}

}  // namespace scannav
