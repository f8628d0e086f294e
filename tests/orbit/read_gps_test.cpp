// GPS solutions from the frames: screening, the time window, repeats, the
// magnitude limits, midnight crossings and the capacity of the arrays.
//
// Times are worked by hand: 2004 day 100 is 9 April (31 + 29 + 31 = 91 days
// before April); 2004 day 366 is 31 December; a frame at msec m has time
// m / 1000 s, a GPS fix at h:m:s + fsec has 3600 h + 60 m + s + fsec s, plus
// 86400 s per day after the reference date.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/message.h"
#include "src/orbit/orbit_determination.h"
#include "tests/support/frame_builder.h"

namespace scannav::test {
namespace {

// nav_frame byte offsets of the fields read by read_gps.
constexpr int kFrmfl = 0;        // int32
constexpr int kMframeWord = 4;   // int16, / 128 = minor frame
constexpr int kTagYear = 8;      // int16
constexpr int kTagDay = 10;      // int16
constexpr int kTagMsec = 12;     // int32
constexpr int kGpsPos = 16;      // 3 x real 4
constexpr int kGpsVel = 28;      // 3 x real 4
constexpr int kGpsFsec = 96;     // real 4
constexpr int kGpsNsv = 187;     // int8
constexpr int kGpsYear = 189;    // int16 big-endian
constexpr int kGpsMonth = 191;   // int8, then day, hour, minute, second
constexpr int16_t kMframe1 = 128;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct Fix {
  double t;            // GPS time, s of the GPS day (whole seconds + fsec)
  int8_t nsv = 6;
  float pos[3] = {7080.0f, 0.0f, 0.0f};
  float vel[3] = {0.0f, 1.0f, 7.4f};
  int16_t year = 2004;
  int8_t month = 4, day = 9;
};

struct Frame {
  int32_t msec;        // tag milliseconds of day
  Fix fix;
  int16_t tag_day = 100;
  int16_t tag_year = 2004;
  int32_t frmfl = 0;
  int16_t mframe_word = kMframe1;
};

nav_frame build(const Frame& fr) {
  nav_frame f;
  std::memset(&f, 0, sizeof f);
  put_i32(f, kFrmfl, fr.frmfl);
  put_i16(f, kMframeWord, fr.mframe_word);
  put_i16(f, kTagYear, fr.tag_year);
  put_i16(f, kTagDay, fr.tag_day);
  put_i32(f, kTagMsec, fr.msec);
  for (int c = 0; c < 3; ++c) {
    put_r4(f, kGpsPos + 4 * c, fr.fix.pos[c]);
    put_r4(f, kGpsVel + 4 * c, fr.fix.vel[c]);
  }
  const double whole = std::floor(fr.fix.t);
  const int s = static_cast<int>(whole);
  put_r4(f, kGpsFsec, std::isfinite(fr.fix.t) ? static_cast<float>(fr.fix.t - whole) : static_cast<float>(kNan));
  put_i8(f, kGpsNsv, fr.fix.nsv);
  put_i16_be(f, kGpsYear, fr.fix.year);
  put_i8(f, kGpsMonth, fr.fix.month);
  put_i8(f, kGpsMonth + 1, fr.fix.day);
  put_i8(f, kGpsMonth + 2, static_cast<int8_t>(std::isfinite(fr.fix.t) ? s / 3600 : 0));
  put_i8(f, kGpsMonth + 3, static_cast<int8_t>(std::isfinite(fr.fix.t) ? s / 60 % 60 : 0));
  put_i8(f, kGpsMonth + 4, static_cast<int8_t>(std::isfinite(fr.fix.t) ? s % 60 : 0));
  return f;
}

std::vector<nav_frame> build_all(const std::vector<Frame>& frames) {
  std::vector<nav_frame> f;
  for (const Frame& fr : frames) f.push_back(build(fr));
  return f;
}

// read_gps over frames with arrays of capacity cap.
struct GpsRun {
  explicit GpsRun(const std::vector<Frame>& frames, int cap = kMaxGpsVectors, double scale = 1.0)
      : GpsRun(build_all(frames), cap, scale) {}
  GpsRun(const std::vector<nav_frame>& f, int cap, double scale)
      : vectors(6 * static_cast<std::size_t>(cap), kNan), counts(static_cast<std::size_t>(cap), -1),
        times(static_cast<std::size_t>(cap), kNan) {
    const double pmaglm[2] = {7070.0, 7110.0};
    MessageCapture capture;
    read_gps(f.data(), static_cast<int>(f.size()), scale, pmaglm, View2<double>(vectors.data(), 6, cap),
             View1<int32_t>(counts.data(), cap), year, day, View1<double>(times.data(), cap), start, end, n);
    out = capture.text();
  }
  std::vector<double> kept_times() const { return std::vector<double>(times.begin(), times.begin() + n); }

  std::vector<double> vectors;
  std::vector<int32_t> counts;
  std::vector<double> times;
  int32_t year = -1, day = -1;
  double start = kNan, end = kNan;
  int n = -1;
  std::string out;
};

constexpr int32_t k10h = 36000000;  // 10:00:00.000 in ms

TEST(ReadGps, FirstSolutionWindowIsTenSecondsBeforeTheSpanToJustBeforeItsEnd) {
  // 10 s before frame 1's time: accepted, and the span starts there.
  GpsRun at_slack({{k10h, {35990.0}}, {k10h + 1000, {36000.5}}});
  EXPECT_EQ(at_slack.kept_times(), (std::vector<double>{35990.0, 36000.5}));
  EXPECT_EQ(at_slack.start, 35990.0);
  EXPECT_EQ(at_slack.end, 36001.0);

  // 10.001 s before: dropped silently; the next frame's solution is the first.
  GpsRun beyond({{k10h, {35989.999}}, {k10h + 1000, {36000.5}}});
  EXPECT_EQ(beyond.kept_times(), (std::vector<double>{36000.5}));
  EXPECT_EQ(beyond.start, 36000.0);
  EXPECT_EQ(beyond.out.find("Invalid date"), std::string::npos);

  // Equal to the latest frame time: not a first solution, but accepted later.
  GpsRun at_end({{k10h, {36000.0}}, {k10h + 1000, {36001.0}}, {k10h + 2000, {36001.5}}, {k10h + 3000, {36003.0}}});
  EXPECT_EQ(at_end.kept_times(), (std::vector<double>{36001.5, 36003.0}));
}

TEST(ReadGps, ScreensFlagsMinorFramesTrackingCountsAndRepeats) {
  Fix three{36001.25};
  three.nsv = 3;
  Fix four{36002.25};
  four.nsv = 4;
  GpsRun r({{k10h, {35999.0}},
         {k10h + 1000, {36000.25}, 100, 2004, 1},             // frmfl set
         {k10h + 1500, {36000.5}, 100, 2004, 0, 0},           // minor frame 0
         {k10h + 1700, {36000.75}, 100, 2004, 0, 2 * kMframe1},  // minor frame 2
         {k10h + 2000, three},                                 // 3 satellites: never
         {k10h + 3000, four},                                  // 4: used
         {k10h + 4000, four},                                  // the same solution again
         {k10h + 5000, {36004.5}, 100, 2004, 0, kMframe1 + 127}});  // word 255: minor frame 1
  EXPECT_EQ(r.kept_times(), (std::vector<double>{35999.0, 36002.25, 36004.5}));
  EXPECT_EQ(r.counts[1], 4);

  // A 3-satellite solution is not a first solution either.
  Fix first_three{35999.0};
  first_three.nsv = 3;
  GpsRun r1({{k10h, first_three}, {k10h + 1000, {36000.5}}});
  EXPECT_EQ(r1.kept_times(), (std::vector<double>{36000.5}));
}

TEST(ReadGps, StoresScaledPositionsAndKeepsMagnitudesOnTheLimits) {
  const auto fix = [](double t, float x, float y, float z) {
    Fix f{t};
    f.pos[0] = x;
    f.pos[1] = y;
    f.pos[2] = z;
    return f;
  };
  // scale 2: 3535 -> 7070 (lowest limit), 3555 -> 7110 (highest), the
  // 3-4-5 triangle (2121, 2828, 0) -> |(4242, 5656, 0)| = 7070.
  GpsRun r({{k10h, fix(35999.0, 3534.5f, 0, 0)},   // 7069 km: withdrawn in the search
         {k10h + 1000, fix(36000.0, 3535.0f, 0, 0)},
         {k10h + 2000, fix(36001.0, 0, 3555.0f, 0)},
         {k10h + 3000, fix(36002.0, 0, 0, 3555.5f)},  // 7111 km: withdrawn
         {k10h + 4000, fix(36003.0, 2121.0f, 2828.0f, 0)}},
        kMaxGpsVectors, 2.0);
  ASSERT_EQ(r.n, 3);
  EXPECT_EQ(r.kept_times(), (std::vector<double>{36000.0, 36001.0, 36003.0}));
  EXPECT_EQ(r.start, 35999.0);  // moved back by the withdrawn first entry
  const double want[3][6] = {{7070, 0, 0, 0, 1, 7.4f}, {0, 7110, 0, 0, 1, 7.4f}, {4242, 5656, 0, 0, 1, 7.4f}};
  for (int e = 0; e < 3; ++e) {
    for (int c = 0; c < 6; ++c) EXPECT_EQ(r.vectors[6 * e + c], want[e][c]) << "entry " << e + 1 << " component " << c + 1;
  }
}

TEST(ReadGps, ReportsSolutionsOutsideTheSpanAfterTheFirst) {
  Fix next_day{36002.0};
  next_day.day = 10;
  Fix early{35990.0};  // before start (36000): reported in the second phase
  GpsRun r({{k10h, {35999.5}}, {k10h + 1000, early}, {k10h + 2000, next_day}, {k10h + 3000, {36002.5}}});
  EXPECT_EQ(r.kept_times(), (std::vector<double>{35999.5, 36002.5}));
  EXPECT_EQ(r.out,
            " READ_GPS:  Invalid date 2004 4 9 record 2\n"
            " READ_GPS:  Invalid date 2004 4 10 record 3\n"
            " READ_GPS: 2  valid GPS vectors\n"
            " starting at  2004 100 35999.5\n"
            " ending   at  2004 100 36003\n");
}

TEST(ReadGps, TimesRunOnFromTheFirstDateAcrossMidnight) {
  // 2004 day 366 23:59:58 to 2005 day 1 00:00:03; the reference date stays
  // 2004/366 and later times exceed 86400.
  Fix before{86397.5};
  before.month = 12;
  before.day = 31;
  Fix after{1.5};
  after.year = 2005;
  after.month = 1;
  after.day = 1;
  Fix later = after;
  later.t = 2.5;
  GpsRun r({{86398000, before, 366},
         {2000, after, 1, 2005},
         {3000, later, 1, 2005}});
  EXPECT_EQ(r.year, 2004);
  EXPECT_EQ(r.day, 366);
  EXPECT_EQ(r.kept_times(), (std::vector<double>{86397.5, 86401.5, 86402.5}));
  EXPECT_EQ(r.start, 86397.5);
  EXPECT_EQ(r.end, 86403.0);
}

TEST(ReadGps, CorruptTagsDoNotWidenTheSpan) {
  // Regression: every frame's tag widened the span, so one corrupt tag (a
  // negative millisecond count, a day past its end, day 0) moved the data
  // start by hours and the element lookup lost the pass.
  Frame negative{-771000, {36000.5}};
  Frame past_day{90000000, {36000.625}};
  Frame day_zero{k10h + 2000, {36000.75}};
  day_zero.tag_day = 0;
  GpsRun r({{k10h + 1000, {36000.25}}, negative, past_day, day_zero, {k10h + 4000, {36003.875}}});
  EXPECT_EQ(r.start, 36000.25);
  EXPECT_EQ(r.end, 36004.0);
  EXPECT_EQ(r.kept_times(), (std::vector<double>{36000.25, 36000.5, 36000.625, 36000.75, 36003.875}));
}

TEST(ReadGps, GpsYearIsBigEndian) {
  // The year 2000 as bytes 7 and 208 (0x07D0) at bytes 189 and 190; read
  // the other way round it would be no date near the frames.
  Fix f1{35999.0}, f2{36000.5};
  for (Fix* f : {&f1, &f2}) f->month = f->day = 1;
  std::vector<nav_frame> f = build_all({{k10h, f1, 1, 2000}, {k10h + 1000, f2, 1, 2000}});
  for (nav_frame& fr : f) {
    fr.raw[189] = 7;
    fr.raw[190] = 208;
  }
  GpsRun r(f, kMaxGpsVectors, 1.0);
  EXPECT_EQ(r.kept_times(), (std::vector<double>{35999.0, 36000.5}));
}

TEST(ReadGps, DropsNonFiniteValues) {
  Fix nan_pos{36000.5};
  nan_pos.pos[1] = std::numeric_limits<float>::quiet_NaN();
  Fix inf_vel{36001.5};
  inf_vel.vel[2] = std::numeric_limits<float>::infinity();
  Fix nan_time{kNan};
  GpsRun r({{k10h, {35999.0}}, {k10h + 1000, nan_pos}, {k10h + 2000, inf_vel}, {k10h + 3000, nan_time},
         {k10h + 4000, {36003.5}}});
  EXPECT_EQ(r.kept_times(), (std::vector<double>{35999.0, 36003.5}));
  EXPECT_NE(r.out.find(" READ_GPS:  Invalid date 2004 4 9 record 4\n"), std::string::npos);

  // In the search a non-finite value is skipped silently as well.
  Fix first_nan = nan_pos;
  first_nan.t = 35999.5;
  GpsRun first({{k10h, first_nan}, {k10h + 1000, {36000.5}}});
  EXPECT_EQ(first.kept_times(), (std::vector<double>{36000.5}));
}

TEST(ReadGps, StopsStoringAtTheCapacityButWidensTheSpan) {
  std::vector<Frame> frames;
  for (int i = 0; i < 5; ++i) frames.push_back({k10h + 1000 * i, {35999.5 + i}});
  frames.push_back({k10h + 9000, {36007.0}, 100, 2004, 1});  // no usable data, later tag
  GpsRun r(frames, 3);
  EXPECT_EQ(r.kept_times(), (std::vector<double>{35999.5, 36000.5, 36001.5}));
  EXPECT_EQ(r.end, 36009.0);
  EXPECT_NE(r.out.find(" READ_GPS:  GPS vector capacity of 3 reached at record 4; later vectors not used\n"),
            std::string::npos);
  EXPECT_EQ(r.out.find("capacity", r.out.find("capacity") + 1), std::string::npos);  // reported once
}

TEST(ReadGps, NoUsableSolutionOrNoFrames) {
  GpsRun none({{k10h, {36005.0}}, {k10h + 1000, {36006.0}}});  // always ahead of the frames
  EXPECT_EQ(none.n, 0);
  EXPECT_EQ(none.out, " READ_GPS: 0  valid GPS vectors\n starting at  2004 100 36000\n ending   at  2004 100 36001\n");

  GpsRun empty({});
  EXPECT_EQ(empty.n, 0);
  EXPECT_EQ(empty.start, 0.0);
  EXPECT_EQ(empty.end, 0.0);
}

}  // namespace
}  // namespace scannav::test
