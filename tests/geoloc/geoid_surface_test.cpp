// Geolocation on the geoid (SCANNAV_GEO_GEOID) and on the host's heights,
// against a brute-force root along each ray: bisection in long double on
// the geodetic height (a fixed-point geodetic conversion of the test's
// own) minus the surface height (scannav_geoid_height, or the host's) at
// that point's latitude and longitude. Then the displacement from the
// ellipsoid point against h tan(zenith), the angles at the surface point,
// agreement of the two surface paths and the flags of the host's surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <span>
#include <stdexcept>
#include <vector>

#include "scannav/geolocate.h"
#include "scannav/scannav.h"
#include "tests/support/geoloc_scene.h"

namespace scannav::test {
namespace {

using LD = long double;
using geoloc::V3;

constexpr LD kA = 6378.137L;  // km
constexpr LD kF = 1.0L / 298.257L;
constexpr LD kE2 = kF * (2.0L - kF);
constexpr LD kRad = 0.0174532925199432957692L;  // radians per degree

// Geodetic latitude, longitude (radians) and height (km) of x by the
// classic fixed point lat = atan((z + e^2 nu sin lat) / rho).
void to_geodetic(const LD x[3], LD& lat, LD& lon, LD& h) {
  const LD rho = std::hypot(x[0], x[1]);
  lat = std::atan2(x[2], rho);
  LD nu = kA;
  for (int i = 0; i < 40; ++i) {
    nu = kA / std::sqrt(1.0L - kE2 * std::sin(lat) * std::sin(lat));
    lat = std::atan2(x[2] + kE2 * nu * std::sin(lat), rho);
  }
  lon = std::atan2(x[1], x[0]);
  h = std::hypot(rho, x[2] + kE2 * nu * std::sin(lat)) - nu;
}

void from_geodetic(LD lat, LD lon, LD h, LD x[3]) {
  const LD nu = kA / std::sqrt(1.0L - kE2 * std::sin(lat) * std::sin(lat));
  x[0] = (nu + h) * std::cos(lat) * std::cos(lon);
  x[1] = (nu + h) * std::cos(lat) * std::sin(lon);
  x[2] = (nu * (1.0L - kE2) + h) * std::sin(lat);
}

LD dist(const LD a[3], const LD b[3]) { return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2])); }

// Surface height (m) at latitude, longitude in degrees.
using Surface = double (*)(double, double);

// The ray's crossing of the surface by bisection on t in [0, t_far], the
// ray p + t u with u the unit look direction: h - H is positive at the
// spacecraft and negative deep below the ellipsoid (t_far: 2 km below).
void brute_root(const LD p[3], const LD d[3], Surface surface, LD q[3]) {
  const LD n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const LD u[3] = {d[0] / n, d[1] / n, d[2] / n};
  auto f = [&](LD t) {
    LD x[3] = {p[0] + t * u[0], p[1] + t * u[1], p[2] + t * u[2]}, lat, lon, h;
    to_geodetic(x, lat, lon, h);
    return h - surface(static_cast<double>(lat / kRad), static_cast<double>(lon / kRad)) / 1000.0L;
  };
  // Far end: march until the ray is 2 km below the surface.
  LD lo = 0.0L, hi = 100.0L;
  while (f(hi) > -2.0L) hi += 100.0L;
  for (int i = 0; i < 200; ++i) {
    const LD mid = 0.5L * (lo + hi);
    (f(mid) > 0.0L ? lo : hi) = mid;
  }
  for (int c = 0; c < 3; ++c) q[c] = p[c] + lo * u[c];
}

void ray(const navblk& b, double scan_deg, LD p[3], LD d[3]) {
  const LD a = scan_deg * kRad;
  for (int c = 0; c < 3; ++c) {
    p[c] = b.orb_pos[c];
    d[c] = std::cos(a) * b.sensor_mat[3 * c] + std::sin(a) * b.sensor_mat[2 + 3 * c];
  }
}

// A block whose pixel at scan angle 0 sees the ellipsoid point (lat, lon)
// (degrees) at viewing zenith zen and azimuth azi (degrees), from 1200 km
// along the line of sight; row 3 horizontal, across it.
navblk looking_at(double lat, double lon, double zen, double azi) {
  const double la = lat * M_PI / 180.0, lo = lon * M_PI / 180.0, z = zen * M_PI / 180.0, a = azi * M_PI / 180.0;
  const V3 up{std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
  const V3 north{-std::sin(la) * std::cos(lo), -std::sin(la) * std::sin(lo), std::cos(la)};
  const V3 east{-std::sin(lo), std::cos(lo), 0.0};
  V3 s, g;
  LD gx[3];
  from_geodetic(la, lo, 0.0L, gx);
  for (int c = 0; c < 3; ++c) {
    s[c] = std::cos(z) * up[c] + std::sin(z) * (std::cos(a) * north[c] + std::sin(a) * east[c]);
    g[c] = static_cast<double>(gx[c]) + 1200.0 * s[c];
  }
  const V3 r1{-s[0], -s[1], -s[2]};
  const V3 across{std::cos(a) * east[0] - std::sin(a) * north[0], std::cos(a) * east[1] - std::sin(a) * north[1],
                  std::cos(a) * east[2] - std::sin(a) * north[2]};  // horizontal, normal to the azimuth
  const V3 r3 = geoloc::unit(geoloc::cross(r1, across));
  geoloc::State st{g, r1, geoloc::cross(r3, r1), r3};
  return geoloc::block_of(st);
}

struct Out {
  std::vector<double> lat, lon, zen, azi;
  std::vector<uint8_t> flags;
  int32_t status;
};

Out locate(const std::vector<navblk>& b, const std::vector<double>& scan, int32_t options,
           const SurfaceHeights* heights = nullptr) {
  Out o;
  const size_t n = b.size() * scan.size();
  o.lat.assign(n, -999.0);
  o.lon = o.zen = o.azi = o.lat;
  o.flags.assign(n, 0xff);
  const GeolocateOutputs out{o.lat, o.lon, o.zen, o.azi, {}, {}, o.flags};
  o.status = heights == nullptr ? geolocate(b, scan, {}, options, out) : geolocate(b, scan, {}, options, *heights, out);
  return o;
}

Out locate_batch(const std::vector<navblk>& b, const std::vector<double>& scan, const SurfaceHeightsBatch& heights) {
  Out o;
  const size_t n = b.size() * scan.size();
  o.lat.assign(n, -999.0);
  o.lon = o.zen = o.azi = o.lat;
  o.flags.assign(n, 0xff);
  o.status = geolocate(b, scan, {}, 0, heights, GeolocateOutputs{o.lat, o.lon, o.zen, o.azi, {}, {}, o.flags});
  return o;
}

double geoid(double lat, double lon) { return scannav_geoid_height(lat, lon); }

// Ground point of output i on the surface (its height added), km.
void surface_point(const Out& o, size_t i, Surface surface, LD x[3]) {
  from_geodetic(o.lat[i] * kRad, o.lon[i] * kRad, surface(o.lat[i], o.lon[i]) / 1000.0L, x);
}

// Targets where the geoid is high, low, steepest (north of the Bay of
// Bengal), near a pole and on the date line, seen at zeniths up to 80 deg
// (1 mm) and at 85 deg (the error grows as the ray grazes: within 5 mm).
TEST(GeoidSurface, GroundPointsAgainstBruteForceRoot) {
  const double targets[][2] = {{-8.0, 147.0}, {4.7, 78.8}, {27.4, 85.7}, {26.5, 84.7}, {89.95, 30.0}, {-60.0, 180.0}, {0.0, 0.0}};
  const double zeniths[] = {0.0, 30.0, 60.0, 70.0, 80.0, 85.0};
  const std::vector<double> scan{0.0};
  LD worst = 0.0L;
  for (const auto& t : targets)
    for (const double z : zeniths)
      for (const double azi : {0.0, 135.0, 250.0}) {
        const std::vector<navblk> b{looking_at(t[0], t[1], z, azi)};
        const Out o = locate(b, scan, SCANNAV_GEO_GEOID);
        ASSERT_EQ(o.status, 0);
        LD p[3], d[3], want[3], got[3];
        ray(b[0], 0.0, p, d);
        brute_root(p, d, geoid, want);
        surface_point(o, 0, geoid, got);
        const LD e = dist(want, got);
        if (z <= 80.0) worst = std::fmax(worst, e);
        EXPECT_LT(e, z <= 80.0 ? 1e-6L : 5e-6L) << "lat " << t[0] << " lon " << t[1] << " zenith " << z
                                                 << " azimuth " << azi << ": " << static_cast<double>(e * 1e6L)
                                                 << " mm";
      }
  RecordProperty("worst_mm_to_80_deg", std::to_string(static_cast<double>(worst * 1e6L)));
}

// A scene of the simulated orbit over the whole scan, with the angles at
// the surface point: the spacecraft's zenith and azimuth about the vertical
// of the root (the direction -d at the root, by the test's own formulae).
TEST(GeoidSurface, SceneAndAnglesAtTheSurfacePoint) {
  std::vector<navblk> b;
  for (int l = 0; l < 8; ++l) b.push_back(geoloc::block_of(geoloc::state_at(170.0 * l)));
  const std::vector<double> scan = geoloc::scan_angles(31);
  const Out o = locate(b, scan, SCANNAV_GEO_GEOID);
  ASSERT_EQ(o.status, 0);
  for (size_t l = 0; l < b.size(); ++l)
    for (size_t k = 0; k < scan.size(); ++k) {
      const size_t i = l * scan.size() + k;
      LD p[3], d[3], want[3], got[3], lat, lon, h;
      ray(b[l], scan[k], p, d);
      brute_root(p, d, geoid, want);
      surface_point(o, i, geoid, got);
      EXPECT_LT(dist(want, got), 1e-6L) << "line " << l << " pixel " << k;
      to_geodetic(want, lat, lon, h);
      const LD up[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
      const LD dn = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const LD cz = -(d[0] * up[0] + d[1] * up[1] + d[2] * up[2]) / dn;
      EXPECT_NEAR(o.zen[i], static_cast<double>(std::acos(cz) / kRad), 1e-6) << "line " << l << " pixel " << k;
      // Azimuth: the horizontal direction to the spacecraft, from north.
      const LD east = -(-d[0] * std::sin(lon) + d[1] * std::cos(lon));
      const LD north = -(-d[0] * std::sin(lat) * std::cos(lon) - d[1] * std::sin(lat) * std::sin(lon) + d[2] * std::cos(lat));
      LD azi = std::atan2(east, north) / kRad;
      if (azi < 0) azi += 360.0L;
      const double da = std::fabs(o.azi[i] - static_cast<double>(azi));
      if (cz < 0.99999L) {
        EXPECT_LT(std::fmin(da, 360.0 - da), 1e-6) << "line " << l << " pixel " << k;
      }
    }
}

// Above a level surface of small height h, the ground point moves towards
// the spacecraft by h tan(zenith) (to first order in h / R: the earth's
// curvature adds h tan^2(z) / R of it) from the ellipsoid point.
TEST(GeoidSurface, DisplacementIsHeightTimesTanZenith) {
  const std::vector<double> scan{0.0};
  for (const double h_m : {-40.0, 20.0, 80.0})
    for (const double z : {10.0, 45.0, 60.0, 70.0}) {
      const SurfaceHeights level = [h_m](double, double) { return h_m; };
      const std::vector<navblk> b{looking_at(35.0, -20.0, z, 300.0)};
      const Out on = locate(b, scan, 0, &level), off = locate(b, scan, 0);
      ASSERT_EQ(on.status, 0);
      ASSERT_EQ(off.status, 0);
      LD a[3], c[3];
      from_geodetic(on.lat[0] * kRad, on.lon[0] * kRad, 0.0L, a);
      from_geodetic(off.lat[0] * kRad, off.lon[0] * kRad, 0.0L, c);
      const LD want = std::fabs(h_m) * std::tan(z * kRad) / 1000.0L;
      EXPECT_NEAR(static_cast<double>(dist(a, c)), static_cast<double>(want), static_cast<double>(2e-4L * want + 1e-7L))
          << "h " << h_m << " zenith " << z;
      // Towards the spacecraft (azimuth 300 deg) for h > 0, away for h < 0.
      const double dlon = (on.lon[0] - off.lon[0]) * std::cos(35.0 * M_PI / 180.0), dlat = on.lat[0] - off.lat[0];
      EXPECT_GT(h_m * (dlon * std::sin(300.0 * M_PI / 180.0) + dlat * std::cos(300.0 * M_PI / 180.0)), 0.0);
    }
}

// The host's surface: a terrain of hills 3 km high with slopes up to 0.2
// (above the geoid, with the geoid bit), against the brute-force root;
// zero heights above the geoid agree with the geoid path; the nadir point
// does not move on any surface.
TEST(GeoidSurface, HostHeights) {
  static const auto hills = [](double lat, double lon) {
    return 1500.0 + 1500.0 * std::sin(lat * 40.0 * M_PI / 180.0) * std::cos(lon * 30.0 * M_PI / 180.0);
  };
  const Surface total = [](double lat, double lon) { return hills(lat, lon) + scannav_geoid_height(lat, lon); };
  const SurfaceHeights terrain = [](double lat, double lon) { return hills(lat, lon); };
  const SurfaceHeights zero = [](double, double) { return 0.0; };
  const std::vector<double> scan{0.0};
  for (const double z : {0.0, 30.0, 55.0, 68.0})
    for (const double azi : {20.0, 200.0}) {
      const std::vector<navblk> b{looking_at(46.5, 8.0, z, azi)};
      const Out o = locate(b, scan, SCANNAV_GEO_GEOID, &terrain);
      ASSERT_EQ(o.status, 0);
      ASSERT_EQ(o.flags[0], 0);
      LD p[3], d[3], want[3], got[3];
      ray(b[0], 0.0, p, d);
      brute_root(p, d, total, want);
      surface_point(o, 0, total, got);
      EXPECT_LT(dist(want, got), 1e-6L) << "zenith " << z << " azimuth " << azi;
      const Out g0 = locate(b, scan, SCANNAV_GEO_GEOID, &zero), g = locate(b, scan, SCANNAV_GEO_GEOID);
      LD x0[3], x1[3];
      surface_point(g0, 0, geoid, x0);
      surface_point(g, 0, geoid, x1);
      EXPECT_LT(dist(x0, x1), 1e-6L) << "zenith " << z;
    }
  const std::vector<navblk> nadir{looking_at(-12.0, 100.0, 0.0, 0.0)};
  const Out e = locate(nadir, scan, 0), g = locate(nadir, scan, SCANNAV_GEO_GEOID), t = locate(nadir, scan, 0, &terrain);
  EXPECT_NEAR(g.lat[0], e.lat[0], 1e-9);
  EXPECT_NEAR(g.lon[0], e.lon[0], 1e-9);
  EXPECT_NEAR(t.lat[0], e.lat[0], 1e-9);
}

// Heights that are not finite: those pixels unlocated with
// SCANNAV_PIX_NO_SURFACE, the others located. Regression: an exception from
// the host's function became NO_SURFACE data and the function was called
// again for every later point; it now stops the call at once
// (SCANNAV_GEO_ERR_STOPPED, one call). An empty function is an argument
// error that writes nothing; a missed ray stays SCANNAV_PIX_NO_EARTH alone.
TEST(GeoidSurface, HostHeightFlags) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<navblk> b = geoloc::scene(2);
  const std::vector<double> scan{-50.0, 0.0, 50.0, 120.0};  // the last misses the earth
  const SurfaceHeights west_unknown = [nan](double, double lon) { return lon < -5.0 ? nan : 100.0; };
  int calls = 0;
  const SurfaceHeights throws = [&calls](double, double) -> double {
    ++calls;
    throw std::runtime_error("no data");
  };
  const Out o = locate(b, scan, 0, &west_unknown), ref = locate(b, scan, 0);
  ASSERT_EQ(ref.flags[3], SCANNAV_PIX_NO_EARTH);
  int unknown = 0;
  for (size_t i = 0; i < o.lat.size(); ++i) {
    if (i % 4 == 3) {
      EXPECT_EQ(o.flags[i], SCANNAV_PIX_NO_EARTH);
      continue;
    }
    const bool west = ref.lon[i] < -5.01;
    unknown += west;
    EXPECT_EQ(o.flags[i], west ? SCANNAV_PIX_NO_SURFACE : 0) << i;
    EXPECT_EQ(std::isnan(o.lat[i]) && std::isnan(o.lon[i]) && std::isnan(o.zen[i]), west) << i;
  }
  EXPECT_GT(unknown, 0);
  EXPECT_EQ(o.status, unknown + 2);
  const Out x = locate(b, scan, 0, &throws);
  EXPECT_EQ(x.status, SCANNAV_GEO_ERR_STOPPED);
  EXPECT_EQ(calls, 1);
  const SurfaceHeights empty;
  const Out none = locate(b, scan, 0, &empty);
  EXPECT_EQ(none.status, SCANNAV_GEO_ERR_NULL);
  EXPECT_EQ(none.lat[0], -999.0);
}

}  // namespace
}  // namespace scannav::test

namespace scannav::test {
namespace {

double hills_m(double lat, double lon) {
  return 1500.0 + 1500.0 * std::sin(lat * 40.0 * M_PI / 180.0) * std::cos(lon * 30.0 * M_PI / 180.0);
}

// What a batch function was asked (it may be called from several threads).
struct Calls {
  std::mutex lock;
  int calls = 0, points = 0, largest = 0;
  void add(size_t n) {
    const std::lock_guard<std::mutex> hold(lock);
    ++calls;
    points += static_cast<int>(n);
    largest = std::max(largest, static_cast<int>(n));
  }
};

// The batch form against the per-point one and the brute-force root, and
// both forms over several threads against one: a scene of 300 pixels a
// line (two runs, of 256 and 44), the heights asked in batches of a run's
// unconverged pixels (a few calls per run, never more than 256 points),
// the same ground points bit for bit.
TEST(GeoidSurface, BatchAndThreadedHeights) {
  std::vector<navblk> b;
  for (int l = 0; l < 6; ++l) b.push_back(geoloc::block_of(geoloc::state_at(300.0 * l)));
  const std::vector<double> scan = geoloc::scan_angles(300);
  Calls c;
  const SurfaceHeightsBatch batch = [&c](std::span<const double> lat, std::span<const double> lon,
                                         std::span<double> h) {
    EXPECT_TRUE(lat.size() == lon.size() && lat.size() == h.size());
    c.add(h.size());
    for (size_t i = 0; i < h.size(); ++i) h[i] = hills_m(lat[i], lon[i]);
  };
  const SurfaceHeights point = [](double lat, double lon) { return hills_m(lat, lon); };
  const size_t n = b.size() * scan.size();
  auto run = [&](auto&& call) {
    Out o;
    o.lat.assign(n, -999.0);
    o.lon = o.zen = o.azi = o.lat;
    o.flags.assign(n, 0xff);
    o.status = call(GeolocateOutputs{o.lat, o.lon, o.zen, o.azi, {}, {}, o.flags});
    return o;
  };
  const Out one = run([&](const GeolocateOutputs& out) { return geolocate(b, scan, {}, SCANNAV_GEO_GEOID, batch, out); });
  ASSERT_EQ(one.status, 0);
  const int runs = static_cast<int>(b.size()) * 2;
  EXPECT_GE(c.calls, 2 * runs);
  EXPECT_LE(c.calls, 6 * runs);
  EXPECT_EQ(c.largest, 256);
  EXPECT_LT(c.points, 5 * static_cast<int>(n));
  const Out forms[] = {
      run([&](const GeolocateOutputs& out) { return geolocate(b, scan, {}, SCANNAV_GEO_GEOID, point, out); }),
      run([&](const GeolocateOutputs& out) { return geolocate_threads(b, scan, {}, SCANNAV_GEO_GEOID, batch, out, 3); }),
      run([&](const GeolocateOutputs& out) { return geolocate_threads(b, scan, {}, SCANNAV_GEO_GEOID, point, out, 4); })};
  for (const Out& f : forms) {
    ASSERT_EQ(f.status, 0);
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(f.lat[i], one.lat[i]) << i;
      ASSERT_EQ(f.lon[i], one.lon[i]) << i;
      ASSERT_EQ(f.zen[i], one.zen[i]) << i;
    }
  }
  const Surface total = [](double lat, double lon) { return hills_m(lat, lon) + scannav_geoid_height(lat, lon); };
  for (size_t l = 0; l < b.size(); l += 5)
    for (size_t k = 0; k < scan.size(); k += 37) {
      LD p[3], d[3], want[3], got[3];
      ray(b[l], scan[k], p, d);
      brute_root(p, d, total, want);
      surface_point(one, l * scan.size() + k, total, got);
      EXPECT_LT(dist(want, got), 1e-6L) << "line " << l << " pixel " << k;
    }
}

// A batch function that gives NaN for some of its points: the pixels of
// those points unlocated with SCANNAV_PIX_NO_SURFACE, the rest located as
// without the failures; one that throws stops the call after that call, on
// one thread or several (each thread at most one call more, the one it was
// making).
TEST(GeoidSurface, BatchHeightFailures) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<navblk> b = geoloc::scene(2);
  const std::vector<double> scan{-50.0, 0.0, 50.0, 120.0};  // the last misses the earth
  std::atomic<int> calls{0};
  const SurfaceHeightsBatch throws = [&calls](std::span<const double>, std::span<const double>, std::span<double>) {
    ++calls;
    throw std::runtime_error("no tile");
  };
  const SurfaceHeightsBatch west_unknown = [nan](std::span<const double>, std::span<const double> lon,
                                                 std::span<double> h) {
    for (size_t i = 0; i < h.size(); ++i) h[i] = lon[i] < -5.0 ? nan : 100.0;
  };
  const SurfaceHeights level = [](double, double) { return 100.0; };
  const Out x = locate_batch(b, scan, throws), o = locate_batch(b, scan, west_unknown), ref = locate(b, scan, 0, &level);
  EXPECT_EQ(x.status, SCANNAV_GEO_ERR_STOPPED);
  EXPECT_EQ(calls.load(), 1);
  {
    const std::vector<navblk> many = geoloc::scene(40);
    std::vector<double> la(many.size() * scan.size()), lo(la.size());
    calls = 0;
    EXPECT_EQ(geolocate_threads(many, scan, {}, 0, throws, GeolocateOutputs{la, lo, {}, {}, {}, {}, {}}, 4),
              SCANNAV_GEO_ERR_STOPPED);
    EXPECT_GE(calls.load(), 1);
    EXPECT_LE(calls.load(), 4);
  }
  for (size_t i = 0; i < x.flags.size(); ++i) {
    const bool missed = i % 4 == 3;
    if (missed) continue;
    const bool west = ref.lon[i] < -5.01;
    EXPECT_EQ(o.flags[i], west ? SCANNAV_PIX_NO_SURFACE : 0) << i;
    if (!west) {
      EXPECT_EQ(o.lat[i], ref.lat[i]) << i;
      EXPECT_EQ(o.lon[i], ref.lon[i]) << i;
    }
  }
  const SurfaceHeightsBatch empty;
  EXPECT_EQ(locate_batch(b, scan, empty).status, SCANNAV_GEO_ERR_NULL);
  Out t;
  t.lat.assign(8, -999.0);
  t.lon = t.lat;
  EXPECT_EQ(geolocate_threads(b, scan, {}, 0, SurfaceHeights{}, GeolocateOutputs{t.lat, t.lon, {}, {}, {}, {}, {}}, 2), SCANNAV_GEO_ERR_NULL);
  EXPECT_EQ(t.lat[0], -999.0);
}

// The C form: a host function of level heights gives the bits of the C++
// form; one that stops at its second call returns its own status through
// heights_status, is not called again, and the call returns
// SCANNAV_GEO_ERR_STOPPED; a null function or a bad argument writes nothing.
struct CHost {
  int calls = 0;
  int stop_at = 0;  // the call that stops (0: none)
};

int32_t c_level(void* user, const double*, const double*, double* h, int32_t n) {
  auto& host = *static_cast<CHost*>(user);
  ++host.calls;
  if (host.calls == host.stop_at) return 42;
  for (int32_t i = 0; i < n; ++i) h[i] = 100.0;
  return 0;
}

TEST(GeoidSurface, CFormStopsWithTheHostsStatus) {
  const std::vector<navblk> b = geoloc::scene(6);
  const std::vector<double> scan = geoloc::scan_angles(300);  // two runs per line
  const SurfaceHeights level = [](double, double) { return 100.0; };
  const Out ref = locate(b, scan, 0, &level);
  const auto run = [&](scannav_heights_fn fn, CHost& host, int32_t nlines, int32_t& heights_status, Out& o) {
    o.lat.assign(b.size() * scan.size(), -999.0);
    o.lon = o.zen = o.lat;
    o.flags.assign(o.lat.size(), 0xff);
    return scannav_geolocate_heights(b.data(), nlines, scan.data(), nullptr, static_cast<int32_t>(scan.size()), 0,
                                     fn, &host, &heights_status, o.lat.data(), o.lon.data(), o.zen.data(), nullptr,
                                     nullptr, nullptr, o.flags.data());
  };
  CHost going;
  int32_t hs = -1;
  Out o;
  EXPECT_EQ(run(c_level, going, 6, hs, o), ref.status);
  EXPECT_EQ(hs, 0);
  EXPECT_EQ(std::memcmp(o.lat.data(), ref.lat.data(), o.lat.size() * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(o.zen.data(), ref.zen.data(), o.zen.size() * sizeof(double)), 0);
  CHost stopping;
  stopping.stop_at = 2;
  EXPECT_EQ(run(c_level, stopping, 6, hs, o), SCANNAV_GEO_ERR_STOPPED);
  EXPECT_EQ(hs, 42);
  EXPECT_EQ(stopping.calls, 2);
  CHost unused;
  EXPECT_EQ(run(nullptr, unused, 6, hs, o), SCANNAV_GEO_ERR_NULL);
  EXPECT_EQ(run(c_level, unused, 0, hs, o), SCANNAV_GEO_ERR_LINES);
  EXPECT_EQ(unused.calls, 0);
  EXPECT_EQ(hs, 0);
  EXPECT_EQ(o.lat[0], -999.0);
}

}  // namespace
}  // namespace scannav::test
