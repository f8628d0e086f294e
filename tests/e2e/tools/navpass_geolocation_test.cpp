// navpass: ground points of a navigation block from its sensor matrix and
// scan-ellipse coefficients, against geometry worked by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/navpass/navpass.h"

namespace navpass {
namespace {

// A spacecraft at 7000 km on the x axis looking straight down (sensor axis 1
// = -x), its scan plane the equator (sensor axis 3 = +y): the ellipse
// coefficients of that matrix reduce to c1 = c3 = 1, c2 = c5 = 0,
// c4 = 2 s11 p1 = -14000, c6 = p1^2 - re^2.
navblk looking_down() {
  navblk b{};
  b.orb_pos[0] = 7000.0f;
  const float s[9] = {-1, 0, 0, 0, 0, 1, 0, 1, 0};  // rows (-1,0,0), (0,0,1), (0,1,0), column-major
  for (int i = 0; i < 9; ++i) b.sensor_mat[i] = s[i];
  const double re = 6378.137;
  const float c[6] = {1.0f, 0.0f, 1.0f, -14000.0f, 0.0f, static_cast<float>(7000.0 * 7000.0 - re * re)};
  for (int i = 0; i < 6; ++i) b.ell_coef[i] = c[i];
  return b;
}

TEST(NavpassGroundPoint, CentreAndScanAnglesOnTheEquator) {
  const navblk b = looking_down();
  const double re = 6378.137;
  double g[3];
  ASSERT_TRUE(block_ground_point(b, 0.0, g));
  EXPECT_NEAR(g[0], re, 1e-3);  // float coefficients: about a centimetre
  EXPECT_NEAR(g[1], 0.0, 1e-9);
  // At scan angle a the ray from (7000, 0) along (-cos a, sin a) meets the
  // circle of radius re where the law of sines gives the earth-centred
  // angle: sin(e) = 7000 sin(a) / re, angle at the centre = e - a.
  for (double a : {30.0, -55.4}) {
    const double ar = a * M_PI / 180.0;
    const double e = M_PI - std::asin(7000.0 * std::sin(std::fabs(ar)) / re);  // obtuse at the ground
    const double c = (M_PI - e - std::fabs(ar)) * (a > 0 ? 1 : -1);
    ASSERT_TRUE(block_ground_point(b, a, g));
    EXPECT_NEAR(g[0], re * std::cos(c), 2e-3) << a;
    EXPECT_NEAR(g[1], re * std::sin(c), 2e-3) << a;
  }
  // Beyond the limb (asin(re / 7000) = 65.6 degrees) there is no point.
  EXPECT_FALSE(block_ground_point(b, 70.0, g));
}

}  // namespace
}  // namespace navpass
