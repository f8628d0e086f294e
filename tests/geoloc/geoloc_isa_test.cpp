// The builds of the per-pixel kernel for each instruction set this
// processor has (AVX-512, AVX2) against the baseline build: every output
// of every pixel the same to the bit (NaN where the baseline has NaN), on
// the ellipsoid and on the geoid, with and without pixel times, over
// lines around the orbit (every latitude up to the inclination's, both
// hemispheres) and scan angles past the limb. The builds share one source
// and neither contract nor reassociate, so any difference is a fault of a
// build's own code (a fetch of the geoid's nodes, a dispatch).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "src/geoloc/geoloc.h"
#include "tests/support/geoloc_scene.h"

namespace scannav::test {
namespace {

struct Result {
  std::vector<double> v[6];  // lat, lon, sat_zen, sat_azi, sun_zen, sun_azi
  std::vector<uint8_t> flags;
  int32_t flagged = 0;
};

Result run(GeoIsa isa, const GeoLine& line, const GeoEllipsoid& e, const std::vector<double>& cs,
           const std::vector<double>& sn, const double* dt, int32_t options) {
  const int n = static_cast<int>(cs.size());
  Result r;
  for (auto& o : r.v) o.assign(static_cast<size_t>(n), -1.0);
  r.flags.assign(static_cast<size_t>(n), 0xff);
  const GeoOutputs out{r.v[0].data(), r.v[1].data(), r.v[2].data(), r.v[3].data(),
                       r.v[4].data(), r.v[5].data(), r.flags.data()};
  r.flagged = geoloc_pixels(isa, line, e, cs.data(), sn.data(), dt, n, out, 0, options);
  return r;
}

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

TEST(GeolocIsa, EveryBuildOfTheProcessorGivesTheBaselinesValues) {
  const GeoIsa best = geo_isa();
  if (best == GeoIsa::kBaseline) GTEST_SKIP() << "neither AVX2 nor AVX-512 on this processor";
  const GeoEllipsoid e = geoloc_ellipsoid();
  const std::vector<double> scan = geoloc::scan_angles(kGeoChunk, 66.0);  // the limb is near 64 degrees
  std::vector<double> cs, sn, dt;
  for (size_t k = 0; k < scan.size(); ++k) {
    cs.push_back(std::cos(scan[k] * M_PI / 180.0));
    sn.push_back(std::sin(scan[k] * M_PI / 180.0));
    dt.push_back(0.1 * static_cast<double>(k) / static_cast<double>(scan.size()) - 0.05);
  }
  for (const GeoIsa isa : {GeoIsa::kAvx2, GeoIsa::kAvx512}) {
    if (isa > best) continue;
    // An orbit lasts about 5940 s: lines every 450 s go round it.
    for (double t0 = 0.0; t0 < 6000.0; t0 += 450.0) {
      const std::vector<navblk> b = geoloc::scene(3, t0);
      for (const int32_t options : {0, kGeoGeoid}) {
        const GeoLine line = geoloc_line(b.data(), 3, 1, options, e);
        ASSERT_TRUE(line.usable);
        for (const double* pdt : {static_cast<const double*>(nullptr), static_cast<const double*>(dt.data())}) {
          const Result want = run(GeoIsa::kBaseline, line, e, cs, sn, pdt, options);
          const Result got = run(isa, line, e, cs, sn, pdt, options);
          int wrong = got.flagged != want.flagged;
          for (size_t k = 0; k < cs.size(); ++k) {
            for (int o = 0; o < 6; ++o) wrong += !same(got.v[o][k], want.v[o][k]);
            wrong += got.flags[k] != want.flags[k];
          }
          EXPECT_EQ(wrong, 0) << "build " << static_cast<int>(isa) << ", t0 " << t0 << ", options " << options
                              << (pdt != nullptr ? ", pixel times" : "");
        }
      }
    }
  }
}

}  // namespace
}  // namespace scannav::test
