// The geoid grid's stencils as the geoid kernel fetches them (row loads,
// transposes and broadcasts: in double where the processor has AVX-512, as
// floats with AVX2; node by node as floats elsewhere) against the grid
// read by its definition: node (i, j) of row a, column j of a stencil
// whose first node is base is kGeoidGrid[base + a kGeoidColumns + j]. Runs of every length
// class (a single pixel, less than, exactly and more than a block of
// eight, a full run), cells at the grid's edges, where the stencil touches
// the rows beyond the poles and the repeated columns, and blocks of eight
// pixels in one cell or in two.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "src/geoloc/geoid_cubic.h"
#include "src/geoloc/geoid_grid.h"
#include "src/geoloc/geoloc.h"

namespace scannav::test {
namespace {

// The stencils' first nodes of the grid's corners and edges, a NaN point
// (the first cell) and random points.
std::vector<int> bases() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::pair<double, double>> points = {{-90.0, -180.0}, {-90.0, 180.0}, {90.0, -180.0}, {90.0, 180.0},
                                                   {89.99, 179.99}, {-89.99, -179.99}, {0.0, 0.0}, {nan, nan}};
  std::mt19937_64 rng(20261221);
  std::uniform_real_distribution<double> ulat(-90.0, 90.0), ulon(-180.0, 180.0);
  while (points.size() < static_cast<size_t>(kGeoChunk)) points.emplace_back(ulat(rng), ulon(rng));
  std::vector<int> base;
  for (const auto& p : points) base.push_back(geoid_cell(p.first, p.second).base);
  return base;
}

// fetch(b, n, v) for every run length in lengths and every layout: the
// points one a pixel, rotated (the edge cells at every position of a block
// of eight), and in runs of one cell over several pixels (runs of 8 fill
// whole blocks with one cell, the row fetch's shortcut; runs of 5 and 9 put
// a change of cell at every place in a block).
template <class T, int kWidth, class Fetch>
void check(Fetch fetch, std::initializer_list<int> lengths) {
  const std::vector<int> base = bases();
  const struct {
    int run, shift;
  } layouts[] = {{1, 0}, {1, 3}, {1, 5}, {8, 0}, {5, 0}, {9, 2}};
  for (const int n : lengths) {
    for (const auto& layout : layouts) {
      int b[kWidth];
      for (int k = 0; k < n; ++k) b[k] = base[(k / layout.run + layout.shift) % kGeoChunk];
      T v[16][kWidth];
      for (auto& row : v)
        for (T& x : row) x = std::numeric_limits<T>::quiet_NaN();  // a node not written stays NaN and fails
      fetch(b, n, v);
      int wrong = 0;
      for (int k = 0; k < n; ++k)
        for (int a = 0; a < 4; ++a)
          for (int j = 0; j < 4; ++j) wrong += !(v[4 * a + j][k] == kGeoidGrid[b[k] + a * kGeoidColumns + j]);
      EXPECT_EQ(wrong, 0) << "n " << n << ", run " << layout.run << ", shift " << layout.shift;
    }
  }
}

TEST(GeoidStencil, NodesOfEveryStencilAsTheGridHoldsThem) {
  check<float, kGeoChunk>(geoid_stencil, {1, 7, 8, 9, 17, 255, kGeoChunk});
}

TEST(GeoidStencil, RowTransposesGiveTheGridsNodes) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 on this processor";
  check<float, kGeoChunk>(geoid_stencil_avx2, {1, 7, 8, 9, 17, 255, kGeoChunk});
}

TEST(GeoidStencil, RowLoadsGiveTheGridsNodesInDouble) {
  if (!__builtin_cpu_supports("avx512f")) GTEST_SKIP() << "no AVX-512 on this processor";
  check<double, kGeoStencilBlock>(geoid_stencil_rows, {1, 7, 8, 9, 17, 63, kGeoStencilBlock});
}

}  // namespace
}  // namespace scannav::test
