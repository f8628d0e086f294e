// matrix_quaternion against rotations whose quaternions are known by hand:
// a frame turned by angle t about the unit axis e has the quaternion
// (e sin(t/2), cos(t/2)) and the matrix cos t I + (1 - cos t) e e^T -
// sin t [e x] (frame rotation, v_B = m v_A).
#include <gtest/gtest.h>

#include <cmath>

#include "tools/navpass/ccsds_messages.h"

namespace navpass {
namespace {

void frame_rotation(const double e[3], double deg, double m[3][3]) {
  const double t = deg * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
  const double cross[3][3] = {{0, -e[2], e[1]}, {e[2], 0, -e[0]}, {-e[1], e[0], 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = (i == j ? c : 0.0) + (1 - c) * e[i] * e[j] - s * cross[i][j];
}

TEST(MatrixQuaternion, KnownRotationsEveryBranch) {
  const double r = 1.0 / std::sqrt(2.0), r3 = 1.0 / std::sqrt(3.0);
  struct Case {
    double axis[3];
    double deg;
  };
  // Small angles use the scalar branch; 180-degree turns about x, y, z and
  // a diagonal one the three vector branches.
  const Case cases[] = {{{1, 0, 0}, 0.0},      {{0, 0, 1}, 30.0},      {{1, 0, 0}, 90.0},
                        {{0, 1, 0}, -120.0},   {{1, 0, 0}, 180.0},     {{0, 1, 0}, 180.0},
                        {{0, 0, 1}, 180.0},    {{r, r, 0}, 179.0},     {{r3, -r3, r3}, 250.0}};
  for (const Case& c : cases) {
    double m[3][3], q[4];
    frame_rotation(c.axis, c.deg, m);
    matrix_quaternion(m, q);
    const double h = c.deg * M_PI / 360.0;
    double want[4] = {c.axis[0] * std::sin(h), c.axis[1] * std::sin(h), c.axis[2] * std::sin(h), std::cos(h)};
    if (want[3] < 0 || (want[3] == 0 && q[0] * want[0] + q[1] * want[1] + q[2] * want[2] < 0))
      for (double& w : want) w = -w;  // q and -q are the same rotation; qc >= 0
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(q[k], want[k], 1e-15) << "axis (" << c.axis[0] << ", " << c.axis[1] << ", " << c.axis[2]
                                        << ") angle " << c.deg << " component " << k;
  }
}

TEST(MatrixQuaternion, SinglePrecisionMatrixGivesAUnitQuaternion) {
  const double e[3] = {0.6, 0.0, 0.8};
  double m[3][3], q[4];
  frame_rotation(e, 37.0, m);
  for (auto& row : m)
    for (double& v : row) v = static_cast<double>(static_cast<float>(v));
  matrix_quaternion(m, q);
  EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-15);
  EXPECT_NEAR(q[3], std::cos(37.0 * M_PI / 360.0), 1e-7);
  EXPECT_NEAR(q[2], 0.8 * std::sin(37.0 * M_PI / 360.0), 1e-7);
}

}  // namespace
}  // namespace navpass
