// geoid_surface: moves the ground points of a run of pixels from the
// ellipsoid onto the geoid, along their rays. The vectorised kernel of the
// geoid option.
//
// Given:    e  GeoEllipsoid     the ellipsoid
//           g  double[3][kGeoChunk]  ground points on the ellipsoid (the
//                               first intersection of each ray), km; NaN
//                               for a miss
//           d  double[3][kGeoChunk]  look directions of the rays
//           n  int              1..kGeoChunk
// Returned: g                   the foot points on the ellipsoid of the
//                               rays' intersections with the geoid (the
//                               surface at the geoid height N(lat, lon) of
//                               geoid_cubic), km; NaN stays NaN
//
// Notes:
// 1. The intersection q on the ray is where the geodetic height of q equals
//    N at q's own latitude and longitude. Two steps from the ellipsoid
//    point s0 with its exact latitude and longitude: (1) q1 = s0 + t1 d with
//    t1 = N(s0) / (d . n0), the height met to first order; (2) one Newton
//    step on h(t) - N(lat(t), lon(t)) at q1, with the exact geodetic
//    coordinates of q1 (geoid_foot) and the derivative d . n1 - dN/dt from
//    the interpolant's gradient and the radii of curvature. The foot point
//    of the result is that of q1 moved by the horizontal part of the second
//    step. Returned are foot points, whose exact latitude and longitude and
//    normal (the vertical of the surface point) the kernel's other stages
//    take as for points on the ellipsoid.
// 2. Accuracy against the exact intersection with that surface: the first
//    step leaves at most about 0.14 m in height at a viewing zenith of 80
//    degrees (the earth's curvature over N tan z and the geoid's slope, at
//    most 1.9e-4), the Newton step squares it; ground points within 1 mm up
//    to viewing zeniths of 87 degrees (a few nanometres at the zeniths of a
//    scanner). Nearer the limb the error grows; a ray grazing the
//    ellipsoid where the geoid lies below it may have no intersection and
//    is then placed near its tangent point.
// 3. Built for AVX2 and the baseline by function multi-versioning, like
//    geoloc_pixels; no branches (selects only).
//
// Called: geoid_cubic, geoid_foot, vector_atan2, std::sqrt, std::fmax.
#include <cmath>

#include "src/geoloc/geoid_cubic.h"
#include "src/geoloc/geoid_foot.h"
#include "src/geoloc/geoloc.h"
#include "src/geoloc/vector_atan2.h"

namespace scannav {

namespace {

constexpr double kDegree = 57.295779513082320876798;  // degrees per radian
constexpr double kKm = 1e-3;                          // km per metre
constexpr double kMinCosLat = 1e-9;                   // bounds 1 / cos(lat) at the poles

}  // namespace

__attribute__((target_clones("avx2", "default"))) void geoid_surface(const GeoEllipsoid& e, double* g,
                                                                       const double* d, int n) {
  const double a = e.re, e2 = 1.0 - e.omfsq, iomfsq = 1.0 / e.omfsq;
  double* __restrict gx = g;
  double* __restrict gy = g + kGeoChunk;
  double* __restrict gz = g + 2 * kGeoChunk;
  const double* __restrict dx = d;
  const double* __restrict dy = d + kGeoChunk;
  const double* __restrict dz = d + 2 * kGeoChunk;
  for (int k = 0; k < n; ++k) {
    const double x = gx[k], y = gy[k], z = gz[k];
    const double ux = dx[k], uy = dy[k], uz = dz[k];
    // (1) The height N(s0) met to first order along the ray.
    const double rho = std::sqrt(x * x + y * y);
    const double lat0 = vector_atan2(z, e.omfsq * rho) * kDegree;
    const double lon0 = vector_atan2(y, x) * kDegree;
    const double n0 = geoid_cubic<false>(lat0, lon0, nullptr) * kKm;
    const double q = z * iomfsq;
    const double s0 = (ux * x + uy * y + uz * q) / std::sqrt(rho * rho + q * q);
    const double t1 = n0 / s0;
    const double px = x + t1 * ux, py = y + t1 * uy, pz = z + t1 * uz;
    // (2) Newton at q1 on h - N, with the slope of N along the ray.
    const GeoFoot f = geoid_foot(e, px, py, pz);
    const double lat1 = vector_atan2(f.slat, f.clat) * kDegree;
    const double lon1 = vector_atan2(f.slon, f.clon) * kDegree;
    double grad[2];
    const double n1 = geoid_cubic<true>(lat1, lon1, grad) * kKm;
    const double up = ux * f.clat * f.clon + uy * f.clat * f.slon + uz * f.slat;
    const double north = -ux * f.slat * f.clon - uy * f.slat * f.slon + uz * f.clat;
    const double east = -ux * f.slon + uy * f.clon;
    const double w = std::sqrt(1.0 - e2 * f.slat * f.slat);
    const double nu = a / w, m = a * (1.0 - e2) / (w * w * w);
    const double dlat = north / (m + f.h) * kDegree;  // degrees per unit of t
    const double dlon = east / ((nu + f.h) * std::fmax(f.clat, kMinCosLat)) * kDegree;
    const double slope = (grad[0] * dlat + grad[1] * dlon) * kKm;
    const double t2 = (n1 - f.h) / (up - slope);
    gx[k] = f.f[0] + t2 * (ux - up * f.clat * f.clon);
    gy[k] = f.f[1] + t2 * (uy - up * f.clat * f.slon);
    gz[k] = f.f[2] + t2 * (uz - up * f.slat);
  }
}

}  // namespace scannav
