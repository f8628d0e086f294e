// Horizon-scanner preprocessing: limit walk (eartol), consistency walk
// (earcnst) and the smoothing of each scanner's span onto the scan lines
// (earcomp).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/sensor_fixture.h"
#include "src/attitude/sensors.h"
#include "base/message.h"

namespace scannav::test {
namespace {

const std::string kNoPairs1 =
    " EARCNST: no consistent pairs of earth sensor\n width, phase were found for sensor:      1\n";
const std::string kNoValues1 = " EARCNST: no unflagged earth angle values found\n for sensor:      1\n";

TEST(Eartol, FlagsUsableFramesOfTheSpanOutsideTheLimits) {
  SensorScene sc(10, 0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Width 10..60, phase -30..30 degrees; the limits themselves pass.
  sc.qc.es_lim[0] = 10.0f;
  sc.qc.es_lim[1] = 60.0f;
  sc.qc.es_lim[2] = -30.0f;
  sc.qc.es_lim[3] = 30.0f;
  struct Case { int i; float width, phase; int32_t flag_in, flag_out; } cases[] = {
      {1, 10.0f, -30.0f, 0, 0},  {2, 60.0f, 30.0f, 0, 0},    // at the limits
      {3, 9.99f, 0.0f, 0, 1},    {4, 60.01f, 0.0f, 0, 1},    // width
      {5, 30.0f, -30.01f, 0, 1}, {6, 30.0f, 30.01f, 0, 1},   // phase
      {7, nan, 0.0f, 0, 1},                                  // not a number
      {8, 30.0f, 0.0f, 2, 2},                                // already flagged: kept as it is
      {9, 5.0f, 0.0f, 0, 0}};                                // outside the span: not touched
  tlm_sensor& s1 = sc.t->earthsen(1);
  tlm_sensor& s2 = sc.t->earthsen(2);
  for (const auto& c : cases) {
    reading(s1, c.i, c.width, c.phase);
    s1.flag(c.i, 2) = c.flag_in;
    reading(s2, c.i, 5.0f, 0.0f);  // all out of limits, but scanner 2 has no span
  }
  earth_spans rng{};
  rng(1, 1) = 1;
  rng(2, 1) = 8;
  rng(1, 2) = -1;
  rng(2, 2) = -1;
  eartol(sc.t->earthsen, sc.qc, rng);
  for (const auto& c : cases) {
    EXPECT_EQ(s1.flag(c.i, 2), c.flag_out) << "frame " << c.i;
    EXPECT_EQ(s2.flag(c.i, 2), 0) << "frame " << c.i;
  }
}

struct Frame {
  int i;
  float width, phase;
  bool usable = true;  // measurement flag clear on entry
};

struct WalkCase {
  const char* what;
  int gaclac;
  std::vector<Frame> frames;
  std::vector<int> want_flagged;
  int want_first, want_last;  // span after the walk; want_first = -1: cancelled
  std::string want_messages;
};

// Rates 0.25 deg/line (width), 0.5 deg/line (phase): tolerances are exact in
// binary, so the cases at the boundary are exact.
TEST(Earcnst, ConsistencyWalkCases) {
  const WalkCase cases[] = {
      {"gap of 19 frames splits the walk; both pairs keep their frames", 0,
       {{10, 100, 0}, {11, 100, 0}, {30, 100, 0}, {31, 100, 0}}, {}, 10, 31, ""},
      {"lone outlier between two good frames: all three dropped", 0,
       {{5, 100, 0}, {6, 105, 0}, {7, 100, 0}}, {5, 6, 7}, -1, -1, kNoPairs1},
      {"outlier inside a run: only the outlier dropped", 0,
       {{1, 100, 0}, {2, 100, 0}, {3, 105, 0}, {4, 100, 0}, {5, 100, 0}}, {3}, 1, 5, ""},
      {"single usable frame: dropped", 0, {{4, 100, 0}}, {4}, -1, -1, kNoPairs1},
      {"changes equal to the tolerance pair; the unpaired last frame is dropped", 0,
       {{1, 100, 0}, {2, 100.25f, 0.5f}, {3, 100.5078125f, 0.5f}}, {3}, 1, 2, ""},
      {"tolerance grows with the frame gap", 0, {{1, 100, 0}, {3, 100.5f, 1.0f}}, {}, 1, 3, ""},
      {"gap of 6 frames still pairs", 0, {{1, 100, 0}, {7, 100, 0}}, {}, 1, 7, ""},
      {"gap of 7 frames does not", 0, {{1, 100, 0}, {8, 100, 0}}, {1, 8}, -1, -1, kNoPairs1},
      {"GAC: five lines per frame widen the tolerance", 1, {{1, 100, 0}, {2, 101.25f, 2.5f}}, {}, 1, 2, ""},
      {"LAC: the same change is inconsistent", 0, {{1, 100, 0}, {2, 101.25f, 2.5f}}, {1, 2}, -1, -1, kNoPairs1},
      {"span with data but no usable measurement", 0,
       {{3, 100, 0, false}, {6, 100, 0, false}}, {3, 6}, -1, -1, kNoValues1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SensorScene sc(40, c.gaclac);
    sc.qc.es_rate[0] = 0.25f;
    sc.qc.es_rate[1] = 0.5f;
    tlm_sensor& sen = sc.t->earthsen(1);
    for (const auto& f : c.frames) {
      reading(sen, f.i, f.width, f.phase);
      if (!f.usable) sen.flag(f.i, 2) = 1;
    }
    earth_spans rng{};
    data_span(sen, 40, &rng(1, 1));
    data_span(sc.t->earthsen(2), 40, &rng(1, 2));
    MessageCapture cap;
    earcnst(c.gaclac, sc.qc, rng, sc.t->earthsen);
    EXPECT_EQ(flagged(sen, 1, 40), c.want_flagged);
    EXPECT_EQ(rng(1, 1), c.want_first);
    if (c.want_first != -1) {
      EXPECT_EQ(rng(2, 1), c.want_last);
    }
    EXPECT_EQ(cap.text(), c.want_messages);
  }
}

TEST(Earcnst, ScannerWithoutDataIsSkippedAndMessagesNameTheScanner) {
  SensorScene sc(20, 0);
  reading(sc.t->earthsen(2), 12, 100.0f, 0.0f);  // scanner 1: no frame with data
  earth_spans rng{};
  data_span(sc.t->earthsen(1), 20, &rng(1, 1));
  data_span(sc.t->earthsen(2), 20, &rng(1, 2));
  ASSERT_EQ(rng(1, 1), -1);
  MessageCapture cap;
  earcnst(0, sc.qc, rng, sc.t->earthsen);
  EXPECT_EQ(cap.text(),
            " EARCNST: no consistent pairs of earth sensor\n width, phase were found for sensor:      2\n");
  EXPECT_EQ(rng(1, 1), -1);
  EXPECT_EQ(rng(1, 2), -1);
  EXPECT_EQ(sc.t->earthsen(2).flag(12, 2), 1);
}

// A smooth horizon: width and phase as polynomials of time of at most third
// degree, which the running cubic fit reproduces.
float width_at(double t) { return static_cast<float>(50.0 + 0.3 * t + 0.02 * t * t); }
float phase_at(double t) { return static_cast<float>(10.0 - 0.1 * t + 0.001 * t * t * t); }

struct EarcompRun {
  std::vector<float> widphse = std::vector<float>(2 * kMaxLines * 2, -999.0f);
  std::vector<int32_t> widphfl = std::vector<int32_t>(kMaxLines * 2, 0);
  std::unique_ptr<earcomp_storage> st = std::make_unique<earcomp_storage>();
  float& value(int c, int l, int k) { return widphse[static_cast<size_t>((c - 1) + 2 * (l - 1) + 2 * kMaxLines * (k - 1))]; }
  int32_t& flag(int l, int k) { return widphfl[static_cast<size_t>((l - 1) + kMaxLines * (k - 1))]; }
  void run(SensorScene& sc, int nlines) {
    earcomp(*sc.t, sc.time.data(), nlines, sc.gaclac, sc.qc, sc.ctl, widphse.data(), widphfl.data(), *st, *sc.fit);
  }
};

void wide_earth_limits(navqc& qc) {
  qc.es_lim[0] = 0.0f;
  qc.es_lim[1] = 180.0f;
  qc.es_lim[2] = -180.0f;
  qc.es_lim[3] = 180.0f;
  qc.es_rate[0] = 1.0f;
  qc.es_rate[1] = 1.0f;
}

// LAC, 40 frames, window 20 x 1 frames, step 20 x 1. Scanner 1 has data in
// frames 3..37: its span touches both widening thresholds (start <= 3, end
// >= ntlm - 3) and is fitted over all 40 frames, using the usable readings of
// the frames outside it. Scanner 2 has data in frames 4..36, just inside both
// thresholds: it is fitted over its own span only.
TEST(Earcomp, FitsEachSpanAndWidensBothEndsNearTheSceneEdges) {
  SensorScene sc(40, 0);
  wide_earth_limits(sc.qc);
  sc.ctl.es_nfpts = 1;
  sc.ctl.es_nskip = 1;
  for (int i = 1; i <= 40; ++i) {
    const double t = sc.frame_time(i);
    reading(sc.t->earthsen(1), i, width_at(t), phase_at(t), i >= 3 && i <= 37);
    reading(sc.t->earthsen(2), i, width_at(t), phase_at(t), i >= 4 && i <= 36);
  }
  EarcompRun r;
  MessageCapture cap;
  r.run(sc, 40);
  EXPECT_EQ(cap.text(), "");
  EXPECT_EQ(r.st->earrng(1, 1), 1);
  EXPECT_EQ(r.st->earrng(2, 1), 40);
  EXPECT_EQ(r.st->earrng(1, 2), 4);
  EXPECT_EQ(r.st->earrng(2, 2), 36);
  for (int l = 1; l <= 40; ++l) {
    const double t = sc.time[static_cast<size_t>(l - 1)];
    for (int k = 1; k <= 2; ++k) {
      const bool fitted = k == 1 || (l >= 4 && l <= 36);
      ASSERT_EQ(r.flag(l, k), fitted ? 0 : 1) << "line " << l << " scanner " << k;
      if (!fitted) continue;
      EXPECT_NEAR(r.value(1, l, k), width_at(t), 1e-3) << "line " << l << " scanner " << k;
      EXPECT_NEAR(r.value(2, l, k), phase_at(t), 1e-3) << "line " << l << " scanner " << k;
    }
  }
}

// GAC: window 8 and step 4 frames, 5 lines per frame. The measurement of
// each frame is taken at its first line, so the lines after the last
// frame's measurement are not reached by the fit and stay flagged.
TEST(Earcomp, GacFitsFiveLinesPerFrame) {
  SensorScene sc(12, 1);
  wide_earth_limits(sc.qc);
  sc.ctl.es_nfpts = 8;
  sc.ctl.es_nskip = 4;
  for (int i = 1; i <= 12; ++i) reading(sc.t->earthsen(1), i, 40.0f, 5.0f);
  EarcompRun r;
  r.run(sc, 60);
  for (int l = 1; l <= 60; ++l) {
    EXPECT_EQ(r.flag(l, 2), 1) << "line " << l;  // scanner 2: no data at all
    ASSERT_EQ(r.flag(l, 1), l <= 56 ? 0 : 1) << "line " << l;
    if (l > 56) continue;
    EXPECT_NEAR(r.value(1, l, 1), 40.0f, 1e-4) << "line " << l;
    EXPECT_NEAR(r.value(2, l, 1), 5.0f, 1e-4) << "line " << l;
  }
  EXPECT_EQ(r.st->procrng(1, 1), 1);
  EXPECT_EQ(r.st->procrng(2, 1), 60);
  EXPECT_EQ(r.st->procrng(1, 2), -1);
}

// 10 GAC frames need 50 line times; a call with 40 lines must not read or
// write past them.
TEST(Earcomp, RefusesFramesThatDoNotFitTheLines) {
  SensorScene sc(10, 1);
  wide_earth_limits(sc.qc);
  for (int i = 1; i <= 10; ++i) reading(sc.t->earthsen(1), i, 40.0f, 5.0f);
  sc.t->earthsen(1).val(1, 5) = 500.0f;  // beyond the limits, but never examined
  EarcompRun r;
  MessageCapture cap;
  r.run(sc, 40);
  EXPECT_EQ(cap.text(), " EARCOMP: scene of 10 frames does not fit 40 scan lines; not processed\n");
  for (int l = 1; l <= 40; ++l) {
    EXPECT_EQ(r.flag(l, 1), 1);
    EXPECT_EQ(r.flag(l, 2), 1);
  }
  EXPECT_EQ(r.flag(41, 1), 0);
  EXPECT_EQ(sc.t->earthsen(1).flag(5, 2), 0);
}

}  // namespace
}  // namespace scannav::test
