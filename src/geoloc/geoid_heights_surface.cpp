// geoid_heights_surface: moves the ground points of a run of pixels from
// the ellipsoid onto a surface of heights given by the host (a digital
// elevation model, say), along their rays.
//
// Given:    e        GeoEllipsoid          the ellipsoid
//           g        double[3][kGeoChunk]  ground points on the ellipsoid
//                                          (first intersections), km; NaN
//                                          for a miss
//           d        double[3][kGeoChunk]  look directions of the rays
//           n        int                   1..kGeoChunk
//           heights  GeoHeights            the host's height (m) at a
//                                          geodetic latitude and longitude
//                                          (degrees)
//           geoid    bool                  the heights are above the geoid
//                                          (geoid_cubic added), else above
//                                          the ellipsoid
// Returned: g        the foot points on the ellipsoid of the rays'
//                    intersections with the surface, km
//           miss     uint8_t[n]  kPixNoSurface added (and g NaN) where the
//                    intersection is not found
//
// Notes:
// 1. Root of h(t) - H(lat(t), lon(t)) along the ray q = s0 + t d, with the
//    exact geodetic coordinates of each q (geoid_foot): a first step with
//    the derivative d . n (a flat surface), then secant steps, which take
//    the surface's slope into account; converged when a step is below
//    1e-7 km along the ray (the ground point then within 0.1 mm of the
//    root), given up after kMaxSteps steps or at a height that is not
//    finite (kPixNoSurface, every output of the pixel NaN).
// 2. Where the ray crosses the surface more than once (steep terrain seen
//    at a grazing angle), the root found is the one the steps reach from
//    the ellipsoid point, not necessarily the first along the ray: hidden
//    ground is not detected.
// 3. heights is called a few times per pixel (about four for smooth
//    terrain), on the calling thread.
//
// Called: geoid_foot, geoid_cubic, std::atan2, std::fabs, std::isfinite.
#include <cmath>
#include <limits>

#include "src/geoloc/geoid_cubic.h"
#include "src/geoloc/geoid_foot.h"
#include "src/geoloc/geoloc.h"

namespace scannav {

namespace {

constexpr double kDegree = 57.295779513082320876798;  // degrees per radian
constexpr double kKm = 1e-3;                          // km per metre
constexpr double kConverged = 1e-7;                   // km along the ray
constexpr int kMaxSteps = 50;

struct Point {
  GeoFoot foot;
  double f;  // h - H, km
};

Point evaluate(const GeoEllipsoid& e, const double s0[3], const double u[3], double t, const GeoHeights& heights,
               bool geoid) {
  Point p;
  p.foot = geoid_foot(e, s0[0] + t * u[0], s0[1] + t * u[1], s0[2] + t * u[2]);
  const double lat = std::atan2(p.foot.slat, p.foot.clat) * kDegree;
  const double lon = std::atan2(p.foot.slon, p.foot.clon) * kDegree;
  const double h = heights.height(heights.context, lat, lon) + (geoid ? geoid_cubic<false>(lat, lon).n : 0.0);
  p.f = p.foot.h - h * kKm;
  return p;
}

// The foot point of the intersection, or false.
bool intersect(const GeoEllipsoid& e, const double s0[3], const double u[3], const GeoHeights& heights, bool geoid,
               double foot[3]) {
  const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  Point p0 = evaluate(e, s0, u, 0.0, heights, geoid);
  const GeoFoot& f = p0.foot;
  const double up = u[0] * f.clat * f.clon + u[1] * f.clat * f.slon + u[2] * f.slat;
  double t0 = 0.0, t1 = -p0.f / up;
  for (int i = 0; i < kMaxSteps && std::isfinite(p0.f) && std::isfinite(t1); ++i) {
    const Point p1 = evaluate(e, s0, u, t1, heights, geoid);
    if (!std::isfinite(p1.f)) return false;
    const double step = p1.f != p0.f ? -p1.f * (t1 - t0) / (p1.f - p0.f) : -p1.f / up;
    if (std::fabs(step) * len < kConverged) {
      const Point last = evaluate(e, s0, u, t1 + step, heights, geoid);
      for (int c = 0; c < 3; ++c) foot[c] = last.foot.f[c];
      return std::isfinite(last.f);
    }
    t0 = t1;
    p0 = p1;
    t1 += step;
  }
  return false;
}

}  // namespace

void geoid_heights_surface(const GeoEllipsoid& e, double* g, const double* d, int n, const GeoHeights& heights,
                           bool geoid, uint8_t* miss) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k < n; ++k) {
    const double s0[3] = {g[k], g[kGeoChunk + k], g[2 * kGeoChunk + k]};
    if (!std::isfinite(s0[0])) continue;
    const double u[3] = {d[k], d[kGeoChunk + k], d[2 * kGeoChunk + k]};
    double foot[3];
    const bool ok = intersect(e, s0, u, heights, geoid, foot);
    for (int c = 0; c < 3; ++c) g[c * kGeoChunk + k] = ok ? foot[c] : nan;
    if (!ok) miss[k] |= kPixNoSurface;
  }
}

}  // namespace scannav
