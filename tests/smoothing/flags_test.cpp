// fndflg and actrng: searches of flag arrays, 0 = usable.
#include <gtest/gtest.h>

#include <vector>

#include "src/smoothing/smoothing.h"

namespace scannav::test {
namespace {

// Exercises fndflg, which finds the first zero flag at or after a start position, and actrng,
// which gives the first and last zero flags. Positions count from 1, and -1 means none was found.
// find() presets its result to 99, which no test expects, so an unwritten result fails.
int find(const std::vector<int32_t>& f, int n, int istart) {
  int found = 99;
  fndflg(f.data(), n, istart, found);
  return found;
}

TEST(Fndflg, SearchesFromStartToLastInclusive) {
  const std::vector<int32_t> f = {1, 2, 0, -1, 0};
  // Starting at 4, the flag -1 counts as flagged and the search moves on to 5; with n = 4 it ends
  // there and gives -1.
  struct Case { int n, istart, want; } cases[] = {
      {5, 1, 3}, {5, 3, 3}, {5, 4, 5}, {5, 5, 5},
      {4, 4, -1},   // flag(n) non-zero at istart = n
      {5, 6, -1},   // istart = n + 1: nothing examined
      {2, 1, -1},   // 1 and 2 both count as flagged
      {0, 1, -1}};
  for (const auto& c : cases) EXPECT_EQ(find(f, c.n, c.istart), c.want) << c.n << " " << c.istart;
}

TEST(Fndflg, NeverReadsBeforeTheArray) {
  const std::vector<int32_t> f = {1, 0};
  // A start below 1 acts like 1, and the result still counts from the start of the array.
  EXPECT_EQ(find(f, 2, 0), 2);
  EXPECT_EQ(find(f, 2, -5), 2);
}

TEST(Actrng, FirstAndLastUsable) {
  int range[2] = {0, 0};
  const std::vector<int32_t> f = {1, 0, 1, 0, 2};
  actrng(5, f.data(), range);
  EXPECT_EQ(range[0], 2);
  EXPECT_EQ(range[1], 4);
  const std::vector<int32_t> single = {1, 1, 0, -1};
  actrng(4, single.data(), range);
  EXPECT_EQ(range[0], 3);
  EXPECT_EQ(range[1], 3);
  EXPECT_EQ(find(single, 4, 1), 3);
  EXPECT_EQ(find(single, 4, 4), -1);
  const std::vector<int32_t> none = {1, 2, -1};
  actrng(3, none.data(), range);
  // range still held 3 and 3 from the call before, so this shows that both ends are overwritten
  // when nothing is usable.
  EXPECT_EQ(range[0], -1);
  EXPECT_EQ(range[1], -1);
  actrng(0, none.data(), range);
  EXPECT_EQ(range[0], -1);
  EXPECT_EQ(range[1], -1);
}

}  // namespace
}  // namespace scannav::test
