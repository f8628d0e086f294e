// fitrng: straight-line segments on the sample index between usable records. Expected values
// are worked by hand from the segment slopes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/smoothing/smoothing.h"

namespace scannav::test {
namespace {

// Feeds fitrng short series of flagged records and compares every output sample with values from
// straight lines. Each record owns nper samples, and its first sample, the anchor, carries the
// measurement. segments() fills both outputs with marker values before the call, so the tests can
// also tell which samples fitrng leaves unwritten.
constexpr float kUntouched = -999.0f;

// out holds nquant values for each sample, one sample after another; flg holds a single flag per
// sample, shared by all quantities.
struct Segmented {
  std::vector<float> out;
  std::vector<int32_t> flg;
};

Segmented segments(const std::vector<float>& meas, int nquant, const std::vector<int32_t>& flag,
                   int nper) {
  const int nrec = static_cast<int>(flag.size());
  // The flag marker 9 occurs in no expected result, so a flag left unwritten fails the comparison.
  Segmented r{std::vector<float>(static_cast<size_t>(nquant * nrec * nper), kUntouched),
              std::vector<int32_t>(static_cast<size_t>(nrec * nper), 9)};
  fitrng(meas.data(), nrec, nquant, flag.data(), nper, r.out.data(), r.flg.data());
  return r;
}

TEST(Fitrng, InterpolatesAndExtrapolatesAlongSegments) {
  const float u = kUntouched;
  struct Case {
    std::string name;
    std::vector<float> meas;  // one quantity
    std::vector<int32_t> flag;
    int nper;
    std::vector<float> out;
    // In the last two-sample case, the usable records 2 and 3 have anchors at samples 3 and 5 with
    // values 10 and 0, a slope of -5 per sample. Sample 1 is then 10 + 2 * 5 = 20 and sample 8 is
    // 0 - 3 * 5 = -15. Flag 1 at an end is extrapolated over and cleared, while flag 2 keeps its
    // raw value and blocks the line, leaving the samples between it and the next usable anchor
    // unwritten with flag 1.
    std::vector<int32_t> flg;
  } cases[] = {
      {"all usable, LAC", {1, 4, -2}, {0, 0, 0}, 1, {1, 4, -2}, {0, 0, 0}},
      {"first two flagged: extrapolated back along 3-4",
       {9, 9, 3, 5},
       {1, 1, 0, 0},
       1,
       {-1, 1, 3, 5},
       {0, 0, 0, 0}},
      {"flagged record between usable ones: midpoint",
       {2, 100, 6},
       {0, 1, 0},
       1,
       {2, 4, 6},
       {0, 0, 0}},
      {"last two flagged: extrapolated forward along 1-2",
       {2, 3, 9, 9},
       {0, 0, 1, 1},
       1,
       {2, 3, 4, 5},
       {0, 0, 0, 0}},
      {"flag 2 at both ends: no extrapolation, raw anchors keep their flags",
       {7, 2, 4, 8},
       {2, 0, 0, 2},
       1,
       {7, 2, 4, 8},
       {2, 0, 0, 2}},
      {"GAC, flag 2 first: samples 2-5 stay unwritten, last record's samples continue",
       {7, 2, 4},
       {2, 0, 0},
       5,
       {7, u, u, u, u, 2, 2.4f, 2.8f, 3.2f, 3.6f, 4, 4.4f, 4.8f, 5.2f, 5.6f},
       {2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"GAC, first and last flagged",
       {0, 10, 0, 0},
       {1, 0, 0, 1},
       2,
       {20, 15, 10, 5, 0, -5, -10, -15},
       {0, 0, 0, 0, 0, 0, 0, 0}},
      {"no usable record: anchors only", {3, 4}, {1, 1}, 2, {3, u, 4, u}, {1, 1, 1, 1}},
      {"one usable record: its anchor only, nothing invented",
       {3, 4, 5},
       {1, 0, 1},
       2,
       {3, u, 4, u, 5, u},
       {1, 1, 0, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Segmented r = segments(c.meas, 1, c.flag, c.nper);
    EXPECT_EQ(r.flg, c.flg);
    // The loop reads both vectors by one index, so unequal sizes must stop the test first.
    ASSERT_EQ(r.out.size(), c.out.size());
    for (size_t s = 0; s < c.out.size(); ++s)
      EXPECT_FLOAT_EQ(r.out[s], c.out[s]) << "sample " << s + 1;
  }
}

// Two quantities over three GAC records, all usable: anchors carry the records, the four
// samples after each anchor lie on the line to the next record, the last record's four
// trailing samples continue the last slope.
TEST(Fitrng, SpreadsEveryQuantityOverTheSamplesOfEachRecord) {
  // The measurements alternate by quantity: the first is 0, 10, 30 and the second 5, 5, -5. Over
  // five samples a record, the first rises by 2 and then 4 per sample, so its last sample is 30 +
  // 4 * 4 = 46.
  const Segmented r = segments({0, 5, 10, 5, 30, -5}, 2, {0, 0, 0}, 5);
  const std::vector<float> q1 = {0, 2, 4, 6, 8, 10, 14, 18, 22, 26, 30, 34, 38, 42, 46};
  const std::vector<float> q2 = {5, 5, 5, 5, 5, 5, 3, 1, -1, -3, -5, -7, -9, -11, -13};
  for (size_t s = 0; s < 15; ++s) {
    EXPECT_EQ(r.flg[s], 0) << "sample " << s + 1;
    EXPECT_FLOAT_EQ(r.out[2 * s], q1[s]) << "sample " << s + 1;
    EXPECT_FLOAT_EQ(r.out[2 * s + 1], q2[s]) << "sample " << s + 1;
  }
}

}  // namespace
}  // namespace scannav::test
