// zelnav: whole scenes on the spacecraft-attitude path against a truth orbit
// computed in the test, the failure exits, refused and garbage input, the
// host's flags and the diagnostic files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/scene_builder.h"
#include "base/message.h"
#include "scannav/navigator.h"

namespace scannav::test {
namespace {

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

Vec row(const float* m, int i) { return {m[i], m[i + 3], m[i + 6]}; }
Vec vec(const float* v) { return {v[0], v[1], v[2]}; }

class Zelnav : public ::testing::Test {
 protected:
  // Runs frames (all of them unless n is given) through a fresh-per-test
  // navigator; returns the messages.
  static constexpr int kAllFrames = std::numeric_limits<int>::min();
  std::string run(const std::vector<nav_frame>& frames, const orbit_table& table, int n = kAllFrames) {
    MessageCapture capture;
    nav_.zelnav(qc_, ctl_, frames.data(), n == kAllFrames ? static_cast<int>(frames.size()) : n, table, out_.nlines,
                out_.blk.get(), *out_.tb, out_.xlon_node, out_.tnode_ms);
    return capture.text();
  }

  Navigator nav_;
  HostOutputs out_;
  navctl ctl_ = scene_ctl();
  navqc qc_ = scene_qc();
};

// The largest deviations of a scene's blocks from the truth.
struct SceneErrors {
  double pos = 0, nadir = 0, sun = 0, att = 0, smat = 0, orthonormal = 0, ellipse = 0;
  int flagged = 0;  // lines with any flag word set
};

// Distance along d from p to the ellipsoid x^2 + y^2 + z^2 / omfsq = re^2:
// the nearer root of the quadratic q2 t^2 + q1 t + q0 = 0.
double near_root(double q2, double q1, double q0) { return (-q1 - std::sqrt(q1 * q1 - 4 * q2 * q0)) / (2 * q2); }

SceneErrors compare(const SceneBuilder& s, const TruthOrbit& orbit, const HostOutputs& out) {
  SceneErrors e;
  for (int l = 1; l <= s.nlines(); ++l) {
    const navblk& b = out.line(l);
    Vec r, v;
    orbit.state(s.line_time(l), r, v);
    const Mat frame = orbital_frame(r, v);
    const Vec ang = s.attitude(l);
    const Mat want_smat = mul(attitude_matrix(ang), frame);  // identity alignment, no tilt
    e.pos = std::max(e.pos, norm(sub(vec(b.orb_pos), r)));
    e.nadir = std::max(e.nadir, norm(sub(vec(b.nadir), frame[0])));
    e.sun = std::max(e.sun, norm(sub(vec(b.sun_unit), almanac_sun(s.line_time(l)))));
    e.att = std::max(e.att, norm(sub(vec(b.att_ang), ang)));
    for (int i = 0; i < 3; ++i) {
      e.smat = std::max(e.smat, norm(sub(row(b.sensor_mat, i), want_smat[i])));
      for (int j = 0; j < 3; ++j)
        e.orthonormal = std::max(e.orthonormal, std::fabs(dot(row(b.sensor_mat, i), row(b.sensor_mat, j)) - (i == j)));
    }
    // Scan rays at three scan angles meet the ellipsoid where the block's
    // coefficients say (distances of about 700-1300 km).
    const Vec p = vec(b.orb_pos);
    for (double theta : {-50.0, 0.0, 30.0}) {
      const double A = std::cos(theta * kDeg), C = std::sin(theta * kDeg);
      const Vec d = {A * b.sensor_mat[0] + C * b.sensor_mat[2], A * b.sensor_mat[3] + C * b.sensor_mat[5],
                     A * b.sensor_mat[6] + C * b.sensor_mat[8]};
      const double t_coef = near_root(b.ell_coef[0] * A * A + b.ell_coef[1] * A * C + b.ell_coef[2] * C * C,
                                      b.ell_coef[3] * A + b.ell_coef[4] * C, b.ell_coef[5]);
      const double t_direct =
          near_root(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] / kOmfsq,
                    2 * (p[0] * d[0] + p[1] * d[1] + p[2] * d[2] / kOmfsq),
                    p[0] * p[0] + p[1] * p[1] + p[2] * p[2] / kOmfsq - kRe * kRe);
      e.ellipse = std::max(e.ellipse, std::fabs(t_coef - t_direct));
    }
    const bool any = b.flag_nav || b.flag_orb || b.flag_sun || b.flag_earth || b.flag_att || b.flag_time ||
                     b.flag_tilt || b.flag_qual;
    e.flagged += any ? 1 : 0;
  }
  return e;
}

TEST_F(Zelnav, WholeLacAndGacScenesAgainstTheTruthOrbit) {
  struct Case {
    const char* name;
    bool gac;
    int nframes;
    double t_node;  // s of the day, inside the scene
  } cases[] = {{"LAC", false, 300, 43225.0}, {"GAC", true, 60, 43300.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneBuilder s;
    s.gac = c.gac;
    s.nframes = c.nframes;
    TruthOrbit orbit;
    orbit.t_node = c.t_node;
    const auto table = make_table(orbit, 42900.0, 43800.0);
    out_.reset();
    const std::string msg = run(s.frames(), *table);

    ASSERT_EQ(out_.nlines, s.nlines());
    EXPECT_EQ(count(msg, " ZELNAV: using S/C provided attitude\n"), 1);
    EXPECT_EQ(count(msg, " zelnav: gaclac, ntim, nlines =\n"), 1);
    const SceneErrors e = compare(s, orbit, out_);
    EXPECT_LT(e.pos, 2e-3) << "km";      // cubic Hermite between minute entries, float storage
    EXPECT_LT(e.nadir, 1e-6);
    EXPECT_LT(e.sun, 2e-4);              // 0.01 degree, the accuracy of the almanac formula
    EXPECT_LT(e.att, 1e-6) << "degrees"; // the segment fit reproduces the linear profile
    EXPECT_LT(e.smat, 2e-6);
    EXPECT_LT(e.orthonormal, 2e-6);
    EXPECT_LT(e.ellipse, 5e-3) << "km";
    EXPECT_EQ(e.flagged, 0);
    for (int l = 1; l <= s.nlines(); ++l) ASSERT_EQ(out_.tb->tilt[l - 1], 0.0f) << l;
    EXPECT_EQ(out_.tb->ntlts, 1);
    EXPECT_EQ(out_.tb->tilt_range[0][0], 1);
    EXPECT_EQ(out_.tb->tilt_range[0][1], s.nlines());
    EXPECT_EQ(out_.line(SCANNAV_MAX_LINES + 1).orb_pos[0], kSentinel);

    // The descending node of the truth orbit, interpolated between lines.
    Vec r, v;
    orbit.state(c.t_node, r, v);
    EXPECT_NEAR(out_.xlon_node, std::atan2(r[1], r[0]) / kDeg, 1e-4);
    EXPECT_NEAR(out_.tnode_ms, 1000.0 * c.t_node, 1.0);
  }
}

// Expected state of every line after a failure exit: flag_nav and the exit's
// flag set, words 1-27, tilt and the node as the host left them.
void expect_failed_scene(const HostOutputs& out, int nlines, int32_t navblk::*flag) {
  ASSERT_EQ(out.nlines, nlines);
  for (int l = 1; l <= nlines; ++l) {
    const navblk& b = out.line(l);
    ASSERT_EQ(b.flag_nav, 1) << l;
    ASSERT_EQ(b.*flag, 1) << l;
    ASSERT_EQ(b.flag_sun, 0) << l;  // the frames' flags, copied
    ASSERT_EQ(b.orb_pos[0], kSentinel) << l;
    ASSERT_EQ(b.att_ang[2], kSentinel) << l;
    ASSERT_EQ(b.ell_coef[5], kSentinel) << l;
    ASSERT_EQ(out.tb->tilt[l - 1], kSentinel) << l;
  }
  EXPECT_EQ(out.xlon_node, kSentinel);
  EXPECT_EQ(out.tnode_ms, -777);
}

TEST_F(Zelnav, TimeFailureFlagsEveryLineWithoutHeader) {
  SceneBuilder s;
  s.gac = true;
  s.nframes = 20;
  std::vector<nav_frame> frames = s.frames();
  for (nav_frame& f : frames) put_i16(f, NAV_FRAME_TAG_YEAR, 1996);  // below yr_min
  const auto table = make_table(TruthOrbit{}, 42900.0, 43800.0);
  const std::string msg = run(frames, *table);
  EXPECT_EQ(msg, " PROCTIM: no unflagged tag year/day values found\n");
  expect_failed_scene(out_, 100, &navblk::flag_time);
  EXPECT_EQ(out_.tb->ntlts, 1);  // the tilt ranges are navtlm's and are set
}

TEST_F(Zelnav, OrbitFailureWhenFirstOrLastLineHasNoOrbit) {
  SceneBuilder s;  // LAC, 100 frames: lines at 43201.0 .. 43217.5 s
  struct Case {
    const char* name;
    double first, last;  // span of the orbit table, s of the day
    const char* message;
    const char* spans;  // the scene's and the table's (entries every 60 s from first), worked by hand
  } cases[] = {
      // Six lines (1/6 s apart) before the table: one line with their count.
      {"first line before the table", 43202.0, 43800.0, "Scan line times before available orbit data (6 times)\n",
       " ZELNAV: scene lines 2021 100 12:00:01.000 to 2021 100 12:00:17.500 UTC; orbit data 2021 100 "
       "12:00:02.000 to 2021 100 12:09:02.000 UTC\n"},
      {"last line after the table", 42900.0, 43210.0, "Scan line times after available orbit data\n",
       " ZELNAV: scene lines 2021 100 12:00:01.000 to 2021 100 12:00:17.500 UTC; orbit data 2021 100 "
       "11:55:00.000 to 2021 100 12:00:00.000 UTC\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto table = make_table(TruthOrbit{}, c.first, c.last);
    out_.reset();
    const std::string msg = run(s.frames(), *table);
    EXPECT_EQ(count(msg, " zelnav: gaclac, ntim, nlines =\n"), 1);  // the header comes first
    EXPECT_EQ(count(msg, c.message), 1) << msg;
    EXPECT_EQ(count(msg, c.spans), 1) << msg;
    EXPECT_EQ(count(msg, "ZELNAV:"), 1);  // the spans; no attitude stage
    expect_failed_scene(out_, 100, &navblk::flag_orb);
  }
}

// Regression: only the first and last lines decide the orbit exit, so a line
// inside the scene whose time falls before the table (a frame tag that jumps
// back) came out with a zero position and flag_nav = 0. The lines next to
// the ends (2 and nlines - 1) are inside the scene too: a check that stopped
// one line short of the end let line nlines - 1 through.
TEST_F(Zelnav, ALineWithoutOrbitInsideTheSceneIsFlaggedItself) {
  for (const int bad : {2, 50, 99}) {
    SCOPED_TRACE(bad);
    SceneBuilder s;  // LAC, 100 frames: lines at 43201.0 .. 43217.5 s
    std::vector<nav_frame> frames = s.frames();
    put_i32(frames[bad - 1], NAV_FRAME_TAG_MSEC, 43150000);  // the line at 43151 s
    const auto table = make_table(TruthOrbit{}, 43180.0, 43800.0);
    const std::string msg = run(frames, *table);
    EXPECT_EQ(count(msg, "Scan line times before available orbit data\n"), 1);
    ASSERT_EQ(out_.nlines, 100);
    for (int l = 1; l <= 100; ++l) {
      const navblk& b = out_.line(l);
      ASSERT_EQ(b.flag_orb, l == bad ? 1 : 0) << l;
      ASSERT_EQ(b.flag_nav, l == bad ? 1 : 0) << l;
    }
    EXPECT_EQ(out_.line(bad).orb_pos[0], 0.0f);
  }
}

TEST_F(Zelnav, FailedSpacecraftAttitudeNeverShowsAnEarlierScenesAngles) {
  const auto table = make_table(TruthOrbit{}, 42900.0, 43800.0);
  SceneBuilder good;
  good.att0 = {3.0, 2.0, 1.0};
  run(good.frames(), *table);
  ASSERT_EQ(out_.line(1).flag_att, 0);

  struct Case {
    const char* name;
    int nframes;
    float yaw;  // of every frame
    const char* message;
  } cases[] = {
      {"no frame within the limits", 100, 12.0f, " SC_ATT: no unflagged S/C based attitude values found\n"},
      // Three LAC frames: only frame 2 is a minor frame 1 with attitude.
      {"a single frame with attitude", 3, 3.0f,
       " SC_ATT: no consistent pairs of S/C based attitude were        found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneBuilder bad;
    bad.nframes = c.nframes;
    bad.att0 = {c.yaw, 2.0, 1.0};
    bad.att_per_line = {0, 0, 0};
    const std::string msg = run(bad.frames(), *table);
    EXPECT_EQ(count(msg, c.message), 1);
    ASSERT_EQ(out_.nlines, c.nframes);
    for (int l = 1; l <= c.nframes; ++l) {
      const navblk& b = out_.line(l);
      ASSERT_EQ(b.flag_att, 1) << l;
      ASSERT_EQ(b.flag_nav, 1) << l;
      ASSERT_EQ(b.flag_orb, 0) << l;
      for (float a : b.att_ang) ASSERT_EQ(a, 0.0f) << l;
      ASSERT_NEAR(norm(vec(b.sun_unit)), 1.0, 1e-6) << l;  // the rest of the block is filled
      ASSERT_NE(b.orb_pos[0], kSentinel) << l;
    }
  }
}

// The sensor path (attcmp; its results are tested on simulated sensor data
// in tests/attitude). These frames carry no sun sample: every line is
// flagged without sun.
TEST_F(Zelnav, SensorAttitudePathIsTaken) {
  ctl_.attsrc = 1;
  SceneBuilder s;
  const auto table = make_table(TruthOrbit{}, 42900.0, 43800.0);
  const std::string msg = run(s.frames(), *table);
  EXPECT_EQ(count(msg, " ZELNAV: determining attitude from sensor data\n"), 1);
  EXPECT_EQ(count(msg, " ZELNAV: using S/C provided attitude\n"), 0);
  for (int l = 1; l <= s.nlines(); ++l) {
    const navblk& b = out_.line(l);
    ASSERT_EQ(b.flag_sun, 1) << l;
    ASSERT_NE(b.orb_pos[0], kSentinel) << l;  // positions and node are still given
  }
  EXPECT_NEAR(out_.tnode_ms, 43225000.0, 50.0);  // extrapolated 8 s past the last line
}

TEST_F(Zelnav, RefusedFrameCounts) {
  const auto table = make_table(TruthOrbit{}, 42900.0, 43800.0);
  SceneBuilder s;
  s.nframes = 2;
  const std::vector<nav_frame> few = s.frames();
  for (int n : {0, -5}) {
    out_.reset();
    const std::string msg = run(few, *table, n);
    EXPECT_EQ(out_.nlines, 0) << n;
    EXPECT_EQ(count(msg, " ZELNAV: no frames in the scene, nframes ="), 1) << n;
    EXPECT_EQ(out_.line(1).flag_nav, -7) << n;  // nothing written
    EXPECT_EQ(out_.tb->ntlts, -7) << n;
  }

  // One frame more than a scene can hold, GAC and LAC. Frame 1 carries a
  // host flag in word 29, which its lines keep.
  for (bool gac : {true, false}) {
    SCOPED_TRACE(gac ? "GAC" : "LAC");
    SceneBuilder big;
    big.gac = gac;
    big.nframes = SCANNAV_MAX_LINES / big.nper() + 1;
    std::vector<nav_frame> frames = big.frames();
    put_i32(frames[0], NAV_FRAME_NAV_FLAGS(2), 1);
    out_.reset();
    const std::string msg = run(frames, *table);
    EXPECT_EQ(count(msg, " ZELNAV: scene of"), 1);
    EXPECT_EQ(count(msg, "lines exceeds the capacity of 16000 lines; not processed"), 1);
    ASSERT_EQ(out_.nlines, SCANNAV_MAX_LINES);
    for (int l = 1; l <= SCANNAV_MAX_LINES; ++l) {
      ASSERT_EQ(out_.line(l).flag_nav, 1) << l;
      ASSERT_EQ(out_.line(l).flag_time, 1) << l;
      ASSERT_EQ(out_.line(l).flag_orb, l <= big.nper() ? 1 : 0) << l;
    }
    EXPECT_EQ(out_.line(SCANNAV_MAX_LINES + 1).flag_nav, -7);  // past the host's capacity
    EXPECT_EQ(out_.tb->ntlts, -7);
  }
}

TEST_F(Zelnav, FramesOfRandomBytesGiveFlaggedLines) {
  const auto table = make_table(TruthOrbit{}, 42900.0, 43800.0);
  std::mt19937 rng(20240501);
  SceneBuilder s;
  s.nframes = 600;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::vector<nav_frame> frames = s.frames();
    for (nav_frame& f : frames) {
      for (uint8_t& byte : f.raw) byte = static_cast<uint8_t>(rng());
      // From round 3 on the time tags are good, so that the garbage reaches
      // every stage; the host's flags are clear throughout.
      if (round >= 3) {
        put_i16(f, NAV_FRAME_DTYPE, round == 3 ? SCANNAV_DTYPE_GAC : 0);
        put_i16(f, NAV_FRAME_TAG_YEAR, kYear);
        put_i16(f, NAV_FRAME_TAG_DAY, kDay);
        put_i32(f, NAV_FRAME_TAG_MSEC, s.tag_msec(static_cast<int>(&f - frames.data()) + 1));
      }
      for (int m = 1; m <= 8; ++m) put_i32(f, NAV_FRAME_NAV_FLAGS(m), 0);
    }
    if (round == 3) frames.resize(120);  // 600 GAC lines
    out_.reset();
    run(frames, *table);
    const int nper = nav_frame_dtype(&frames[0]) == SCANNAV_DTYPE_GAC ? 5 : 1;
    ASSERT_EQ(out_.nlines, static_cast<int>(frames.size()) * nper);
    for (int l = 1; l <= out_.nlines; ++l) {
      const navblk& b = out_.line(l);
      if (b.flag_nav != 0) continue;
      // A line that passes for navigated holds finite words and an attitude
      // within the limits.
      for (int w = 0; w < 3; ++w) ASSERT_TRUE(std::isfinite(b.orb_pos[w]) && std::isfinite(b.sun_unit[w])) << l;
      for (float a : b.att_ang) ASSERT_TRUE(a >= -10.0f && a <= 10.0f) << l;
      for (float c : b.ell_coef) ASSERT_TRUE(std::isfinite(c)) << l;
    }
    if (round < 3) {
      for (int l = 1; l <= out_.nlines; ++l) ASSERT_EQ(out_.line(l).flag_nav, 1) << l;
    }
    EXPECT_EQ(out_.line(out_.nlines + 1).flag_nav, -7);
  }
}

TEST_F(Zelnav, HostFlagsReachEveryLineOfTheirFrameAndTheNoticeOnce) {
  const auto table = make_table(TruthOrbit{}, 42900.0, 43800.0);
  SceneBuilder s;
  s.gac = true;
  s.nframes = 2;  // 10 lines
  std::vector<nav_frame> frames = s.frames();
  put_i32(frames[1], NAV_FRAME_FRMFL, 1);  // frame data unusable; its flags still count
  put_i32(frames[1], NAV_FRAME_NAV_FLAGS(1), 1);
  put_i32(frames[1], NAV_FRAME_NAV_FLAGS(3), 3);
  put_i32(frames[1], NAV_FRAME_NAV_FLAGS(8), 4);
  std::string msg = run(frames, *table);
  ASSERT_EQ(out_.nlines, 10);
  EXPECT_EQ(count(msg, " Navfail flag set in input data\n"), 1);
  for (int l = 1; l <= 10; ++l) {
    EXPECT_EQ(out_.line(l).flag_sun, l >= 6 ? 3 : 0) << l;
    EXPECT_EQ(out_.line(l).flag_qual, l >= 6 ? 4 : 0) << l;
  }
  msg = run(s.frames(), *table);
  EXPECT_EQ(count(msg, "Navfail"), 0);
}

// ---- Diagnostic files -----------------------------------------------------

class ZelnavFiles : public Zelnav {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("scannav_zelnav_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }
  static std::vector<std::string> lines(const char* name) {
    std::vector<std::string> v;
    std::ifstream in(name);
    for (std::string s; std::getline(in, s);) v.push_back(s);
    return v;
  }
  static bool exists(const char* name) { return std::filesystem::exists(name); }
  std::filesystem::path home_, dir_;
};

std::string format(const char* fmt, double a, double b = 0, double c = 0, double d = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
  return buf;
}

TEST_F(ZelnavFiles, LevelZeroWritesNoFile) {
  SceneBuilder s;
  s.nframes = 30;
  run(s.frames(), *make_table(TruthOrbit{}, 42900.0, 43800.0));
  ASSERT_EQ(out_.nlines, 30);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(ZelnavFiles, LevelOneWritesTheThreeFilesInTheirFormats) {
  ctl_.prtlvl = 1;
  SceneBuilder s;
  s.nframes = 30;
  run(s.frames(), *make_table(TruthOrbit{}, 42900.0, 43800.0));
  const int n = 30;

  const std::vector<std::string> z = lines("zelnav.out");
  ASSERT_EQ(z.size(), static_cast<size_t>(6 + n + 3 + n));
  EXPECT_EQ(z[0], " zelnav: gaclac, ntim, nlines =");
  EXPECT_EQ(z[1], "      0     30     30");
  EXPECT_EQ(z[2], "");
  EXPECT_EQ(z[3], "  reference time (year, day, sec)=");
  EXPECT_EQ(z[4], "   2021.0000    100.0000  43201.0000");
  EXPECT_EQ(z[5], "");
  for (int l = 1; l <= n; ++l) {
    // Two blanks, the line number in 7 columns, its time in 14 with 4 decimals.
    EXPECT_EQ(z[static_cast<size_t>(5 + l)], format("  %7.0f%14.4f", l, s.line_time(l) - s.line_time(1))) << l;
  }
  EXPECT_EQ(z[6 + n], "");
  EXPECT_EQ(z[7 + n], "");
  EXPECT_EQ(z[8 + n], " Fitted yaw, roll, pitch follows");
  for (int l = 1; l <= n; ++l) {
    // The flag in 7 columns, yaw, roll, pitch in 12 with 7 decimals.
    const std::string& t = z[static_cast<size_t>(8 + n + l)];
    ASSERT_EQ(t.size(), 43u) << l;
    EXPECT_EQ(t.substr(0, 7), "      0") << l;
    const Vec a = s.attitude(l);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(std::stod(t.substr(7 + 12 * c, 12)), a[c], 5e-7) << l;
  }

  const std::vector<std::string> nb = lines("navblk.out");
  ASSERT_EQ(nb.size(), static_cast<size_t>(n));
  for (int l = 1; l <= n; ++l) {
    // Two blanks, words 1-3 in 13 columns with 4 decimals, 10-12 with 7.
    const navblk& b = out_.line(l);
    EXPECT_EQ(nb[static_cast<size_t>(l - 1)],
              "  " + format("%13.4f%13.4f%13.4f", b.orb_pos[0], b.orb_pos[1], b.orb_pos[2]) +
                  format("%13.7f%13.7f%13.7f", b.att_ang[0], b.att_ang[1], b.att_ang[2]))
        << l;
  }

  const std::vector<std::string> tl = lines("tilt.out");
  ASSERT_EQ(tl.size(), static_cast<size_t>(n));
  for (int l = 1; l <= n; ++l) {
    // Free format: a blank before each value.
    int got_l = 0;
    float got_t = -1;
    ASSERT_EQ(std::sscanf(tl[static_cast<size_t>(l - 1)].c_str(), " %d %f", &got_l, &got_t), 2) << l;
    EXPECT_EQ(tl[static_cast<size_t>(l - 1)][0], ' ');
    EXPECT_EQ(got_l, l);
    EXPECT_EQ(got_t, 0.0f);
  }
}

TEST_F(ZelnavFiles, LevelOneWritesTheFilesAfterFailuresToo) {
  ctl_.prtlvl = 1;
  SceneBuilder s;
  s.nframes = 12;
  // Time failure: zelnav.out is created but gets no header; the other two
  // files show what the host's arrays held.
  std::vector<nav_frame> frames = s.frames();
  for (nav_frame& f : frames) put_i16(f, NAV_FRAME_TAG_DAY, 0);
  run(frames, *make_table(TruthOrbit{}, 42900.0, 43800.0));
  ASSERT_TRUE(exists("zelnav.out"));
  EXPECT_TRUE(lines("zelnav.out").empty());
  const std::vector<std::string> nb = lines("navblk.out");
  ASSERT_EQ(nb.size(), 12u);
  EXPECT_EQ(nb[0], "  " + format("%13.4f%13.4f%13.4f", kSentinel, kSentinel, kSentinel) +
                       format("%13.7f%13.7f%13.7f", kSentinel, kSentinel, kSentinel));
  EXPECT_EQ(lines("tilt.out").size(), 12u);

  // Orbit failure: header and line times, no fitted attitude.
  out_.reset();
  run(s.frames(), *make_table(TruthOrbit{}, 43300.0, 43800.0));
  const std::vector<std::string> z = lines("zelnav.out");
  EXPECT_EQ(z.size(), 6u + 12u);
  EXPECT_EQ(lines("navblk.out").size(), 12u);
  EXPECT_EQ(lines("tilt.out").size(), 12u);
}

TEST_F(ZelnavFiles, AFileThatCannotBeOpenedIsReportedAndSkipped) {
  ctl_.prtlvl = 1;
  std::filesystem::create_directory("zelnav.out");  // a directory cannot be opened for writing
  SceneBuilder s;
  s.nframes = 12;
  const std::string msg = run(s.frames(), *make_table(TruthOrbit{}, 42900.0, 43800.0));
  EXPECT_EQ(count(msg, " ZELNAV: unable to open the file zelnav.out\n"), 1);
  EXPECT_EQ(out_.nlines, 12);
  EXPECT_EQ(out_.line(12).flag_nav, 0);
  EXPECT_EQ(lines("navblk.out").size(), 12u);
  EXPECT_EQ(lines("tilt.out").size(), 12u);
}

}  // namespace
}  // namespace scannav::test
