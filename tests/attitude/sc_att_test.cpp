// sc_att and scpar: screening and spreading of the spacecraft-provided
// attitude, and the attitude words of the navigation blocks. Expected values
// are worked by hand from the limits, the jump tolerances and the segment
// slopes; the sun vector comes from the almanac formula of the scene builder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "src/attitude/attitude.h"
#include "companion/companion.h"
#include "tests/support/scene_builder.h"
#include "base/message.h"

namespace scannav::test {
namespace {

constexpr float kUntouched = -999.0f;

struct Frame {
  float yaw, roll, pitch;
  int32_t flag;
};

// Outputs of one sc_att call on frames (tlm built directly).
struct ScAttRun {
  std::vector<int32_t> att_flag;  // tlm att.flag after the call
  std::vector<float> att_ang;     // (3, lines)
  std::vector<int32_t> attangfl;
  int status;
  std::string messages;
};

ScAttRun run_sc_att(int gaclac, const std::vector<Frame>& frames, const navqc& qc, int status_in = 5) {
  auto t = std::make_unique<tlm>();
  t->ntlm = static_cast<int32_t>(frames.size());
  for (int i = 1; i <= t->ntlm; ++i) {
    const Frame& f = frames[static_cast<size_t>(i - 1)];
    t->att.val(1, i) = f.yaw;
    t->att.val(2, i) = f.roll;
    t->att.val(3, i) = f.pitch;
    t->att.flag(i) = f.flag;
  }
  const int lines = t->ntlm * (gaclac == 1 ? 5 : 1);
  ScAttRun r{{}, std::vector<float>(static_cast<size_t>(3 * lines), kUntouched),
             std::vector<int32_t>(static_cast<size_t>(lines), 9), status_in, ""};
  MessageCapture out;
  sc_att(gaclac, *t, qc, r.att_ang.data(), r.attangfl.data(), r.status);
  r.messages = out.text();
  for (int i = 1; i <= t->ntlm; ++i) r.att_flag.push_back(t->att.flag(i));
  return r;
}

TEST(ScAtt, LimitsFlagFramesOutsideAndPassFramesOnThem) {
  navqc qc = scene_qc();  // +-10 degrees each
  qc.att_lim[2] = -2.0f;  // roll from -2
  qc.att_lim[3] = 3.0f;   // to 3 degrees
  for (float& r : qc.att_rate) r = 100.0f;  // no jump flags here
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Frame> frames = {
      {0, 0, 0, 0},        // 1 usable
      {-10, -2, -10, 0},   // 2 exactly on the limits: passes
      {0, 3.0001f, 0, 0},  // 3 roll above its highest value
      {10.001f, 0, 0, 0},  // 4 yaw above
      {0, 0, nan, 0},      // 5 a NaN angle fails every limit
      {0, 0, -10.5f, 1},   // 6 already flagged
      {0, 0, 0, 0},        // 7 usable
  };
  const ScAttRun r = run_sc_att(0, frames, qc);
  EXPECT_EQ(r.att_flag, (std::vector<int32_t>{0, 0, 1, 1, 1, 1, 0}));
  EXPECT_EQ(r.status, 5);  // unchanged on success
  EXPECT_EQ(r.messages, "");
  // Lines 3..6 are bridged between frames 2 and 7: yaw -10 -> 0 over 5 lines.
  EXPECT_EQ(r.attangfl, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(r.att_ang[3 * 3 + 0], -6.0f);  // line 4 yaw
  EXPECT_FLOAT_EQ(r.att_ang[3 * 3 + 2], -6.0f);  // line 4 pitch, likewise
}

TEST(ScAtt, JumpToleranceScalesWithGapLinesAndMode) {
  const navqc qc = scene_qc();  // att_rate 0.01 degree per line
  struct Case {
    const char* name;
    int gaclac;
    std::vector<Frame> frames;
    std::vector<int32_t> want;
  } cases[] = {
      // GAC, consecutive frames: tolerance 0.01 x 1 x 5 x 4 = 0.2 degree.
      {"GAC rise 0.19 passes", 1, {{0, 0, 0, 0}, {0.19f, 0, 0, 0}, {0.38f, 0, 0, 0}}, {0, 0, 0}},
      {"GAC rise 0.21 flags the pair", 1, {{0, 0, 0, 0}, {0.21f, 0, 0, 0}, {0.21f, 0, 0, 0}}, {1, 1, 0}},
      {"GAC fall of 1 degree passes", 1, {{0, 0, 0, 0}, {0, -1, 0, 0}, {-1, -1, -1, 0}}, {0, 0, 0}},
      {"GAC rise of pitch 0.21 flags", 1, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.21f, 0}}, {0, 1, 1}},
      // LAC, tolerance 0.01 per frame gap: a gap of two frames allows 0.02.
      {"LAC rise 0.011 over one frame", 0, {{0, 0, 0, 0}, {0, 0.011f, 0, 0}, {0, 0.011f, 0, 0}}, {1, 1, 0}},
      {"LAC rise 0.011 over two frames", 0, {{0, 0, 0, 0}, {5, 5, 5, 1}, {0, 0.011f, 0, 0}}, {0, 1, 0}},
      // A flagged pair's second frame starts the next pair.
      {"next pair from a flagged frame", 0, {{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.505f, 0, 0, 0}}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    const ScAttRun r = run_sc_att(c.gaclac, c.frames, qc);
    EXPECT_EQ(r.att_flag, c.want) << c.name;
    EXPECT_EQ(r.status, 5) << c.name;
  }
}

TEST(ScAtt, FailuresLeaveTheLineArraysUntouched) {
  const navqc qc = scene_qc();
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    const char* message;
  } cases[] = {
      {"no usable frame", {{20, 0, 0, 0}, {0, 0, 0, 1}}, " SC_ATT: no unflagged S/C based attitude values found\n"},
      {"no frame at all", {}, " SC_ATT: no unflagged S/C based attitude values found\n"},
      {"a single usable frame",
       {{0, 0, 0, 1}, {1, 1, 1, 0}, {0, 0, 0, 1}},
       " SC_ATT: no consistent pairs of S/C based attitude were        found\n"},
  };
  for (const Case& c : cases) {
    const ScAttRun r = run_sc_att(1, c.frames, qc, 0);
    EXPECT_EQ(r.status, -1) << c.name;
    EXPECT_EQ(r.messages, c.message) << c.name;
    for (float v : r.att_ang) EXPECT_EQ(v, kUntouched) << c.name;
    for (int32_t f : r.attangfl) EXPECT_EQ(f, 9) << c.name;
  }
}

TEST(ScAtt, PairFlaggedAfterTheCountStillReachesTheSegmentFit) {
  // Two usable LAC frames whose pair fails the jump test: both are flagged,
  // the status stays, and fitrng is still called (it rewrites the flags of
  // every line; with no usable frame left each line is flagged).
  const ScAttRun r = run_sc_att(0, {{0, 0, 0, 0}, {1, 0, 0, 0}}, scene_qc(), 0);
  EXPECT_EQ(r.att_flag, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.messages, "");
  EXPECT_EQ(r.attangfl, (std::vector<int32_t>{1, 1}));
}

TEST(ScAtt, GacSpreadOverTheLinesOfEveryFrame) {
  // Frames 1 and 3 usable, 2 flagged: lines 1..10 on the segment from yaw 0
  // (line 1) to 0.3 (line 11), lines 12..15 continue its slope of 0.03 per
  // line. The rise of 0.3 is within 0.01 x 2 x 5 x 4 = 0.4.
  const ScAttRun r = run_sc_att(1, {{0, 0, 0, 0}, {9, 9, 9, 1}, {0.3f, 0, 0, 0}}, scene_qc());
  ASSERT_EQ(r.attangfl.size(), 15u);
  for (int l = 1; l <= 15; ++l) {
    EXPECT_EQ(r.attangfl[static_cast<size_t>(l - 1)], 0) << l;
    EXPECT_NEAR(r.att_ang[static_cast<size_t>(3 * (l - 1))], 0.03 * (l - 1), 1e-6) << l;
  }
}

// ---- scpar --------------------------------------------------------------

class ScparFixture : public ::testing::Test {
 protected:
  static constexpr int kLines = 4;
  void SetUp() override {
    init_constants(c_);
    ctl_ = scene_ctl();
    TruthOrbit orbit;
    for (int l = 1; l <= kLines; ++l) {
      Vec r, v;
      orbit.state(timref_[2] + time_[l - 1], r, v);
      const Mat f = orbital_frame(r, v);
      for (int i = 0; i < 3; ++i) {
        pos_[3 * (l - 1) + i] = static_cast<float>(r[i]);
        for (int j = 0; j < 3; ++j) attxfm_[9 * (l - 1) + i + 3 * j] = static_cast<float>(f[i][j]);
      }
      for (int k = 0; k < 3; ++k) att_ang_[3 * (l - 1) + k] = 0.1f * static_cast<float>(l + k);
      tiltpr_[l - 1] = 2.0f * static_cast<float>(l);
    }
    std::memset(blk_, 0, sizeof blk_);
  }
  void run() {
    scpar(kLines, attxfm_, att_ang_, attangfl_, timref_, time_, pos_, tiltpr_, tiltfl_, ctl_, c_, EarthOrientation{}, blk_);
  }

  gconst c_{};
  navctl ctl_{};
  // Reference time 1 s before midnight: lines 3 and 4 fall on the next day.
  double timref_[3] = {kYear, kDay, 86399.0};
  double time_[kLines] = {0.0, 0.5, 1.5, 2.0};
  float attxfm_[9 * kLines];
  float pos_[3 * kLines];
  float att_ang_[3 * kLines];
  int32_t attangfl_[kLines] = {0, 0, 0, 1};
  float tiltpr_[kLines];
  int32_t tiltfl_[kLines] = {0, 1, 2, 0};
  navblk blk_[kLines];
};

TEST_F(ScparFixture, FlagsFollowAttitudeAndTilt) {
  blk_[0].flag_nav = 1;  // set by the host: never cleared
  for (navblk& b : blk_) {
    b.flag_orb = 3;
    b.flag_qual = 4;
    b.orb_pos[1] = 55.0f;
  }
  run();
  struct Want { int32_t att, tilt, nav; } want[kLines] = {
      {0, 0, 1},  // usable, host's flag_nav kept
      {0, 1, 1},  // no usable tilt: the line fails although its attitude is usable
      {0, 2, 0},  // moving tilt does not fail the line
      {1, 0, 1},  // no usable attitude
  };
  for (int l = 0; l < kLines; ++l) {
    EXPECT_EQ(blk_[l].flag_att, want[l].att) << l + 1;
    EXPECT_EQ(blk_[l].flag_tilt, want[l].tilt) << l + 1;
    EXPECT_EQ(blk_[l].flag_nav, want[l].nav) << l + 1;
    EXPECT_EQ(blk_[l].flag_orb, 3);
    EXPECT_EQ(blk_[l].flag_qual, 4);
    EXPECT_EQ(blk_[l].orb_pos[1], 55.0f);  // words 1-3 are the driver's
  }
}

TEST_F(ScparFixture, WordsOfEveryLineComeFromItsOwnInputs) {
  run();
  for (int l = 1; l <= kLines; ++l) {
    const navblk& b = blk_[l - 1];
    const float* xfm = attxfm_ + 9 * (l - 1);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(b.nadir[j], xfm[3 * j]) << l;  // row 1 of the orbital frame
      EXPECT_EQ(b.att_ang[j], att_ang_[3 * (l - 1) + j]) << l;
    }
    // The sun at the line's time, across midnight of the reference day.
    const Vec sun = almanac_sun(timref_[2] + time_[l - 1]);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(b.sun_unit[j], sun[j], 2e-4) << l;  // 0.01 degree
    float smat[9], coef[6];
    ellxfm(xfm, att_ang_ + 3 * (l - 1), tiltpr_[l - 1], pos_ + 3 * (l - 1), ctl_, c_, smat, coef);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(b.sensor_mat[k], smat[k]) << l;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(b.ell_coef[k], coef[k]) << l;
  }
}

}  // namespace
}  // namespace scannav::test
