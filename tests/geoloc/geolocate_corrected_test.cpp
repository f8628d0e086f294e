// Geolocation with a correction (geoloc_line_corrected through
// scannav_geolocate_corrected): against scenes built independently with the
// attitude and time the correction stands for, and bit for bit the
// uncorrected geolocation without one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scannav/geolocate.h"
#include "tests/support/geoloc_scene.h"

namespace {

namespace g = scannav::test::geoloc;

// The test's own spacecraft (circular orbit of geoloc_scene.h) at time t with
// yaw, roll, pitch = the slow attitude plus d (degrees): the block with its
// nadir (words 4-6, the orbital frame's first row) and attitude (words
// 10-12) filled, as the library's navigation writes them.
navblk block_at(double t, const double d[3]) {
  const double n = std::sqrt(g::kGm / (g::kRadius * g::kRadius * g::kRadius));
  const double inc = g::kInclination * M_PI / 180.0, u = 0.3 + n * t, w = g::kEarthRate * t;
  const g::V3 pi{g::kRadius * std::cos(u), g::kRadius * std::sin(u) * std::cos(inc), g::kRadius * std::sin(u) * std::sin(inc)};
  const g::V3 vi{-g::kRadius * n * std::sin(u), g::kRadius * n * std::cos(u) * std::cos(inc),
                 g::kRadius * n * std::cos(u) * std::sin(inc)};
  auto fixed = [w](const g::V3& a) {
    return g::V3{std::cos(w) * a[0] + std::sin(w) * a[1], -std::sin(w) * a[0] + std::cos(w) * a[1], a[2]};
  };
  const g::V3 p = fixed(pi), x = g::unit(g::V3{-p[0], -p[1], -p[2]});
  const g::V3 z = g::unit(g::cross(fixed(vi), x)), y = g::cross(z, x);
  const double ang[3] = {0.3 * std::sin(1e-3 * t) + d[0], 0.2 * std::cos(1.3e-3 * t) + d[1],
                         0.1 + 0.05 * std::sin(7e-4 * t) + d[2]};
  // Body = X(yaw) Y(roll) Z(pitch) orbital, the rotations as the library
  // states them (euler): X = [1 0 0; 0 c s; 0 -s c], Y = [c 0 s; 0 1 0;
  // -s 0 c], Z = [c -s 0; s c 0; 0 0 1], multiplied out here in double.
  const double a = ang[0] * M_PI / 180.0, b = ang[1] * M_PI / 180.0, c = ang[2] * M_PI / 180.0;
  const double X[3][3] = {{1, 0, 0}, {0, std::cos(a), std::sin(a)}, {0, -std::sin(a), std::cos(a)}};
  const double Y[3][3] = {{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}};
  const double Z[3][3] = {{std::cos(c), -std::sin(c), 0}, {std::sin(c), std::cos(c), 0}, {0, 0, 1}};
  double yz[3][3] = {}, m[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) yz[i][j] += Y[i][k] * Z[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += X[i][k] * yz[k][j];
  const g::V3 rows[3] = {x, y, z};
  g::State s{p, {}, {}, {}};
  g::V3* out[3] = {&s.r1, &s.r2, &s.r3};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) (*out[i])[k] = m[i][0] * rows[0][k] + m[i][1] * rows[1][k] + m[i][2] * rows[2][k];
  navblk blk = g::block_of(s);
  for (int k = 0; k < 3; ++k) {
    blk.nadir[k] = static_cast<float>(x[k]);
    blk.att_ang[k] = static_cast<float>(ang[k] - d[k]);  // what the telemetry says: without d
  }
  return blk;
}

std::vector<navblk> scene_of(int nlines, double dt, const double d[3]) {
  std::vector<navblk> v;
  for (int l = 0; l < nlines; ++l) v.push_back(block_at(l * g::kLineSpacing + dt, d));
  return v;
}

double ground_distance_m(double lat1, double lon1, double lat2, double lon2) {
  const double r = 6371008.8, k = M_PI / 180.0;
  const double a = std::sin(0.5 * (lat2 - lat1) * k), b = std::sin(0.5 * (lon2 - lon1) * k);
  return 2.0 * r * std::asin(std::sqrt(a * a + std::cos(lat1 * k) * std::cos(lat2 * k) * b * b));
}

// The corrected geolocation of the telemetry's scene against the
// uncorrected one of the scene as it truly was (the attitude plus d, the
// time plus dt). Tolerance: lines whose corrected time lies inside the
// scene, 2 m (the single-precision words of both scenes, about 0.5 m each,
// and the quadratic between lines); the lines whose corrected time lies
// beyond the scene's ends, 10 m (the extrapolation of note 1 of
// geoloc_line_corrected).
TEST(GeolocateCorrected, MatchesTheSceneOfTheCorrectedAttitudeAndTime) {
  struct Case {
    double d[3], dt;
  };
  const Case cases[] = {{{0.0, 0.0, 0.0}, 0.35},    {{0.0, 0.0, 0.0}, -0.6},  {{0.05, 0.0, 0.0}, 0.0},
                        {{0.0, -0.06, 0.0}, 0.0},   {{0.0, 0.0, 0.04}, 0.0},  {{0.04, -0.05, 0.03}, -0.35},
                        {{-0.06, 0.06, -0.06}, 0.6}};
  const int nlines = 60, npix = 41;
  const std::vector<double> scan = g::scan_angles(npix);
  const double zero[3] = {0.0, 0.0, 0.0};
  const std::vector<navblk> telemetry = scene_of(nlines, 0.0, zero);
  for (const Case& c : cases) {
    const std::vector<navblk> truth = scene_of(nlines, c.dt, c.d);
    std::vector<double> lat(nlines * npix), lon(nlines * npix), tlat(nlines * npix), tlon(nlines * npix);
    std::vector<uint8_t> flags(nlines * npix);
    const scannav_correction corr{c.d[0], c.d[1], c.d[2], c.dt};
    ASSERT_EQ(scannav_geolocate_corrected(telemetry.data(), nlines, scan.data(), nullptr, npix, 0, &corr, lat.data(),
                                          lon.data(), nullptr, nullptr, nullptr, nullptr, flags.data()),
              0);
    ASSERT_EQ(scannav_geolocate(truth.data(), nlines, scan.data(), nullptr, npix, 0, tlat.data(), tlon.data(), nullptr,
                                nullptr, nullptr, nullptr, nullptr),
              0);
    double inside = 0.0, beyond = 0.0;
    const int ends = static_cast<int>(std::ceil(std::fabs(c.dt) / g::kLineSpacing));
    for (int l = 0; l < nlines; ++l) {
      const bool out = (c.dt > 0 && l >= nlines - ends) || (c.dt < 0 && l < ends);
      for (int k = 0; k < npix; ++k) {
        const size_t i = static_cast<size_t>(l * npix + k);
        double& worst = out ? beyond : inside;
        worst = std::fmax(worst, ground_distance_m(lat[i], lon[i], tlat[i], tlon[i]));
      }
    }
    EXPECT_LT(inside, 2.0) << "yaw " << c.d[0] << " roll " << c.d[1] << " pitch " << c.d[2] << " dt " << c.dt;
    EXPECT_LT(beyond, 10.0) << "yaw " << c.d[0] << " roll " << c.d[1] << " pitch " << c.d[2] << " dt " << c.dt;
  }
}

// Without a correction (a null one) the values are those of
// scannav_geolocate to the bit; a zero correction changes none either.
TEST(GeolocateCorrected, NoCorrectionIsTheUncorrectedGeolocationBitForBit) {
  const int nlines = 30, npix = 300;
  const std::vector<double> scan = g::scan_angles(npix);
  const double zero[3] = {0.0, 0.0, 0.0};
  const std::vector<navblk> blocks = scene_of(nlines, 0.0, zero);
  const size_t n = static_cast<size_t>(nlines) * npix;
  std::vector<double> want(6 * n), got(6 * n), got0(6 * n);
  auto run = [&](std::vector<double>& o, const scannav_correction* c) {
    return scannav_geolocate_corrected(blocks.data(), nlines, scan.data(), nullptr, npix, 0, c, o.data(), o.data() + n,
                                       o.data() + 2 * n, o.data() + 3 * n, o.data() + 4 * n, o.data() + 5 * n, nullptr);
  };
  ASSERT_EQ(scannav_geolocate(blocks.data(), nlines, scan.data(), nullptr, npix, 0, want.data(), want.data() + n,
                              want.data() + 2 * n, want.data() + 3 * n, want.data() + 4 * n, want.data() + 5 * n,
                              nullptr),
            0);
  const scannav_correction none{0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(run(got, nullptr), 0);
  ASSERT_EQ(run(got0, &none), 0);
  EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(want.data(), got0.data(), want.size() * sizeof(double)), 0);
}

// The C++ forms with a correction (one thread and several) give the C
// entry's values to the bit.
TEST(GeolocateCorrected, SpanFormsAreTheCEntrys) {
  const int nlines = 40, npix = 64;
  const std::vector<double> scan = g::scan_angles(npix);
  const double zero[3] = {0.0, 0.0, 0.0};
  const std::vector<navblk> blocks = scene_of(nlines, 0.0, zero);
  const scannav_correction corr{0.03, -0.02, 0.05, -0.4};
  const size_t n = static_cast<size_t>(nlines) * npix;
  std::vector<double> want(2 * n), one(2 * n), many(2 * n);
  ASSERT_EQ(scannav_geolocate_corrected(blocks.data(), nlines, scan.data(), nullptr, npix, 0, &corr, want.data(),
                                        want.data() + n, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  const auto outputs = [](std::vector<double>& o) {
    const size_t half = o.size() / 2;
    return scannav::GeolocateOutputs{std::span(o.data(), half), std::span(o.data() + half, half), {}, {}, {}, {}, {}};
  };
  EXPECT_EQ(scannav::geolocate(blocks, scan, {}, 0, corr, outputs(one)), 0);
  EXPECT_EQ(scannav::geolocate_threads(blocks, scan, {}, 0, corr, outputs(many), 4), 0);
  EXPECT_EQ(std::memcmp(want.data(), one.data(), want.size() * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(want.data(), many.data(), want.size() * sizeof(double)), 0);
}

// A correction that is not finite (the NaN of an assessment without a fit)
// is an argument error: nothing is written.
TEST(GeolocateCorrected, CorrectionNotFiniteIsRefused) {
  const double zero[3] = {0.0, 0.0, 0.0};
  const std::vector<navblk> blocks = scene_of(5, 0.0, zero);
  const std::vector<double> scan = g::scan_angles(3);
  for (double bad : {NAN, INFINITY}) {
    const scannav_correction c[4] = {{bad, 0, 0, 0}, {0, bad, 0, 0}, {0, 0, bad, 0}, {0, 0, 0, bad}};
    for (const scannav_correction& k : c) {
      std::vector<double> lat(15, -1.0), lon(15, -1.0);
      EXPECT_EQ(scannav_geolocate_corrected(blocks.data(), 5, scan.data(), nullptr, 3, 0, &k, lat.data(), lon.data(),
                                            nullptr, nullptr, nullptr, nullptr, nullptr),
                SCANNAV_GEO_ERR_CORRECTION);
      EXPECT_EQ(lat[0], -1.0);
      const scannav::GeolocateOutputs o{lat, lon, {}, {}, {}, {}, {}};
      EXPECT_EQ(scannav::geolocate(blocks, scan, {}, 0, k, o), SCANNAV_GEO_ERR_CORRECTION);
      EXPECT_EQ(scannav::geolocate_threads(blocks, scan, {}, 0, k, o, 2), SCANNAV_GEO_ERR_CORRECTION);
    }
  }
}

// A scene of one line has no neighbour to move along or to form the track
// from: its pixels are located as they stand and flagged no-motion.
TEST(GeolocateCorrected, LineWithoutNeighbourIsFlaggedNotMoved) {
  const double zero[3] = {0.0, 0.0, 0.0};
  const std::vector<navblk> one = scene_of(1, 0.0, zero);
  const std::vector<double> scan = g::scan_angles(5);
  double lat[5], lon[5], plat[5], plon[5];
  uint8_t flags[5];
  const scannav_correction corr{0.05, 0.0, 0.0, 0.3};
  ASSERT_EQ(scannav_geolocate_corrected(one.data(), 1, scan.data(), nullptr, 5, 0, &corr, lat, lon, nullptr, nullptr,
                                        nullptr, nullptr, flags),
            5);
  ASSERT_EQ(scannav_geolocate(one.data(), 1, scan.data(), nullptr, 5, 0, plat, plon, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
            0);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(flags[k], SCANNAV_PIX_NO_MOTION);
    EXPECT_EQ(lat[k], plat[k]);
    EXPECT_EQ(lon[k], plon[k]);
  }
}

}  // namespace
