// navtlm: tilt-state decoding, per-frame telemetry, the clean-up of the
// state sequence, tilt ranges and the capacity guard. Frames are written
// byte by byte at their documented offsets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "companion/companion.h"
#include "base/message.h"
#include "tests/support/frame_builder.h"
#include "src/telemetry/telemetry.h"

namespace scannav::test {
namespace {

// One line slot's tilt telemetry: tilt_bits(1..3, j), tilt_tlm(1, j) = b,
// tilt_tlm(2, j) = a (conv_tilt(a, b)).
struct Slot {
  int8_t b1, b2, b3;
  float b, a;
};

// Readings and their tilt by the linkage geometry (see conv_tilt_test).
constexpr Slot kStatic0{0, 1, 1, 180.0f, 197.0f};  // code 3, measures -0.0005 deg
constexpr Slot kStatic1{1, 1, 0, 106.0f, 184.0f};  // code 6, measures 10.0008 deg
constexpr Slot kStatic2{1, 0, 1, 138.0f, 121.0f};  // code 5, measures -9.9994 deg
constexpr Slot kMoving{1, 1, 1, 88.0f, 195.0f};    // code 7, measures 14.9998 deg
constexpr Slot kNoState{0, 0, 0, 180.0f, 197.0f};  // code 0
constexpr float kAng1 = 10.0f, kAng2 = -10.0f;     // navctl tilt_ang1, tilt_ang2
constexpr double kMovingDeg = 14.9998;

Slot slot_for(int state) {
  switch (state) {
    case 0: return kStatic0;
    case 1: return kStatic1;
    case 2: return kStatic2;
    case 3: return kMoving;
    default: return kNoState;
  }
}

void put_slot(nav_frame& f, int j, const Slot& s) {
  put_r4(f, 160 * j + 140, s.b);
  put_r4(f, 160 * j + 144, s.a);
  put_i8(f, 999 + 32 * j, s.b1);
  put_i8(f, 1000 + 32 * j, s.b2);
  put_i8(f, 1001 + 32 * j, s.b3);
}

struct Range {
  int flag, first, last;
  bool operator==(const Range&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Range& r) {
  return o << "{" << r.flag << ", " << r.first << ", " << r.last << "}";
}

class Navtlm : public ::testing::Test {
 protected:
  void SetUp() override {
    init_constants(c);
    ctl.tilt_ang1 = kAng1;
    ctl.tilt_ang2 = kAng2;
  }

  // Appends a zeroed frame with the given minor-frame word and data type.
  nav_frame& add_frame(int mframe_word, int dtype = 0) {
    frames.emplace_back();
    nav_frame& f = frames.back();
    std::memset(&f, 0, sizeof f);
    put_i16(f, 4, static_cast<int16_t>(mframe_word));
    put_i16(f, 6, static_cast<int16_t>(dtype));
    return f;
  }

  // One LAC frame (minor frame 0, so slot 1 carries tilt) per state.
  void lac_states(const std::vector<int>& states) {
    for (int s : states) put_slot(add_frame(0), 1, slot_for(s));
  }

  void run() { navtlm(frames.data(), static_cast<int>(frames.size()), ctl, c, *st, gaclac, *t, *tb); }

  std::vector<int> states() const {
    std::vector<int> v;
    for (int l = 1; l <= st->nlines; ++l) v.push_back(st->tilt_flags(l));
    return v;
  }
  std::vector<Range> ranges() const {
    std::vector<Range> v;
    for (int r = 0; r < tb->ntlts; ++r)
      v.push_back({tb->range_flag[r], tb->tilt_range[r][0], tb->tilt_range[r][1]});
    return v;
  }

  navctl ctl{};
  gconst c{};
  int gaclac = -9;
  std::vector<nav_frame> frames;
  std::unique_ptr<tlm> t = std::make_unique<tlm>();
  std::unique_ptr<tiltblk> tb = std::make_unique<tiltblk>();
  std::unique_ptr<navtlm_storage> st = std::make_unique<navtlm_storage>();
};

float measured(const Slot& s) {
  gconst c;
  init_constants(c);
  float v;
  conv_tilt(s.a, s.b, c, v);
  return v;
}

TEST_F(Navtlm, DecodesTiltStateCodes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Slot slot;
    int state, flag;
    double val;  // -1: the measured angle itself
  } cases[] = {
      {"code 3", kStatic0, 0, 0, 0.0},
      {"code 6", kStatic1, 1, 0, kAng1},
      {"code 5", kStatic2, 2, 0, kAng2},
      {"code 7 in range", kMoving, 3, 2, kMovingDeg},
      {"code 6 from signed bytes -1, 5, 0", {-1, 5, 0, 106.0f, 184.0f}, 1, 0, kAng1},
      {"code 7, reading a = 225", {1, 1, 1, 88.0f, 225.0f}, -1, 1, 0.0},
      {"code 7, reading b = 48", {1, 1, 1, 48.0f, 195.0f}, -1, 1, 0.0},
      {"code 7, reading b = 48.01", {1, 1, 1, 48.01f, 195.0f}, 3, 2, -1.0},
      {"code 0", kNoState, -1, 1, 0.0},
      {"code 4", {1, 0, 0, 180.0f, 197.0f}, -1, 1, 0.0},
      {"code 1", {0, 0, 1, 180.0f, 197.0f}, -1, 1, 0.0},
      {"code 3 measuring 10 deg", {0, 1, 1, 106.0f, 184.0f}, -1, 1, 0.0},
      {"code 6 measuring 0 deg", {1, 1, 0, 180.0f, 197.0f}, -1, 1, 0.0},
      {"code 3, NaN reading", {0, 1, 1, nan, 197.0f}, -1, 1, 0.0},
      {"code 6, infinite reading", {1, 1, 0, 106.0f, std::numeric_limits<float>::infinity()}, -1, 1, 0.0},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.what);
    frames.clear();
    // Two equal LAC frames, so that a usable state is confirmed.
    put_slot(add_frame(0), 1, cs.slot);
    put_slot(add_frame(0), 1, cs.slot);
    run();
    EXPECT_EQ(gaclac, 0);
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(t->tilt.flag(1, i), cs.flag);
      if (cs.val == -1.0) {
        EXPECT_EQ(t->tilt.val(1, i), measured(cs.slot));
      } else {
        EXPECT_NEAR(t->tilt.val(1, i), cs.val, 1e-3);
      }
    }
    EXPECT_EQ(states(), std::vector<int>(2, cs.state));
    EXPECT_EQ(ranges(), (std::vector<Range>{{cs.state, 1, 2}}));
  }
}

// Moving slots in a row whose readings repeat, or share one of their two
// values with the slot before: every slot's angle is that of its own pair
// (a regression guard for reusing the conversion of repeated readings).
TEST_F(Navtlm, MovingSlotsTakeTheAngleOfTheirOwnReadings) {
  const Slot slots[] = {{1, 1, 1, 88.0f, 195.0f}, {1, 1, 1, 88.0f, 195.0f}, {1, 1, 1, 90.0f, 195.0f},
                        {1, 1, 1, 90.0f, 190.0f}, {1, 1, 1, 90.0f, 190.0f}, {1, 1, 1, 88.0f, 195.0f}};
  for (const Slot& s : slots) put_slot(add_frame(0), 1, s);
  run();
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(t->tilt.flag(1, i), 2) << "frame " << i;
    EXPECT_EQ(t->tilt.val(1, i), measured(slots[i - 1])) << "frame " << i;
  }
}

TEST_F(Navtlm, StateAngleToleranceIsQuarterDegreeInclusive) {
  const float t1 = measured(kStatic1);  // about 10.0008 deg
  struct Case { float offset; int state; } cases[] = {
      {0.25f, 1}, {-0.25f, 1}, {0.26f, -1}, {-0.26f, -1}};
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.offset);
    ctl.tilt_ang1 = t1 + cs.offset;
    const float diff = std::fabs(ctl.tilt_ang1 - t1);
    if (cs.state == 1) {
      ASSERT_EQ(diff, 0.25f);  // exact: t1 and tilt_ang1 share their binade
    } else {
      ASSERT_GT(diff, 0.255f);
    }
    frames.clear();
    lac_states({1, 1});
    run();
    EXPECT_EQ(states(), std::vector<int>(2, cs.state));
    EXPECT_EQ(t->tilt.flag(1, 1), cs.state == 1 ? 0 : 1);
    EXPECT_EQ(t->tilt.val(1, 1), cs.state == 1 ? ctl.tilt_ang1 : 0.0f);
  }
}

TEST_F(Navtlm, SlotsWithoutTiltTelemetryFollowTheMinorFrame) {
  // Every slot of every frame carries the static state 0; the slots that
  // the minor-frame cycle leaves without tilt telemetry are unusable.
  struct Case {
    int mframe_word;
    std::array<int, 5> flags;  // tilt.flag(1..5)
  } cases[] = {
      {0 * 128, {0, 0, 1, 0, 0}},
      {1 * 128, {0, 1, 0, 0, 1}},
      {1 * 128 + 127, {0, 1, 0, 0, 1}},  // low bits dropped: still minor frame 1
      {2 * 128, {1, 0, 0, 1, 0}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.mframe_word);
    frames.clear();
    nav_frame& f = add_frame(cs.mframe_word, 15);
    for (int j = 1; j <= 5; ++j) put_slot(f, j, kStatic0);
    run();
    EXPECT_EQ(gaclac, 1);
    EXPECT_EQ(st->nlines, 5);
    for (int j = 1; j <= 5; ++j) {
      EXPECT_EQ(t->tilt.flag(j, 1), cs.flags[j - 1]) << "slot " << j;
      EXPECT_EQ(t->tilt.val(j, 1), 0.0f);
    }
    EXPECT_EQ(states(), std::vector<int>(5, 0));  // gaps filled
  }
  // LAC: minor frame 2 carries no tilt, minor frames 0 and 1 do.
  frames.clear();
  put_slot(add_frame(2 * 128), 1, kStatic1);
  put_slot(add_frame(0 * 128), 1, kStatic1);
  put_slot(add_frame(1 * 128), 1, kStatic1);
  run();
  EXPECT_EQ(gaclac, 0);
  EXPECT_EQ(t->tilt.flag(1, 1), 1);
  EXPECT_EQ(t->tilt.val(1, 1), 0.0f);
  EXPECT_EQ(t->tilt.flag(1, 2), 0);
  EXPECT_EQ(t->tilt.flag(1, 3), 0);
  EXPECT_EQ(states(), (std::vector<int>{1, 1, 1}));
}

// Stale content, so that clearing is visible.
void fill_frame_garbage(tlm& t, int i) {
  for (int q = 1; q <= 3; ++q) t.att.val(q, i) = 99.0f;
  t.att.flag(i) = 7;
  for (int k = 1; k <= 5; ++k) {
    tlm_sensor& s = k <= 3 ? t.sunsen(k) : t.earthsen(k - 3);
    s.flag(i, 1) = s.flag(i, 2) = 7;
    s.val(1, i) = s.val(2, i) = s.dt(i) = 99.0f;
  }
}

void expect_frame_cleared(const tlm& t, int i) {
  for (int q = 1; q <= 3; ++q) EXPECT_EQ(t.att.val(q, i), 0.0f);
  EXPECT_EQ(t.att.flag(i), 1);
  for (int k = 1; k <= 5; ++k) {
    const tlm_sensor& s = k <= 3 ? t.sunsen(k) : t.earthsen(k - 3);
    EXPECT_EQ(s.flag(i, 1), 1) << "sensor " << k;
    EXPECT_EQ(s.flag(i, 2), 1) << "sensor " << k;
    EXPECT_EQ(s.val(1, i), 0.0f);
    EXPECT_EQ(s.val(2, i), 0.0f);
    EXPECT_EQ(s.dt(i), 0.0f);
  }
}

TEST_F(Navtlm, HostFlaggedFrameHasNoUsableData) {
  // GAC frames with minor frame 1 and every field plausible; frame 2 is
  // flagged by the host.
  for (int i = 1; i <= 3; ++i) {
    nav_frame& f = add_frame(128, 15);
    for (int j = 1; j <= 5; ++j) put_slot(f, j, kStatic2);
    put_r4(f, 40, 1.5f);
    put_i8(f, 176, 3);
    put_i32(f, 12, 5000);
    put_i32_be(f, 196, 4000);
  }
  put_i32(frames[1], 0, 1);
  fill_frame_garbage(*t, 2);
  run();
  for (int j = 1; j <= 5; ++j) {
    EXPECT_EQ(t->tilt.flag(j, 2), 1);
    EXPECT_EQ(t->tilt.val(j, 2), 0.0f);
  }
  expect_frame_cleared(*t, 2);
  EXPECT_EQ(t->att.flag(1), 0);
  EXPECT_EQ(t->att.val(1, 3), 1.5f);  // yaw of frame 3
  // Frame 2's lines were unknown and are filled from their neighbours.
  EXPECT_EQ(states(), std::vector<int>(15, 2));
}

TEST_F(Navtlm, PerFrameDataOfMinorFrameOne) {
  nav_frame& f = add_frame(128);
  put_r4(f, 40, -1.25f);  // acs_att: yaw, roll, pitch
  put_r4(f, 44, 0.5f);
  put_r4(f, 48, 2.75f);
  const float sun[3][2] = {{10.5f, -20.25f}, {30.0f, 40.0f}, {-50.5f, 60.125f}};
  const int8_t stat[3] = {3, 2, -3};  // only 3 is a valid sample
  for (int k = 1; k <= 3; ++k) {
    put_r4(f, 52 + 8 * (k - 1), sun[k - 1][0]);
    put_r4(f, 56 + 8 * (k - 1), sun[k - 1][1]);
    put_i8(f, 175 + k, stat[k - 1]);
  }
  put_r4(f, 76, 180.0f);  // earth_pw(1, 1): phase
  put_r4(f, 80, 20.5f);   // earth_pw(2, 1): width
  put_r4(f, 84, 180.5f);
  put_r4(f, 88, 21.75f);
  // Sample times (big-endian) against the frame time 50000 ms: sun 1..3,
  // earth 1..2.
  put_i32(f, 12, 50000);
  struct Case { int32_t msec; float dt; int flag; } cases[5] = {
      {50000, 0.0f, 0},  {40000, -10.0f, 0}, {50001, 0.001f, 1},
      {39999, -10.001f, 1}, {86400000 + 49500, -0.5f, 0}};  // taken as 49500 ms
  for (int k = 1; k <= 5; ++k) put_i32_be(f, 196 + 4 * (k - 1), cases[k - 1].msec);
  fill_frame_garbage(*t, 1);
  run();

  EXPECT_EQ(t->ntlm, 1);
  EXPECT_EQ(t->att.flag(1), 0);
  EXPECT_EQ(t->att.val(1, 1), -1.25f);
  EXPECT_EQ(t->att.val(2, 1), 0.5f);
  EXPECT_EQ(t->att.val(3, 1), 2.75f);
  for (int k = 1; k <= 3; ++k) {
    const tlm_sensor& s = t->sunsen(k);
    EXPECT_EQ(s.flag(1, 1), k == 1 ? 0 : 1) << "sun " << k;
    EXPECT_EQ(s.val(1, 1), sun[k - 1][0]);
    EXPECT_EQ(s.val(2, 1), sun[k - 1][1]);
  }
  const tlm_sensor& e1 = t->earthsen(1);
  const tlm_sensor& e2 = t->earthsen(2);
  EXPECT_EQ(e1.flag(1, 1), 0);
  EXPECT_EQ(e2.flag(1, 1), 0);
  EXPECT_EQ(e1.val(1, 1), 20.5f);   // width first
  EXPECT_EQ(e1.val(2, 1), 180.0f);  // 180 stays
  EXPECT_EQ(e2.val(1, 1), 21.75f);
  EXPECT_EQ(e2.val(2, 1), -179.5f);  // 180.5 - 360
  for (int k = 1; k <= 5; ++k) {
    const tlm_sensor& s = k <= 3 ? t->sunsen(k) : t->earthsen(k - 3);
    EXPECT_EQ(s.dt(1), cases[k - 1].dt) << "sensor " << k;
    EXPECT_EQ(s.flag(1, 2), cases[k - 1].flag) << "sensor " << k;
  }
}

TEST_F(Navtlm, SampleTimesOfAnyValueStayFinite) {
  // Extreme tags: the difference is formed in double, no overflow.
  nav_frame& f = add_frame(128);
  put_i32(f, 12, std::numeric_limits<int32_t>::min());
  put_i32_be(f, 196, std::numeric_limits<int32_t>::max());  // mod 86400000 = 73883647
  put_i32_be(f, 200, -86400000 - 1000);                     // mod keeps the sign: -1000
  run();
  EXPECT_EQ(t->sunsen(1).dt(1), static_cast<float>((73883647.0 + 2147483648.0) / 1000.0));
  EXPECT_EQ(t->sunsen(1).flag(1, 2), 1);
  EXPECT_EQ(t->sunsen(2).dt(1), static_cast<float>((-1000.0 + 2147483648.0) / 1000.0));
  EXPECT_EQ(t->sunsen(2).flag(1, 2), 1);
}

TEST_F(Navtlm, OtherMinorFramesHaveNoPerFrameData) {
  for (int mf : {0, 2}) {
    SCOPED_TRACE(mf);
    frames.clear();
    nav_frame& f = add_frame(mf * 128);
    put_r4(f, 40, 1.0f);
    put_i8(f, 176, 3);
    fill_frame_garbage(*t, 1);
    run();
    expect_frame_cleared(*t, 1);
  }
}

TEST_F(Navtlm, IsolatedStatesRejectedAndGapsFilled) {
  // States by LAC line; -1 writes an unusable code.
  struct Case {
    const char* what;
    std::vector<int> in, want;
    std::vector<Range> ranges;
  } cases[] = {
      {"lone moving state between 0 and 1", {0, 0, 3, 1, 1}, {0, 0, 1, 1, 1},
       {{0, 1, 2}, {1, 3, 5}}},
      {"leading, inner and trailing gaps", {-1, 2, 2, -1, -1, 0, 0, -1}, {2, 2, 2, 2, 2, 0, 0, 0},
       {{2, 1, 5}, {0, 6, 8}}},
      {"gap next to a moving tilt", {0, 0, -1, 3, 3, -1, -1, 1, 1}, {0, 0, 3, 3, 3, 3, 3, 1, 1},
       {{0, 1, 2}, {3, 3, 7}, {1, 8, 9}}},
      {"neighbours are usable lines across gaps", {1, -1, 2, -1, 1, -1, 1}, {1, 1, 1, 1, 1, 1, 1},
       {{1, 1, 7}}},
      {"first and last lines isolated", {0, 2, 2, 1}, {2, 2, 2, 2}, {{2, 1, 4}}},
      {"alternating states all rejected", {0, 1, 0, 1}, {-1, -1, -1, -1}, {{-1, 1, 4}}},
      {"a single usable line is lost", {-1, -1, 1, -1}, {-1, -1, -1, -1}, {{-1, 1, 4}}},
      {"no usable line", {-1, -1, -1}, {-1, -1, -1}, {{-1, 1, 3}}},
      {"one line", {1}, {-1}, {{-1, 1, 1}}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.what);
    frames.clear();
    lac_states(cs.in);
    run();
    EXPECT_EQ(states(), cs.want);
    EXPECT_EQ(ranges(), cs.ranges);
  }
}

TEST_F(Navtlm, RejectedLineFlaggedInItsFrameAndSlot) {
  // GAC. Frame 1 (minor frame 0, slot 3 without tilt): slots 1, 2 in state
  // 1, slot 4 moving (line 4, isolated), slot 5 in state 2. Frame 2 (minor
  // frame 1, slots 2 and 5 without tilt): slots 1, 3, 4 in state 2.
  nav_frame& f1 = add_frame(0, 15);
  put_slot(f1, 1, kStatic1);
  put_slot(f1, 2, kStatic1);
  put_slot(f1, 4, kMoving);
  put_slot(f1, 5, kStatic2);
  nav_frame& f2 = add_frame(128, 15);
  for (int j : {1, 3, 4}) put_slot(f2, j, kStatic2);
  run();
  EXPECT_EQ(gaclac, 1);
  EXPECT_EQ(t->ntlm, 2);
  const int want_flag[2][5] = {{0, 0, 1, 1, 0}, {0, 1, 0, 0, 1}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(t->tilt.flag(j, i), want_flag[i - 1][j - 1]) << i << " " << j;
  EXPECT_NEAR(t->tilt.val(4, 1), kMovingDeg, 1e-3);  // the angle stays, flagged
  // The gap between states 1 and 2 takes the higher code.
  EXPECT_EQ(states(), (std::vector<int>{1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(ranges(), (std::vector<Range>{{1, 1, 2}, {2, 3, 10}}));
}

TEST_F(Navtlm, AtMostTwentyRanges) {
  // Pairs of lines alternating between states 0 and 1: n pairs, n - 1 changes.
  auto pairs = [&](int n) {
    frames.clear();
    std::vector<int> s;
    for (int p = 0; p < n; ++p) s.insert(s.end(), 2, p % 2);
    lac_states(s);
  };
  {
    pairs(20);  // 19 changes
    MessageCapture cap;
    run();
    EXPECT_EQ(cap.text(), "");
    ASSERT_EQ(tb->ntlts, 20);
    EXPECT_EQ(ranges().back(), (Range{1, 39, 40}));
  }
  {
    pairs(25);  // 24 changes; the 20th is refused
    MessageCapture cap;
    run();
    EXPECT_EQ(cap.text(), "\n navtlm: Error: excessive tilt changes.\n\n");
    ASSERT_EQ(tb->ntlts, 20);
    EXPECT_EQ(ranges()[18], (Range{0, 37, 38}));
    EXPECT_EQ(ranges()[19], (Range{1, 39, 50}));  // runs to the end with its first state
    EXPECT_EQ(states().size(), 50u);
  }
  // The next scene starts from scratch.
  pairs(1);
  run();
  EXPECT_EQ(ranges(), (std::vector<Range>{{0, 1, 2}}));
  EXPECT_EQ(tb->range_flag[1], 0);
  EXPECT_EQ(tb->tilt_range[19][1], 0);
}

TEST_F(Navtlm, ScenesBeyondCapacityAreClamped) {
  // 3201 GAC frames: only 3200 (16000 lines) are converted. Frames 3200
  // and 3201 carry state 2, every other frame state 0.
  frames.reserve(3201);
  for (int i = 1; i <= 3201; ++i) {
    nav_frame& f = add_frame(0, 15);
    for (int j = 1; j <= 5; ++j) put_slot(f, j, i >= 3200 ? kStatic2 : kStatic0);
  }
  run();
  EXPECT_EQ(gaclac, 1);
  EXPECT_EQ(t->ntlm, 3200);
  EXPECT_EQ(st->nlines, 16000);
  EXPECT_EQ(st->tilt_flags(16000), 2);  // slot 5 of frame 3200
  EXPECT_EQ(ranges(), (std::vector<Range>{{0, 1, 15995}, {2, 15996, 16000}}));

  // LAC: 16001 frames, 16000 converted.
  frames.clear();
  for (int i = 1; i <= 16001; ++i) put_slot(add_frame(0), 1, kStatic1);
  run();
  EXPECT_EQ(t->ntlm, 16000);
  EXPECT_EQ(ranges(), (std::vector<Range>{{1, 1, 16000}}));
}

TEST_F(Navtlm, EmptySceneReadsNoFrame) {
  for (int n : {0, -5}) {
    gaclac = -9;
    tb->ntlts = 7;
    navtlm(nullptr, n, ctl, c, *st, gaclac, *t, *tb);
    EXPECT_EQ(gaclac, 0);
    EXPECT_EQ(t->ntlm, 0);
    EXPECT_EQ(st->nlines, 0);
    EXPECT_EQ(tb->ntlts, 0);
  }
}

}  // namespace
}  // namespace scannav::test
