// vector_atan2 against the maths library's long-double atan2 over every
// octant (dense grid of angles and magnitudes), and its edges.
#include <gtest/gtest.h>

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
}

}  // namespace
}  // namespace scannav::test
