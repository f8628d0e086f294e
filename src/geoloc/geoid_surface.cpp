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
// Called: geoid_cubic, geoid_foot, vector_atan2, std::sqrt.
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

// Step (1): q1 = s0 + t1 d, with t1 = N(s0) / (d . n0), into q (N from
// the bilinear interpolant: the Newton step corrects its error).
[[gnu::always_inline]] inline void first_step(const GeoEllipsoid& e, const double* __restrict g,
                                              const double* __restrict d, int n, double* __restrict q) {
  const double iomfsq = 1.0 / e.omfsq;
  for (int k = 0; k < n; ++k) {
    const double x = g[k], y = g[kGeoChunk + k], z = g[2 * kGeoChunk + k];
    const double ux = d[k], uy = d[kGeoChunk + k], uz = d[2 * kGeoChunk + k];
    const double rho = std::sqrt(x * x + y * y);
    const double lat0 = vector_atan2(z, e.omfsq * rho) * kDegree;
    const double lon0 = vector_atan2(y, x) * kDegree;
    const double n0 = geoid_bilinear(lat0, lon0) * kKm;
    const double zn = z * iomfsq;
    const double s0 = (ux * x + uy * y + uz * zn) / std::sqrt(rho * rho + zn * zn);
    const double t1 = n0 / s0;
    q[k] = x + t1 * ux;
    q[kGeoChunk + k] = y + t1 * uy;
    q[2 * kGeoChunk + k] = z + t1 * uz;
  }
}

// The exact geodetic coordinates of q1 (geoid_foot), into the rows of c:
// sin, cos of latitude and longitude, height, foot point.
constexpr int kFootRows = 8;
[[gnu::always_inline]] inline void foot_points(const GeoEllipsoid& e, const double* __restrict q, int n,
                                               double* __restrict c) {
  for (int k = 0; k < n; ++k) {
    const GeoFoot f = geoid_foot(e, q[k], q[kGeoChunk + k], q[2 * kGeoChunk + k]);
    const double row[kFootRows] = {f.slat, f.clat, f.slon, f.clon, f.h, f.f[0], f.f[1], f.f[2]};
    for (int r = 0; r < kFootRows; ++r) c[r * kGeoChunk + k] = row[r];
  }
}

// Step (2): the Newton step at q1 (coordinates c), the foot point of its
// result into g.
[[gnu::always_inline]] inline void newton_step(const GeoEllipsoid& e, const double* __restrict c,
                                               const double* __restrict d, int n, double* __restrict g) {
  const double a = e.re, e2 = 1.0 - e.omfsq;
  for (int k = 0; k < n; ++k) {
    const double ux = d[k], uy = d[kGeoChunk + k], uz = d[2 * kGeoChunk + k];
    const double slat = c[k], clat = c[kGeoChunk + k], slon = c[2 * kGeoChunk + k], clon = c[3 * kGeoChunk + k];
    const double h = c[4 * kGeoChunk + k];
    const double lat1 = vector_atan2(slat, clat) * kDegree;
    const double lon1 = vector_atan2(slon, clon) * kDegree;
    const GeoidValue n1 = geoid_cubic<true>(lat1, lon1);
    const double up = ux * clat * clon + uy * clat * slon + uz * slat;
    const double north = -ux * slat * clon - uy * slat * slon + uz * clat;
    const double east = -ux * slon + uy * clon;
    const double w = std::sqrt(1.0 - e2 * slat * slat);
    const double nu = a / w, m = a * (1.0 - e2) / (w * w * w);
    const double cl = clat > kMinCosLat ? clat : kMinCosLat;
    const double dlat = north / (m + h) * kDegree;  // degrees per unit of t
    const double dlon = east / ((nu + h) * cl) * kDegree;
    const double slope = (n1.dlat * dlat + n1.dlon * dlon) * kKm;
    const double t2 = (n1.n * kKm - h) / (up - slope);
    g[k] = c[5 * kGeoChunk + k] + t2 * (ux - up * clat * clon);
    g[kGeoChunk + k] = c[6 * kGeoChunk + k] + t2 * (uy - up * clat * slon);
    g[2 * kGeoChunk + k] = c[7 * kGeoChunk + k] + t2 * (uz - up * slat);
  }
}

}  // namespace

__attribute__((target_clones("avx512f", "avx2", "default"))) void geoid_surface(const GeoEllipsoid& e, double* g,
                                                                       const double* d, int n) {
  double q[3 * kGeoChunk], c[kFootRows * kGeoChunk];
  first_step(e, g, d, n, q);
  foot_points(e, q, n, c);
  newton_step(e, c, d, n, g);
}

}  // namespace scannav
