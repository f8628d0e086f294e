// tiltcomp: tilt angle and flag per line from tilt telemetry built directly in tlm. Line l is
// at 0.5 (l - 1) s unless a case says otherwise. Smoothed values are checked on data that lie
// on a straight line or a cubic in time through the static angles, which the running cubic
// fit reproduces; rates and limits are worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/message.h"
#include "src/tilt/tilt.h"

namespace scannav::test {
namespace {

constexpr int32_t S = 0, U = 1, M = 2;  // static, unusable, moving
const char kSetupMessage[] = " Error in setup of runfit3t: # fit points must be > 3\n";

struct Scene {
  std::vector<int32_t> flag;  // per line, as the telemetry reports it
  std::vector<float> val;
  std::vector<double> time;
  int gaclac = 0;
  explicit Scene(int n)
      : flag(static_cast<size_t>(n), U),
        val(static_cast<size_t>(n), 0.0f),
        time(static_cast<size_t>(n)) {
    for (int l = 1; l <= n; ++l) time[static_cast<size_t>(l - 1)] = 0.5 * (l - 1);
  }
  Scene(const std::vector<int32_t>& f, float angle) : Scene(static_cast<int>(f.size())) {
    flag = f;
    for (size_t i = 0; i < f.size(); ++i) val[i] = f[i] == U ? 0.0f : angle;
  }
  int n() const { return static_cast<int>(flag.size()); }
  void set(int l, int32_t f, float v) {
    flag[static_cast<size_t>(l - 1)] = f;
    val[static_cast<size_t>(l - 1)] = v;
  }
};

struct Tilt {
  std::vector<float> pr;
  std::vector<int32_t> fl;
  std::string text;
  float angle(int l) const { return pr[static_cast<size_t>(l - 1)]; }
  int32_t flag(int l) const { return fl[static_cast<size_t>(l - 1)]; }
};

// Runs tiltcomp on the scene's lines, spread over frames of 5 slots (GAC) or 1 (LAC); the
// output arrays hold exactly nlines entries.
Tilt determine(const Scene& sc, int nlines = -1) {
  static const auto telemetry = std::make_unique<tlm>();
  static const auto work = std::make_unique<tiltcomp_storage>();
  static const auto fit = std::make_unique<runfit3t_storage>();
  if (nlines < 0) nlines = sc.n();
  const int nper = sc.gaclac == 1 ? 5 : 1;
  *telemetry = tlm{};
  telemetry->ntlm = (sc.n() + nper - 1) / nper;
  for (int l = 1; l <= sc.n(); ++l) {
    telemetry->tilt.flag((l - 1) % nper + 1, (l - 1) / nper + 1) =
        sc.flag[static_cast<size_t>(l - 1)];
    telemetry->tilt.val((l - 1) % nper + 1, (l - 1) / nper + 1) =
        sc.val[static_cast<size_t>(l - 1)];
  }
  const double timref[3] = {2024.0, 100.0, 0.0};
  const navqc qc{};
  Tilt r{std::vector<float>(static_cast<size_t>(nlines), -99.0f),
         std::vector<int32_t>(static_cast<size_t>(nlines), 9), ""};
  MessageCapture capture;
  tiltcomp(nlines, *telemetry, timref, sc.time.data(), sc.gaclac, qc, r.pr.data(), r.fl.data(),
           *work, *fit);
  r.text = capture.text();
  return r;
}

std::string repeat(const char* line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

// Unusable lines before, between and after static lines of one angle take that angle with
// flag 0 (head copy, first gap, a middle gap, the last gap, after the last static line), also
// with only two static lines in the scene. In GAC the lines fill the slots of the frames in
// order; slots past the last line are not lines and must not be written. gaclac 2 is LAC.
TEST(Tiltcomp, UnusableLinesTakeTheAngleOfTheStaticStretch) {
  struct Case {
    std::vector<int32_t> flags;
    int nlines;
  } cases[] = {
      {{U, U, S, U, S, U, S, S, S, U, S, U, U, S, S}, 13},
      {{U, S, U, U, S, U, U, U, U, S}, 6},
  };
  for (const auto& c : cases) {
    for (int gaclac : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(c.nlines) + " lines, gaclac " + std::to_string(gaclac));
      Scene sc(c.flags, 2.5f);
      for (size_t i = static_cast<size_t>(c.nlines); i < c.flags.size(); ++i) sc.val[i] = 9.0f;
      sc.gaclac = gaclac;
      const Tilt r = determine(sc, c.nlines);
      EXPECT_EQ(r.text, "");
      for (int l = 1; l <= c.nlines; ++l) {
        EXPECT_EQ(r.flag(l), 0) << "line " << l;
        EXPECT_EQ(r.angle(l), 2.5f) << "line " << l;
      }
    }
  }
}

TEST(Tiltcomp, AllStaticSceneKeepsItsAnglesAndReportsTheShortHeadAndTailFits) {
  const Tilt r = determine(Scene({S, S, S, S, S, S}, -1.5f));
  EXPECT_EQ(r.text, repeat(kSetupMessage, 2));
  for (int l = 1; l <= 6; ++l) {
    EXPECT_EQ(r.flag(l), 0);
    EXPECT_EQ(r.angle(l), -1.5f);
  }
}

// Moving lines before the first and after the last static line (lines 7-9 at angle a) lie on
// c(t) = a + k (t - 3)(t - 3.5)(t - 4), which passes through the static lines: the head fit
// (lines 1-9) and the tail fit (7-14) reproduce it. Values beyond 20 degrees are limited.
TEST(Tiltcomp, MovingLinesAtHeadAndTailTakeTheFit) {
  struct Case {
    int gaclac;
    float a;
    double k;
  } cases[] = {{0, 2.0f, 0.1}, {1, 2.0f, 0.1}, {0, 19.0f, -0.1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.gaclac) + " " + std::to_string(c.a));
    Scene sc(14);
    sc.gaclac = c.gaclac;
    auto cubic = [&](double t) { return c.a + c.k * (t - 3.0) * (t - 3.5) * (t - 4.0); };
    for (int l = 1; l <= 14; ++l)
      sc.set(l, l >= 7 && l <= 9 ? S : M, static_cast<float>(cubic(0.5 * (l - 1))));
    const Tilt r = determine(sc);
    EXPECT_EQ(r.text, "");
    for (int l = 1; l <= 14; ++l) {
      if (l >= 7 && l <= 9) {
        EXPECT_EQ(r.flag(l), 0) << "line " << l;
        EXPECT_EQ(r.angle(l), c.a) << "line " << l;
        continue;
      }
      const double want = cubic(0.5 * (l - 1));
      EXPECT_EQ(r.flag(l), want > 20.0 ? 1 : 2) << "line " << l;
      EXPECT_NEAR(r.angle(l), std::min(want, 20.0), 2e-5) << "line " << l;
    }
  }
}

// A change right after the first static line (line 1 at 0, lines 6-10 at 3) is served by the
// head fit over lines 1-7; one right before the last static line (lines 1-5 at 3, line 10 at
// 0) by the tail fit over lines 4-10. The moving lines lie on c(t) = 3 + 0.1 (t - p)(t - q)
// (t - r), which passes through the static lines of the fit range, so they get c, flag 2.
TEST(Tiltcomp, ChangeNextToTheFirstOrLastStaticLineTakesTheHeadOrTailFit) {
  struct Case {
    std::string name;
    int first_moving, zero_line;
    double p, q, r;
  } cases[] = {
      {"first gap", 2, 1, 2.5, 3.0, 4.0},  // c(0) = 3 - 0.1 * 30 = 0
      {"last gap", 6, 10, 1.5, 2.0, 8.5},  // c(4.5) = 3 - 0.1 * 3 * 2.5 * 4 = 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cubic = [&](double t) { return 3.0 + 0.1 * (t - c.p) * (t - c.q) * (t - c.r); };
    auto moving = [&](int l) { return l >= c.first_moving && l < c.first_moving + 4; };
    Scene sc(10);
    for (int l = 1; l <= 10; ++l) {
      if (moving(l))
        sc.set(l, M, static_cast<float>(cubic(0.5 * (l - 1))));
      else
        sc.set(l, S, l == c.zero_line ? 0.0f : 3.0f);
    }
    const Tilt r = determine(sc);
    for (int l = 1; l <= 10; ++l) {
      if (moving(l)) {
        EXPECT_EQ(r.flag(l), 2) << "line " << l;
        EXPECT_NEAR(r.angle(l), cubic(0.5 * (l - 1)), 2e-5) << "line " << l;
      } else {
        EXPECT_EQ(r.flag(l), 0) << "line " << l;
        EXPECT_EQ(r.angle(l), l == c.zero_line ? 0.0f : 3.0f) << "line " << l;
      }
    }
  }
}

// A change from 0 to 10 degrees over m moving lines (a straight ramp in time, 20/(m+1) deg/s)
// between static stretches of 10 lines. One reading jumps by 8 degrees (16 deg/s along the
// change, then 15 deg/s against it for the next): both fail the rate check and do not pull
// the fit, so every moving line gets the ramp, flag 2. m = 200 needs a fit range of 202 lines.
TEST(Tiltcomp, TiltChangeIsRateCheckedAndSmoothed) {
  for (int m : {20, 200}) {
    SCOPED_TRACE(m);
    const int n = m + 20;
    Scene sc(n);
    auto ramp = [&](int l) { return 10.0 * (l - 10) / (m + 1); };
    for (int l = 1; l <= n; ++l) {
      if (l <= 10)
        sc.set(l, S, 0.0f);
      else if (l > 10 + m)
        sc.set(l, S, 10.0f);
      else
        sc.set(l, M, static_cast<float>(ramp(l)));
    }
    const int spike = 10 + m / 2;
    sc.val[static_cast<size_t>(spike - 1)] += 8.0f;
    const Tilt r = determine(sc);
    EXPECT_EQ(r.text, repeat(kSetupMessage, 2));  // the 3-line head and tail fits
    for (int l = 1; l <= n; ++l) {
      if (l <= 10 || l > 10 + m) {
        EXPECT_EQ(r.flag(l), 0) << "line " << l;
        EXPECT_EQ(r.angle(l), l <= 10 ? 0.0f : 10.0f) << "line " << l;
      } else {
        EXPECT_EQ(r.flag(l), 2) << "line " << l;
        EXPECT_NEAR(r.angle(l), ramp(l), 1e-4) << "line " << l;
      }
    }
  }
}

// Lines 1-3 static at 0, one moving line 4 (0.5 s after line 3 unless said otherwise), lines
// 5-7 static at b. The reading's rate relative to line 3, signed along the change, must lie
// in -1..10 deg/s; when the first reading checked fails, static line 3 is flagged 1. The
// 3-line range of the change cannot be fitted: line 4 gets flag 1 and keeps its reading.
// Without a line in between, the earlier static line is flagged 1.
TEST(Tiltcomp, RateCheckLimitsAndAdjacentChange) {
  struct Case {
    std::string name;
    float b;
    bool has_line;
    float reading;
    double dt;
    int32_t want3;
  } cases[] = {
      {"10 deg/s along", 5.0f, true, 5.0f, 0.5, 0},
      {"10.5 deg/s along", 5.0f, true, 5.25f, 0.5, 1},
      {"1 deg/s against", 5.0f, true, -0.5f, 0.5, 0},
      {"1.5 deg/s against", 5.0f, true, -0.75f, 0.5, 1},
      {"downward change, 10 deg/s along", -5.0f, true, -5.0f, 0.5, 0},
      {"downward change, 1.5 deg/s against", -5.0f, true, 0.75f, 0.5, 1},
      {"same time as line 3", 5.0f, true, 2.0f, 0.0, 1},
      {"adjacent static lines", 5.0f, false, 0.0f, 0.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene sc(c.has_line ? 7 : 6);
    for (int l = 1; l <= sc.n(); ++l) sc.set(l, S, l <= 3 ? 0.0f : c.b);
    if (c.has_line) {
      sc.set(4, M, c.reading);
      sc.time[3] = sc.time[2] + c.dt;
    }
    const Tilt r = determine(sc);
    EXPECT_EQ(r.text, repeat(kSetupMessage, 3));  // head, change and tail ranges of 2-3 lines
    EXPECT_EQ(r.flag(3), c.want3);
    EXPECT_EQ(r.angle(3), 0.0f);
    const int first_b = c.has_line ? 5 : 4;
    if (c.has_line) {
      EXPECT_EQ(r.flag(4), 1);
      EXPECT_EQ(r.angle(4), c.reading);
    }
    for (int l = first_b; l <= sc.n(); ++l) {
      EXPECT_EQ(r.flag(l), 0) << "line " << l;
      EXPECT_EQ(r.angle(l), c.b) << "line " << l;
    }
  }
}

// With fewer than two static lines the whole scene is fitted. 250 moving lines on a cubic
// (one of them static) are reproduced with flag 2, the static line included; a scene with
// no usable reading stays unusable.
TEST(Tiltcomp, FewerThanTwoStaticLinesFitsTheWholeScene) {
  const std::string messages = "Insufficient static tilt data samples\n Smoothing attempted\n";
  const int n = 250;
  const double span = 0.5 * (n - 1);
  auto cubic = [&](double t) {
    const double u = t / span;
    return 5.0 + 4.0 * u - 6.0 * u * u + 3.0 * u * u * u;
  };
  Scene sc(n);
  for (int l = 1; l <= n; ++l)
    sc.set(l, l == 120 ? S : M, static_cast<float>(cubic(0.5 * (l - 1))));
  Tilt r = determine(sc);
  EXPECT_EQ(r.text, messages);
  for (int l = 1; l <= n; ++l) {
    EXPECT_EQ(r.flag(l), 2) << "line " << l;
    EXPECT_NEAR(r.angle(l), cubic(0.5 * (l - 1)), 1e-4) << "line " << l;
  }

  r = determine(Scene(std::vector<int32_t>(12, U), 0.0f));
  EXPECT_EQ(r.text, messages);
  for (int l = 1; l <= 12; ++l) {
    EXPECT_EQ(r.flag(l), 1);
    EXPECT_EQ(r.angle(l), 0.0f);
  }
}

TEST(Tiltcomp, AnglesBeyondTwentyDegreesAreLimitedAndFlagged) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float angle, want;
    int32_t flag;
  } cases[] = {{20.0f, 20.0f, 0},
               {20.5f, 20.0f, 1},
               {-20.0f, -20.0f, 0},
               {-21.0f, -20.0f, 1},
               {nan, 0.0f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    const Tilt r = determine(Scene({S, S, S, S, S}, c.angle));
    for (int l = 1; l <= 5; ++l) {
      EXPECT_EQ(r.flag(l), c.flag) << "line " << l;
      EXPECT_EQ(r.angle(l), c.want) << "line " << l;
    }
  }
}

TEST(Tiltcomp, SceneOverCapacityIsRefused) {
  Scene sc(kMaxLines);
  Tilt r = determine(sc, kMaxLines + 1);  // one line more than any working array holds
  EXPECT_EQ(r.text, "TILTCOMP: more than 16000 lines, tilt not determined\n");
  for (int l = 1; l <= kMaxLines; ++l) ASSERT_EQ(r.flag(l), 1) << "line " << l;
  EXPECT_EQ(r.flag(kMaxLines + 1), 9);  // nothing written past the capacity
}

}  // namespace
}  // namespace scannav::test
