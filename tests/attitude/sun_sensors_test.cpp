// Sun-sensor preprocessing: limit walk (suntol), consistency walk (suncnst)
// and how it differs from the horizon scanners' (earcnst), the unit vector
// of each sensor (sunvec), their weighting (sunwgt), and the whole chain
// (suncomp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sensor_fixture.h"
#include "src/attitude/sensors.h"
#include "base/message.h"

namespace scannav::test {
namespace {

TEST(Suntol, FlagsUsableFramesOfTheSpanOutsideTheLimits) {
  SensorScene sc(8, 0);
  sc.qc.ss_lim[0] = -1.0f;  // reading 1 in -1..1
  sc.qc.ss_lim[1] = 1.0f;
  sc.qc.ss_lim[2] = -0.5f;  // reading 2 in -0.5..0.5
  sc.qc.ss_lim[3] = 0.5f;
  struct Case { int s, i; float r1, r2; int32_t want; bool data = true; } cases[] = {
      {1, 1, -1.0f, 0.5f, 0}, {1, 2, 1.0f, -0.5f, 0},   // at the limits
      {1, 3, 1.001f, 0.0f, 1}, {1, 4, -1.001f, 0.0f, 1},
      {1, 5, 0.0f, 0.0f, 1, false},  // inside the span, no valid reading
      {1, 6, 0.0f, 0.0f, 0},
      {3, 2, 0.0f, 0.501f, 1}, {3, 3, 0.0f, -0.501f, 1},  // sensor 3, reading 2
      {3, 4, 0.0f, 0.0f, 0}};
  for (const auto& c : cases) reading(sc.t->sunsen(c.s), c.i, c.r1, c.r2, c.data);
  reading(sc.t->sunsen(2), 8, 9.0f, 9.0f);  // beyond the limits, in no span
  sun_spans rng{};
  for (int s = 1; s <= 3; ++s) data_span(sc.t->sunsen(s), 8, &rng(1, s));
  rng(1, 2) = -1;
  suntol(sc.t->sunsen, sc.qc, rng);
  for (const auto& c : cases) EXPECT_EQ(sc.t->sunsen(c.s).flag(c.i, 2), c.want) << c.s << " " << c.i;
  EXPECT_EQ(sc.t->sunsen(2).flag(8, 2), 0);
}

struct Frame {
  int i;
  float r1, r2;
};

// The two families walk alike except at the end of a span: a last usable
// reading that did not pair with its predecessor is dropped for the earth
// sensors and kept for the sun sensors. Both run here on the same readings
// with the same rates (0.25, 0.5 per line, LAC).
TEST(Suncnst, KeepsTheLastReadingWhereEarcnstDropsIt) {
  const std::string no_pairs_sun =
      " SUNCNST: no consistent pairs of sun sensor\n angles were found for sensor:      1\n";
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    std::vector<int> want_sun, want_earth;  // frames flagged
    int want_first, want_last;              // span after the walk, -1 = cancelled
    std::string want_sun_messages;
  } cases[] = {
      {"jump after a consistent pair: the pair's second reading stays",
       {{1, 0, 0}, {2, 0.25f, 0}, {3, 1, 0}}, {}, {3}, 1, 2, ""},
      {"lone outlier between two readings: the last one stays",
       {{5, 0, 0}, {6, 1, 0}, {7, 0, 0}}, {5, 6}, {5, 6, 7}, -1, -1, no_pairs_sun},
      {"single usable reading: it stays, the span is cancelled", {{4, 0, 0}}, {}, {4}, -1, -1, no_pairs_sun},
      {"outlier inside a run: the same for both", {{1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 0, 0}},
       {3}, {3}, 1, 5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SensorScene sc(20, 0);
    sc.qc.ss_rate[0] = sc.qc.es_rate[0] = 0.25f;
    sc.qc.ss_rate[1] = sc.qc.es_rate[1] = 0.5f;
    for (const auto& f : c.frames) {
      reading(sc.t->sunsen(1), f.i, f.r1, f.r2);
      reading(sc.t->earthsen(1), f.i, f.r1, f.r2);
    }
    sun_spans srng{};
    earth_spans erng{};
    for (int s = 1; s <= 3; ++s) data_span(sc.t->sunsen(s), 20, &srng(1, s));
    for (int k = 1; k <= 2; ++k) data_span(sc.t->earthsen(k), 20, &erng(1, k));
    {
      MessageCapture cap;
      suncnst(0, sc.qc, srng, sc.t->sunsen);
      EXPECT_EQ(cap.text(), c.want_sun_messages);
    }
    {
      MessageCapture quiet;
      earcnst(0, sc.qc, erng, sc.t->earthsen);
    }
    EXPECT_EQ(flagged(sc.t->sunsen(1), 1, 20), c.want_sun);
    EXPECT_EQ(flagged(sc.t->earthsen(1), 1, 20), c.want_earth);
    EXPECT_EQ(srng(1, 1), c.want_first);
    EXPECT_EQ(erng(1, 1), c.want_first);
    if (c.want_first == -1) continue;
    EXPECT_EQ(srng(2, 1), c.want_last);
    EXPECT_EQ(erng(2, 1), c.want_last);
  }
}

TEST(Suncnst, MessagesNameTheSensor) {
  SensorScene sc(10, 0);
  reading(sc.t->sunsen(2), 3, 0.0f, 0.0f);
  sc.t->sunsen(2).flag(3, 2) = 1;                   // sensor 2: data, nothing usable
  reading(sc.t->sunsen(3), 6, 0.0f, 0.0f);          // sensor 3: one reading
  sun_spans rng{};
  for (int s = 1; s <= 3; ++s) data_span(sc.t->sunsen(s), 10, &rng(1, s));
  MessageCapture cap;
  suncnst(1, sc.qc, rng, sc.t->sunsen);
  EXPECT_EQ(cap.text(),
            " SUNCNST: no unflagged sun angle values found\n for sensor:      2\n"
            " SUNCNST: no consistent pairs of sun sensor\n angles were found for sensor:      3\n");
  EXPECT_EQ(rng(1, 1), -1);
  EXPECT_EQ(rng(1, 2), -1);
  EXPECT_EQ(rng(1, 3), -1);
}

struct Vec { double x, y, z; };

void expect_vec(const float* got, Vec want, double tol, const std::string& what) {
  EXPECT_NEAR(got[0], want.x, tol) << what;
  EXPECT_NEAR(got[1], want.y, tol) << what;
  EXPECT_NEAR(got[2], want.z, tol) << what;
}

void identity(float* m) {
  for (int k = 0; k < 9; ++k) m[k] = (k % 4 == 0) ? 1.0f : 0.0f;
}

// Per-sensor calibration and mounting: sensor 1 plain (scale 1, offset 0,
// identity), sensor 2 with scale (0.5, 1) and offset (0, 2), sensor 3
// mounted with its first axis along body z, second along body x, third
// along body y. Expected vectors worked by hand.
TEST(Sunvec, CalibratesAndTurnsEachSensorsReadings) {
  auto st = std::make_unique<suncomp_storage>();
  navctl ctl{};
  for (int s = 0; s < 3; ++s) {
    identity(ctl.ss_mat + 9 * s);
    ctl.ss_scale[2 * s] = ctl.ss_scale[2 * s + 1] = 1.0f;
  }
  ctl.ss_scale[2] = 0.5f;  // (1, 2)
  ctl.ss_offset[3] = 2.0f; // (2, 2)
  float* m3 = ctl.ss_mat + 18;
  for (int k = 0; k < 9; ++k) m3[k] = 0.0f;
  m3[2] = 1.0f;  // column 1 = body z
  m3[3] = 1.0f;  // column 2 = body x
  m3[7] = 1.0f;  // column 3 = body y
  const double r2 = 1.0 / std::sqrt(2.0), r3 = 1.0 / std::sqrt(3.0);
  struct Case { int s, l; float r1, r2; Vec want; } cases[] = {
      {1, 1, 0.0f, 0.0f, {1, 0, 0}},
      {1, 2, 1.0f, 0.0f, {r2, r2, 0}},
      {1, 3, 0.0f, -1.0f, {r2, 0, -r2}},
      {2, 1, 2.0f, 3.0f, {r3, r3, r3}},   // t = (2 x 0.5 - 0, 3 x 1 - 2) = (1, 1)
      {3, 1, 1.0f, 0.0f, {r2, 0, r2}},    // sensor (x, y, z) -> body (y, z, x)
      {3, 2, 0.0f, 1.0f, {0, r2, r2}},
  };
  for (int s = 1; s <= 3; ++s) {
    st->procrng(1, s) = 1;
    st->procrng(2, s) = 3;
    for (int l = 1; l <= 4; ++l) st->sunproc(s).flag(l) = 1;
  }
  st->procrng(1, 2) = -1;  // sensor 2 skipped ...
  st->procrng(2, 2) = 3;
  for (const auto& c : cases) {
    st->sunproc(c.s).val(1, c.l) = c.r1;
    st->sunproc(c.s).val(2, c.l) = c.r2;
    st->sunproc(c.s).flag(c.l) = 0;
  }
  st->sunproc(1).flag(4) = 0;  // ... and line 4 lies outside every span
  for (int k = 0; k < 3 * 3 * 4; ++k) st->sun_bod3.data()[k] = -7.0f;
  sunvec(st->procrng, st->sunproc, ctl, st->sun_bod3);
  for (const auto& c : cases) {
    const float* got = &st->sun_bod3(1, c.s, c.l);
    if (c.s == 2) {
      EXPECT_EQ(got[0], -7.0f) << "skipped sensor written";
      continue;
    }
    expect_vec(got, c.want, 1e-6, "sensor " + std::to_string(c.s) + " line " + std::to_string(c.l));
  }
  EXPECT_EQ(st->sun_bod3(1, 3, 3), -7.0f);  // flagged line inside the span
  EXPECT_EQ(st->sun_bod3(1, 1, 4), -7.0f);  // line outside the span
  st->procrng(1, 2) = 1;
  sunvec(st->procrng, st->sunproc, ctl, st->sun_bod3);
  expect_vec(&st->sun_bod3(1, 2, 1), {r3, r3, r3}, 1e-6, "sensor 2 line 1");
}

// Weights 1.9 - |(r1, r2)|; sensor vectors x, y, z (body axes) for sensors
// 1, 2, 3. Expected sums worked by hand.
TEST(Sunwgt, WeightingCases) {
  auto st = std::make_unique<suncomp_storage>();
  const Vec axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  struct Reading { bool has; float r1, r2; };
  struct Case {
    const char* what;
    Reading sensor[3];
    Vec want;
    int32_t want_flag;
  } cases[] = {
      {"one sensor: its own vector", {{false, 0, 0}, {true, 0.3f, 0.4f}, {false, 0, 0}}, {0, 1, 0}, 0},
      {"two equal weights: the plain mean, shorter than 1",
       {{true, 0.6f, 0.8f}, {false, 0, 0}, {true, 0.8f, 0.6f}}, {0.5, 0, 0.5}, 0},
      // w = 1.9, 0.9, -1.1: sum 1.7
      {"a negative weight enters the sum", {{true, 0, 0}, {true, 0, 1}, {true, 3, 0}},
       {1.9 / 1.7, 0.9 / 1.7, -1.1 / 1.7}, 0},
      // w = 1.9, -3.1: sum -1.2, the plain sum stays
      {"weights not summing to a positive value", {{true, 0, 0}, {true, 3, 4}, {false, 0, 0}}, {1.9, -3.1, 0}, 1},
      {"no sensor", {{false, 0, 0}, {false, 0, 0}, {false, 0, 0}}, {0, 0, 0}, 1},
  };
  const int n = static_cast<int>(std::size(cases));
  for (int l = 1; l <= n; ++l) {
    for (int s = 1; s <= 3; ++s) {
      const Reading& r = cases[l - 1].sensor[s - 1];
      st->sunproc(s).flag(l) = r.has ? 0 : 1;
      st->sunproc(s).val(1, l) = r.r1;
      st->sunproc(s).val(2, l) = r.r2;
      st->sun_bod3(1, s, l) = static_cast<float>(axis[s - 1].x);
      st->sun_bod3(2, s, l) = static_cast<float>(axis[s - 1].y);
      st->sun_bod3(3, s, l) = static_cast<float>(axis[s - 1].z);
    }
  }
  std::vector<float> sun_bod(3 * kMaxLines, -9.0f);
  std::vector<int32_t> sunbodfl(kMaxLines, -9);
  sunwgt(st->sun_bod3, st->sunproc, n, sun_bod.data(), sunbodfl.data());
  for (int l = 1; l <= n; ++l) {
    const auto& c = cases[l - 1];
    expect_vec(&sun_bod[static_cast<size_t>(3 * (l - 1))], c.want, 1e-6, c.what);
    EXPECT_EQ(sunbodfl[static_cast<size_t>(l - 1)], c.want_flag) << c.what;
  }
  EXPECT_EQ(sunbodfl[static_cast<size_t>(n)], -9);  // beyond nlines: untouched
}

struct SuncompRun {
  std::vector<float> sun_bod = std::vector<float>(3 * kMaxLines, -9.0f);
  std::vector<int32_t> sunbodfl = std::vector<int32_t>(kMaxLines, -9);
  std::unique_ptr<suncomp_storage> st = std::make_unique<suncomp_storage>();
  const float* vec(int l) const { return &sun_bod[static_cast<size_t>(3 * (l - 1))]; }
  int32_t flag(int l) const { return sunbodfl[static_cast<size_t>(l - 1)]; }
  void run(SensorScene& sc, int nlines) {
    suncomp(*sc.t, sc.time.data(), nlines, sc.gaclac, sc.qc, sc.ctl, sun_bod.data(), sunbodfl.data(), *st, *sc.fit);
  }
};

void plain_sun_sensors(SensorScene& sc) {
  for (int s = 0; s < 3; ++s) {
    identity(sc.ctl.ss_mat + 9 * s);
    sc.ctl.ss_scale[2 * s] = sc.ctl.ss_scale[2 * s + 1] = 1.0f;
  }
  sc.ctl.ss_nfpts = 1;  // LAC: window 20 frames, step 20
  sc.ctl.ss_nskip = 1;
  sc.qc.ss_lim[0] = sc.qc.ss_lim[2] = -2.0f;
  sc.qc.ss_lim[1] = sc.qc.ss_lim[3] = 2.0f;
  sc.qc.ss_rate[0] = sc.qc.ss_rate[1] = 0.1f;
}

// LAC, 40 frames. Sensor 1 reads (0, 0) with data in frames 3..37 (usable
// readings in all 40): its fit starts at frame 1, but unlike the horizon
// scanners' its span's end is not widened, so lines 38..40 see sensor 2
// alone. Sensor 2 reads (0.5, 0) everywhere; sensor 3 has no data.
TEST(Suncomp, CombinesTheSmoothedSensorsAtEveryLine) {
  SensorScene sc(40, 0);
  plain_sun_sensors(sc);
  for (int i = 1; i <= 40; ++i) {
    reading(sc.t->sunsen(1), i, 0.0f, 0.0f, i >= 3 && i <= 37);
    reading(sc.t->sunsen(2), i, 0.5f, 0.0f);
  }
  sc.ctl.prtlvl = 3;
  SuncompRun r;
  MessageCapture cap;
  r.run(sc, 40);
  EXPECT_EQ(r.st->sunrng(1, 1), 1);
  EXPECT_EQ(r.st->sunrng(2, 1), 37);
  EXPECT_EQ(r.st->procrng(1, 3), -1);
  const double e = 1.0 / std::sqrt(1.25);
  const Vec u2 = {e, 0.5 * e, 0};  // sensor 2: t = (0.5, 0)
  const Vec both = {(1.9 + 1.4 * u2.x) / 3.3, 1.4 * u2.y / 3.3, 0};  // weights 1.9 and 1.4
  for (int l = 1; l <= 40; ++l) {
    EXPECT_EQ(r.flag(l), 0) << "line " << l;
    expect_vec(r.vec(l), l <= 37 ? both : u2, 1e-5, "line " + std::to_string(l));
  }
  // Debug lines: line number and the vector of each sensor, per line.
  std::istringstream lines(cap.text());
  std::string first;
  std::getline(lines, first);
  int l = 0;
  float v[3] = {};
  ASSERT_EQ(std::sscanf(first.c_str(), " %d %f %f %f", &l, &v[0], &v[1], &v[2]), 4) << first;
  EXPECT_EQ(first[0], ' ');
  EXPECT_EQ(l, 1);
  expect_vec(v, {1, 0, 0}, 1e-6, "debug line of line 1, sensor 1");
  EXPECT_EQ(std::count(cap.text().begin(), cap.text().end(), '\n'), 3 * 40);
}

// LAC, 60 frames. Sensor 1 sees the sun, (0.5, 0), in frames 1..20 and
// 41..60; in between it reports no valid reading and reads (0, 0), which
// would be consistent with itself and lie inside the limits. Those frames
// are not measurements: the lines of the fit window they fill (21..40) have
// no sun vector.
TEST(Suncomp, ReadingsWithoutSunInsideTheSpanAreNotUsed) {
  SensorScene sc(60, 0);
  plain_sun_sensors(sc);
  for (int i = 1; i <= 60; ++i) {
    const bool seen = i <= 20 || i > 40;
    reading(sc.t->sunsen(1), i, seen ? 0.5f : 0.0f, 0.0f, seen);
  }
  SuncompRun r;
  MessageCapture cap;
  r.run(sc, 60);
  EXPECT_EQ(r.st->sunrng(1, 1), 1);
  EXPECT_EQ(r.st->sunrng(2, 1), 60);
  const double e = 1.0 / std::sqrt(1.25);
  for (int l = 1; l <= 60; ++l) {
    const bool seen = l <= 20 || l > 40;
    EXPECT_EQ(r.flag(l), seen ? 0 : 1) << "line " << l;
    if (seen) expect_vec(r.vec(l), {e, 0.5 * e, 0}, 1e-5, "line " + std::to_string(l));
  }
}

TEST(Suncomp, RefusesFramesThatDoNotFitTheLines) {
  SensorScene sc(10, 1);  // 50 lines' worth of frames
  plain_sun_sensors(sc);
  for (int i = 1; i <= 10; ++i) reading(sc.t->sunsen(1), i, 0.0f, 0.0f);
  SuncompRun r;
  MessageCapture cap;
  r.run(sc, 40);
  EXPECT_EQ(cap.text(), " SUNCOMP: scene of 10 frames does not fit 40 scan lines; not processed\n");
  for (int l = 1; l <= 40; ++l) {
    EXPECT_EQ(r.flag(l), 1);
    expect_vec(r.vec(l), {0, 0, 0}, 0.0, "line " + std::to_string(l));
  }
  EXPECT_EQ(r.flag(41), -9);
}

}  // namespace
}  // namespace scannav::test
