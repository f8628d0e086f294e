// The simulator's models: time and earth rotation, the gravity field and
// the integration, the sun, the horizon crossings, the sun-sensor readings, the
// tilt linkage and the frames file. Reference values come from published
// constants, from a high-precision ephemeris, from independent formulas and
// from round trips through the library's own conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "tools/navsim/frames_file.h"
#include "tools/navsim/pass.h"
#include "tools/navsim/geometry.h"
#include "scannav/records.h"
#include "tools/navsim/sensors.h"
#include "tools/navsim/sun_ephemeris.h"
#include "src/telemetry/telemetry.h"
#include "companion/geopotential.h"
#include "tools/navsim/truth_orbit.h"

namespace navsim {
namespace {

double angle_deg(const Vec& a, const Vec& b) { return std::atan2(norm(cross(a, b)), dot(a, b)) / kDegree; }

TEST(TruthTime, CalendarAndSiderealAngle) {
  // 2000 January 1 12:00 is J2000 second 0; 2008 is a leap year.
  const CivilTime c = civil_time(0.0);
  EXPECT_EQ(c.year, 2000);
  EXPECT_EQ(c.yday, 1);
  EXPECT_DOUBLE_EQ(c.seconds, 43200.0);
  const double t = j2000_seconds(2008, 12, 31) + 3600.5;
  const CivilTime d = civil_time(t);
  EXPECT_EQ(d.year, 2008);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(d.yday, 366);
  EXPECT_NEAR(d.seconds, 3600.5, 1e-6);
  // Mean sidereal angle at J2000.0 (IAU 1982): 18h 41m 50.54841s.
  EXPECT_NEAR(gmst(0.0) / kDegree, 280.46061837, 1e-8);
  // One solar day later it has turned 360.98564736629 degrees.
  EXPECT_NEAR(std::remainder(gmst(86400.0) - gmst(0.0), 2.0 * std::numbers::pi) / kDegree, 0.98564736629, 1e-9);
}

TEST(TruthOrbit, FieldIsTheGradientOfItsPotentialAndAgreesWithTheLibrary) {
  // The truth's field (Legendre functions of the latitude, gradient in
  // spherical coordinates) against the central-difference gradient of its
  // own potential (step 10 m), and against the library's field of the same
  // coefficients by Cunningham's Cartesian recursion: two formulations that
  // share nothing but the coefficients agree to 1e-13 of the attraction.
  for (const Vec& r : {Vec{7000.0, 100.0, 300.0}, Vec{1200.0, -3000.0, 6200.0}, Vec{-50.0, 20.0, -7080.0}}) {
    const Vec a = field_acceleration(r);
    double lib[3];
    scannav::geopotential_acceleration(kFieldDegree, kFieldDegree, r.data(), lib);
    for (int i = 0; i < 3; ++i) {
      Vec rp = r, rm = r;
      rp[i] += 1e-2;
      rm[i] -= 1e-2;
      EXPECT_NEAR(a[i], (field_potential(rp) - field_potential(rm)) / 2e-2, 1e-11) << "component " << i;
      EXPECT_NEAR(a[i], lib[i], 1e-13 * norm(a)) << "component " << i;
    }
  }
}

TEST(TruthOrbit, StatesBetweenNodesAreOneStepFromTheNodeBefore) {
  // A state between the nodes is one step from the node before it, so it
  // agrees with the state reached by the nodes' own steps.
  const State s0 = kepler_state(7086.0, 0.00115, 98.2, 30.0, 90.0, 10.0);
  const TruthOrbit orbit(s0, 0.0, -3000.0, 6000.0);
  const State a = orbit.inertial(100.0), b = orbit.inertial(100.0 - 1e-9);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-7);
}

TEST(TruthOrbit, EarthFixedRoundTrip) {
  const State s = kepler_state(7086.0, 0.001, 98.2, 200.0, 90.0, 45.0);
  Vec p{}, v{};
  to_earth_fixed(12345.0, s, p, v);
  const State back = to_inertial(12345.0, p, v);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(back[i], s[i], 1e-9);
  EXPECT_NEAR(norm(p), norm(Vec{s[0], s[1], s[2]}), 1e-9);
}

TEST(SunEphemeris, AgreesWithAHighPrecisionEphemeris) {
  // Apparent geocentric sun in the earth-fixed frame (UT1 = UTC, no polar
  // motion) from a full planetary theory with aberration and the IAU 2006/
  // 2000A precession-nutation.
  struct Case {
    int y, m, d;
    double sec;
    Vec want;
    double au;
  } cases[] = {
      {2008, 6, 15, 36000.0, {0.794108934, 0.460999832, 0.396068373}, 1.015819472},
      {2003, 12, 21, 0.0, {-0.917472022, 0.009452734, -0.397687987}, 0.983821869},
      {2012, 3, 20, 43200.0, {0.999486211, 0.031992601, 0.001945923}, 0.996041357},
  };
  for (const Case& c : cases) {
    const Vec s = sun_earth_fixed(EarthData{}, j2000_seconds(c.y, c.m, c.d) + c.sec);
    EXPECT_LT(angle_deg(s, c.want), 1e-5) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_NEAR(norm(s) / kAstronomicalUnit, c.au, 2e-4);
  }
}

// The default mounting of docs/mounting.md: scanner 1 about +pitch, scanner
// 2 about -pitch, both phase-zero axes at nadir, cones of 45 degrees.
navctl mounted() {
  navctl c{};
  const float es1[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float es2[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  for (int i = 0; i < 9; ++i) {
    c.es_mat[i] = es1[i];
    c.es_mat[9 + i] = es2[i];
  }
  c.es_cone[0] = c.es_cone[1] = 45.0f;
  const float ss1[9] = {0.0f, -0.9396926f, 0.3420201f, 1, 0, 0, 0.0f, 0.3420201f, 0.9396926f};
  for (int i = 0; i < 9; ++i) c.ss_mat[i] = ss1[i];
  for (float& s : c.ss_scale) s = 1.0f;
  return c;
}

TEST(HorizonModel, CrossingsGrazeTheSeasonalEllipsoid) {
  const navctl ctl = mounted();
  const double q = 0.35;  // northern summer
  const double f = 1.0 / 185.0 - q / 640.0, h = 11.5 * q, r = kRe - 4.5 * q;
  struct Case {
    Vec pos, vel;
    Vec att;
  } cases[] = {
      {{7083.0, 0.0, 0.0}, {0.0, -1.0, 7.4}, {0.0, 0.0, 0.0}},
      {{3000.0, 1000.0, 6350.0}, {-6.0, 2.0, 2.5}, {0.3, -0.4, 0.2}},
  };
  for (const Case& c : cases) {
    const Mat body = mul(attitude_matrix(c.att[0], c.att[1], c.att[2]),
                         orbital_frame(c.pos, c.vel, 6371.0, std::pow(1 - 1 / 298.257, 2), kEarthRate));
    for (int k = 1; k <= 2; ++k) {
      HorizonReading hr;
      ASSERT_TRUE(horizon_crossings(ctl, k, c.pos, body, q, kRe, hr));
      EXPECT_GT(hr.leave - hr.enter, 95.0);  // about 104 degrees at zero attitude
      EXPECT_LT(hr.leave - hr.enter, 115.0);
      // Just inside a crossing the line of sight meets the ellipsoid, just
      // outside it misses: a direct ray test in the ellipsoid's own terms.
      auto hits = [&](double t) {
        const double cone = 45.0 * kDegree;
        const Vec s{std::sin(cone) * std::cos(t * kDegree), std::sin(cone) * std::sin(t * kDegree), std::cos(cone)};
        const Vec u = mul_t(body, mul(from_column_major(ctl.es_mat + 9 * (k - 1)), s));
        const double w = 1.0 / (1.0 - f);
        const Vec p{c.pos[0], c.pos[1], (c.pos[2] - h) * w}, d{u[0], u[1], u[2] * w};
        const double b = dot(p, d);
        return b < 0 && b * b - dot(d, d) * (dot(p, p) - r * r) > 0;
      };
      EXPECT_TRUE(hits(hr.enter + 1e-6));
      EXPECT_FALSE(hits(hr.enter - 1e-6));
      EXPECT_TRUE(hits(hr.leave - 1e-6));
      EXPECT_FALSE(hits(hr.leave + 1e-6));
    }
  }
}

TEST(SunSensorModel, ReadingsGiveBackTheSunThroughTheLibrarysFormula) {
  const navctl ctl = mounted();
  const Vec boresight{0.0, -0.9396926, 0.3420201};
  const Vec sun = unit(boresight + Vec{0.3, 0.1, 0.2});
  float r1 = 0, r2 = 0;
  ASSERT_TRUE(sun_readings(ctl, 1, sun, 0.0, 0.0, 1.5, r1, r2));
  // Sensor vector (1, t1, t2) / |.|, t = r scale - offset, to body by ss_mat.
  const double e = 1.0 / std::sqrt(1.0 + r1 * r1 + r2 * r2);
  const Vec back = mul(from_column_major(ctl.ss_mat), Vec{e, r1 * e, r2 * e});
  EXPECT_LT(angle_deg(back, sun), 1e-5);
  // Noise turns the angles: 0.01 degree on the first angle.
  float n1 = 0, n2 = 0;
  ASSERT_TRUE(sun_readings(ctl, 1, sun, 0.01, 0.0, 1.5, n1, n2));
  EXPECT_NEAR(std::atan(n1) - std::atan(r1), 0.01 * kDegree, 1e-7);
  EXPECT_FLOAT_EQ(n2, r2);
  // Behind the sensor, or outside the field of view: no reading.
  EXPECT_FALSE(sun_readings(ctl, 1, (-1.0) * boresight, 0.0, 0.0, 1.5, r1, r2));
  EXPECT_FALSE(sun_readings(ctl, 1, unit(boresight + Vec{2.0, 0.0, 0.0}), 0.0, 0.0, 1.5, r1, r2));
}

TEST(TiltLinkage, AgreesWithTheTelemetryConversionAndInvertsOnItsPath) {
  gconst c{};
  c.radeg = 180.0 / std::numbers::pi;
  struct Case {
    double a, b;
  } parked[] = {{83.0, 63.5}, {224.5, 54.5}, {51.0, 205.5}, {150.0, 60.0}};
  for (const Case& p : parked) {
    float lib = 0.0f;
    scannav::conv_tilt(static_cast<float>(p.a), static_cast<float>(p.b), c, lib);
    EXPECT_NEAR(linkage_tilt(p.a, p.b), lib, 2e-4) << p.a << " " << p.b;
  }
  for (double want : {0.5, 7.25, 19.5}) {
    double a = 0, b = 0;
    linkage_readings(83.0, 63.5, 224.5, 54.5, want, a, b);
    EXPECT_NEAR(linkage_tilt(a, b), want, 1e-9);
  }
  for (double want : {-0.5, -12.0, -19.9}) {
    double a = 0, b = 0;
    linkage_readings(83.0, 63.5, 51.0, 205.5, want, a, b);
    EXPECT_NEAR(linkage_tilt(a, b), want, 1e-9);
  }
}

// The truth's nutation: the same seed with --nutation 0.015 and a period
// range of one value (700 s) less the same pass with --nutation 0 is a
// sinusoid of period 700 s and amplitude 0.015 deg on yaw (fitted as
// a sin + b cos by least squares; residuals below 1e-9 deg) and -0.5 times
// it on roll, pitch untouched.
TEST(TruthAttitude, NutationOfTheOptions) {
  auto pass_with = [](double amplitude) {
    Pass p;
    p.opt.lines = 600;
    p.opt.seed = 5;
    p.opt.params = std::string(SCANNAV_SOURCE_DIR) + "/data";
    p.opt.eop = "";
    p.opt.nutation = amplitude;
    p.opt.nutation_period_min = p.opt.nutation_period_max = 700.0;
    simulate(p);
    return p;
  };
  const Pass with = pass_with(0.015), without = pass_with(0.0);
  ASSERT_EQ(with.truth.size(), without.truth.size());
  const double w = 2.0 * std::numbers::pi / 700.0;
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  for (size_t l = 0; l < with.truth.size(); ++l) {
    const double t = with.truth[l].t - with.truth[0].t, dy = with.truth[l].yaw - without.truth[l].yaw;
    const double sn = std::sin(w * t), cs = std::cos(w * t);
    ss += sn * sn, sc += sn * cs, cc += cs * cs, ys += dy * sn, yc += dy * cs;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  EXPECT_NEAR(std::hypot(a, b), 0.015, 1e-9);
  for (size_t l = 0; l < with.truth.size(); ++l) {
    const double t = with.truth[l].t - with.truth[0].t, dy = with.truth[l].yaw - without.truth[l].yaw;
    ASSERT_NEAR(dy, a * std::sin(w * t) + b * std::cos(w * t), 1e-9) << "line " << l;
    ASSERT_NEAR(with.truth[l].roll - without.truth[l].roll, -0.5 * dy, 1e-12) << "line " << l;
    ASSERT_EQ(with.truth[l].pitch, without.truth[l].pitch) << "line " << l;
  }
}

TEST(FramesFile, RoundTripAndRefusals) {
  const std::string name = (std::filesystem::temp_directory_path() / "navsim-frames-test.dat").string();
  std::vector<nav_frame> frames(3);
  for (size_t i = 0; i < frames.size(); ++i) frames[i].raw[100] = static_cast<uint8_t>(i + 7);
  std::string why;
  ASSERT_TRUE(write_frames_file(name, frames, 5, why)) << why;
  std::vector<nav_frame> back;
  int32_t per = 0;
  ASSERT_TRUE(read_frames_file(name, back, per, why)) << why;
  EXPECT_EQ(per, 5);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].raw[100], 9);
  EXPECT_EQ(std::filesystem::file_size(name), 64u + 3u * 1208u);
  {
    std::ofstream(name, std::ios::app | std::ios::binary) << 'x';
  }
  EXPECT_FALSE(read_frames_file(name, back, per, why));
  EXPECT_NE(why.find("trailing"), std::string::npos) << why;
  std::filesystem::resize_file(name, 64 + 2 * 1208);
  why.clear();
  EXPECT_FALSE(read_frames_file(name, back, per, why));
  EXPECT_NE(why.find("truncated"), std::string::npos) << why;
  {
    std::fstream f(name, std::ios::in | std::ios::out | std::ios::binary);
    f.write("NOT A FRAMES FIL", 16);
  }
  why.clear();
  EXPECT_FALSE(read_frames_file(name, back, per, why));
  EXPECT_NE(why.find("not a frames file"), std::string::npos) << why;
  std::filesystem::remove(name);
}

}  // namespace
}  // namespace navsim
