// navpass's truth at the library's line times, and the node against its
// scene's lines, against values worked by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/navpass/navpass.h"

namespace navpass {
namespace {

// Three truth lines 1 s apart from 2003-12-31 23:59:59 (across the year
// end), uniform motion; the scene's reference is 2004 day 1.
Truth moving_truth() {
  Truth t;
  for (int k = 0; k < 3; ++k) {
    TruthLine l;
    l.line = k + 1;
    l.year = k == 0 ? 2003 : 2004;
    l.day = k == 0 ? 365 : 1;
    l.seconds = k == 0 ? 86399.0 : k - 1.0;
    l.pos[0] = 7000.0 + 7.0 * k;  // km, moving at 7 km/s along x
    l.vel[0] = 7.0;
    l.yaw = 0.1 * k;
    l.roll = -0.2 * k;
    l.pitch = 0.05;
    l.centre[1] = 6.5 * k;
    l.sun[0] = 1.0;
    t.lines.push_back(l);
  }
  return t;
}

TEST(TruthAtLine, CarriedToTheLibrarysTimeAcrossTheYearEnd) {
  const Truth truth = moving_truth();
  PassResult r;
  Scene s;
  s.first_frame = 1;
  s.nlines = 3;
  s.timref[0] = 2004;
  s.timref[1] = 1;
  s.timref[2] = 0.0;
  // The library's times: line 1 0.4 ms late, line 2 exact, line 3 0.25 ms early.
  s.time = {-1.0 + 0.0004, 0.0, 1.0 - 0.00025};
  struct Case {
    int l;
    double dt;
  } cases[] = {{0, 0.0004}, {1, 0.0}, {2, -0.00025}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.l);
    TruthLine t;
    ASSERT_TRUE(truth_at_line(r, s, c.l, truth, t));
    EXPECT_NEAR(t.pos[0], 7000.0 + 7.0 * c.l + 7.0 * c.dt, 1e-9);  // km
    EXPECT_NEAR(t.yaw, 0.1 * (c.l + c.dt), 1e-12);                // deg, neighbours' slope 0.1 deg/s
    EXPECT_NEAR(t.roll, -0.2 * (c.l + c.dt), 1e-12);
    EXPECT_EQ(t.pitch, 0.05);
    EXPECT_NEAR(t.centre[1], 6.5 * (c.l + c.dt), 1e-12);
    // The sun (on x) turned back by the earth's rotation: y = -omega dt.
    EXPECT_NEAR(t.sun[1], -7.29211585e-5 * c.dt, 1e-15);
    EXPECT_NEAR(std::hypot(t.sun[0], t.sun[1]), 1.0, 1e-15);
  }
  TruthLine t;
  s.nlines = 4;
  s.time.push_back(2.0);
  EXPECT_FALSE(truth_at_line(r, s, 3, truth, t));  // no truth for the line
  s.time.assign(4, std::nan(""));
  ASSERT_TRUE(truth_at_line(r, s, 1, truth, t));  // no library time: compared as it stands
  EXPECT_EQ(t.pos[0], 7007.0);
}

TEST(NodeOutsideScene, BeforeWithinAfterTheLines) {
  Scene s;
  s.timref[2] = 36000.0;        // 10:00:00
  s.time = {0.0, 300.0, 600.0};  // 10:00:00 .. 10:10:00
  struct Case {
    int32_t tnode_ms;
    int want;
  } cases[] = {{33079685, -1}, {35999000, -1}, {36000000, 0}, {36333000, 0}, {36600000, 0}, {36601000, 1}};
  for (const Case& c : cases) {
    s.tnode_ms = c.tnode_ms;
    EXPECT_EQ(node_outside_scene(s), c.want) << c.tnode_ms;
  }
  s.time.clear();
  EXPECT_EQ(node_outside_scene(s), 0);  // no line times: unknown
}

}  // namespace
}  // namespace navpass
