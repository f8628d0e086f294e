// Scan-line times from frame time tags, and the clock-shift table.
//
// Expected line times are worked by hand from the tags: nominal spacing 1/6 s
// (LAC) or 2/3 s (GAC) from the earlier good frame. Day numbers of the shift
// table boundaries: 1 January 2000 is Julian day 2451545, the days of year
// come from the month lengths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/message.h"
#include "tests/support/frame_builder.h"
#include "src/time/time.h"

namespace scannav::test {
namespace {

// nav_frame byte offsets of the fields read here.
constexpr int kDtype = 6;     // int16, 15 = GAC
constexpr int kTagYear = 8;   // int16
constexpr int kTagDay = 10;   // int16
constexpr int kTagMsec = 12;  // int32
constexpr int16_t kGac = 15;
constexpr double kUnset = -999.0;   // sentinel of outputs not to be written
constexpr double kLac = 1.0 / 6.0;  // line spacing, s
constexpr double kGacStep = 2.0 / 3.0;
constexpr double kTol = 1e-9;       // s

struct Tag {
  int16_t year, day;
  int32_t msec;
};

nav_frame frame(const Tag& t, int16_t dtype = 0) {
  nav_frame f;
  std::memset(&f, 0, sizeof f);
  put_i16(f, kDtype, dtype);
  put_i16(f, kTagYear, t.year);
  put_i16(f, kTagDay, t.day);
  put_i32(f, kTagMsec, t.msec);
  return f;
}

std::vector<nav_frame> frames(const std::vector<Tag>& tags, int16_t dtype = 0) {
  std::vector<nav_frame> v;
  for (const Tag& t : tags) v.push_back(frame(t, dtype));
  return v;
}

class Proctim2 : public ::testing::Test {
 protected:
  void SetUp() override {
    qc.yr_min = 1990;
    qc.yr_max = 2030;
  }
  void run(const std::vector<nav_frame>& f) { run(f.data(), static_cast<int>(f.size())); }
  void run(const nav_frame* f, int n) {
    MessageCapture cap;
    proctim2(f, n, qc, *st, time.data(), timref, nlines, status);
    out = cap.text();
  }
  void expect_times(const std::vector<double>& want) {
    for (std::size_t l = 0; l < want.size(); ++l) EXPECT_NEAR(time[l], want[l], kTol) << "line " << l + 1;
  }

  navqc qc{};
  std::unique_ptr<proctim2_storage> st = std::make_unique<proctim2_storage>();
  std::vector<double> time = std::vector<double>(SCANNAV_MAX_LINES + 8, kUnset);
  double timref[3] = {kUnset, kUnset, kUnset};
  int nlines = -7, status = 7;
  std::string out;
};

TEST_F(Proctim2, LacAllTagsGood) {
  run(frames({{2005, 40, 1000000}, {2005, 40, 1000167}, {2005, 40, 1000333}, {2005, 40, 1000500}}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(nlines, 4);
  EXPECT_EQ(st->gaclac, 0);
  EXPECT_EQ(st->nper, 1);
  expect_times({0.0, 0.167, 0.333, 0.5});
  EXPECT_EQ(timref[0], 2005.0);
  EXPECT_EQ(timref[1], 40.0);
  EXPECT_EQ(timref[2], 1001.0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(time[4], kUnset);  // nothing past nlines
}

TEST_F(Proctim2, GacLinesFollowTheEarlierFrameAndTheModeComesFromFrameOne) {
  // Tags 3.4 s and 3.2 s apart: lines 2-5 of a frame are at 2/3 s steps from
  // its own tag, not interpolated toward the next one; the last frame's four
  // trailing lines are laid out the same way. Frame 2 says LAC; frame 1 rules.
  std::vector<nav_frame> f = frames({{2005, 40, 500000}, {2005, 40, 503400}, {2005, 40, 506600}}, kGac);
  put_i16(f[1], kDtype, 0);
  run(f);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(nlines, 15);
  EXPECT_EQ(st->gaclac, 1);
  EXPECT_EQ(st->nper, 5);
  std::vector<double> want;
  for (double t : {0.0, 3.4, 6.6})
    for (int j = 0; j < 5; ++j) want.push_back(t + j * kGacStep);
  expect_times(want);
  EXPECT_EQ(timref[2], 501.0);
  EXPECT_EQ(time[15], kUnset);
}

TEST_F(Proctim2, LacGapsAreLaidOutFromTheNearestGoodFrame) {
  // Frames 1-2 and 5 and 7 have seconds outside [0, 86400]; frame 4 is 1 s
  // late. Lines 1-2 run back from frame 3 at 1/6 s, line 5 forward from frame
  // 4, line 7 forward from frame 6, whatever the bad tags say.
  run(frames({{2005, 40, -1},
              {2005, 40, 86400001},
              {2005, 40, 100},
              {2005, 40, 1100},
              {2005, 40, -5},
              {2005, 40, 1400},
              {2005, 40, 0x7fffffff}}));
  EXPECT_EQ(status, 0);
  // Absolute: 0.1 - 2/6, 0.1 - 1/6, 0.1, 1.1, 1.1 + 1/6, 1.4, 1.4 + 1/6.
  const double t1 = 0.1 - 2 * kLac;
  expect_times({0.0, kLac, 2 * kLac, 1.1 - t1, 1.1 + kLac - t1, 1.4 - t1, 1.4 + kLac - t1});
  EXPECT_NEAR(timref[2], t1 + 1.0, kTol);
  EXPECT_EQ(timref[1], 40.0);
}

TEST_F(Proctim2, GacGapOverwritesTheFlaggedFrameAndLeadingGapMayStartBeforeMidnight) {
  // Frame 1 bad: its 5 lines run back from frame 2 (at 0.1 s) by 2/3 s, so
  // line 1 is 3.2333 s before midnight and timref(3) stays negative. Frame 3
  // bad: its lines continue frame 2's at 2/3 s.
  run(frames({{2005, 40, 90000000}, {2005, 40, 100}, {2005, 40, -5000}, {2005, 40, 6800}}, kGac));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(nlines, 20);
  std::vector<double> want;
  for (int l = 1; l <= 15; ++l) want.push_back((l - 1) * kGacStep);  // frames 1-3: one run
  for (int j = 0; j < 5; ++j) want.push_back(6.8 - (0.1 - 10.0 / 3.0) + j * kGacStep);
  expect_times(want);
  EXPECT_NEAR(timref[2], 0.1 - 10.0 / 3.0 + 1.0, kTol);
  EXPECT_EQ(timref[1], 40.0);
}

TEST_F(Proctim2, MidnightCrossing) {
  // The reference frame is the first good-date frame whose date matches the
  // next one. Before the crossing it keeps its day; at or after the crossing
  // the day steps back (line times count from the earlier midnight), across
  // the year end in a leap and a common year. Frame 2 of the first scene has
  // bad seconds: the crossing is seen between frames 1 and 3.
  struct Case {
    const char* what;
    std::vector<Tag> tags;
    std::vector<double> want;  // relative line times
    double year, day, sec;
  } cases[] = {
      {"reference before crossing",
       {{2005, 100, 86399800}, {2005, 100, -1}, {2005, 101, 0}, {2005, 101, 100}},
       {0.0, kLac, 0.2, 0.3}, 2005, 100, 86400.8},
      {"reference after crossing",
       {{2005, 100, 86399900}, {2005, 101, 0}, {2005, 101, 100}, {2005, 101, 200}},
       {0.0, 0.1, 0.2, 0.3}, 2005, 100, 86400.9},
      {"leap year end",
       {{2004, 366, 86399900}, {2005, 1, 0}, {2005, 1, 100}},
       {0.0, 0.1, 0.2}, 2004, 366, 86400.9},
      {"common year end",
       {{2005, 365, 86399900}, {2006, 1, 0}, {2006, 1, 100}},
       {0.0, 0.1, 0.2}, 2005, 365, 86400.9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run(frames(c.tags));
    EXPECT_EQ(status, 0);
    expect_times(c.want);
    EXPECT_EQ(timref[0], c.year);
    EXPECT_EQ(timref[1], c.day);
    EXPECT_NEAR(timref[2], c.sec, kTol);
  }
  // The storage carries over: a following scene without a crossing keeps
  // its own reference day.
  run(frames({{2005, 200, 500}, {2005, 200, 600}, {2005, 200, 700}}));
  EXPECT_EQ(st->crossframe, 0);
  EXPECT_EQ(timref[1], 200.0);
  EXPECT_NEAR(timref[2], 1.5, kTol);
}

TEST_F(Proctim2, TagChecksIncludeTheirBounds) {
  qc.yr_min = 2000;
  qc.yr_max = 2010;
  struct Case { Tag tag; int flag, flagsec; } cases[] = {
      {{2005, 100, 0}, 0, 0},         {{2005, 100, 86400000}, 0, 0},  // 86400 s included
      {{2005, 100, 86400001}, 0, 1},  {{2005, 100, -1}, 0, 1},
      {{2005, 366, 500}, 0, 0},       // day 366 accepted in a common year
      {{2005, 0, 500}, 1, 0},         {{2005, 367, 500}, 1, 0},
      {{2000, 1, 500}, 0, 0},         {{2010, 1, 500}, 0, 0},
      {{1999, 1, 500}, 1, 0},         {{2011, 1, 500}, 1, 0},
      {{-32768, -32768, INT32_MIN}, 1, 1}};
  std::vector<Tag> tags;
  for (const auto& c : cases) tags.push_back(c.tag);
  run(frames(tags));
  for (std::size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(st->flag(static_cast<int>(i) + 1), cases[i].flag) << "frame " << i + 1;
    EXPECT_EQ(st->flagsec(static_cast<int>(i) + 1), cases[i].flagsec) << "frame " << i + 1;
  }
  EXPECT_EQ(st->timtag(2), 86400.0);
}

TEST_F(Proctim2, GarbageTagsAreFlaggedAndBridged) {
  // Extreme tag values: frames 1, 2 bad throughout; frame 4 has good seconds
  // and a nonsense date (used only for the crossing test, which it fails).
  run(frames({{-32768, -32768, INT32_MIN},
              {32767, 32767, INT32_MAX},
              {2005, 10, 1000000},
              {-32768, 32767, 1000100},
              {2005, 10, 1000200},
              {2005, 10, 1000300}}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(st->daycross, 0);
  const double t1 = 1000.0 - 2 * kLac;
  expect_times({0.0, kLac, 2 * kLac, 1000.1 - t1, 1000.2 - t1, 1000.3 - t1});
  EXPECT_EQ(timref[1], 10.0);
  EXPECT_NEAR(timref[2], t1 + 1.0, kTol);
}

TEST_F(Proctim2, FailuresPrintTheirMessageAndLeaveTheDocumentedState) {
  struct Case {
    const char* message;
    std::vector<Tag> tags;
    bool time_set;  // absolute seconds of day
  } cases[] = {
      {" PROCTIM: no unflagged tag second values found\n",
       {{2005, 40, -1}, {2005, 40, 86400001}}, false},
      {" PROCTIM: no consistent pairs of tag seconds were        found\n",
       {{2005, 40, -1}, {2005, 40, 700}, {2005, 40, 86400001}}, false},
      {" PROCTIM: no consistent pairs of tag seconds were        found\n",
       {{2005, 40, 700}}, false},
      {" PROCTIM: no unflagged tag year/day values found\n",
       {{1980, 40, 700}, {2005, 0, 800}, {2005, 367, 900}}, true},
      // Frames 1 and 2 share a date but frame 1's seconds are bad; frames 2
      // and 3 have different dates (two days apart: no crossing).
      {" PROCTIM: unable to find a good year/ day sequence in the segment\n",
       {{2005, 40, -1}, {2005, 40, 800}, {2005, 42, 900}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::fill(time.begin(), time.end(), kUnset);
    std::fill(timref, timref + 3, kUnset);
    run(frames(c.tags));
    EXPECT_EQ(status, -1);
    EXPECT_EQ(out, c.message);
    EXPECT_EQ(nlines, static_cast<int>(c.tags.size()));
    if (c.time_set) {
      EXPECT_NEAR(time[1], c.tags[1].msec / 1000.0, kTol);
      EXPECT_NEAR(time[2], c.tags[2].msec / 1000.0, kTol);
    } else {
      EXPECT_EQ(time[0], kUnset);
    }
    EXPECT_EQ(timref[0], kUnset);
    EXPECT_EQ(timref[2], kUnset);
  }
}

TEST_F(Proctim2, ScenesWithoutFramesOrBeyondCapacityAreRefused) {
  const std::vector<nav_frame> lac(SCANNAV_MAX_LINES + 1, frame({2005, 40, 1000}));
  const std::vector<nav_frame> gac(SCANNAV_MAX_LINES / 5 + 1, frame({2005, 40, 1000}, kGac));
  struct Case { const nav_frame* f; int n, nlines; const char* message; } cases[] = {
      {lac.data(), 0, 0, " PROCTIM: no frames to process, ntim = 0\n"},
      {lac.data(), -3, 0, " PROCTIM: no frames to process, ntim = -3\n"},
      {lac.data(), 16001, 16000,
       " PROCTIM: scene of 16001 lines exceeds the capacity of 16000 lines; not processed\n"},
      {gac.data(), 3201, 16000,
       " PROCTIM: scene of 16005 lines exceeds the capacity of 16000 lines; not processed\n"},
  };
  st->gaclac = 42;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    run(c.f, c.n);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(nlines, c.nlines);
    EXPECT_EQ(out, c.message);
    for (double t : time) ASSERT_EQ(t, kUnset);
    EXPECT_EQ(timref[2], kUnset);
    EXPECT_EQ(st->gaclac, 42);  // working storage untouched
  }
}

TEST_F(Proctim2, FullGacSceneFillsEveryLine) {
  // 3200 GAC frames 10/3 s apart: line 16000 is slot 5 of frame 3200.
  std::vector<nav_frame> f;
  for (int i = 0; i < 3200; ++i) f.push_back(frame({2005, 40, 1000000 + (i * 10000) / 3}, kGac));
  run(f);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(nlines, 16000);
  EXPECT_NEAR(time[15999], (3199 * 10000) / 3 / 1000.0 + 4 * kGacStep, kTol);
  EXPECT_EQ(time[16000], kUnset);
}

TEST_F(Proctim2, ReferenceTimeGetsTheClockShift) {
  // 2006-03-12 (day 71) after 17:51: shift -2 s on the reference seconds only.
  run(frames({{2006, 71, 64300000}, {2006, 71, 64300500}}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(timref[2], 64301.0 - 2.0);
  expect_times({0.0, 0.5});
  EXPECT_EQ(out, " Time shift applied  -2\n");
}

TEST(Checkshift, TableRowsAndTheirExclusiveBoundaries) {
  // (year, day of year, seconds of day) at each interval's ends, one second
  // inside them, and between rows. Row 5 grows 0.41 s per day from 2010-02-27.
  struct Case { double year, day, sec, shift; } cases[] = {
      {1998, 181, 60480, 0}, {1998, 181, 60481, 8}, {1998, 182, 56159, 8}, {1998, 182, 56160, 0},
      {2002, 269, 54000, 0}, {2002, 269, 54001, 8}, {2002, 271, 10799, 8}, {2002, 271, 10800, 0},
      {2006, 71, 64260, 0},  {2006, 71, 64261, -2}, {2006, 73, 6479, -2},  {2006, 73, 6480, 0},
      {2006, 249, 73440, 0}, {2006, 249, 73441, -3}, {2006, 250, 17279, -3}, {2006, 250, 17280, 0},
      {2005, 100, 43200, 0},
      {2010, 58, 0, 0},
      {2010, 68, 43200, 10.5 * 0.41},
      {2010, 88, 69119, (30.8 - 1.0 / 86400.0) * 0.41},
      {2010, 88, 69120, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << " " << c.day << " " << c.sec);
    double timref[3] = {c.year, c.day, c.sec};
    MessageCapture cap;
    checkshift(timref);
    // Day numbers near 2.45e6 resolve about 4e-5 s; constant shifts are exact.
    EXPECT_NEAR(timref[2], c.sec + c.shift, 1e-4);
    EXPECT_EQ(timref[0], c.year);
    EXPECT_EQ(timref[1], c.day);
    if (c.shift == 0) {
      EXPECT_EQ(cap.text(), "");
      EXPECT_EQ(timref[2], c.sec);
    } else {
      EXPECT_EQ(cap.text().rfind(" Time shift applied  ", 0), 0u) << cap.text();
    }
  }
}

TEST(Checkshift, MessageCarriesTheShift) {
  struct Case { double day, sec; const char* line; } cases[] = {
      {71, 64300, " Time shift applied  -2\n"}, {249, 80000, " Time shift applied  -3\n"}};
  for (const auto& c : cases) {
    double timref[3] = {2006, c.day, c.sec};
    MessageCapture cap;
    checkshift(timref);
    EXPECT_EQ(cap.text(), c.line);
  }
}

}  // namespace
}  // namespace scannav::test
