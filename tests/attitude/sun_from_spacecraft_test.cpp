// sun_from_spacecraft: the sun seen from the spacecraft against directions
// worked by hand (the solar parallax |pos| / distance across the sun
// direction and none along it; the aberration v / c of the velocity
// relative to the geocentre, the earth's rotation included), and the bad
// distances that must not pass for a direction.
#include <gtest/gtest.h>

#include <cmath>

#include "src/attitude/attitude.h"

namespace scannav::test {
namespace {

constexpr double kAu = 149597870.7;  // km
constexpr double kC = 299792.458;    // km/s

struct SunCase {
  const char* what;
  float sun[3];
  double distance;  // AU
  float pos[3];     // km
  float vel[3];     // km/s, earth-fixed
  double rate;      // rad/s
  double want[3];   // unnormalised
};

TEST(SunFromSpacecraft, ParallaxAndAberrationAgainstHandWorkedDirections) {
  const double p = 7000.0 / kAu;             // offset across the sun over the distance
  const double q = 7000.0 / (1.0167 * kAu);  // the same at aphelion
  const double w = 7.292115e-5;
  const SunCase cases[] = {
      {"offset across the sun", {1, 0, 0}, 1.0, {0, 7000, 0}, {0, 0, 0}, 0.0, {1, -p, 0}},
      {"offset toward the sun", {0, 0, 1}, 1.0, {0, 0, 7000}, {0, 0, 0}, 0.0, {0, 0, 1}},
      {"offset away from the sun, aphelion", {0, 1, 0}, 1.0167, {0, -7000, 0}, {0, 0, 0}, 0.0, {0, 1, 0}},
      {"across, aphelion", {0, 1, 0}, 1.0167, {0, 0, -7000}, {0, 0, 0}, 0.0, {0, 1, q}},
      // At the geocentre the parallax vanishes: the aberration alone, toward the velocity.
      {"velocity across the sun", {1, 0, 0}, 1.0, {0, 0, 0}, {0, 7.5f, 0}, w, {1, 7.5 / kC, 0}},
      {"velocity along the sun", {1, 0, 0}, 1.0, {0, 0, 0}, {-7.5f, 0, 0}, w, {1, 0, 0}},
      // At rest on the earth-fixed x axis: w x pos = (0, w 7000, 0) km/s, and
      // the parallax of the offset across the sun.
      {"earth rotation", {0, 0, 1}, 1.0, {7000, 0, 0}, {0, 0, 0}, w, {-p, w * 7000.0 / kC, 1}},
  };
  for (const SunCase& c : cases) {
    SCOPED_TRACE(c.what);
    float got[3];
    sun_from_spacecraft(c.sun, c.distance, c.pos, c.vel, c.rate, got);
    const double n = std::sqrt(c.want[0] * c.want[0] + c.want[1] * c.want[1] + c.want[2] * c.want[2]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.want[i] / n, 1e-8 + 6e-8 * std::fabs(c.want[i] / n))
        << "component " << i + 1;
  }
  // The same array in and out.
  float v[3] = {1, 0, 0};
  const float pos[3] = {0, 7000, 0};
  const float vel[3] = {0, 0, 0};
  sun_from_spacecraft(v, 1.0, pos, vel, 0.0, v);
  EXPECT_NEAR(v[1], -p, 1e-11);
}

TEST(SunFromSpacecraft, BadDistanceGivesNaN) {
  const float sun[3] = {1, 0, 0};
  const float pos[3] = {0, 7000, 0};
  const float vel[3] = {0, 0, 7.5f};
  for (const double d : {0.0, -1.0, std::nan(""), static_cast<double>(INFINITY)}) {
    SCOPED_TRACE(d);
    float got[3];
    sun_from_spacecraft(sun, d, pos, vel, 7.292115e-5, got);
    for (const float g : got) EXPECT_TRUE(std::isnan(g));
  }
}

}  // namespace
}  // namespace scannav::test
