// The attitude stage over whole scenes: telemetry simulated from a known
// attitude profile (yaw and roll turning into each other at the orbital
// rate, pitch drifting slowly) through forward models of the sun sensors
// and horizon scanners; the estimated yaw, roll and pitch of every line
// follow the truth to 0.01 degree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/attitude_scene.h"
#include "scannav/navigator.h"

namespace scannav::test {
namespace {

struct SceneCase {
  const char* name;
  int gaclac;
  int nframes;
};

SceneSetup setup_of(const SceneCase& c) {
  SceneSetup setup;
  setup.gaclac = c.gaclac;
  setup.nframes = c.nframes;
  return setup;
}

TEST(SceneAttitude, EstimatesFollowTheTruth) {
  for (const SceneCase c : {SceneCase{"GAC, 500 lines over 333 s", 1, 100},
                            SceneCase{"LAC, 400 lines over 67 s", 0, 400}}) {
    SCOPED_TRACE(c.name);
    SceneDirectory dir;
    AttitudeScene s(setup_of(c));
    MessageCapture cap;
    s.run();
    const AttitudeError e = attitude_error(s, 1, s.nlines);
    EXPECT_LT(e.worst, 0.01) << "line " << e.line << ", angle " << e.angle;
    for (const navblk& b : s.blk) {
      EXPECT_EQ(b.flag_att, 0);
      EXPECT_EQ(b.flag_nav, 0);
    }
  }
}

// The sun sensors see the sun from the spacecraft, up to 0.0027 degrees
// (|pos| / distance) from the geocentric direction at this altitude, and
// aberrated by the spacecraft's velocity (up to 0.0014 degrees); the
// filter once took the geocentric sun_unit as the reference of the sun
// measurement, which put 0.0017 degrees of error into these scenes (0.001
// degrees with the parallax alone mended). Without sensor noise and with an
// attitude the process model follows exactly, the estimates now agree with
// the truth to 0.0002 degrees; sun_unit stays the geocentric vector.
TEST(SceneAttitude, SunReferenceIsTheSunSeenFromTheSpacecraft) {
  for (const SceneCase c : {SceneCase{"GAC, 1000 lines over 667 s", 1, 200},
                            SceneCase{"LAC, 2400 lines over 400 s", 0, 2400}}) {
    SCOPED_TRACE(c.name);
    SceneDirectory dir;
    SceneSetup setup = setup_of(c);
    setup.truth = turning_profile(0.3, 60.0, 0.1, 0.0);
    AttitudeScene s(setup);
    MessageCapture cap;
    s.run();
    const int margin = s.nlines / 10;  // the filter's start and end
    const AttitudeError e = attitude_error(s, margin, s.nlines - margin);
    EXPECT_LT(e.worst, 4e-4) << "worst " << e.worst << " deg at line " << e.line << ", angle " << e.angle;
    for (int l = 1; l <= s.nlines; ++l) {
      const Vec sun = s.sun_ef(l);
      for (int j = 0; j < 3; ++j) ASSERT_NEAR(s.blk[static_cast<size_t>(l - 1)].sun_unit[j], sun[j], 1e-7) << "line " << l;
    }
  }
}

// The scene driver on the sensor path: frames and orbit table of a LAC
// scene whose sensor samples (every third frame, minor frame 1) come from
// the same forward models; the driver's own times, orbit interpolation and
// orbital frames lead to the same attitude.
TEST(SceneAttitude, ZelnavDeterminesAttitudeFromTheSensors) {
  const DriverScene d(400);
  const AttitudeScene& s = d.scene;
  const std::vector<nav_frame>& frames = d.frames;
  const auto& table = d.table;
  Navigator nav;
  std::vector<navblk> blk(kMaxLines, navblk{});
  auto tb = std::make_unique<tiltblk>();
  int32_t nlines = 0, tnode_ms = 0;
  float xlon_node = 0.0f;
  MessageCapture cap;
  nav.zelnav(s.qc, s.ctl, frames.data(), static_cast<int32_t>(frames.size()), *table, nlines, blk.data(), *tb, xlon_node, tnode_ms);
  EXPECT_NE(cap.text().find(" ZELNAV: determining attitude from sensor data\n"), std::string::npos) << cap.text();
  ASSERT_EQ(nlines, s.nlines);
  for (int l = 1; l <= nlines; ++l) {
    const navblk& b = blk[static_cast<size_t>(l - 1)];
    const Attitude t = s.truth(l);
    const double want[3] = {t.yaw, t.roll, t.pitch};
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(b.att_ang[k], want[k], 0.01) << "line " << l << ", angle " << k + 1;
    ASSERT_EQ(b.flag_att, 0) << "line " << l;
    ASSERT_EQ(b.flag_nav, 0) << "line " << l;
    ASSERT_EQ(b.flag_tilt, 0) << "line " << l;
    ASSERT_EQ(tb->tilt[l - 1], 0.0f) << "line " << l;
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(b.orb_pos[c], s.pos[3 * (l - 1) + c], 0.01) << "line " << l;
  }
}

}  // namespace
}  // namespace scannav::test
