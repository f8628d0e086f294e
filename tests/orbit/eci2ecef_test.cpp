// Earth-fixed conversion: the rotation at known hour angles, the rotation
// axis, velocities against finite differences of positions, the first-call
// constants and the sidereal angle at J2000.
#include <gtest/gtest.h>

#include <cmath>

#include "companion/companion.h"
#include "src/orbit/orbit_tle.h"
#include "scannav/scannav.h"

namespace scannav::test {
namespace {

constexpr double kOmega = 7.29211585e-5;  // earth rotation rate, rad/s
constexpr double kDeg = 3.141592653589793 / 180.0;

gconst constants() {
  gconst c{};
  init_constants(c);
  return c;
}

void expect_near3(const double* got, const double* want, double tol, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " component " << k + 1;
}

// A circular inertial orbit of radius 7000 km, inclination 98.7 deg, at time t
// (s) from the ascending node: position (km) and velocity (km/s).
void circular_orbit(double t, double state[6]) {
  const double r = 7000.0, n = std::sqrt(398600.5 / (r * r * r)), inc = 98.7 * kDeg;
  const double u = n * t;
  state[0] = r * std::cos(u);
  state[1] = r * std::sin(u) * std::cos(inc);
  state[2] = r * std::sin(u) * std::sin(inc);
  state[3] = -r * n * std::sin(u);
  state[4] = r * n * std::cos(u) * std::cos(inc);
  state[5] = r * n * std::cos(u) * std::sin(inc);
}

TEST(Ecef, KnownHourAngles) {
  // Hour angle 0: position unchanged, velocity + (w y, -w x, 0).
  // Hour angle 90: inertial x goes to -Y, y to +X; the velocity term uses
  // the earth-fixed position. Hour angle 30 on the rotation axis: position
  // unchanged, velocity only rotated (cos 30 = sqrt(3)/2, sin 30 = 1/2).
  const double h = std::sqrt(3.0) / 2.0;
  struct Case {
    const char* what;
    double gha, pos[3], vel[3], want_pos[3], want_vel[3];
  } cases[] = {
      {"0 deg", 0.0, {7000, 1000, 500}, {1, 7, 0.5}, {7000, 1000, 500},
       {1 + kOmega * 1000, 7 - kOmega * 7000, 0.5}},
      {"90 deg, x axis", 90.0, {7000, 0, 0}, {0, 0, 0}, {0, -7000, 0}, {-kOmega * 7000, 0, 0}},
      {"90 deg, y axis", 90.0, {0, 7000, 0}, {0, 7.5, 0}, {7000, 0, 0}, {7.5, -kOmega * 7000, 0}},
      {"30 deg, rotation axis", 30.0, {0, 0, -6357}, {1, 2, 3}, {0, 0, -6357},
       {h * 1 + 0.5 * 2, h * 2 - 0.5 * 1, 3}},
  };
  const gconst c = constants();
  for (const auto& t : cases) {
    double pos[3], vel[3];
    ecef(c, t.gha, t.pos, t.vel, pos, vel);
    expect_near3(pos, t.want_pos, 1e-9, t.what);    // km
    expect_near3(vel, t.want_vel, 1e-12, t.what);   // km/s
  }
}

TEST(Ecef, VelocityIsTheRateOfTheEarthFixedPosition) {
  // The hour angle advances at the earth rate; a central difference of the
  // earth-fixed positions over +-1 s matches the earth-fixed velocity to
  // about r n^3 h^2 / 6 = 2e-6 km/s (w x r alone is 0.5 km/s).
  const gconst c = constants();
  const double gha0 = 37.0, step = 1.0;
  for (double t : {0.0, 900.0, 2500.0, 4000.0}) {
    double s[3][6], pos[3][3], vel[3][3];
    for (int k = 0; k < 3; ++k) {
      const double tk = t + (k - 1) * step;
      circular_orbit(tk, s[k]);
      ecef(c, gha0 + kOmega * tk / kDeg, s[k], s[k] + 3, pos[k], vel[k]);
    }
    double rate[3];
    for (int i = 0; i < 3; ++i) rate[i] = (pos[2][i] - pos[0][i]) / (2 * step);
    expect_near3(vel[1], rate, 1e-5, "finite difference");
  }
}

TEST(Ecef, OutputsMayBeTheInputs) {
  const gconst c = constants();
  double sv[6];
  circular_orbit(1234.0, sv);
  double pos[3], vel[3];
  ecef(c, 123.0, sv, sv + 3, pos, vel);
  ecef(c, 123.0, sv, sv + 3, sv, sv + 3);
  expect_near3(sv, pos, 0.0, "position");
  expect_near3(sv + 3, vel, 0.0, "velocity");
}

TEST(Eci2ecef, FirstCallFillsTheConstantsOnce) {
  eci2ecef_storage storage;
  gconst c{};
  const double in[6] = {7000, 0, 0, 0, 7.5, 0};
  double out[6];
  eci2ecef(storage, c, 2451545.5, in, out);
  EXPECT_EQ(storage.firstcall, 0);
  EXPECT_EQ(c.earth_rate, kOmega);
  EXPECT_EQ(c.radeg, 180.0 / std::acos(-1.0));
  c.earth_rate = 0.0;  // not filled again on later calls
  eci2ecef(storage, c, 2451545.5, in, out);
  EXPECT_EQ(c.earth_rate, 0.0);
}

TEST(Eci2ecef, SiderealAngleAtJ2000) {
  // 1 January 2000, 12:00 UT (day number 2451545.5): Greenwich mean
  // sidereal time 18h 41m 50.54841s = 280.46061837 deg (IAU 1982), so
  // inertial x = 7000 km maps to (7000 cos, -7000 sin) of that angle.
  const double theta = 280.46061837 * kDeg;
  const double in[6] = {7000, 0, 0, 0, 0, 0};
  const double want[3] = {7000 * std::cos(theta), -7000 * std::sin(theta), 0};
  eci2ecef_storage storage;
  gconst c{};
  double out[6];
  eci2ecef(storage, c, 2451545.5, in, out);
  expect_near3(out, want, 1e-3, "C++ position");  // km, 1e-5 deg
  double host[6];
  const double jd = 2451545.5;
  ::eci2ecef(&jd, in, host);
  expect_near3(host, want, 1e-3, "C entry position");
}

TEST(Eci2ecef, VelocityIsTheRateOfTheEarthFixedPosition) {
  // Through the day number: positions 10 s apart (the day number resolves
  // 5e-5 s near 2.45e6) against the velocity, to 1e-3 km/s; a hour angle
  // taken from the wrong part of the day or a missing w x r fails by far more.
  eci2ecef_storage storage;
  gconst c{};
  const double jd0 = 2453128.0 + 0.3, step = 10.0;
  for (double t : {0.0, 1500.0, 3000.0}) {
    double out[3][6];
    for (int k = 0; k < 3; ++k) {
      const double tk = t + (k - 1) * step;
      double in[6];
      circular_orbit(tk, in);
      eci2ecef(storage, c, jd0 + tk / 86400.0, in, out[k]);
    }
    double rate[3];
    for (int i = 0; i < 3; ++i) rate[i] = (out[2][i] - out[0][i]) / (2 * step);
    expect_near3(out[1] + 3, rate, 1e-3, "finite difference");
  }
}

}  // namespace
}  // namespace scannav::test
