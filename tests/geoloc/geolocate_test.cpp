// Per-pixel geolocation against independent computations in long double:
// the ray's ground point found by Newton's method on the geodetic height
// of an iterative geodetic conversion (a different form of the
// intersection and of the conversion than the library's closed forms), and
// the angles from the east-north-up frame of the exact latitude and
// longitude. Then the conventions (nadir, limb), pixel times against the
// neighbouring line, every flag and every argument error, the C++ forms
// and the multi-threaded form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "scannav/geolocate.h"
#include "scannav/scannav.h"
#include "tests/support/geoloc_scene.h"

namespace scannav::test {
namespace {

using geoloc::V3;
using LD = long double;

constexpr LD kA = 6378.137L;
constexpr LD kF = 1.0L / 298.257L;
constexpr LD kE2 = kF * (2.0L - kF);
constexpr LD kDeg = 57.295779513082320876798L;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Geodetic {
  LD lat, lon, h;  // radians, km
};

// Iterative geodetic conversion (fixed point on the latitude, 60 rounds).
Geodetic geodetic(const LD g[3]) {
  const LD p = std::hypot(g[0], g[1]);
  LD lat = std::atan2(g[2], p * (1.0L - kE2)), h = 0.0L;
  for (int i = 0; i < 60; ++i) {
    const LD s = std::sin(lat), n = kA / std::sqrt(1.0L - kE2 * s * s);
    h = std::fabs(std::cos(lat)) > 0.5L ? p / std::cos(lat) - n : g[2] / s - n * (1.0L - kE2);
    lat = std::atan2(g[2], p * (1.0L - kE2 * n / (n + h)));
  }
  return {lat, std::atan2(g[1], g[0]), h};
}

void ecef(LD lat, LD lon, LD out[3]) {
  const LD n = kA / std::sqrt(1.0L - kE2 * std::sin(lat) * std::sin(lat));
  out[0] = n * std::cos(lat) * std::cos(lon);
  out[1] = n * std::cos(lat) * std::sin(lon);
  out[2] = n * (1.0L - kE2) * std::sin(lat);
}

// The exact ground point of the ray p + t d by Newton's method on the
// geodetic height along the ray; false when it does not converge onto the
// surface (a miss).
bool exact_ground(const LD p[3], const LD d[3], LD g[3]) {
  const LD dn = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const LD u[3] = {d[0] / dn, d[1] / dn, d[2] / dn};
  LD t = 0.0L;
  for (int i = 0; i < 100; ++i) {
    for (int c = 0; c < 3; ++c) g[c] = p[c] + t * u[c];
    const Geodetic q = geodetic(g);
    const LD up[3] = {std::cos(q.lat) * std::cos(q.lon), std::cos(q.lat) * std::sin(q.lon), std::sin(q.lat)};
    const LD slope = u[0] * up[0] + u[1] * up[1] + u[2] * up[2];
    if (!(slope < 0.0L)) return false;
    t -= q.h / slope;
  }
  return std::fabs(geodetic(g).h) < 1e-12L;
}

// Zenith and azimuth (degrees) of the direction s at the geodetic (lat, lon).
void zen_azi(LD lat, LD lon, const LD s[3], LD& zen, LD& azi) {
  const LD e[3] = {-std::sin(lon), std::cos(lon), 0.0L};
  const LD n[3] = {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
  const LD u[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
  const LD se = s[0] * e[0] + s[1] * e[1], sn = s[0] * n[0] + s[1] * n[1] + s[2] * n[2],
           su = s[0] * u[0] + s[1] * u[1] + s[2] * u[2];
  zen = std::atan2(std::hypot(se, sn), su) * kDeg;
  azi = std::atan2(se, sn) * kDeg;
  if (azi < 0.0L) azi += 360.0L;
}

// Difference of two angles in degrees, across 0/360.
LD angle_diff(LD a, LD b) {
  LD d = std::fmod(std::fabs(a - b), 360.0L);
  return d > 180.0L ? 360.0L - d : d;
}

struct Result {
  std::vector<double> lat, lon, sz, sa, uz, ua;
  std::vector<uint8_t> flags;
  int32_t status = 0;
};

Result run(const std::vector<navblk>& b, const std::vector<double>& scan, const double* dt = nullptr,
           int32_t options = 0) {
  Result r;
  const size_t n = b.size() * scan.size();
  for (auto* v : {&r.lat, &r.lon, &r.sz, &r.sa, &r.uz, &r.ua}) v->assign(n, -999.0);
  r.flags.assign(n, 0xff);
  r.status = scannav_geolocate(b.data(), static_cast<int32_t>(b.size()), scan.data(), dt,
                               static_cast<int32_t>(scan.size()), options, r.lat.data(), r.lon.data(), r.sz.data(),
                               r.sa.data(), r.uz.data(), r.ua.data(), r.flags.data());
  return r;
}

// Ray of pixel k of block b in long double (the words widened).
void ray(const navblk& b, double scan_deg, LD p[3], LD d[3]) {
  const LD a = scan_deg / kDeg;
  for (int c = 0; c < 3; ++c) {
    p[c] = b.orb_pos[c];
    d[c] = std::cos(a) * b.sensor_mat[3 * c] + std::sin(a) * b.sensor_mat[2 + 3 * c];
  }
}

TEST(Geolocate, GroundPointsAndAnglesAgainstIndependentComputation) {
  // Lines over a quarter orbit (latitudes from the equator to beyond 80
  // degrees), pixels over the whole scan and a little beyond.
  std::vector<navblk> blocks;
  for (int l = 0; l < 12; ++l) blocks.push_back(geoloc::block_of(geoloc::state_at(130.0 * l)));
  const std::vector<double> scan = geoloc::scan_angles(41, 62.0);
  const Result r = run(blocks, scan);
  ASSERT_EQ(r.status, 0);
  LD worst_m = 0, worst_deg = 0;
  for (size_t l = 0; l < blocks.size(); ++l) {
    for (size_t k = 0; k < scan.size(); ++k) {
      const size_t i = l * scan.size() + k;
      LD p[3], d[3], g[3];
      ray(blocks[l], scan[k], p, d);
      ASSERT_TRUE(exact_ground(p, d, g)) << "line " << l << " pixel " << k;
      LD got[3];
      ecef(r.lat[i] / kDeg, r.lon[i] / kDeg, got);
      const LD dist = std::sqrt((got[0] - g[0]) * (got[0] - g[0]) + (got[1] - g[1]) * (got[1] - g[1]) +
                                (got[2] - g[2]) * (got[2] - g[2]));
      EXPECT_LT(dist, 1e-6L) << "line " << l << " pixel " << k << ": " << static_cast<double>(dist * 1e3) << " m";
      worst_m = std::max(worst_m, dist * 1000.0L);
      const Geodetic q = geodetic(g);
      LD zen, azi;
      const LD to_sat[3] = {-d[0], -d[1], -d[2]};
      zen_azi(q.lat, q.lon, to_sat, zen, azi);
      const LD sun[3] = {blocks[l].sun_unit[0], blocks[l].sun_unit[1], blocks[l].sun_unit[2]};
      LD szen, sazi;
      zen_azi(q.lat, q.lon, sun, szen, sazi);
      const LD errs[4] = {std::fabs(r.sz[i] - zen), angle_diff(r.sa[i], azi), std::fabs(r.uz[i] - szen),
                          angle_diff(r.ua[i], sazi)};
      for (LD e : errs) {
        EXPECT_LT(e, 1e-9L) << "line " << l << " pixel " << k << " zen " << static_cast<double>(zen);
        worst_deg = std::max(worst_deg, e);
      }
      EXPECT_EQ(r.flags[i], 0);
      EXPECT_TRUE(r.lon[i] > -180.0 && r.lon[i] <= 180.0);
      EXPECT_TRUE(r.sa[i] >= 0.0 && r.sa[i] < 360.0 && r.ua[i] >= 0.0 && r.ua[i] < 360.0);
    }
  }
  RecordProperty("worst_ground_m", ::testing::PrintToString(static_cast<double>(worst_m)));
  RecordProperty("worst_angle_deg", ::testing::PrintToString(static_cast<double>(worst_deg)));
}

// A block whose sensor row 1 points from p to target (km), row 3
// perpendicular to it.
navblk pointing_block(const V3& p, const V3& target) {
  V3 r1 = geoloc::unit(V3{target[0] - p[0], target[1] - p[1], target[2] - p[2]});
  V3 r3 = geoloc::unit(geoloc::cross(r1, V3{0.0, 0.0, 1.0}));
  if (!std::isfinite(r3[0])) r3 = V3{0.0, 1.0, 0.0};
  const V3 r2 = geoloc::cross(r3, r1);
  return geoloc::block_of(geoloc::State{p, r1, r2, r3});
}

TEST(Geolocate, NadirGivesZenithZeroAndTheGeodeticLatitude) {
  // The spacecraft 800 km up along the ellipsoid normal of (lat, lon); the
  // position is rounded to single precision, so the pixel lands within
  // 0.5 m of the point and the zenith within 1e-4 degrees.
  for (const double lat : {0.0, 37.5, -64.0, 89.0}) {
    const double lon = 25.0;
    LD g[3];
    ecef(lat / kDeg, lon / kDeg, g);
    const LD up[3] = {std::cos(lat / kDeg) * std::cos(lon / kDeg), std::cos(lat / kDeg) * std::sin(lon / kDeg),
                      std::sin(lat / kDeg)};
    const V3 p{static_cast<double>(g[0] + 800 * up[0]), static_cast<double>(g[1] + 800 * up[1]),
               static_cast<double>(g[2] + 800 * up[2])};
    const navblk b = pointing_block(p, V3{static_cast<double>(g[0]), static_cast<double>(g[1]), static_cast<double>(g[2])});
    const Result r = run({b}, {0.0});
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.lat[0], lat, 1e-5) << lat;
    EXPECT_NEAR(r.lon[0], lon, 1e-5) << lat;
    EXPECT_NEAR(r.sz[0], 0.0, 1e-4) << lat;
  }
}

TEST(Geolocate, LimbGivesZenithNinetyAndBeyondItNoEarth) {
  // A ray along +z at a distance x from the polar axis in the plane of
  // longitude 0, x one single-precision step (0.49 m) either side of the
  // equatorial radius: 0.28 m inside it grazes the earth near the equator
  // (the angle to the horizon about sqrt(2 0.28 m / re) = 0.017 degrees),
  // 0.21 m outside it misses.
  for (const int steps : {280, 282}) {
    const double x = 6378.0 + steps / 2048.0;  // exact in single precision
    const geoloc::State st{V3{x, 0.0, -3000.0}, V3{0.0, 0.0, 1.0}, V3{1.0, 0.0, 0.0}, V3{0.0, 1.0, 0.0}};
    const Result r = run({geoloc::block_of(st)}, {0.0});
    const bool hits = x < 6378.137;
    ASSERT_EQ(r.status, hits ? 0 : 1) << steps;
    if (hits) {
      EXPECT_NEAR(r.sz[0], 90.0, 0.02);
      EXPECT_LE(r.sz[0], 90.0);
      EXPECT_NEAR(r.lat[0], 0.0, 0.5);
      EXPECT_EQ(r.lon[0], 0.0);
    } else {
      EXPECT_EQ(r.flags[0], SCANNAV_PIX_NO_EARTH);
      for (const auto* v : {&r.lat, &r.lon, &r.sz, &r.sa, &r.uz, &r.ua}) EXPECT_TRUE(std::isnan((*v)[0]));
    }
  }
}

// Distance (km) between the ground points i of a and k of b.
LD ground_distance(const Result& a, size_t i, const Result& b, size_t k) {
  LD p[3], q[3];
  ecef(a.lat[i] / kDeg, a.lon[i] / kDeg, p);
  ecef(b.lat[k] / kDeg, b.lon[k] / kDeg, q);
  return std::hypot(std::hypot(p[0] - q[0], p[1] - q[1]), p[2] - q[2]);
}

TEST(Geolocate, PixelTimesMatchTheNeighbouringLines) {
  // Lines 1/6 s apart: a pixel time of +-1/6 s on a line lands where the
  // next (previous) line's pixel does; half a spacing where the exact state
  // in between does. Tolerance 1 m: the line interval is estimated from
  // single-precision positions (0.25 m each over a 1.26 km chord).
  const double sp = geoloc::kLineSpacing;
  const std::vector<navblk> b = geoloc::scene(5, 100.0);
  const std::vector<double> scan = geoloc::scan_angles(9);
  const Result plain = run(b, scan);
  for (const double dt : {sp, -sp, 0.5 * sp, 0.0}) {
    const std::vector<double> t(scan.size(), dt);
    const Result r = run(b, scan, t.data());
    ASSERT_EQ(r.status, 0);
    for (int l = 0; l < 5; ++l) {
      std::vector<navblk> ref{geoloc::block_of(geoloc::state_at(100.0 + l * sp + dt))};
      const Result e = run(ref, scan);
      for (size_t k = 0; k < scan.size(); ++k) {
        const size_t i = static_cast<size_t>(l) * scan.size() + k;
        EXPECT_LT(ground_distance(r, i, e, k), 1e-3L) << "dt " << dt << " line " << l << " pixel " << k;
        if (dt == 0.0) {
          EXPECT_EQ(std::memcmp(&r.lat[i], &plain.lat[i], sizeof(double)), 0);
        }
      }
    }
  }
  // One line: no neighbour, the pixels with a time are located at the
  // line's time and flagged.
  const std::vector<double> t{0.0, 0.01};
  const Result one = run({b[2]}, {0.0, 0.0}, t.data());
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.flags[0], 0);
  EXPECT_EQ(one.flags[1], SCANNAV_PIX_NO_MOTION);
  EXPECT_EQ(one.lat[0], one.lat[1]);
}

// Regression: a pixel time that carries the position inside the ellipsoid
// (the next line 7 km lower, a time of 300 s: 2000 km down) gave a ground point behind
// the spacecraft (the negative root); it is no earth.
TEST(Geolocate, PixelTimeIntoTheEarthIsNoEarth) {
  std::vector<navblk> b = geoloc::scene(2);
  for (float& c : b[1].orb_pos) c *= 0.999f;
  const std::vector<double> t{300.0};
  const Result r = run(b, {0.0}, t.data());
  EXPECT_EQ(r.flags[0], SCANNAV_PIX_NO_EARTH);
  EXPECT_TRUE(std::isnan(r.lat[0]));
}

TEST(Geolocate, LineFlags) {
  // Five lines; line 3 (index 2) altered as each case says.
  struct Case {
    const char* what;
    void (*alter)(navblk&);
    int32_t options;
    uint8_t flag;
    bool located, sun;
    bool kept = true;  // a located line at the clean line's ground points
  };
  const auto off = [](navblk& b) {  // flag_nav on a block whose position is 20 km off
    b.flag_nav = 1;
    b.orb_pos[0] += 20.0f;
  };
  const Case cases[] = {
      {"flag_nav", [](navblk& b) { b.flag_nav = 1; }, 0, SCANNAV_PIX_LINE_UNUSABLE, false, false},
      {"flag_nav, all lines", [](navblk& b) { b.flag_nav = 1; }, SCANNAV_GEO_ALL_LINES, SCANNAV_PIX_LINE_DEGRADED, true, true},
      {"flag_nav, 20 km off", off, 0, SCANNAV_PIX_LINE_UNUSABLE, false, false},
      {"flag_nav, 20 km off, all lines", off, SCANNAV_GEO_ALL_LINES, SCANNAV_PIX_LINE_DEGRADED, true, true, false},
      {"position NaN, all lines", [](navblk& b) { b.orb_pos[1] = NAN; }, SCANNAV_GEO_ALL_LINES, SCANNAV_PIX_LINE_UNUSABLE, false, false},
      {"sensor matrix infinite", [](navblk& b) { b.sensor_mat[4] = INFINITY; }, 0, SCANNAV_PIX_LINE_UNUSABLE, false, false},
      {"sensor matrix NaN", [](navblk& b) { b.sensor_mat[0] = NAN; }, 0, SCANNAV_PIX_LINE_UNUSABLE, false, false},
      {"position inside the earth", [](navblk& b) { for (float& c : b.orb_pos) c *= 0.5f; }, 0, SCANNAV_PIX_LINE_UNUSABLE, false, false},
      // Regression: a position of 1e19 km rounded the ground points to
      // the earth's centre, where the geoid step gave NaN without a flag.
      {"position beyond 1e6 km", [](navblk& b) { for (float& c : b.orb_pos) c *= 150.0f; }, 0, SCANNAV_PIX_LINE_UNUSABLE, false, false},
      {"flag_qual", [](navblk& b) { b.flag_qual = 1; }, 0, SCANNAV_PIX_LINE_DEGRADED, true, true},
      {"tilt moving", [](navblk& b) { b.flag_tilt = 2; }, 0, SCANNAV_PIX_LINE_DEGRADED, true, true},
      {"other flags only", [](navblk& b) { b.flag_sun = b.flag_earth = b.flag_att = 1; b.flag_tilt = 0; }, 0, 0, true, true},
      {"sun NaN", [](navblk& b) { b.sun_unit[2] = NAN; }, 0, SCANNAV_PIX_SUN_UNUSABLE, true, false},
      {"sun zero", [](navblk& b) { std::memset(b.sun_unit, 0, sizeof b.sun_unit); }, 0, SCANNAV_PIX_SUN_UNUSABLE, true, false},
  };
  const double sp = geoloc::kLineSpacing;
  const std::vector<double> scan = geoloc::scan_angles(7);
  const std::vector<navblk> clean = geoloc::scene(5);
  const Result ref = run(clean, scan);
  for (const Case& c : cases) {
    std::vector<navblk> b = clean;
    c.alter(b[2]);
    const Result r = run(b, scan, nullptr, c.options);
    EXPECT_EQ(r.status, c.flag != 0 ? 7 : 0) << c.what;
    for (size_t k = 0; k < scan.size(); ++k) {
      const size_t i = 2 * scan.size() + k;
      EXPECT_EQ(r.flags[i], c.flag) << c.what;
      EXPECT_EQ(std::isnan(r.lat[i]), !c.located) << c.what;
      EXPECT_EQ(std::isnan(r.sz[i]), !c.located) << c.what;
      EXPECT_EQ(std::isnan(r.uz[i]) || std::isnan(r.ua[i]), !c.sun) << c.what;
      EXPECT_EQ(std::isnan(r.ua[i]), std::isnan(r.uz[i])) << c.what;
      if (c.located && c.kept) {
        EXPECT_EQ(r.lat[i], ref.lat[i]) << c.what;
      }
    }
    // The other lines keep their values (an unusable neighbour only takes
    // the motion away, which pixel times alone use).
    for (size_t i = 0; i < 2 * scan.size(); ++i) EXPECT_EQ(r.lat[i], ref.lat[i]) << c.what;

    // Pixel times half a line spacing toward line 3 and away from it.
    // Regression: a good line took its motion from the line before it
    // without asking whether that line was usable (only the later line of
    // a pair was checked), so line 4 next to a line with a non-finite
    // sensor matrix came out all NaN and no earth, and a line next to a
    // flag_nav line (used or not) was moved by that line's state. Every
    // other line must land within 1 m of the exact state at its pixels'
    // time (the motion then from its other neighbour: straight-line error
    // below 0.1 m over half a spacing), unflagged.
    for (const double dt : {0.5 * sp, -0.5 * sp}) {
      const std::vector<double> t(scan.size(), dt);
      const Result m = run(b, scan, t.data(), c.options);
      for (int l = 0; l < 5; ++l) {
        const Result e = run({geoloc::block_of(geoloc::state_at(l * sp + dt))}, scan);
        for (size_t k = 0; k < scan.size(); ++k) {
          const size_t i = static_cast<size_t>(l) * scan.size() + k;
          if (l == 2) {
            EXPECT_EQ(m.flags[i], c.flag) << c.what << " dt " << dt;
            EXPECT_EQ(std::isnan(m.lat[i]), !c.located) << c.what << " dt " << dt;
            if (!(c.located && c.kept)) continue;
          } else {
            EXPECT_EQ(m.flags[i], 0) << c.what << " dt " << dt << " line " << l + 1;
          }
          EXPECT_LT(ground_distance(m, i, e, k), 1e-3L) << c.what << " dt " << dt << " line " << l + 1 << " pixel " << k;
        }
      }
    }
  }
}

TEST(Geolocate, ArgumentErrorsWriteNothing) {
  const std::vector<navblk> b = geoloc::scene(2);
  const std::vector<double> scan{0.0, 10.0};
  std::vector<double> big(SCANNAV_MAX_PIXELS + 1, 0.0);
  double lat[4] = {7, 7, 7, 7}, lon[4] = {7, 7, 7, 7};
  uint8_t flags[4] = {9, 9, 9, 9};
  const double nan_scan[2] = {0.0, kNaN}, inf_scan[2] = {INFINITY, 0.0}, nan_dt[2] = {0.0, kNaN};
  struct Case {
    const char* what;
    const navblk* blocks;
    int32_t nlines;
    const double* scan;
    const double* dt;
    int32_t npix, options;
    double *lat, *lon;
    int32_t want;
  };
  const Case cases[] = {
      {"blocks null", nullptr, 2, scan.data(), nullptr, 2, 0, lat, lon, SCANNAV_GEO_ERR_NULL},
      {"scan null", b.data(), 2, nullptr, nullptr, 2, 0, lat, lon, SCANNAV_GEO_ERR_NULL},
      {"lat null", b.data(), 2, scan.data(), nullptr, 2, 0, nullptr, lon, SCANNAV_GEO_ERR_NULL},
      {"lon null", b.data(), 2, scan.data(), nullptr, 2, 0, lat, nullptr, SCANNAV_GEO_ERR_NULL},
      {"nlines 0", b.data(), 0, scan.data(), nullptr, 2, 0, lat, lon, SCANNAV_GEO_ERR_LINES},
      {"nlines 16001", b.data(), SCANNAV_MAX_LINES + 1, scan.data(), nullptr, 2, 0, lat, lon, SCANNAV_GEO_ERR_LINES},
      {"nlines negative", b.data(), -5, scan.data(), nullptr, 2, 0, lat, lon, SCANNAV_GEO_ERR_LINES},
      {"npix 0", b.data(), 2, scan.data(), nullptr, 0, 0, lat, lon, SCANNAV_GEO_ERR_PIXELS},
      {"npix 8193", b.data(), 2, big.data(), nullptr, SCANNAV_MAX_PIXELS + 1, 0, lat, lon, SCANNAV_GEO_ERR_PIXELS},
      {"scan NaN", b.data(), 2, nan_scan, nullptr, 2, 0, lat, lon, SCANNAV_GEO_ERR_SCAN},
      {"scan infinite", b.data(), 2, inf_scan, nullptr, 2, 0, lat, lon, SCANNAV_GEO_ERR_SCAN},
      {"pixel time NaN", b.data(), 2, scan.data(), nan_dt, 2, 0, lat, lon, SCANNAV_GEO_ERR_PIXEL_DT},
      {"unknown option", b.data(), 2, scan.data(), nullptr, 2, 8 | SCANNAV_GEO_ALL_LINES, lat, lon, SCANNAV_GEO_ERR_OPTIONS},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scannav_geolocate(c.blocks, c.nlines, c.scan, c.dt, c.npix, c.options, c.lat, c.lon, nullptr, nullptr,
                                nullptr, nullptr, flags),
              c.want)
        << c.what;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(lat[i], 7.0) << c.what;
      EXPECT_EQ(lon[i], 7.0) << c.what;
      EXPECT_EQ(flags[i], 9) << c.what;
    }
  }
}

TEST(Geolocate, OptionalOutputsAndTheCxxForms) {
  const std::vector<navblk> b = geoloc::scene(37, 50.0);
  const std::vector<double> scan = geoloc::scan_angles(300);  // more than one chunk of pixels
  std::vector<double> dt(scan.size());
  for (size_t k = 0; k < dt.size(); ++k) dt[k] = 1e-4 * static_cast<double>(k);
  const Result all = run(b, scan, dt.data());
  ASSERT_EQ(all.status, 0);
  const size_t n = b.size() * scan.size();
  // Only the solar azimuth besides latitude and longitude.
  std::vector<double> lat(n), lon(n), ua(n);
  EXPECT_EQ(scannav_geolocate(b.data(), 37, scan.data(), dt.data(), 300, 0, lat.data(), lon.data(), nullptr, nullptr,
                              nullptr, ua.data(), nullptr),
            0);
  EXPECT_EQ(std::memcmp(ua.data(), all.ua.data(), n * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(lat.data(), all.lat.data(), n * sizeof(double)), 0);
  // C++ forms, on one thread and on several: the same bits.
  for (const int threads : {1, 3, 7, 0}) {
    std::vector<double> la(n), lo(n), sz(n);
    std::vector<uint8_t> fl(n);
    const GeolocateOutputs out{la, lo, sz, {}, {}, {}, fl};
    const int32_t st = threads == 1 ? geolocate(b, scan, dt, 0, out) : geolocate_threads(b, scan, dt, 0, out, threads);
    EXPECT_EQ(st, 0) << threads;
    EXPECT_EQ(std::memcmp(la.data(), all.lat.data(), n * sizeof(double)), 0) << threads;
    EXPECT_EQ(std::memcmp(sz.data(), all.sz.data(), n * sizeof(double)), 0) << threads;
  }
  // Spans too short, pixel times of the wrong length, empty inputs.
  std::vector<double> la(n), lo(n - 1);
  EXPECT_EQ(geolocate(b, scan, {}, 0, GeolocateOutputs{la, lo, {}, {}, {}, {}, {}}), SCANNAV_GEO_ERR_SIZE);
  EXPECT_EQ(geolocate(b, scan, std::span<const double>(dt).first(5), 0, GeolocateOutputs{la, la, {}, {}, {}, {}, {}}), SCANNAV_GEO_ERR_SIZE);
  EXPECT_EQ(geolocate({}, scan, {}, 0, GeolocateOutputs{la, la, {}, {}, {}, {}, {}}), SCANNAV_GEO_ERR_LINES);
  EXPECT_EQ(geolocate(b, {}, {}, 0, GeolocateOutputs{la, la, {}, {}, {}, {}, {}}), SCANNAV_GEO_ERR_PIXELS);
  EXPECT_EQ(geolocate(b, scan, {}, 0, GeolocateOutputs{{}, la, {}, {}, {}, {}, {}}), SCANNAV_GEO_ERR_NULL);
}

}  // namespace
}  // namespace scannav::test
