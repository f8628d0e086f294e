// geoid_heights_surface: moves the ground points of a run of pixels from
// the ellipsoid onto a surface of heights given by the host (a digital
// elevation model, say), along their rays, asking the host for the heights
// of all the run's unconverged pixels at once at each step.
//
// Given:    e        GeoEllipsoid          the ellipsoid
//           g        double[3][kGeoChunk]  ground points on the ellipsoid
//                                          (first intersections), km; NaN
//                                          for a miss
//           d        double[3][kGeoChunk]  look directions of the rays
//           n        int                   1..kGeoChunk
//           heights  GeoHeights            the host's heights (m) at
//                                          geodetic latitudes and
//                                          longitudes (degrees), a batch
//                                          of points per call
//           geoid    bool                  the heights are above the geoid
//                                          (geoid_cubic added), else above
//                                          the ellipsoid
// Returned: g        the foot points on the ellipsoid of the rays'
//                    intersections with the surface, km
//           miss     uint8_t[n]  kPixNoSurface added (and g NaN) where the
//                    intersection is not found (note 4)
//
// Notes:
// 1. Root of h(t) - H(lat(t), lon(t)) along the ray q = s0 + t d, with the
//    exact geodetic coordinates of each q (geoid_foot): a first step with
//    the derivative d . n (a flat surface), then secant steps, which take
//    the surface's slope into account; converged when a step is below
//    1e-7 km along the ray (the ground point, that of the last step, then
//    within 0.1 mm of the root), given up after kMaxSteps steps, at a
//    height that is not finite or at a point whose geodetic coordinates are
//    not (near the earth's centre, from a position beyond all orbits):
//    kPixNoSurface, every output of the pixel NaN. The host is asked only
//    at latitudes in [-90, 90] and longitudes in (-180, 180].
// 2. Where the ray crosses the surface more than once (steep terrain seen
//    at a grazing angle), the root found is the one the steps reach from
//    the ellipsoid point, not necessarily the first along the ray: hidden
//    ground is not detected.
// 3. heights is called once per step with the points of the pixels still
//    iterating (at most n, in the order of the pixels): about three calls
//    per run for smooth terrain, fewer points in the later ones. A pixel
//    that converges or fails leaves the batch.
// 4. A run is stopped when heights returns a status other than 0 (kept in
//    *heights.stop, the first of the run's threads) or another thread has
//    stopped it: the host is not asked again, and every pixel still
//    iterating fails (kPixNoSurface, g NaN); the caller's status says so.
//
// Called: geoid_foot, geoid_cubic, vector_atan2, std::fabs, std::isfinite,
// std::sqrt.
#include <cmath>

#include "src/geoloc/geoid_cubic.h"
#include "src/geoloc/geoid_foot.h"
#include "src/geoloc/geoloc.h"
#include "src/geoloc/vector_atan2.h"

namespace scannav {

namespace {

constexpr double kConverged = 1e-7;                   // km along the ray
constexpr int kMaxSteps = 50;

// The iteration of one pixel: the last two points on its ray.
struct Ray {
  double s0[3], u[3];  // ellipsoid point, km; look direction
  double len, up;      // |u|; d . n at s0
  double t0, f0;       // previous point: t (km per unit of u), h - H (km)
  double t1;           // point whose height is asked
  GeoFoot foot;        // geodetic coordinates of the point at t1
};

// The point at t on the ray: its foot and its latitude in [-90, 90] and
// longitude in (-180, 180]; false when they are not finite or the
// latitude is beyond the poles (a point near the earth's centre, far from
// any surface).
bool place(const GeoEllipsoid& e, Ray& r, double t, double& lat, double& lon) {
  r.t1 = t;
  r.foot = geoid_foot(e, r.s0[0] + t * r.u[0], r.s0[1] + t * r.u[1], r.s0[2] + t * r.u[2]);
  lat = vector_atan2(r.foot.slat, r.foot.clat) * kDegree;
  lon = vector_atan2(r.foot.slon, r.foot.clon) * kDegree;
  lon = lon <= -180.0 ? lon + 360.0 : lon;
  return lat >= -90.0 && lat <= 90.0 && std::isfinite(lon) && std::isfinite(r.foot.h);
}

// One step of the pixel from the height H (m) at its point; true while it
// goes on (then its next point placed), false when done (ok: converged,
// foot holds the foot point).
bool step(const GeoEllipsoid& e, Ray& r, double height, bool first, double& lat, double& lon, bool& ok) {
  const double f1 = r.foot.h - height * kKm;
  ok = false;
  if (!std::isfinite(f1)) return false;
  double next;
  if (first) {
    r.up = r.u[0] * r.foot.clat * r.foot.clon + r.u[1] * r.foot.clat * r.foot.slon + r.u[2] * r.foot.slat;
    next = -f1 / r.up;
  } else {
    const double dt = f1 != r.f0 ? -f1 * (r.t1 - r.t0) / (f1 - r.f0) : -f1 / r.up;
    if (std::fabs(dt) * r.len < kConverged) {
      ok = place(e, r, r.t1 + dt, lat, lon);
      return false;
    }
    next = r.t1 + dt;
  }
  r.t0 = r.t1;
  r.f0 = f1;
  return std::isfinite(next) && place(e, r, next, lat, lon);
}

// The host's heights of the m points; false when the run is stopped (note 4).
bool ask(const GeoHeights& heights, const double* lat, const double* lon, double* h, int m) {
  if (heights.stop->load(std::memory_order_relaxed) != 0) return false;
  const int32_t status = heights.height(heights.context, lat, lon, h, m);
  if (status == 0) return true;
  int32_t none = 0;
  heights.stop->compare_exchange_strong(none, status);
  return false;
}

}  // namespace

void geoid_heights_surface(const GeoEllipsoid& e, double* g, const double* d, int n, const GeoHeights& heights,
                           bool geoid, uint8_t* miss) {
  Ray ray[kGeoChunk];
  int active[kGeoChunk];  // pixels still iterating, in order
  double lat[kGeoChunk], lon[kGeoChunk], h[kGeoChunk];
  int m = 0;
  for (int k = 0; k < n; ++k) {
    Ray& r = ray[k];
    for (int c = 0; c < 3; ++c) {
      r.s0[c] = g[c * kGeoChunk + k];
      r.u[c] = d[c * kGeoChunk + k];
    }
    if (!std::isfinite(r.s0[0])) continue;  // a miss stays a miss
    r.len = std::sqrt(r.u[0] * r.u[0] + r.u[1] * r.u[1] + r.u[2] * r.u[2]);
    if (place(e, r, 0.0, lat[m], lon[m])) {
      active[m++] = k;
      continue;
    }
    for (int c = 0; c < 3; ++c) g[c * kGeoChunk + k] = kNaN;
    miss[k] |= kPixNoSurface;
  }
  for (int i = 0; m > 0; ++i) {
    if (i > kMaxSteps || !ask(heights, lat, lon, h, m)) {  // not converged, or stopped: the pixels left fail
      for (int j = 0; j < m; ++j) h[j] = kNaN;
    }
    int kept = 0;
    for (int j = 0; j < m; ++j) {
      const int k = active[j];
      Ray& r = ray[k];
      const double height = h[j] + (geoid ? geoid_cubic<false>(lat[j], lon[j]).n : 0.0);
      bool ok;
      // The next point goes to the front of the arrays, behind those kept.
      double la, lo;
      if (step(e, r, height, i == 0, la, lo, ok)) {
        lat[kept] = la;
        lon[kept] = lo;
        active[kept++] = k;
        continue;
      }
      for (int c = 0; c < 3; ++c) g[c * kGeoChunk + k] = ok ? r.foot.f[c] : kNaN;
      if (!ok) miss[k] |= kPixNoSurface;
    }
    m = kept;
  }
}

}  // namespace scannav
