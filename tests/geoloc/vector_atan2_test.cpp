// vector_atan2 and coarse_atan2 against the maths library's long-double
// atan2 over every octant (dense grid of angles and magnitudes, and the
// octant boundaries where the reduction switches), and their edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/geoloc/vector_atan2.h"

namespace scannav::test {
namespace {

TEST(VectorAtan2, WithinItsBoundEverywhere) {
  long double worst = 0.0L;
  for (int i = 0; i <= 200000; ++i) {
    const double a = -M_PI + 2.0 * M_PI * i / 200000.0;
    for (const double r : {1e-300, 1e-8, 1.0, 6378.137, 1e300}) {
      const double y = r * std::sin(a), x = r * std::cos(a);
      const long double want = std::atan2(static_cast<long double>(y), static_cast<long double>(x));
      const long double err = std::fabs(vector_atan2(y, x) - want);
      ASSERT_LT(err, 5e-16L) << "y " << y << " x " << x;
      worst = std::max(worst, err);
    }
  }
  RecordProperty("worst_rad", ::testing::PrintToString(static_cast<double>(worst)));
}

TEST(VectorAtan2, CoarseFormWithinItsBound) {
  constexpr double kTanPi8 = 0.41421356237309504880;
  long double worst = 0.0L;
  const auto check = [&](double y, double x) {
    const long double want = std::atan2(static_cast<long double>(y), static_cast<long double>(x));
    const long double err = std::fabs(coarse_atan2(y, x) - want);
    ASSERT_LE(err, 6e-9L) << "y " << y << " x " << x;
    worst = std::max(worst, err);
  };
  for (int i = 0; i <= 200000; ++i) {
    const double a = -M_PI + 2.0 * M_PI * i / 200000.0;
    for (const double r : {1e-300, 1.0, 6378.137, 1e300}) check(r * std::sin(a), r * std::cos(a));
  }
  // Either side of tan(pi/8), where the polynomial meets its largest
  // argument, in each octant.
  for (const double t : {std::nextafter(kTanPi8, 0.0), kTanPi8, std::nextafter(kTanPi8, 1.0)})
    for (const double sx : {1.0, -1.0})
      for (const double sy : {1.0, -1.0}) {
        check(sy * t, sx * 1.0);
        check(sy * 1.0, sx * t);
      }
  RecordProperty("worst_rad", ::testing::PrintToString(static_cast<double>(worst)));
}

TEST(VectorAtan2, Edges) {
  EXPECT_EQ(vector_atan2(0.0, 0.0), 0.0);
  EXPECT_EQ(vector_atan2(0.0, 5.0), 0.0);
  EXPECT_NEAR(vector_atan2(0.0, -5.0), M_PI, 4e-16);
  EXPECT_NEAR(vector_atan2(3.0, 0.0), M_PI / 2, 2e-16);
  EXPECT_NEAR(vector_atan2(-3.0, 0.0), -M_PI / 2, 2e-16);
  EXPECT_NEAR(vector_atan2(1.0, 1.0), M_PI / 4, 2e-16);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(vector_atan2(nan, 1.0)));
  EXPECT_TRUE(std::isnan(vector_atan2(1.0, nan)));
  EXPECT_TRUE(std::isnan(vector_atan2(nan, 0.0)));
  // The coarse form shares the reduction and the edges.
  EXPECT_EQ(coarse_atan2(0.0, 0.0), 0.0);
  EXPECT_NEAR(coarse_atan2(0.0, -5.0), M_PI, 4e-16);
  EXPECT_TRUE(std::isnan(coarse_atan2(nan, 1.0)));
  EXPECT_TRUE(std::isnan(coarse_atan2(1.0, nan)));
}

}  // namespace
}  // namespace scannav::test
