// propagate_orbit_partials: earth-fixed states at the GPS times, from the
// propagator's step states.
//
// Given:    eo        EarthOrientation  the pass's earth orientation
//           nstp       int32    steps, 1..kOrbitStepCapacity
//           epoch_year, epoch_day int32  origin of the step times
//           tsap       double[nstp]    step times, s from 00:00 of the epoch
//                                      day, increasing
//           asap       double[6 nstp]  inertial step states (km, km/s)
//           ngps       int32    GPS vectors, 0..kOrbitGpsCapacity
//           data_year, data_day int32    origin of the GPS times
//           gpsec      double[ngps]    GPS times, s from 00:00 of the data day
// Returned: vecs       double[6 ngps]  earth-fixed states at the GPS times
//           status     int32    0 done; 1 (message, vecs untouched) a count
//                               out of range or a GPS time that is not finite
//                               or lies outside [tsap(1), tsap(nstp)]
// Notes: 1. Each component is interpolated by the Lagrange polynomial through
//           the 8 steps around the time (fewer when there are fewer steps),
//           the window kept inside the steps near the ends. At one-minute
//           steps of a low orbit (n h = 0.063 rad) the error is of order
//           (n h)^8 r / 8! times a small factor: far below a millimetre.
//        2. The inertial state is then turned earth-fixed by the earth
//           rotation at the GPS time (inertial_to_earth_fixed).
// Called: day_difference, earth_rotation_at, inertial_to_earth_fixed, message.
#include <cmath>

#include "base/array.h"
#include "companion/companion.h"
#include "base/message.h"
#include "companion/orbit_model.h"

namespace scannav {

namespace {

constexpr int kPoints = 8;         // interpolation points
constexpr double kSlack = 1.0e-6;  // s of rounding allowed at the ends

// Largest k with t(k) <= x (1 when x is before t(1)).
int locate(const View1<const double>& t, double x) {
  int lo = 1, hi = t.size();
  while (hi > lo) {
    const int mid = (lo + hi + 1) / 2;
    if (t(mid) <= x)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

void interpolate(const View1<const double>& t, const View2<const double>& s, double x, double out[6]) {
  const int n = t.size();
  const int m = n < kPoints ? n : kPoints;
  int first = locate(t, x) - (kPoints / 2 - 1);
  if (first > n - m + 1) first = n - m + 1;
  if (first < 1) first = 1;
  for (int c = 0; c < 6; ++c) out[c] = 0.0;
  for (int j = first; j < first + m; ++j) {
    double w = 1.0;
    for (int l = first; l < first + m; ++l)
      if (l != j) w *= (x - t(l)) / (t(j) - t(l));
    for (int c = 1; c <= 6; ++c) out[c - 1] += w * s(c, j);
  }
}

}  // namespace

void propagate_orbit_partials(const EarthOrientation& eo, int32_t nstp, int32_t epoch_year, int32_t epoch_day, const double* tsap,
                              const double* asap, int32_t ngps, int32_t data_year, int32_t data_day,
                              const double* gpsec, double* vecs, int32_t& status) {
  status = 1;
  if (nstp < 1 || nstp > kOrbitStepCapacity || ngps < 0 || ngps > kOrbitGpsCapacity) {
    Line().text("PROPAGATE_ORBIT_PARTIALS:  Step or GPS count out of range").item(nstp).item(ngps).put();
    return;
  }
  const View1<const double> t(tsap, nstp);
  const View2<const double> s(asap, 6, nstp);
  const View1<const double> g(gpsec, ngps);
  const double offset = kOrbitSecondsPerDay * day_difference(data_year, data_day, epoch_year, epoch_day);
  for (int i = 1; i <= ngps; ++i) {
    const double x = g(i) + offset;
    if (!(x >= t(1) - kSlack && x <= t(nstp) + kSlack)) {
      Line().text("PROPAGATE_ORBIT_PARTIALS:  GPS time outside the propagation").item(i).item(g(i)).put();
      return;
    }
  }
  View2<double> v(vecs, 6, ngps);
  for (int i = 1; i <= ngps; ++i) {
    const double x = g(i) + offset;
    double y[6];
    interpolate(t, s, x, y);
    inertial_to_earth_fixed(earth_rotation_at(eo, epoch_year, epoch_day, x), y, v.col(i));
  }
  status = 0;
}

}  // namespace scannav
