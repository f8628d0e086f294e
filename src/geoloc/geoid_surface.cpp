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
//    N at q's own latitude and longitude. In the frame of the ellipsoid
//    point s0 (its normal, north, east, radii of curvature M and nu, from
//    its coordinates exactly), along q = s0 + t d the height is to second
//    order h(t) = (d . up) t + ((d . north)^2 / M + (d . east)^2 / nu) t^2 / 2
//    (Euler's curvature of the normal sections), and the geoid N(s0) +
//    (dN/dt) t with the slope of the interpolant at s0 (geoid_cubic's
//    gradient): one quadratic, solved without cancellation. The foot point
//    of q is s0 moved by the horizontal steps, shortened by 1 / (1 + h / R),
//    and lowered onto the surface by their curvature. Returned are foot
//    points, whose exact latitude and longitude and normal (the vertical of
//    the surface point) the kernel's other stages take as for points on the
//    ellipsoid.
// 2. Accuracy against the exact intersection with that surface: the
//    omitted terms are the geoid's curvature over the horizontal distance
//    N tan(zenith) (at most a few 1e-9 per metre), the grid position of
//    s0 taken to 6e-9 rad (4 cm, which moves N and its extrapolation by
//    about 4 micrometres: the geoid's slopes stay below 1e-4) and the third
//    order of the earth's, 0.5 mm at most up to viewing zeniths of 80 degrees (a few
//    micrometres at the zeniths of a scanner's swath, up to 70 degrees);
//    nearer the limb the error grows (about 4 mm at 85 degrees on the
//    steepest slopes). A ray that grazes the ellipsoid where the geoid lies
//    below it may have no intersection and is then placed at its point of
//    closest approach; a step that is not finite or longer than kMaxStep
//    (such a ray at the tangent) leaves the point on the ellipsoid, and so
//    does a frame that is not finite (a ground point at the earth's centre,
//    where the rounding of a position beyond 1e15 km puts it).
// 3. Built for AVX-512, AVX2 and the baseline, as the caller chooses
//    (geo_isa: the best the processor has); no branches (selects only),
//    the arc tangents in a loop of their own (GCC vectorises the two loops,
//    not their union). With AVX-512 block by block of kGeoStencilBlock
//    pixels the grid's nodes fetched by geoid_stencil_rows (row loads, not
//    gathers; in double, so that the step runs eight pixels to a register)
//    and the step; elsewhere the nodes staged as floats for the whole run
//    (the faster staging there), with AVX2 by row loads and transposes
//    (geoid_stencil_avx2, a third of the time of single loads), on the
//    baseline node by node (geoid_stencil). The same values on every
//    processor.
//
// References: W. Torge and J. Mueller, Geodesy, 4th ed. (2012), 4.1.2 (the
// radii of curvature and Euler's formula for the normal sections).
//
// Called: geoid_cell, geoid_stencil, geoid_stencil_avx2, geoid_stencil_rows,
// geoid_bicubic, coarse_atan2, std::sqrt, std::fabs.
#include <cmath>
#include <limits>

#include "src/geoloc/geoid_cubic.h"
#include "src/geoloc/geoloc.h"
#include "src/geoloc/vector_atan2.h"

namespace scannav {

namespace {

constexpr double kMinCosLat = 1e-9;                   // bounds 1 / cos(lat) at the poles
constexpr double kMaxStep = 100.0;                    // km along the ray, see note 2
constexpr double kFinite = std::numeric_limits<double>::max();

// The step of note 1 for m pixels: g, d rows of stride kGeoChunk, lat, lon
// (degrees) and rho of s0, v the stencils' nodes (float or double).
template <class V, int kWidth>
[[gnu::always_inline]] inline void step(const GeoEllipsoid& e, double* g, const double* d, const double* lat,
                                        const double* lon, const double* rhos, const V (*v)[kWidth], int m) {
  const double iomfsq = 1.0 / e.omfsq;
  const double a2m = e.re * e.re * iomfsq;  // a^2 / (1 - e^2) = a^2 / (1 - f)^2, km^2
  double* __restrict gx = g;
  double* __restrict gy = g + kGeoChunk;
  double* __restrict gz = g + 2 * kGeoChunk;
  const double* __restrict dx = d;
  const double* __restrict dy = d + kGeoChunk;
  const double* __restrict dz = d + 2 * kGeoChunk;
  // Reciprocals rather than quotients where one serves several terms.
  for (int k = 0; k < m; ++k) {
    const double x = gx[k], y = gy[k], z = gz[k];
    const double ux = dx[k], uy = dy[k], uz = dz[k];
    // The local frame at s0: up (the normal), north, east; the curvatures
    // of the meridian (1 / M) and of the prime vertical (1 / nu).
    // On the ellipsoid |(x, y, z / (1 - e^2))| is nu, the radius of the
    // prime vertical: 1 / nu and 1 / M = nu^2 / (a^2 (1 - e^2)) / nu
    // without the square root of W = sqrt(1 - e^2 sin^2 lat).
    const double rho = rhos[k], q = z * iomfsq;
    const double nu = std::sqrt(rho * rho + q * q), knu = 1.0 / nu;
    const double slat = q * knu, clat = rho * knu;
    const bool axis = rho == 0.0;
    const double irho = 1.0 / (axis ? 1.0 : rho);
    const double clon = axis ? 1.0 : x * irho, slon = axis ? 0.0 : y * irho;
    const double km = knu * knu * knu * a2m;
    const double du = (ux * clon + uy * slon) * clat + uz * slat;
    const double dn = -(ux * clon + uy * slon) * slat + uz * clat;
    const double de = -ux * slon + uy * clon;
    // The geoid and its slope along the ray at s0.
    const GeoidValue n0 =
        geoid_bicubic<true>(geoid_cell(lat[k], lon[k]), [&](int a, int j) -> double { return v[4 * a + j][k]; });
    const double icl = clat > kMinCosLat ? nu * irho : 1.0 / kMinCosLat;  // 1 / cos(lat)
    const double slope = (n0.dlat * dn * km + n0.dlon * de * knu * icl) * kDegree * kKm;
    // h(t) = du t + (dn^2 / M + de^2 / nu) t^2 / 2 = N0 + slope t: the root
    // near the ellipsoid point, in the form without cancellation (du < 0).
    const double curv = dn * dn * km + de * de * knu;
    const double qa = 0.5 * curv, qb = du - slope, qc = -n0.n * kKm;
    const double disc = qb * qb - 4.0 * qa * qc;
    const double root = 2.0 * qc / (-qb + std::sqrt(disc > 0.0 ? disc : 0.0));
    const double t = std::fabs(root) <= kMaxStep ? root : 0.0;  // NaN too
    // The foot point of s0 + t d: the horizontal steps shortened by the
    // height, lowered onto the surface by the curvature.
    const double h = t * du + 0.5 * t * t * curv;
    // 1 / (1 + x) = 1 - x + x^2 to 3e-14 (|x| = |h| / R < 2e-5).
    const double xe = h * knu, xn = h * km;
    const double se = t * de * (1.0 - xe + xe * xe), sn = t * dn * (1.0 - xn + xn * xn);
    const double down = 0.5 * (se * se * knu + sn * sn * km);
    const double fx = x + se * -slon + sn * -slat * clon - down * clat * clon;
    const double fy = y + se * clon + sn * -slat * slon - down * clat * slon;
    const double fz = z + sn * clat - down * slat;
    // A frame that is not finite (a ground point at the earth's centre, from
    // a position so far that the intersection's rounding exceeds the
    // earth) leaves the point where it is.
    const bool moved = std::fabs(fx) + std::fabs(fy) + std::fabs(fz) <= kFinite;
    gx[k] = moved ? fx : x;
    gy[k] = moved ? fy : y;
    gz[k] = moved ? fz : z;
  }
}

// Latitude and longitude of s0 (degrees) for the grid, to 6e-9 rad
// (coarse_atan2, note 2), its rho, and the stencils' first nodes (a loop of
// its own: GCC vectorises the arc tangents and the interpolation apart).
[[gnu::always_inline]] inline void grid_positions(const GeoEllipsoid& e, const double* g, int n, double* __restrict lat,
                                                  double* __restrict lon, double* __restrict rhos,
                                                  int* __restrict base) {
  const double* __restrict gx = g;
  const double* __restrict gy = g + kGeoChunk;
  const double* __restrict gz = g + 2 * kGeoChunk;
  for (int k = 0; k < n; ++k) {
    rhos[k] = std::sqrt(gx[k] * gx[k] + gy[k] * gy[k]);
    lat[k] = coarse_atan2(gz[k], e.omfsq * rhos[k]) * kDegree;
    lon[k] = coarse_atan2(gy[k], gx[k]) * kDegree;
    base[k] = geoid_cell(lat[k], lon[k]).base;
  }
}

// With AVX-512: block by block, the nodes fetched by rows in double
// (geoid_stencil_rows), then the step, eight pixels to a register.
__attribute__((target("avx512f"))) void surface_rows(const GeoEllipsoid& e, double* g, const double* d, int n) {
  double lat[kGeoChunk], lon[kGeoChunk], rhos[kGeoChunk];
  int base[kGeoChunk] = {};  // all set below; initialised for the compiler's flow analysis
  grid_positions(e, g, n, lat, lon, rhos, base);
  for (int k0 = 0; k0 < n; k0 += kGeoStencilBlock) {
    const int m = n - k0 < kGeoStencilBlock ? n - k0 : kGeoStencilBlock;
    double v[16][kGeoStencilBlock];
    geoid_stencil_rows(base + k0, m, v);
    step(e, g + k0, d + k0, lat + k0, lon + k0, rhos + k0, v, m);
  }
}

// Elsewhere (AVX2 and the baseline): the nodes staged as floats for the
// whole run by fetch, then the step.
template <auto kFetch>
[[gnu::always_inline]] inline void surface_floats(const GeoEllipsoid& e, double* g, const double* d, int n) {
  double lat[kGeoChunk], lon[kGeoChunk], rhos[kGeoChunk];
  int base[kGeoChunk] = {};  // all set below; initialised for the compiler's flow analysis
  grid_positions(e, g, n, lat, lon, rhos, base);
  float v[16][kGeoChunk];
  kFetch(base, n, v);
  step(e, g, d, lat, lon, rhos, v, n);
}

// With AVX2: the nodes by row loads and transposes (geoid_stencil_avx2).
__attribute__((target("avx2"))) void surface_avx2(const GeoEllipsoid& e, double* g, const double* d, int n) {
  surface_floats<geoid_stencil_avx2>(e, g, d, n);
}

// The baseline: node by node (geoid_stencil).
void surface_baseline(const GeoEllipsoid& e, double* g, const double* d, int n) {
  surface_floats<geoid_stencil>(e, g, d, n);
}

}  // namespace

void geoid_surface(GeoIsa isa, const GeoEllipsoid& e, double* g, const double* d, int n) {
  switch (isa) {
    case GeoIsa::kAvx512:
      return surface_rows(e, g, d, n);
    case GeoIsa::kAvx2:
      return surface_avx2(e, g, d, n);
    case GeoIsa::kBaseline:
      break;
  }
  surface_baseline(e, g, d, n);
}

}  // namespace scannav
