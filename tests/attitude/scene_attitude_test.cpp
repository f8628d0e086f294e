// The attitude stage over whole scenes: telemetry simulated from a known
// attitude profile (yaw and roll turning into each other at the orbital
// rate, pitch drifting slowly) through forward models of the sun sensors
// and horizon scanners; the estimated yaw, roll and pitch of every line
// follow the truth to 0.01 degree.
#include <gtest/gtest.h>

#include "attitude_scene.h"

namespace scannav::test {
namespace {

struct SceneCase {
  const char* name;
  int gaclac;
  int nframes;
};

TEST(SceneAttitude, EstimatesFollowTheTruth) {
  for (const SceneCase c : {SceneCase{"GAC, 500 lines over 333 s", 1, 100},
                            SceneCase{"LAC, 400 lines over 67 s", 0, 400}}) {
    SCOPED_TRACE(c.name);
    SceneDirectory dir;
    SceneSpec spec;
    spec.gaclac = c.gaclac;
    spec.nframes = c.nframes;
    AttitudeScene s(spec);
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

}  // namespace
}  // namespace scannav::test
