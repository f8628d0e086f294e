// runfit3t: running cubic fit in time. Expected values are worked out by hand from the window
// layout: every fixture puts each window's usable records on a known cubic, so each window's
// least-squares fit is that cubic exactly and the stitched output follows from the layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/message.h"
#include "src/smoothing/smoothing.h"

namespace scannav::test {
namespace {

constexpr float kUntouched = -999.0f;  // caller's fitout content before the call
constexpr int32_t kUntouchedFlag = 7;
const char kSetupMessage[] = " Error in setup of runfit3t: # fit points must be > 3\n";
const char kInsufficient[] = " Insufficient samples for smoothing\n";
const char kInversion[] = " An error occured in the inversion process\n";

struct Cubic {
  double a0, a1, a2, a3;
  double operator()(double t) const { return a0 + t * (a1 + t * (a2 + t * a3)); }
};

// c + k (t - r1)(t - r2)(t - r3): a cubic that agrees with c at r1, r2, r3.
Cubic perturbed(const Cubic& c, double k, double r1, double r2, double r3) {
  return {c.a0 - k * r1 * r2 * r3, c.a1 + k * (r1 * r2 + r1 * r3 + r2 * r3),
          c.a2 - k * (r1 + r2 + r3), c.a3 + k};
}

// Records 1..nrec of nquant quantities, nper samples each, samples dt seconds apart from 0.
struct Series {
  int nrec, nper, nquant;
  std::vector<float> meas;
  std::vector<int32_t> flag;
  std::vector<double> time;
  std::vector<float> toff;
  Series(int nrec_, int nper_, int nquant_, double dt)
      : nrec(nrec_),
        nper(nper_),
        nquant(nquant_),
        meas(static_cast<size_t>(std::max(nrec * nquant, 1)), 1000.0f),
        flag(static_cast<size_t>(std::max(nrec, 1)), 0),
        time(static_cast<size_t>(std::max(nrec * nper, 1))),
        toff(static_cast<size_t>(std::max(nrec, 1)), 0.0f) {
    for (size_t k = 0; k < time.size(); ++k) time[k] = dt * static_cast<double>(k);
  }
  double meas_time(int r) const { return time[static_cast<size_t>((r - 1) * nper)] + toff[r - 1]; }
  // Usable records take the cubic's value at their measurement time; the others keep 1000.
  void put(int q, const Cubic& c, const std::vector<int>& records) {
    for (int r : records)
      meas[static_cast<size_t>((r - 1) * nquant + q - 1)] = static_cast<float>(c(meas_time(r)));
  }
  void use_only(const std::vector<int>& records) {
    std::fill(flag.begin(), flag.end(), 1);
    for (int r : records) flag[static_cast<size_t>(r - 1)] = 0;
  }
};

struct Smoothed {
  std::vector<float> out;  // (nquant, nrec*nper)
  std::vector<int32_t> flg;
  int iret = 99;
  std::string text;
};

Smoothed smooth(const Series& s, int nfpts, int nskip) {
  static const auto work = std::make_unique<runfit3t_storage>();
  const int nfp = std::min(nfpts, s.nrec);
  std::vector<float> fitval(static_cast<size_t>(std::max(s.nquant * nfp * s.nper, 1)));
  Smoothed r;
  r.out.assign(static_cast<size_t>(std::max(s.nquant * s.nrec * s.nper, 1)), kUntouched);
  r.flg.assign(static_cast<size_t>(std::max(s.nrec * s.nper, 1)), kUntouchedFlag);
  MessageCapture capture;
  runfit3t(nfpts, nskip, fitval.data(), s.meas.data(), s.nrec, s.nquant, s.flag.data(), s.nper,
           s.time.data(), s.toff.data(), r.out.data(), r.flg.data(), r.iret, *work);
  r.text = capture.text();
  return r;
}

// Expected output over samples first..last: the old cubic blended into the new one with the
// new window's weight (s - i0)/h, or the new cubic alone (old == nullptr), or flagged
// (both nullptr).
struct Region {
  int first, last;
  const Cubic* old;
  const Cubic* now;
  int i0 = 0, h = 1;
};

void expect_regions(const Series& s, const Smoothed& r, const std::vector<Region>& regions) {
  for (const Region& g : regions) {
    for (int k = g.first; k <= g.last; ++k) {
      const size_t i = static_cast<size_t>(k - 1);
      if (g.now == nullptr) {
        EXPECT_EQ(r.flg[i], 1) << "sample " << k;
        EXPECT_EQ(r.out[i], kUntouched) << "sample " << k;
        continue;
      }
      const double t = s.time[i];
      const double w = g.old == nullptr ? 1.0 : static_cast<double>(k - g.i0) / g.h;
      const double want = (g.old == nullptr ? 0.0 : (*g.old)(t) * (1.0 - w)) + (*g.now)(t)*w;
      EXPECT_EQ(r.flg[i], 0) << "sample " << k;
      EXPECT_NEAR(r.out[i], want, 2e-5) << "sample " << k << " t " << t;
    }
  }
}

const Cubic kBase{1.0, 0.1, -0.002, 0.00001};

TEST(Runfit3t, RefusesImpossibleLayoutsWithoutTouchingOutputs) {
  struct Case {
    int nfpts, nrec, nskip, nper, nquant;
    std::string text;
  } cases[] = {
      {9, 3, 2, 1, 1, kSetupMessage},  // window clipped to 3 records
      {3, 10, 2, 1, 1, kSetupMessage},
      {9, 10, 0, 1, 1, " Error in setup of runfit3t: step and samples per record must be > 0\n"},
      {9, 10, -2, 1, 1, " Error in setup of runfit3t: step and samples per record must be > 0\n"},
      {9, 10, 2, 0, 1, " Error in setup of runfit3t: step and samples per record must be > 0\n"},
      {9, 10, 2, 1, 21, " Error in setup of runfit3t: window exceeds the working storage\n"},
      {9, 10, 2, 1, 0, " Error in setup of runfit3t: window exceeds the working storage\n"},
      {3201, 3201, 1, 5, 1, " Error in setup of runfit3t: window exceeds the working storage\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + std::to_string(c.nfpts) + " " + std::to_string(c.nrec));
    const Series s(c.nrec, std::max(c.nper, 1), std::max(c.nquant, 1), 1.0);
    Series call = s;
    call.nper = c.nper;
    call.nquant = c.nquant;
    const Smoothed r = smooth(call, c.nfpts, c.nskip);
    EXPECT_EQ(r.iret, -1);
    EXPECT_EQ(r.text, c.text);
    EXPECT_TRUE(std::all_of(r.out.begin(), r.out.end(), [](float v) { return v == kUntouched; }));
    EXPECT_TRUE(
        std::all_of(r.flg.begin(), r.flg.end(), [](int32_t f) { return f == kUntouchedFlag; }));
  }
  // 3200 records of 5 samples fill the 16000-sample window exactly: accepted.
  const Series full(3200, 5, 1, 0.2);
  const Smoothed r = smooth(full, 3200, 1);
  EXPECT_EQ(r.iret, 0);
  EXPECT_EQ(r.text.find("setup"), std::string::npos);
}

TEST(Runfit3t, ReproducesACubicAtEverySampleBetweenFirstAndLastMeasurement) {
  struct Case {
    int nrec, nfpts, nskip, nper;
    float toff;
  } cases[] = {
      {4, 9, 2, 1, 0.0f},    // one window of the 4 records there are
      {10, 10, 3, 1, 0.0f},  // nrec = nfp: one window, no blending
      {20, 10, 5, 1, 0.0f},
      {17, 10, 5, 5, 0.3f},  // extra end window; measurements 0.3 s after each first sample
      {40, 9, 2, 1, 0.0f},   // the tilt layout
  };
  const Cubic second{7.25, 0.0, 0.0, 0.0};  // identical values
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nrec) + "/" + std::to_string(c.nfpts) + "/" +
                 std::to_string(c.nskip));
    Series s(c.nrec, c.nper, 2, 0.2 * 5 / c.nper);  // records 1 s apart
    std::vector<int> all(static_cast<size_t>(c.nrec));
    for (int r = 1; r <= c.nrec; ++r) all[static_cast<size_t>(r - 1)] = r;
    std::fill(s.toff.begin(), s.toff.end(), c.toff);
    s.put(1, kBase, all);
    s.put(2, second, all);
    const Smoothed r = smooth(s, c.nfpts, c.nskip);
    ASSERT_EQ(r.iret, 0);
    EXPECT_EQ(r.text, "");
    const double first = s.meas_time(1), last = s.meas_time(c.nrec);
    for (size_t k = 0; k < s.time.size(); ++k) {
      const double t = s.time[k];
      if (t < first || t > last) {
        EXPECT_EQ(r.flg[k], 1) << "t " << t;
        EXPECT_EQ(r.out[2 * k], kUntouched) << "t " << t;
        continue;
      }
      EXPECT_EQ(r.flg[k], 0) << "t " << t;
      EXPECT_NEAR(r.out[2 * k], kBase(t), 2e-5) << "t " << t;
      EXPECT_NEAR(r.out[2 * k + 1], 7.25f, 2e-6) << "t " << t;
    }
  }
}

// 17 records, window 10, step 5: windows start at records 1, 6 and 8 (aligned to the end);
// the second blends over 5 records, the third over 7 (not the 8 it shares). Two samples per
// record, 1 s apart. Each window has exactly four usable records, two per half, on its own
// cubic; neighbouring cubics agree at the two records the windows share.
TEST(Runfit3t, WindowLayoutWithExtraEndWindow) {
  Series s(17, 2, 1, 1.0);
  s.use_only({1, 3, 6, 7, 11, 12, 16, 17});  // measurement times 0 4 10 12 20 22 30 32 s
  const Cubic c2 = kBase;
  const Cubic c1 = perturbed(c2, 0.001, 10.0, 12.0, 0.5);
  const Cubic c3 = perturbed(c2, 0.001, 20.0, 22.0, 40.5);
  s.put(1, c1, {1, 3, 6, 7});
  s.put(1, c2, {11, 12});
  s.put(1, c3, {16, 17});
  const Smoothed r = smooth(s, 10, 5);
  ASSERT_EQ(r.iret, 0);
  EXPECT_EQ(r.text, "");
  // Window 1: samples 1..20, fitted over t 0..12 (samples 1..13).
  // Window 2: samples 11..30, fitted over samples 11..23; blend zone 11..20 (h = 10), where
  // only 11..13 were produced before.
  // Window 3: samples 15..34, fitted over samples 21..33; blend zone 15..28 (h = 14), where
  // 21..23 were produced before; sample 34 lies after the last measurement.
  expect_regions(s, r,
                 {{1, 10, nullptr, &c1},
                  {11, 13, &c1, &c2, 10, 10},
                  {14, 20, nullptr, &c2},
                  {21, 23, &c2, &c3, 14, 14},
                  {24, 33, nullptr, &c3},
                  {34, 34, nullptr, nullptr}});
}

// 20 records, window 10, step 5: windows at 1, 6 and 11, no extra window, blends of 5.
TEST(Runfit3t, WindowLayoutWithoutExtraWindow) {
  Series s(20, 1, 1, 1.0);
  s.use_only({1, 3, 7, 9, 12, 14, 17, 19});  // times 0 2 6 8 11 13 16 18 s
  const Cubic c2 = kBase;
  const Cubic c1 = perturbed(c2, 0.002, 6.0, 8.0, -3.5);
  const Cubic c3 = perturbed(c2, -0.002, 11.0, 13.0, 20.5);
  s.put(1, c1, {1, 3, 7, 9});
  s.put(1, c2, {12, 14});
  s.put(1, c3, {17, 19});
  const Smoothed r = smooth(s, 10, 5);
  ASSERT_EQ(r.iret, 0);
  expect_regions(s, r,
                 {{1, 6, nullptr, &c1},
                  {7, 9, &c1, &c2, 5, 5},
                  {10, 11, nullptr, &c2},
                  {12, 14, &c2, &c3, 10, 5},
                  {15, 19, nullptr, &c3},
                  {20, 20, nullptr, nullptr}});
}

// 14 records, window 10, step 2, two samples per record: windows 1..10, 3..12, 5..14. The
// second has five usable records, all in its first half: it is skipped, and the third then
// replaces what the first produced instead of blending with it.
TEST(Runfit3t, WindowAfterASkippedWindowIsNotBlended) {
  Series s(14, 2, 1, 1.0);
  s.use_only({1, 2, 3, 4, 5, 6, 7, 13, 14});
  const Cubic c1 = kBase;
  const Cubic c3 = perturbed(c1, 0.003, 8.0, 10.0, 12.0);  // agrees at records 5, 6, 7
  s.put(1, c1, {1, 2, 3, 4, 5, 6, 7});
  s.put(1, c3, {13, 14});
  const Smoothed r = smooth(s, 10, 2);
  ASSERT_EQ(r.iret, 0);
  expect_regions(s, r, {{1, 8, nullptr, &c1}, {9, 27, nullptr, &c3}, {28, 28, nullptr, nullptr}});
}

// A record is used only when it comes more than 0.1 s (the float 0.1) after the last record
// used. With four records, losing one leaves too few; with five, the spacing counts from the
// last record used, not from the skipped one.
TEST(Runfit3t, SpacingRuleSkipsRecordsCloserThanATenthOfASecond) {
  struct Case {
    std::vector<double> times;
    bool fitted;
  } cases[] = {
      {{0.0, 0.05, 0.25, 0.45}, false},      {{0.0, 0.1, 0.3, 0.5}, false},
      {{0.0, 0.100000001, 0.3, 0.5}, false},  // above the double 0.1, below the float 0.1
      {{0.0, 0.1000002, 0.3, 0.5}, true},    {{0.0, 0.05, 0.12, 0.3, 0.5}, true},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.times.size());
    SCOPED_TRACE(std::to_string(n) + " records, second at " + std::to_string(c.times[1]));
    Series s(n, 1, 1, 0.0);
    s.time = c.times;
    std::vector<int> all;
    for (int r = 1; r <= n; ++r) all.push_back(r);
    s.put(1, kBase, all);
    if (!c.fitted || n == 5) s.meas[1] = 50.0f;  // record 2 is off the cubic: must not be used
    const Smoothed r = smooth(s, 9, 2);
    ASSERT_EQ(r.iret, 0);
    EXPECT_EQ(r.text, c.fitted ? "" : kInsufficient);
    for (int k = 1; k <= n; ++k) {
      const size_t i = static_cast<size_t>(k - 1);
      EXPECT_EQ(r.flg[i], c.fitted ? 0 : 1) << "sample " << k;
      if (c.fitted)
        EXPECT_NEAR(r.out[i], kBase(c.times[i]), 2e-5) << "sample " << k;
      else
        EXPECT_EQ(r.out[i], kUntouched) << "sample " << k;
    }
  }
}

// Four records at (0, e, 1-e, 1) x 10 s: the fit is the interpolating cubic, whose leading
// coefficient has the variance factor sum 1/P_i^2 (P_i = product of t_i - t_j), so the
// conditioning number is 10^3 sqrt(sum 1/P_i^2). Above 100 the window is not used and the
// inversion message comes once per quantity.
TEST(Runfit3t, IllConditionedWindowIsRejected) {
  struct Case {
    double e;
    bool rejected;
  } cases[] = {{0.019, true}, {0.022, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.e);
    const std::vector<double> t = {0.0, 10 * c.e, 10 * (1 - c.e), 10.0};
    double sum = 0.0;
    for (size_t i = 0; i < 4; ++i) {
      double p = 1.0;
      for (size_t j = 0; j < 4; ++j) p *= i == j ? 1.0 : t[i] - t[j];
      sum += 1.0 / (p * p);
    }
    const double conditioning = 1000.0 * std::sqrt(sum);
    ASSERT_EQ(conditioning > 100.0, c.rejected) << conditioning;  // the fixture itself
    Series s(4, 1, 2, 0.0);
    s.time = t;
    s.put(1, kBase, {1, 2, 3, 4});
    s.put(2, Cubic{-2.0, 0.5, 0.0, 0.0}, {1, 2, 3, 4});
    const Smoothed r = smooth(s, 9, 2);
    ASSERT_EQ(r.iret, 0);
    EXPECT_EQ(r.text, c.rejected ? std::string(kInversion) + kInversion : "");
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(r.flg[k], c.rejected ? 1 : 0);
      if (!c.rejected) {
        EXPECT_NEAR(r.out[2 * k], kBase(t[k]), 2e-5);
        EXPECT_NEAR(r.out[2 * k + 1], -2.0 + 0.5 * t[k], 2e-5);
      }
    }
  }
}

}  // namespace
}  // namespace scannav::test
