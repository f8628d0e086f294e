// A geolocation allocates no memory: every form (the C entry, the C++ span
// forms, the threaded form, whose threads count on their own) with every
// output and pixel times, counted by the test program's replaced operator
// new (tests/support/allocation_counter.h).
#include <gtest/gtest.h>

#include <vector>

#include "scannav/geolocate.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/geoloc_scene.h"

namespace scannav::test {
namespace {

TEST(GeolocateAllocation, NoAllocationInACall) {
  const std::vector<navblk> b = geoloc::scene(40);
  const std::vector<double> scan = geoloc::scan_angles(600);
  const std::vector<double> dt(scan.size(), 0.01);
  const size_t n = b.size() * scan.size();
  std::vector<double> lat(n), lon(n), sz(n), sa(n), uz(n), ua(n);
  std::vector<uint8_t> fl(n);
  const GeolocateOutputs out{lat, lon, sz, sa, uz, ua, fl};
  allocations = 0;
  counting = true;
  const int32_t c = scannav_geolocate(b.data(), 40, scan.data(), dt.data(), 600, 0, lat.data(), lon.data(),
                                      sz.data(), sa.data(), uz.data(), ua.data(), fl.data());
  const int32_t s = geolocate(b, scan, dt, 0, out);
  const int32_t t = geolocate_threads(b, scan, dt, 0, out, 4);
  // The same with a correction.
  const scannav_correction corr{0.04, -0.05, 0.03, -0.35};
  const int32_t cc = scannav_geolocate_corrected(b.data(), 40, scan.data(), dt.data(), 600, 0, &corr, lat.data(),
                                                 lon.data(), sz.data(), sa.data(), uz.data(), ua.data(), fl.data());
  const int32_t sc = geolocate(b, scan, dt, 0, corr, out);
  const int32_t tc = geolocate_threads(b, scan, dt, 0, corr, out, 4);
  counting = false;
  EXPECT_EQ(c, 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 0);
  EXPECT_GE(cc, 0);
  EXPECT_EQ(sc, cc);
  EXPECT_EQ(tc, cc);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace scannav::test
