// geoloc_pixels: ground point, latitude, longitude and the viewing and
// solar angles of a run of pixels of one scan line. The vectorised kernel.
//
// Given:    line  GeoLine       a usable line (geoloc_line)
//           e     GeoEllipsoid
//           cs    double[n]     cosines of the pixels' scan angles
//           sn    double[n]     sines of the pixels' scan angles
//           dt    double[n]     pixel times, s from the line time, or null
//           n     int           1..kGeoChunk
//           at    int64_t       index of the first pixel in the outputs
//           options int32_t     kGeoGeoid: the rays meet the geoid
//           heights GeoHeights* the host's surface, or null
// Returned: out   GeoOutputs    [at, at + n) of lat, lon (degrees) and,
//                               where not null, sat_zen, sat_azi, sun_zen,
//                               sun_azi (degrees) and pix_flags
//           int32_t             pixels with a flag bit set
//
// Notes:
// 1. Ray: d = cos(a) r1 + sin(a) r3 from p (both at the pixel time when dt
//    is given and the line moves). With the z axis scaled by zs =
//    1 / (1 - f) the ellipsoid is the sphere of radius re: for ps = (p1, p2,
//    zs p3), ds likewise, A = ds.ds, B = ps.ds, C = ps.ps - re^2, the
//    nearer root is t = C / (-B + sqrt(B^2 - A C)) (no cancellation: B < 0,
//    C > 0). The ray misses when A <= 0, B >= 0 or B^2 < A C, and counts as
//    missing when C <= 0 (a position moved inside the ellipsoid by a pixel
//    time): every output NaN and kPixNoEarth.
// 2. Geodetic latitude of a point g on the ellipsoid, exactly: tan(lat) =
//    g3 / ((1 - f)^2 rho), rho = |(g1, g2)|; longitude atan2(g2, g1),
//    -180 mapped to 180.
// 3. Angles of a direction s (towards the spacecraft, -d; or the sun) at g:
//    with the normal n = (g1, g2, g3 / (1 - f)^2), zenith = atan2(|s x n|,
//    s.n); azimuth = atan2(east, north) with east = s.(-g2, g1, 0) |n| and
//    north = s.(n x (-g2, g1, 0)) (both the unit components times rho |n|),
//    mapped to [0, 360). The sun angles use the line's sun vector without
//    motion (it turns by 0.04 arcseconds a second).
// 4. Accuracy: the ground point is within a few nanometres of the exact
//    intersection of the ray (rounding of about 30 operations on values of
//    7000 km, amplified as the ray grazes: 1/sqrt(B^2 - A C)); angles within
//    1e-12 degrees plus the arc tangent's 5e-16 rad (vector_atan2).
// 5. With kGeoGeoid or heights, the ground points are moved from the
//    ellipsoid to the foot points of the rays' intersections with that
//    surface (geoid_surface, geoid_heights_surface) before notes 2 and 3:
//    latitude and longitude are those of the surface point, the angles
//    about its vertical.
// 6. Written for the vectoriser: structure of arrays, no branches (selects
//    only), no calls but sqrt, built for AVX-512, AVX2 and the baseline
//    (target attributes; the caller passes the build, geo_isa the best the
//    processor has; every build gives the same values, as neither
//    contraction nor reassociation is allowed); the file is compiled with
//    -fno-math-errno and -fno-trapping-math, outside link-time
//    optimisation (CMakeLists.txt), which changes no value.
//
// Called: vector_atan2, geoid_surface, geoid_heights_surface, std::sqrt.
#include <cmath>

#include "src/geoloc/geoloc.h"
#include "src/geoloc/vector_atan2.h"

namespace scannav {

namespace {


// Ground points g and look directions d of the pixels; NaN where the ray
// misses, with miss[k] = kPixNoEarth.
template <bool kMoving>
[[gnu::always_inline]] inline void ground(const GeoLine& L, const GeoEllipsoid& e, const double* __restrict cs,
                                          const double* __restrict sn, const double* __restrict dt, int n,
                                          double* __restrict g, double* __restrict d, uint8_t* __restrict miss) {
  const double re2 = e.re * e.re, zs = e.zs;
  for (int k = 0; k < n; ++k) {
    double p[3], r1[3], r3[3];
    for (int c = 0; c < 3; ++c) {
      if constexpr (kMoving) {
        const double tau = dt[k];
        p[c] = L.p[c] + tau * (L.v[c] + tau * L.a[c]);
        r1[c] = L.r1[c] + tau * (L.v[3 + c] + tau * L.a[3 + c]);
        r3[c] = L.r3[c] + tau * (L.v[6 + c] + tau * L.a[6 + c]);
      } else {
        p[c] = L.p[c];
        r1[c] = L.r1[c];
        r3[c] = L.r3[c];
      }
    }
    const double dx = cs[k] * r1[0] + sn[k] * r3[0];
    const double dy = cs[k] * r1[1] + sn[k] * r3[1];
    const double dz = cs[k] * r1[2] + sn[k] * r3[2];
    const double pz = p[2] * zs, dzs = dz * zs;
    const double a = dx * dx + dy * dy + dzs * dzs;
    const double b = p[0] * dx + p[1] * dy + pz * dzs;
    const double c = (p[0] * p[0] + p[1] * p[1] + pz * pz) - re2;
    const double disc = b * b - a * c;
    const bool hit = disc >= 0.0 && b < 0.0 && a > 0.0 && c > 0.0;
    const double root = std::sqrt(hit ? disc : 0.0);
    const double t = hit ? c / (root - b) : kNaN;
    g[k] = p[0] + t * dx;
    g[kGeoChunk + k] = p[1] + t * dy;
    g[2 * kGeoChunk + k] = p[2] + t * dz;
    d[k] = dx;
    d[kGeoChunk + k] = dy;
    d[2 * kGeoChunk + k] = dz;
    miss[k] = hit ? 0 : kPixNoEarth;
  }
}

[[gnu::always_inline]] inline void latlon(const GeoEllipsoid& e, const double* __restrict g, int n,
                                          double* __restrict lat, double* __restrict lon) {
  for (int k = 0; k < n; ++k) {
    const double x = g[k], y = g[kGeoChunk + k], z = g[2 * kGeoChunk + k];
    const double rho = std::sqrt(x * x + y * y);
    lat[k] = vector_atan2(z, e.omfsq * rho) * kDegree;
    const double l = vector_atan2(y, x) * kDegree;
    lon[k] = l <= -180.0 ? l + 360.0 : l;
  }
}

// Zenith and azimuth of the direction s (x, y, z components; any length)
// at a ground point g of normal n = (gx, gy, q), rho2 = gx^2 + gy^2,
// nn = |n|.
[[gnu::always_inline]] inline void zenith_azimuth(double sx, double sy, double sz, double x, double y, double q,
                                                  double rho2, double nn, double& zen, double& azi) {
  const double cx = sy * q - sz * y, cy = sz * x - sx * q, cz = sx * y - sy * x;  // s x n
  const double up = sx * x + sy * y + sz * q;
  zen = vector_atan2(std::sqrt(cx * cx + cy * cy + cz * cz), up) * kDegree;
  const double east = (sy * x - sx * y) * nn;
  const double north = sz * rho2 - q * (sx * x + sy * y);
  double a = vector_atan2(east, north) * kDegree;
  a = a < 0.0 ? a + 360.0 : a;
  azi = a >= 360.0 ? a - 360.0 : a;
}

// The spacecraft's angles (s = -d per pixel) into sat_zen, sat_azi and the
// sun's (s = sun for every pixel) into sun_zen, sun_azi, for the kinds
// asked; the normal is shared.
template <bool kSat, bool kSun>
[[gnu::always_inline]] inline void angles(const GeoEllipsoid& e, const double* __restrict g,
                                          const double* __restrict d, const double sun[3], int n,
                                          double* __restrict sat_zen, double* __restrict sat_azi,
                                          double* __restrict sun_zen, double* __restrict sun_azi) {
  const double iomfsq = 1.0 / e.omfsq;
  const double ux = sun[0], uy = sun[1], uz = sun[2];
  for (int k = 0; k < n; ++k) {
    const double x = g[k], y = g[kGeoChunk + k], z = g[2 * kGeoChunk + k];
    const double q = z * iomfsq;
    const double rho2 = x * x + y * y;
    const double nn = std::sqrt(rho2 + q * q);
    if constexpr (kSat)
      zenith_azimuth(-d[k], -d[kGeoChunk + k], -d[2 * kGeoChunk + k], x, y, q, rho2, nn, sat_zen[k], sat_azi[k]);
    if constexpr (kSun) zenith_azimuth(ux, uy, uz, x, y, q, rho2, nn, sun_zen[k], sun_azi[k]);
  }
}

// The kernel, inlined into one build for each instruction set.
template <GeoIsa kIsa>
[[gnu::always_inline]] inline int32_t pixels(const GeoLine& line, const GeoEllipsoid& e, const double* cs,
                                             const double* sn, const double* dt, int n, const GeoOutputs& out,
                                             int64_t at, int32_t options, const GeoHeights* heights) {
  double g[3 * kGeoChunk], d[3 * kGeoChunk];
  uint8_t miss[kGeoChunk];
  if (dt != nullptr && line.moves)
    ground<true>(line, e, cs, sn, dt, n, g, d, miss);
  else
    ground<false>(line, e, cs, sn, dt, n, g, d, miss);
  if (heights != nullptr)
    geoid_heights_surface(e, g, d, n, *heights, (options & kGeoGeoid) != 0, miss);
  else if ((options & kGeoGeoid) != 0)
    geoid_surface(kIsa, e, g, d, n);
  latlon(e, g, n, out.lat + at, out.lon + at);
  const bool sat = out.sat_zen != nullptr || out.sat_azi != nullptr;
  const bool sun = out.sun_zen != nullptr || out.sun_azi != nullptr;
  if (sat || sun) {
    // An output not asked for goes to a scratch array of its own.
    double spare[4][kGeoChunk];
    const auto to = [&](double* o, int j) { return o != nullptr ? o + at : spare[j]; };
    const double s[3] = {line.sun_ok ? line.sun[0] : kNaN, line.sun[1], line.sun[2]};
    double *sz = to(out.sat_zen, 0), *sa = to(out.sat_azi, 1), *uz = to(out.sun_zen, 2), *ua = to(out.sun_azi, 3);
    if (sat && sun)
      angles<true, true>(e, g, d, s, n, sz, sa, uz, ua);
    else if (sat)
      angles<true, false>(e, g, d, s, n, sz, sa, uz, ua);
    else
      angles<false, true>(e, g, d, s, n, sz, sa, uz, ua);
  }
  const uint8_t still = dt != nullptr && !line.moves ? kPixNoMotion : 0;
  int32_t flagged = 0;
  for (int k = 0; k < n; ++k) {
    const uint8_t f = line.flags | miss[k] | (dt != nullptr && dt[k] != 0.0 ? still : 0);
    flagged += f != 0;
    if (out.pix_flags != nullptr) out.pix_flags[at + k] = f;
  }
  return flagged;
}

template <class... Args>
__attribute__((target("avx512f"))) int32_t pixels_avx512(const Args&... args) {
  return pixels<GeoIsa::kAvx512>(args...);
}

template <class... Args>
__attribute__((target("avx2"))) int32_t pixels_avx2(const Args&... args) {
  return pixels<GeoIsa::kAvx2>(args...);
}

template <class... Args>
int32_t pixels_baseline(const Args&... args) {
  return pixels<GeoIsa::kBaseline>(args...);
}

}  // namespace

int32_t geoloc_pixels(GeoIsa isa, const GeoLine& line, const GeoEllipsoid& e, const double* cs, const double* sn,
                      const double* dt, int n, const GeoOutputs& out, int64_t at, int32_t options,
                      const GeoHeights* heights) {
  switch (isa) {
    case GeoIsa::kAvx512:
      return pixels_avx512(line, e, cs, sn, dt, n, out, at, options, heights);
    case GeoIsa::kAvx2:
      return pixels_avx2(line, e, cs, sn, dt, n, out, at, options, heights);
    case GeoIsa::kBaseline:
      break;
  }
  return pixels_baseline(line, e, cs, sn, dt, n, out, at, options, heights);
}

}  // namespace scannav
