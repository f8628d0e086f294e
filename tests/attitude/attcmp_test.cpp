// attcmp: forward and backward filter passes merged by their variances, the
// quality flags, lines without orbit, the tilt flags, the diagnostic files.
// Scenes are simulated from known attitudes (attitude_scene.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "src/attitude/attitude.h"
#include "tests/support/attitude_scene.h"

namespace scannav::test {
namespace {

// Pitch 0.2 degrees before the middle of the scene and 0.5 after, no yaw or
// roll.
Attitude pitch_step(double t) { return Attitude{0.0, 0.0, t < 166.0 ? 0.2 : 0.5}; }

// Frames 36..65 of a 100-frame GAC scene report nothing. The fits end at
// the last measurement before the gap (frame 35, line 171) and start again
// at the first after it (frame 66, line 326): lines 172..325 have no sun
// and no nadir measurement. The forward pass carries pitch 0.2 into the
// gap unchanged and the backward pass pitch 0.5; both variances grow by
// q = (4/6 s)^2 4e-9 rad^2 per line, so the merged pitch is linear across
// the gap, with the mean of the two at its middle, and the merged variance
// V = F B / (F + B) is a parabola.
TEST(Attcmp, PassesAreMergedByTheirVariancesAcrossAGap) {
  SceneDirectory dir;
  SceneSetup setup;
  setup.truth = pitch_step;
  setup.gap_first = 36;
  setup.gap_last = 65;
  AttitudeScene s(setup);
  MessageCapture cap;
  s.run();
  constexpr int kBefore = 171, kAfter = 326;
  for (int l = 1; l <= s.nlines; ++l) {
    const navblk& b = s.blk[l - 1];
    const bool unmeasured = (l > kBefore && l < kAfter) || l > 496;  // and the last frame's lines 2..5
    EXPECT_EQ(b.flag_sun, unmeasured ? 1 : 0) << "line " << l;
    EXPECT_EQ(b.flag_earth, unmeasured ? 1 : 0) << "line " << l;
  }
  // Away from the gap both sides follow their truth.
  EXPECT_LT(attitude_error(s, 1, 100).worst, 0.01);
  EXPECT_LT(attitude_error(s, 401, s.nlines).worst, 0.01);

  auto pitch = [&](int l) { return double{s.blk[l - 1].att_ang[2]}; };
  const int mid = (kBefore + kAfter) / 2;  // lines mid and mid + 1 straddle the middle
  EXPECT_NEAR(0.5 * (pitch(mid) + pitch(mid + 1)), 0.35, 0.005);
  // Each end of the gap leans towards the estimate of its own side.
  const int l1 = kBefore + 1, l2 = kAfter - 1;
  EXPECT_GT(pitch(l1), 0.2);
  EXPECT_LT(pitch(l2), 0.5);
  EXPECT_GT(pitch(l2) - pitch(l1), 0.15);
  for (int l = l1; l <= l2; ++l) {
    const double line = pitch(l1) + (pitch(l2) - pitch(l1)) * (l - l1) / (l2 - l1);
    EXPECT_NEAR(pitch(l), line, 1e-4) << "line " << l;
    EXPECT_NEAR(s.blk[l - 1].att_ang[0], 0.0, 0.01) << "line " << l;
  }

  // V(m) = (P + m q)(P + (S - m) q) / (2 P + S q), m lines after kBefore,
  // S = kAfter - kBefore: P from the middle, then V a quarter in.
  const double q = (4.0 / 6.0) * (4.0 / 6.0) * 4e-9;
  const double S = kAfter - kBefore;
  auto var = [&](int l) { return double{s.storage().covpass1(3, l)}; };
  const double vmid = 0.5 * (var(mid) + var(mid + 1));
  const double p = 2 * vmid - 0.5 * S * q;
  ASSERT_GT(p, 0.0);
  const int l4 = kBefore + 39;
  const double m = 39;
  EXPECT_NEAR(var(l4), (p + m * q) * (p + (S - m) * q) / (2 * p + S * q), 0.01 * var(l4));
}

// Quality: yaw beyond 6 degrees, or a yaw variance of 1e-6 rad^2 or more,
// sets flag_att and flag_qual.
TEST(Attcmp, YawBeyondSixDegreesFlagsTheLine) {
  SceneDirectory dir;
  SceneSetup setup;
  // Yaw 6.18 at the start falling to 5.78 at the end, crossing 6 mid-scene.
  setup.truth = turning_profile(6.2, 4.47, 0.3, 0.0);
  AttitudeScene s(setup);
  MessageCapture cap;
  s.run();
  int above = 0, below = 0;
  for (int l = 1; l <= s.nlines; ++l) {
    const double yaw = s.truth(l).yaw;
    const navblk& b = s.blk[l - 1];
    EXPECT_EQ(b.flag_att, b.flag_qual) << "line " << l;
    if (yaw > 6.01) {
      ++above;
      EXPECT_EQ(b.flag_att, 1) << "line " << l << " yaw " << yaw;
    } else if (yaw < 5.99) {
      ++below;
      EXPECT_EQ(b.flag_att, 0) << "line " << l << " yaw " << yaw;
    }
  }
  EXPECT_GT(above, 100);
  EXPECT_GT(below, 100);
}

struct PoorScene {
  const char* name;
  int gaclac, nframes;
  bool sun, earth;
};

// Without the sun, yaw is not observed and its variance stays near the 1
// rad^2 of the fresh filter; without any sensor, and in a one-line scene
// (too short for the sensor fits), the attitude is the fresh filter's zero.
TEST(Attcmp, LargeYawVarianceFlagsEveryLine) {
  const PoorScene cases[] = {{"nadir only", 1, 40, false, true},
                             {"no sensor", 1, 40, false, false},
                             {"one line", 0, 1, true, true}};
  for (const PoorScene& c : cases) {
    SCOPED_TRACE(c.name);
    SceneDirectory dir;
    SceneSetup setup;
    setup.gaclac = c.gaclac;
    setup.nframes = c.nframes;
    setup.sun = c.sun;
    setup.earth = c.earth;
    AttitudeScene s(setup);
    for (navblk& b : s.blk) b.att_ang[0] = b.att_ang[1] = b.att_ang[2] = 9.0f;
    MessageCapture cap;
    s.run();
    for (int l = 1; l <= s.nlines; ++l) {
      const navblk& b = s.blk[l - 1];
      EXPECT_EQ(b.flag_att, 1) << "line " << l;
      EXPECT_EQ(b.flag_qual, 1) << "line " << l;
      EXPECT_GE(s.storage().covpass1(1, l), 1e-6f) << "line " << l;
      EXPECT_EQ(b.flag_sun, c.sun && c.nframes > 1 ? 0 : 1) << "line " << l;
      if (!c.sun && !c.earth) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.att_ang[k], 0.0f, 1e-6f) << "line " << l;
      }
    }
  }
}

// Lines 2400 s apart without any sensor report: the process model's
// rotation over 2400 s (k = 0.00106 x 2400 = 2.5) multiplies the variance
// by about 1 + k^2 = 7.5 a line, and after some 45 lines the single-
// precision covariance overflows; the merged attitude is then NaN (inf /
// inf), and so are the sensor matrix and ellipse. Such a line must not pass as navigated: it used to keep flag_nav
// 0 with only flag_att and flag_qual set.
TEST(Attcmp, LineWithoutFiniteAttitudeIsFlaggedAsFailed) {
  SceneDirectory dir;
  SceneSetup setup;
  setup.nframes = 40;
  setup.sun = false;
  setup.earth = false;
  AttitudeScene s(setup);
  for (int l = 1; l <= s.nlines; ++l) s.time[static_cast<size_t>(l - 1)] = 2400.0 * (l - 1);
  MessageCapture cap;
  s.run();
  int garbage = 0;
  for (int l = 1; l <= s.nlines; ++l) {
    const navblk& b = s.blk[l - 1];
    bool finite = true;
    auto check = [&](const float* w, int n) {
      finite = finite && std::all_of(w, w + n, [](float x) { return std::isfinite(x); });
    };
    check(b.nadir, 3);
    check(b.sun_unit, 3);
    check(b.att_ang, 3);
    check(b.sensor_mat, 9);
    check(b.ell_coef, 6);
    if (finite) continue;
    ++garbage;
    EXPECT_EQ(b.flag_nav, 1) << "line " << l;
    EXPECT_EQ(b.flag_att, 1) << "line " << l;
  }
  EXPECT_GT(garbage, 0) << "the gap no longer overflows the filter: make it longer";
}

// Lines without orbit are not estimated: they keep the attitude they came
// with and are not judged, while the filter runs on across them; their sun
// vector, nadir axis, sensor matrix and ellipse are still formed.
TEST(Attcmp, LinesWithoutOrbitAreSkipped) {
  SceneDirectory dir;
  AttitudeScene s(SceneSetup{});
  const int skipped[] = {1, 200, 201, 202, 350};
  for (int l : skipped) {
    navblk& b = s.blk[l - 1];
    b.flag_orb = 1;
    b.att_ang[0] = 20.0f;
    b.att_ang[1] = -20.0f;
    b.att_ang[2] = 30.0f;
  }
  MessageCapture cap;
  s.run();
  EXPECT_LT(attitude_error(s, 2, 199).worst, 0.01);
  EXPECT_LT(attitude_error(s, 203, 349).worst, 0.01);
  EXPECT_LT(attitude_error(s, 351, s.nlines).worst, 0.01);
  float smat[9], coef[6];
  for (int l : skipped) {
    SCOPED_TRACE(l);
    const navblk& b = s.blk[l - 1];
    EXPECT_EQ(b.att_ang[0], 20.0f);
    EXPECT_EQ(b.att_ang[1], -20.0f);
    EXPECT_EQ(b.att_ang[2], 30.0f);
    EXPECT_EQ(b.flag_att, 0);
    EXPECT_EQ(b.flag_qual, 0);
    EXPECT_EQ(b.flag_nav, 0);
    const Vec sun = s.sun_ef(l);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(b.sun_unit[j], sun[j], 1e-7);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(b.nadir[j - 1], s.attxfm[9 * (l - 1) + 3 * (j - 1)]);
    ellxfm(&s.attxfm[9 * (l - 1)], b.att_ang, s.tiltpr[l - 1], &s.pos[3 * (l - 1)], s.ctl, s.constants(), smat,
           coef);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(b.sensor_mat[k], smat[k]);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(b.ell_coef[k], coef[k]);
  }
}

// flag_tilt takes the tilt flag of the line; tilt flag 1 (no usable tilt)
// sets flag_nav, 2 (moving) flag_qual. Flags the host set stay set.
TEST(Attcmp, TiltFlagsGoIntoTheBlocks) {
  struct Case {
    const char* name;
    bool usable;  // tilt telemetry usable: 0 degrees, moving to 5 over frames 41..50, then 5
  };
  for (const Case c : {Case{"tilt change", true}, Case{"no tilt", false}}) {
    SCOPED_TRACE(c.name);
    SceneDirectory dir;
    AttitudeScene s(SceneSetup{});
    tlm& t = s.telemetry();
    for (int i = 1; i <= t.ntlm; ++i) {
      for (int j = 1; j <= kSlots; ++j) {
        const int l = (i - 1) * kSlots + j;
        const double x = (l - 201) / 50.0;  // 0..1 over frames 41..50
        t.tilt.flag(j, i) = !c.usable ? 1 : (i >= 41 && i <= 50 ? 2 : 0);
        t.tilt.val(j, i) = !c.usable ? 0.0f : static_cast<float>(5.0 * std::clamp(x, 0.0, 1.0));
      }
    }
    for (navblk& b : s.blk) b.flag_tilt = 7;
    s.blk[9].flag_nav = 1;  // host flags on a line
    s.blk[9].flag_qual = 1;
    MessageCapture cap;
    s.run();
    int seen[3] = {0, 0, 0};
    for (int l = 1; l <= s.nlines; ++l) {
      const navblk& b = s.blk[l - 1];
      const int32_t fl = s.tiltfl[l - 1];
      ASSERT_TRUE(fl >= 0 && fl <= 2) << "line " << l;
      ++seen[fl];
      EXPECT_EQ(b.flag_tilt, fl) << "line " << l;
      EXPECT_EQ(b.flag_nav, fl == 1 || l == 10 ? 1 : 0) << "line " << l;
      EXPECT_EQ(b.flag_qual, fl == 2 || l == 10 ? 1 : 0) << "line " << l;
    }
    if (c.usable) {
      EXPECT_GT(seen[0], 0);
      EXPECT_GT(seen[2], 0);
      EXPECT_EQ(s.tiltpr[0], 0.0f);
      EXPECT_EQ(s.tiltpr[s.nlines - 1], 5.0f);
    } else {
      EXPECT_EQ(seen[1], s.nlines);
    }
  }
}

struct BodyLine {
  std::string text;
  double v[3];
  int flag;
};

std::vector<BodyLine> read_body_file(const char* name) {
  std::vector<BodyLine> out;
  std::ifstream in(name);
  std::string line;
  while (std::getline(in, line)) {
    BodyLine b{line, {0, 0, 0}, -1};
    std::istringstream(line) >> b.v[0] >> b.v[1] >> b.v[2] >> b.flag;
    out.push_back(b);
  }
  return out;
}

// prtlvl 2: sun_bod.out holds the measured sun and nad_bod.out the measured
// nadir of every line (two blanks, 3F12.7, I7), against the true
// directions in body coordinates; the last frame's lines 2..5 have no
// measurement. Scanner 1 is silent in frames 10..30: scanner 2 alone still
// measures the nadir there.
TEST(Attcmp, DiagnosticFilesHoldTheMeasuredDirections) {
  SceneDirectory dir;
  AttitudeScene s(SceneSetup{});
  s.ctl.prtlvl = 2;
  for (int i = 10; i <= 30; ++i) s.telemetry().earthsen(1).flag(i, 1) = s.telemetry().earthsen(1).flag(i, 2) = 1;
  MessageCapture cap;
  s.run();
  const std::vector<BodyLine> sun = read_body_file("sun_bod.out");
  const std::vector<BodyLine> nad = read_body_file("nad_bod.out");
  ASSERT_EQ(sun.size(), static_cast<size_t>(s.nlines));
  ASSERT_EQ(nad.size(), static_cast<size_t>(s.nlines));
  for (int l = 1; l <= s.nlines; ++l) {
    SCOPED_TRACE(l);
    const BodyLine& a = sun[l - 1];
    const BodyLine& b = nad[l - 1];
    EXPECT_EQ(a.text.size(), 45u);
    EXPECT_EQ(b.text.size(), 45u);
    EXPECT_EQ(a.text.substr(0, 2), "  ");
    const int want = l > 496 ? 1 : 0;
    EXPECT_EQ(a.flag, want);
    EXPECT_EQ(b.flag, want);
    EXPECT_EQ(s.blk[l - 1].flag_earth, want);
    if (want == 1) continue;
    const Vec ts = s.true_sun_body(l);
    const Vec tn = s.true_nadir_body(l);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(a.v[k], ts[k], 2e-6);
      EXPECT_NEAR(b.v[k], tn[k], 2e-4);  // 0.01 degree
    }
  }
}

TEST(Attcmp, DiagnosticFilesOnlyAboveLevelOneAndEmptyForAnEmptyScene) {
  {
    SceneDirectory dir;
    AttitudeScene s(SceneSetup{.nframes = 20});
    s.ctl.prtlvl = 1;
    MessageCapture cap;
    s.run();
    EXPECT_FALSE(std::filesystem::exists("sun_bod.out"));
    EXPECT_FALSE(std::filesystem::exists("nad_bod.out"));
  }
  SceneDirectory dir;
  SceneSetup setup;
  setup.nframes = 0;
  AttitudeScene s(setup);
  s.ctl.prtlvl = 2;
  for (const char* name : {"sun_bod.out", "nad_bod.out"}) {
    std::ofstream(name) << "left from an earlier scene\n";
  }
  MessageCapture cap;
  s.run();
  for (const char* name : {"sun_bod.out", "nad_bod.out"}) {
    ASSERT_TRUE(std::filesystem::exists(name)) << name;
    EXPECT_EQ(std::filesystem::file_size(name), 0u) << name;
  }
  EXPECT_EQ(s.blk[0].flag_att, 0);
  EXPECT_EQ(s.blk[0].flag_qual, 0);
}

// A diagnostic file that cannot be created (here a directory stands in its
// way) is reported; the other file and the navigation are unaffected.
TEST(Attcmp, DiagnosticFileThatCannotBeCreatedIsReported) {
  SceneDirectory dir;
  AttitudeScene s(SceneSetup{.nframes = 20});
  s.ctl.prtlvl = 2;
  std::filesystem::create_directory("sun_bod.out");
  MessageCapture cap;
  s.run();
  EXPECT_NE(cap.text().find(" ATTCMP: cannot create sun_bod.out\n"), std::string::npos) << cap.text();
  EXPECT_EQ(read_body_file("nad_bod.out").size(), static_cast<size_t>(s.nlines));
  EXPECT_LT(attitude_error(s, 1, s.nlines).worst, 0.01);
}

// A scene over the line capacity is refused: message, every line of the
// capacity flagged, no tilt.
TEST(Attcmp, SceneBeyondCapacityIsRefused) {
  auto ws = std::make_unique<Workspace>();
  std::vector<navblk> blk(kMaxLines, navblk{});
  std::vector<float> tiltpr(kMaxLines, 3.0f);
  std::vector<int32_t> tiltfl(kMaxLines, 0);
  std::vector<float> vec3(3 * kMaxLines, 0.0f), mat(9 * kMaxLines, 0.0f);
  std::vector<double> time(kMaxLines, 0.0);
  const double timref[3] = {2021, 172, 0};
  navctl ctl{};
  navqc qc{};
  attcmp_pieces w{ws->attitude, ws->sun_sensors, ws->earth_sensors, ws->tilt_fit,
                  ws->smoothing, ws->attdet,     ws->calcom,        ws->constants, ws->earth};
  MessageCapture cap;
  attcmp(kMaxLines + 1, 1, ws->telemetry, vec3.data(), vec3.data(), timref, time.data(), ctl, qc, mat.data(),
         blk.data(), tiltpr.data(), tiltfl.data(), w);
  EXPECT_EQ(cap.text(), "ATTCMP: scan lines beyond capacity, nlines = 16001\n");
  for (int l = 1; l <= kMaxLines; l += 1999) {
    EXPECT_EQ(blk[l - 1].flag_nav, 1);
    EXPECT_EQ(blk[l - 1].flag_att, 1);
    EXPECT_EQ(tiltfl[l - 1], 1);
    EXPECT_EQ(tiltpr[l - 1], 0.0f);
  }
}

}  // namespace
}  // namespace scannav::test
