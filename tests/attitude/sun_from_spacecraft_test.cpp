// sun_from_spacecraft: the sun seen from the spacecraft against directions
// worked by hand (the solar parallax |pos| / distance across the sun
// direction, none along it), and the bad distances that must not pass for a
// direction.
#include <gtest/gtest.h>

#include <cmath>

#include "src/attitude/attitude.h"

namespace scannav::test {
namespace {

constexpr double kAu = 149597870.7;  // km

struct ParallaxCase {
  const char* what;
  float sun[3];
  double distance;  // AU
  float pos[3];     // km
  double want[3];
};

TEST(SunFromSpacecraft, ParallaxAcrossTheSunDirectionOnly) {
  const double p = 7000.0 / kAu;             // across the sun: the spacecraft's offset over the distance
  const double q = 7000.0 / (1.0167 * kAu);  // at aphelion distance
  const ParallaxCase cases[] = {
      {"offset across the sun", {1, 0, 0}, 1.0, {0, 7000, 0}, {1.0 / std::sqrt(1 + p * p), -p / std::sqrt(1 + p * p), 0}},
      {"offset toward the sun", {0, 0, 1}, 1.0, {0, 0, 7000}, {0, 0, 1}},
      {"offset away from the sun, aphelion", {0, 1, 0}, 1.0167, {0, -7000, 0}, {0, 1, 0}},
      {"across, aphelion", {0, 1, 0}, 1.0167, {0, 0, -7000}, {0, 1.0 / std::sqrt(1 + q * q), q / std::sqrt(1 + q * q)}},
  };
  for (const ParallaxCase& c : cases) {
    SCOPED_TRACE(c.what);
    float got[3];
    sun_from_spacecraft(c.sun, c.distance, c.pos, got);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-7) << "component " << i + 1;
  }
  // The same array in and out.
  float v[3] = {1, 0, 0};
  const float pos[3] = {0, 7000, 0};
  sun_from_spacecraft(v, 1.0, pos, v);
  EXPECT_NEAR(v[1], -p, 1e-9);
}

TEST(SunFromSpacecraft, BadDistanceGivesNaN) {
  const float sun[3] = {1, 0, 0};
  const float pos[3] = {0, 7000, 0};
  for (const double d : {0.0, -1.0, std::nan(""), static_cast<double>(INFINITY)}) {
    SCOPED_TRACE(d);
    float got[3];
    sun_from_spacecraft(sun, d, pos, got);
    for (const float g : got) EXPECT_TRUE(std::isnan(g));
  }
}

}  // namespace
}  // namespace scannav::test
