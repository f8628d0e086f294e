// The attitude smoother over whole scenes of the attitude-scene fixture
// (telemetry from forward models independent of the library: navsim's sun
// sensor and horizon scanner models on a circular orbit with a known
// attitude), and its state model against an independent integration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "src/attitude/estimator.h"
#include "src/attitude/smoother.h"
#include "tests/support/attitude_scene.h"
#include "scannav/navigator.h"
#include "scannav/scannav.h"

namespace scannav::test {
namespace {

SceneSetup smoother_setup(int gaclac, int nframes) {
  SceneSetup setup;
  setup.gaclac = gaclac;
  setup.nframes = nframes;
  setup.estimator = SCANNAV_ATTITUDE_SMOOTHER;
  return setup;
}

float sigma_of(const AttitudeScene& s, int k, int l) { return s.smoother().sigma(k, l); }

// Largest smoothed 1-sigma of any angle over lines first..last, degrees.
float worst_sigma(const AttitudeScene& s, int first, int last) {
  float w = 0.0f;
  for (int l = first; l <= last; ++l)
    for (int k = 1; k <= 3; ++k) w = std::fmax(w, sigma_of(s, k, l));
  return w;
}

// Noise-free sensors and on-board attitude over a yaw-roll exchange at the
// orbital rate and a slow pitch drift: the smoothed attitude follows the
// truth on every line, no line is flagged, and every 1-sigma is finite and
// below the flag limit.
TEST(AttitudeSmoother, FollowsTheTruth) {
  struct Case {
    const char* name;
    int gaclac, nframes;
    bool board;
  };
  for (const Case c : {Case{"GAC, sensors", 1, 200, false}, Case{"LAC, sensors", 0, 1200, false},
                       Case{"GAC, sensors and on-board attitude", 1, 200, true}}) {
    SCOPED_TRACE(c.name);
    SceneDirectory dir;
    SceneSetup setup = smoother_setup(c.gaclac, c.nframes);
    setup.board = c.board;
    AttitudeScene s(setup);
    MessageCapture cap;
    s.run();
    const AttitudeError e = attitude_error(s, 1, s.nlines);
    EXPECT_LT(e.worst, 0.003) << "line " << e.line << ", angle " << e.angle;
    for (int l = 1; l <= s.nlines; ++l) {
      const navblk& b = s.blk[static_cast<size_t>(l - 1)];
      ASSERT_EQ(b.flag_att, 0) << "line " << l;
      ASSERT_EQ(b.flag_qual, 0) << "line " << l;
      for (int k = 1; k <= 3; ++k) ASSERT_TRUE(sigma_of(s, k, l) > 0.0f && sigma_of(s, k, l) <= kSmoothedSigmaLimit);
    }
  }
}

// Sun sensors and horizon scanners silent over frames 60..340 of a GAC
// scene of 400 frames (15 minutes of 22): with the on-board attitude every
// line of the gap stays usable and close to the truth, its 1-sigma larger
// than outside the gap; without it, the 1-sigma grows from the start of
// the gap towards its middle, passes the limit there, and the lines
// flagged are exactly those whose 1-sigma passes the limit.
TEST(AttitudeSmoother, SensorsFailInTheMiddle) {
  for (const bool board : {true, false}) {
    SCOPED_TRACE(board ? "with the on-board attitude" : "sensors alone");
    SceneDirectory dir;
    SceneSetup setup = smoother_setup(1, 400);
    setup.gap_first = 60;
    setup.gap_last = 340;
    setup.board = board;
    AttitudeScene s(setup);
    MessageCapture cap;
    s.run();
    const int mid = 200 * 5;  // a line in the middle of the gap
    const int before = 20 * 5;
    EXPECT_GT(sigma_of(s, 1, mid), sigma_of(s, 1, before));
    int flagged = 0;
    for (int l = 1; l <= s.nlines; ++l) {
      const navblk& b = s.blk[static_cast<size_t>(l - 1)];
      bool over = false;
      for (int k = 1; k <= 3; ++k) over = over || !(sigma_of(s, k, l) <= kSmoothedSigmaLimit);
      ASSERT_EQ(b.flag_att, over ? 1 : 0) << "line " << l;
      ASSERT_EQ(b.flag_qual, b.flag_att) << "line " << l;
      flagged += b.flag_att;
    }
    if (board) {
      EXPECT_EQ(flagged, 0);
      const AttitudeError e = attitude_error(s, 1, s.nlines);
      EXPECT_LT(e.worst, 0.003) << "line " << e.line << ", angle " << e.angle;
    } else {
      EXPECT_GT(flagged, 0);
      EXPECT_EQ(s.blk[static_cast<size_t>(mid - 1)].flag_att, 1);
      for (int l = 65 * 5; l < 150 * 5; l += 5) EXPECT_LE(sigma_of(s, 1, l), sigma_of(s, 1, l + 5)) << "line " << l;
    }
  }
}

// Neither sun sensors nor horizon scanners: the on-board attitude alone
// navigates every line (flag_sun and flag_earth set as on the described
// path); without it as well, every line is flagged as the described path
// flags it (flag_att and flag_qual), with zero attitude.
TEST(AttitudeSmoother, OnlyTheOnBoardAttitude) {
  for (const bool board : {true, false}) {
    SCOPED_TRACE(board ? "on-board attitude" : "nothing");
    SceneDirectory dir;
    SceneSetup setup = smoother_setup(1, 120);
    setup.sun = false;
    setup.earth = false;
    setup.board = board;
    AttitudeScene s(setup);
    MessageCapture cap;
    s.run();
    for (int l = 1; l <= s.nlines; ++l) {
      const navblk& b = s.blk[static_cast<size_t>(l - 1)];
      ASSERT_EQ(b.flag_sun, 1);
      ASSERT_EQ(b.flag_earth, 1);
      ASSERT_EQ(b.flag_att, board ? 0 : 1) << "line " << l;
      ASSERT_EQ(b.flag_qual, board ? 0 : 1) << "line " << l;
      if (!board) {
        ASSERT_EQ(b.att_ang[0], 0.0f);
      }
    }
    if (board) {
      const AttitudeError e = attitude_error(s, 1, s.nlines);
      EXPECT_LT(e.worst, 0.003) << "line " << e.line << ", angle " << e.angle;
    } else {
      EXPECT_GT(worst_sigma(s, 1, s.nlines), 1.0f);
    }
  }
}

// The transition of the state model against a fourth-order Runge-Kutta
// integration of d(yaw)/dt = -w roll + u_yaw, d(roll)/dt = w yaw + u_roll,
// d(pitch)/dt = u_pitch (u constant), over a LAC line and over a gap of
// 2000 s (a third of an orbit); and its process noise against the
// integral of the rate noise through the model without the rotation.
TEST(AttitudeSmoother, StateModelAgainstIntegration) {
  const double qk[3] = {1e-13, 2e-13, 3e-13};
  for (const double tau : {1.0 / 6.0, 2000.0, -500.0}) {
    SCOPED_TRACE(tau);
    double f[kSmoothCov], q[kSmoothCov];
    bias_model(tau, qk, f, q);
    const double x0[6] = {1e-3, -2e-3, 5e-4, 1e-6, -3e-6, 2e-6};
    auto rate = [](const double x[6], double d[6]) {
      d[0] = -kOrbitRate * x[1] + x[3];
      d[1] = kOrbitRate * x[0] + x[4];
      d[2] = x[5];
      d[3] = d[4] = d[5] = 0.0;
    };
    double x[6];
    for (int i = 0; i < 6; ++i) x[i] = x0[i];
    const int steps = 4000;
    const double h = tau / steps;
    for (int n = 0; n < steps; ++n) {
      double k1[6], k2[6], k3[6], k4[6], y[6];
      rate(x, k1);
      for (int i = 0; i < 6; ++i) y[i] = x[i] + 0.5 * h * k1[i];
      rate(y, k2);
      for (int i = 0; i < 6; ++i) y[i] = x[i] + 0.5 * h * k2[i];
      rate(y, k3);
      for (int i = 0; i < 6; ++i) y[i] = x[i] + h * k3[i];
      rate(y, k4);
      for (int i = 0; i < 6; ++i) x[i] += h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
    }
    for (int i = 0; i < 6; ++i) {
      double fx = 0.0;
      for (int j = 0; j < 6; ++j) fx += f[i + 6 * j] * x0[j];
      EXPECT_NEAR(fx, x[i], 1e-15) << "state " << i + 1;
    }
    // Per axis: angle variance q |tau|^3 / 3, covariance q tau |tau| / 2,
    // rate variance q |tau| (the integral of a random walk and its rate).
    const double a = std::fabs(tau);
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(q[k + 6 * k], qk[k] * a * a * a / 3.0);
      EXPECT_DOUBLE_EQ(q[k + 6 * (k + 3)], qk[k] * tau * a / 2.0);
      EXPECT_DOUBLE_EQ(q[(k + 3) + 6 * k], q[k + 6 * (k + 3)]);
      EXPECT_DOUBLE_EQ(q[(k + 3) + 6 * (k + 3)], qk[k] * a);
    }
  }
}

// A scene's outputs through a navigator or through the C entry zelnav.
struct SceneRun {
  std::vector<navblk> blk = std::vector<navblk>(kMaxLines, navblk{});
  std::vector<float> sigma = std::vector<float>(3 * kMaxLines, 0.0f);
  int32_t nlines = 0;
};

SceneRun navigate(Navigator* nav, const AttitudeScene& s, const std::vector<nav_frame>& frames,
                  const orbit_table& table) {
  SceneRun r;
  auto tb = std::make_unique<tiltblk>();
  int32_t tnode_ms = 0, nframes = static_cast<int32_t>(frames.size());
  float xlon_node = 0.0f;
  MessageCapture cap;
  if (nav != nullptr) {
    nav->zelnav(s.qc, s.ctl, frames.data(), nframes, table, r.nlines, r.blk.data(), *tb, xlon_node, tnode_ms);
    nav->attitude_sigma(r.sigma.data(), r.nlines);
  } else {
    zelnav(&s.qc, &s.ctl, frames.data(), &nframes, &table, &r.nlines, r.blk.data(), tb.get(), &xlon_node, &tnode_ms);
  }
  return r;
}

bool same_blocks(const SceneRun& a, const SceneRun& b) {
  return a.nlines == b.nlines &&
         std::memcmp(a.blk.data(), b.blk.data(), sizeof(navblk) * static_cast<size_t>(a.nlines)) == 0;
}

// The choice of the host: a navigator starts with the described filter
// (its 1-sigma NaN); set_attitude_estimator returns the previous choice,
// refuses an unknown value (-1, nothing changed); the smoother's scene has
// finite 1-sigma and follows the truth; going back to the described filter
// gives, bit for bit, what a fresh navigator gives. The C entries' choice
// is process-wide and separate: scannav_set_attitude_estimator steers the
// C entry zelnav to the same blocks as a navigator with the smoother.
TEST(AttitudeSmoother, ChosenByTheHost) {
  const DriverScene d(400);
  const AttitudeScene& s = d.scene;
  const std::vector<nav_frame>& frames = d.frames;
  const orbit_table* table = d.table.get();

  Navigator fresh;
  const SceneRun described = navigate(&fresh, s, frames, *table);
  ASSERT_EQ(described.nlines, s.nlines);
  for (int k = 0; k < 3 * s.nlines; ++k) ASSERT_TRUE(std::isnan(described.sigma[static_cast<size_t>(k)]));

  Navigator nav;
  EXPECT_EQ(nav.attitude_estimator(), SCANNAV_ATTITUDE_DESCRIBED);
  EXPECT_EQ(nav.set_attitude_estimator(SCANNAV_ATTITUDE_SMOOTHER), SCANNAV_ATTITUDE_DESCRIBED);
  for (const int32_t bad : {-1, 2, 1000}) EXPECT_EQ(nav.set_attitude_estimator(bad), -1) << bad;
  EXPECT_EQ(nav.attitude_estimator(), SCANNAV_ATTITUDE_SMOOTHER);
  const SceneRun smoothed = navigate(&nav, s, frames, *table);
  ASSERT_EQ(smoothed.nlines, s.nlines);
  EXPECT_FALSE(same_blocks(smoothed, described));
  for (int l = 1; l <= s.nlines; ++l) {
    const navblk& b = smoothed.blk[static_cast<size_t>(l - 1)];
    const Attitude t = s.truth(l);
    const double want[3] = {t.yaw, t.roll, t.pitch};
    for (int k = 0; k < 3; ++k) {
      ASSERT_NEAR(b.att_ang[k], want[k], 0.003) << "line " << l << ", angle " << k + 1;
      const float sg = smoothed.sigma[static_cast<size_t>(3 * (l - 1) + k)];
      ASSERT_TRUE(sg > 0.0f && sg <= kSmoothedSigmaLimit) << "line " << l;
    }
    ASSERT_EQ(b.flag_att, 0) << "line " << l;
  }
  EXPECT_EQ(nav.set_attitude_estimator(SCANNAV_ATTITUDE_DESCRIBED), SCANNAV_ATTITUDE_SMOOTHER);
  EXPECT_TRUE(same_blocks(navigate(&nav, s, frames, *table), described));

  const int32_t before = scannav_set_attitude_estimator(SCANNAV_ATTITUDE_SMOOTHER);
  EXPECT_TRUE(before == SCANNAV_ATTITUDE_DESCRIBED || before == SCANNAV_ATTITUDE_SMOOTHER);
  EXPECT_EQ(scannav_set_attitude_estimator(7), -1);
  EXPECT_TRUE(same_blocks(navigate(nullptr, s, frames, *table), smoothed));
  EXPECT_EQ(scannav_set_attitude_estimator(SCANNAV_ATTITUDE_DESCRIBED), SCANNAV_ATTITUDE_SMOOTHER);
  EXPECT_TRUE(same_blocks(navigate(nullptr, s, frames, *table), described));
  EXPECT_EQ(nav.attitude_estimator(), SCANNAV_ATTITUDE_DESCRIBED);  // the navigator's own choice
}

}  // namespace
}  // namespace scannav::test
