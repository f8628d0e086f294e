// Node crossing and orbital frame. Scenes are cut from circular orbits whose
// descending node (longitude node + 180 deg, time when the argument of
// latitude is 180 deg) is known in closed form; frames are checked against
// hand-worked axes, the geodetic-latitude relation tan(phi) = tan(psi) /
// (1 - f)^2 at the mean radius, and orthonormality.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "companion/companion.h"
#include "base/message.h"
#include "src/orbit/orbit.h"

namespace scannav::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMu = 398600.4418;  // km^3/s^2
constexpr double kDeg = kPi / 180;

gconst constants() {
  gconst c{};
  init_constants(c);
  return c;
}

// Circular orbit in earth-fixed axes (get_node does not involve the earth's
// rotation): radius a km, inclination and node in degrees, descending node
// reached at t_node (s of the reference day).
struct Circle {
  double a, inc, node, t_node;
  double n() const { return std::sqrt(kMu / (a * a * a)); }
  double period() const { return 2 * kPi / n(); }
  double node_longitude() const {  // node + 180, in (-180, 180]
    const double lon = std::fmod(node + 180.0, 360.0);
    return lon > 180.0 ? lon - 360.0 : lon;
  }
  void state(double t, float r[3], float v[3]) const {
    const double u = kPi + n() * (t - t_node), i = inc * kDeg, o = node * kDeg, s = a * n();
    r[0] = static_cast<float>(a * (std::cos(u) * std::cos(o) - std::sin(u) * std::cos(i) * std::sin(o)));
    r[1] = static_cast<float>(a * (std::cos(u) * std::sin(o) + std::sin(u) * std::cos(i) * std::cos(o)));
    r[2] = static_cast<float>(a * std::sin(u) * std::sin(i));
    v[0] = static_cast<float>(s * (-std::sin(u) * std::cos(o) - std::cos(u) * std::cos(i) * std::sin(o)));
    v[1] = static_cast<float>(s * (-std::sin(u) * std::sin(o) + std::cos(u) * std::cos(i) * std::cos(o)));
    v[2] = static_cast<float>(s * std::cos(u) * std::sin(i));
  }
};

// Lines of a scene: time(l) = (l - 1) step after timref(3) = start.
struct Scene {
  double timref[3] = {2009, 120, 0.0};
  std::vector<double> time;
  std::vector<float> pos, vel;

  Scene(const Circle& orbit, double start, int nlines, double step) {
    timref[2] = start;
    for (int l = 0; l < nlines; ++l) add(orbit, l * step);
  }
  void add(const Circle& orbit, double t) {
    float r[3], v[3];
    orbit.state(timref[2] + t, r, v);
    time.push_back(t);
    pos.insert(pos.end(), r, r + 3);
    vel.insert(vel.end(), v, v + 3);
  }
  int n() const { return static_cast<int>(time.size()); }
  struct Node {
    float lon;
    double t;
    std::string text;
  };
  Node node() const {
    Node out{-999.0f, -999.0, ""};
    MessageCapture capture;
    get_node(constants(), n(), timref, time.data(), pos.data(), vel.data(), out.lon, out.t);
    out.text = capture.text();
    return out;
  }
};

constexpr double kTNode = 41000.5;  // s of the reference day

TEST(GetNode, NodeInsideAfterAndBeforeTheScene) {
  const Circle sun_sync{7200.0, 98.7, 30.0, kTNode};
  const Circle inclined{6900.0, 60.0, 200.0, kTNode};
  struct Case {
    const char* what;
    Circle orbit;
    double start;  // first line, s after the node
    int nlines;
    double step, node_time, tol_time;
  } cases[] = {
      {"crossing inside", sun_sync, -30.0, 61, 1.0, kTNode, 1e-3},
      {"crossing inside, GAC spacing", inclined, -2.0, 41, 0.1, kTNode, 1e-3},
      // Entirely north: extrapolated forwards over 801 s from the last line.
      {"after the scene", inclined, -900.0, 100, 1.0, kTNode, 5e-3},
      // Entirely south: extrapolated back 300 s from the first line.
      {"before the scene", sun_sync, 300.0, 100, 1.0, kTNode, 5e-3},
      // Crossing northwards (ascending node inside): the next descending node.
      {"northbound crossing", inclined, inclined.period() / 2 - 60.0, 400, 1.0, kTNode + inclined.period(), 5e-3},
  };
  for (const auto& c : cases) {
    const Scene scene(c.orbit, kTNode + c.start, c.nlines, c.step);
    const Scene::Node node = scene.node();
    EXPECT_EQ(node.text, "") << c.what;
    EXPECT_NEAR(node.lon, c.orbit.node_longitude(), 2e-4) << c.what;
    EXPECT_NEAR(node.t, c.node_time, c.tol_time) << c.what;
  }
}

TEST(GetNode, LinesExactlyOnTheEquator) {
  const Circle orbit{7000.0, 98.7, 30.0, kTNode};
  const float* on;
  // A middle line on the equator is the node itself (a = 1).
  Scene middle(orbit, kTNode - 1.0, 3, 1.0);
  middle.pos[5] = 0.0f;
  Scene::Node node = middle.node();
  on = &middle.pos[3];
  EXPECT_EQ(node.t, kTNode);
  EXPECT_NEAR(node.lon, std::atan2(double{on[1]}, double{on[0]}) / kDeg, 1e-4);

  // Regression: a scene running from north onto the equator at its last line
  // must report the node at that line, not an extrapolation back from line 1.
  Scene last(orbit, kTNode - 2.0, 3, 1.0);
  last.pos[8] = 0.0f;
  node = last.node();
  on = &last.pos[6];
  EXPECT_EQ(node.t, kTNode);
  EXPECT_NEAR(node.lon, std::atan2(double{on[1]}, double{on[0]}) / kDeg, 1e-4);

  // Starting on the equator, going south: extrapolated back from line 1 over
  // an arc of zero. Near c = 1 the float acos is good to sqrt(2 * 2^-23) rad,
  // about 0.5 s of orbit: finite, at or before line 1, within that. With the
  // node at 0.6 deg the float cosine c rounds to 1 + 2^-23 (regression: acos
  // of it gave a NaN node time).
  const Circle at_node{7000.0, 98.7, 0.6, kTNode};
  Scene first(at_node, kTNode, 3, 1.0);
  first.pos[2] = 0.0f;
  node = first.node();
  EXPECT_EQ(node.text, "");
  EXPECT_LE(node.t, kTNode);
  EXPECT_NEAR(node.t, kTNode, 0.6);
  EXPECT_NEAR(node.lon, at_node.node_longitude(), 2e-4);
}

TEST(GetNode, NodeOnTheDateLineIsPlus180) {
  // Polar orbit in the x-z plane, ascending over +x: the descending node is
  // at -x, longitude 180 (not -180). One line, north, u = 1.2 rad.
  const double a = 7000.0, n = std::sqrt(kMu / (a * a * a)), u = 1.2;
  Scene scene(Circle{a, 90.0, 0.0, 0.0}, 50000.0, 0, 1.0);
  scene.time = {12.0};
  scene.pos = {static_cast<float>(a * std::cos(u)), 0.0f, static_cast<float>(a * std::sin(u))};
  scene.vel = {static_cast<float>(-a * n * std::sin(u)), 0.0f, static_cast<float>(a * n * std::cos(u))};
  const Scene::Node node = scene.node();
  EXPECT_GT(node.lon, -180.0f);
  EXPECT_NEAR(node.lon, 180.0f, 1e-4);
  EXPECT_NEAR(node.t, 50012.0 + (kPi - u) / n, 5e-3);
}

TEST(GetNode, UndefinedNodeGivesZeroLongitudeAndTheReferenceTime) {
  const Circle orbit{7000.0, 98.7, 30.0, kTNode};
  struct Case {
    const char* what;
    Scene scene;
    std::string text;
  };
  std::vector<Case> cases = {
      {"no line", Scene(orbit, kTNode + 10.0, 0, 1.0), "GET_NODE: node crossing undefined\n"},
      {"zero first line of a southern scene", Scene(orbit, kTNode + 10.0, 5, 1.0),
       "GET_NODE: node crossing undefined\n"},
      {"equatorial orbit", Scene(orbit, kTNode, 0, 1.0), "GET_NODE: node crossing undefined\n"},
      {"NaN velocity", Scene(orbit, kTNode + 10.0, 5, 1.0), "GET_NODE: node crossing undefined\n"},
  };
  for (int c = 0; c < 3; ++c) cases[1].scene.pos[c] = 0.0f, cases[1].scene.vel[c] = 0.0f;
  cases[2].scene.time = {0.0};
  cases[2].scene.pos = {7000.0f, 0.0f, 0.0f};
  cases[2].scene.vel = {0.0f, 7.5f, 0.0f};
  cases[3].scene.vel[1] = std::numeric_limits<float>::quiet_NaN();
  for (const auto& c : cases) {
    const Scene::Node node = c.scene.node();
    EXPECT_EQ(node.text, c.text) << c.what;
    EXPECT_EQ(node.lon, 0.0f) << c.what;
    EXPECT_EQ(node.t, c.scene.timref[2]) << c.what;
  }
}

// ---- cmpaxm -------------------------------------------------------------

// Largest deviation of m m^T from the identity, and the determinant.
void orthonormality(const float* m, double& worst, double& det) {
  worst = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      double s = 0.0;
      for (int j = 0; j < 3; ++j) s += double{m[i + 3 * j]} * m[k + 3 * j];
      worst = std::max(worst, std::fabs(s - (i == k ? 1.0 : 0.0)));
    }
  auto e = [&](int i, int j) { return double{m[i + 3 * j]}; };
  det = e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
        e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

// Row i (1..3) of line l's matrix.
void expect_row(const float* att, int l, int i, const double want[3], double tol, const char* what) {
  for (int j = 0; j < 3; ++j)
    EXPECT_NEAR(att[9 * (l - 1) + (i - 1) + 3 * j], want[j], tol) << what << " row " << i << " component " << j;
}

TEST(Cmpaxm, HandWorkedFrameOnTheEquator) {
  // Over (7000, 0, 0) km moving due north at 7.5 km/s inertially (earth-fixed
  // velocity minus the rotation speed): nadir x = (-1, 0, 0),
  // z = v x x / |..| = (0, -1, 0), y = z x x = (0, 0, -1).
  const gconst k = constants();
  const float pos[3] = {7000.0f, 0.0f, 0.0f};
  const float vel[3] = {0.0f, static_cast<float>(-k.earth_rate * 7000.0), 7.5f};
  float att[9];
  cmpaxm(k, 1, pos, vel, att);
  const double x[3] = {-1, 0, 0}, y[3] = {0, 0, -1}, z[3] = {0, -1, 0};
  expect_row(att, 1, 1, x, 1e-6, "equator");
  expect_row(att, 1, 2, y, 1e-6, "equator");
  expect_row(att, 1, 3, z, 1e-6, "equator");
}

TEST(Cmpaxm, NadirIsGeodeticAtTheMeanRadiusAndAxialAtThePoles) {
  const gconst k = constants();
  struct Case { double psi, lambda; } cases[] = {{0, 0}, {30, 75}, {45, -120}, {-60, 200}, {89.5, 10}, {-20, 300}};
  for (const auto& c : cases) {
    const double psi = c.psi * kDeg, lam = c.lambda * kDeg;
    const float pos[3] = {static_cast<float>(k.rmean * std::cos(psi) * std::cos(lam)),
                          static_cast<float>(k.rmean * std::cos(psi) * std::sin(lam)),
                          static_cast<float>(k.rmean * std::sin(psi))};
    const float vel[3] = {0.3f, -7.1f, 2.0f};
    float att[9];
    cmpaxm(k, 1, pos, vel, att);
    const double phi = std::atan2(std::sin(psi), k.omfsq * std::cos(psi));  // geodetic latitude
    const double nadir[3] = {-std::cos(phi) * std::cos(lam), -std::cos(phi) * std::sin(lam), -std::sin(phi)};
    expect_row(att, 1, 1, nadir, 2e-6, "mean radius");
    double worst, det;
    orthonormality(att, worst, det);
    EXPECT_LE(worst, 1e-6) << c.psi;
    EXPECT_NEAR(det, 1.0, 1e-6) << c.psi;
  }
  // Polar positions: x is straight down the axis for either sign of p_z.
  for (float pz : {7000.0f, -7000.0f, 6371.0f, -6900.0f}) {
    const float pos[3] = {0.0f, 0.0f, pz};
    const float vel[3] = {7.4f, 0.2f, 0.0f};
    float att[9];
    cmpaxm(k, 1, pos, vel, att);
    const double down[3] = {0, 0, pz > 0 ? -1.0 : 1.0};
    expect_row(att, 1, 1, down, 0.0, "pole");
    double worst, det;
    orthonormality(att, worst, det);
    EXPECT_LE(worst, 1e-6) << pz;
    EXPECT_NEAR(det, 1.0, 1e-6) << pz;
  }
}

TEST(Cmpaxm, FramesAlongOrbitsAreOrthonormal) {
  // 100 lines round each of a low, a sun-synchronous and a geostationary-
  // radius orbit (earth-fixed velocities of all sizes against the rotation).
  const gconst k = constants();
  for (const Circle& orbit : {Circle{6600.0, 51.6, 10.0, 0.0}, Circle{7200.0, 98.7, 250.0, 0.0},
                              Circle{42164.0, 5.0, 90.0, 0.0}}) {
    const Scene scene(orbit, 0.0, 100, orbit.period() / 100);
    std::vector<float> att(9 * 100);
    cmpaxm(k, scene.n(), scene.pos.data(), scene.vel.data(), att.data());
    for (int l = 0; l < 100; ++l) {
      double worst, det;
      orthonormality(&att[9 * l], worst, det);
      EXPECT_LE(worst, 1e-6) << orbit.a << " line " << l + 1;
      EXPECT_NEAR(det, 1.0, 1e-6) << orbit.a << " line " << l + 1;
    }
  }
}

TEST(Cmpaxm, LinesWithoutAFrameGetZeroMatrices) {
  // Lines 2-5 have no frame: zero position (a line without orbit), NaN
  // position, a pole with the inertial velocity along the nadir, infinite
  // velocity. Lines 1 and 6 must come out as they do alone.
  const gconst k = constants();
  const float inf = std::numeric_limits<float>::infinity();
  const float pos[18] = {7000, 100, 50, 0, 0, 0, std::nanf(""), 0, 7000, 0, 0, 7000, 7000, 0, 0, -3000, 5000, 4000};
  const float vel[18] = {0, 7.5f, 0, 0, 0, 0, 0, 7.5f, 0, 0, 0, -1, inf, 0, 0, 1, -2, 7};
  std::vector<float> att(9 * 6, 5.0f);
  cmpaxm(k, 6, pos, vel, att.data());
  for (int l = 2; l <= 5; ++l)
    for (int e = 0; e < 9; ++e) EXPECT_EQ(att[9 * (l - 1) + e], 0.0f) << "line " << l;
  for (int l : {1, 6}) {
    float alone[9];
    cmpaxm(k, 1, &pos[3 * (l - 1)], &vel[3 * (l - 1)], alone);
    for (int e = 0; e < 9; ++e) EXPECT_EQ(att[9 * (l - 1) + e], alone[e]) << "line " << l;
  }
}

TEST(NodeAndFrame, CountsOutsideOneToCapacity) {
  const gconst k = constants();
  constexpr int kOver = SCANNAV_MAX_LINES + 1;
  static std::vector<float> pos(3 * kOver, 7000.0f), vel(3 * kOver, 1.0f), att(9 * kOver, 5.0f);
  static std::vector<double> time(kOver, 0.0);
  const double timref[3] = {2009, 120, 300.0};
  MessageCapture capture;
  cmpaxm(k, 0, pos.data(), vel.data(), att.data());
  cmpaxm(k, -3, pos.data(), vel.data(), att.data());
  EXPECT_EQ(att[0], 5.0f);
  // One line more than the capacity: refused; the extra line is the guard.
  cmpaxm(k, kOver, pos.data(), vel.data(), att.data());
  EXPECT_EQ(att[0], 0.0f);
  EXPECT_EQ(att[9 * SCANNAV_MAX_LINES - 1], 0.0f);
  EXPECT_EQ(att[9 * SCANNAV_MAX_LINES], 5.0f);
  float lon = -1.0f;
  double tnode = -1.0;
  get_node(k, kOver, timref, time.data(), pos.data(), vel.data(), lon, tnode);
  EXPECT_EQ(lon, 0.0f);
  EXPECT_EQ(tnode, 300.0);
  EXPECT_EQ(capture.text(),
            "CMPAXM: scan lines beyond capacity, nlines = 16001\n"
            "GET_NODE: scan lines beyond capacity, nlines = 16001\n");
}

}  // namespace
}  // namespace scannav::test
