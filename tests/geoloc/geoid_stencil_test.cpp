// The geoid grid's stencils as the geoid kernel fetches them (row loads
// and transposes where the processor has AVX-512, node by node elsewhere)
// against the grid read by its definition: node (i, j) of row a, column j
// of a stencil whose first node is base is kGeoidGrid[base + a
// kGeoidColumns + j]. Runs of every length class (a single pixel, less
// than, exactly and more than a block of eight, a full block of the
// kernel), cells at the grid's edges, where the stencil touches the rows
// beyond the poles and the repeated columns, and blocks of eight pixels in
// one cell or in two.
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

TEST(GeoidStencil, NodesOfEveryStencilAsTheGridHoldsThem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Corners and edges of the grid, a NaN (the first cell), then random points.
  std::vector<std::pair<double, double>> points = {{-90.0, -180.0}, {-90.0, 180.0}, {90.0, -180.0}, {90.0, 180.0},
                                                   {89.99, 179.99}, {-89.99, -179.99}, {0.0, 0.0}, {nan, nan}};
  std::mt19937_64 rng(20261221);
  std::uniform_real_distribution<double> ulat(-90.0, 90.0), ulon(-180.0, 180.0);
  while (points.size() < static_cast<size_t>(kGeoChunk)) points.emplace_back(ulat(rng), ulon(rng));
  int base[kGeoChunk];
  for (int k = 0; k < kGeoChunk; ++k) base[k] = geoid_cell(points[k].first, points[k].second).base;
  // Layouts: the points one a pixel, rotated (the edge cells at every
  // position of a block of eight), and in runs of one cell over several
  // pixels (runs of 8 fill whole blocks with one cell, the fetch's shortcut;
  // runs of 5 and 9 put a change of cell at every place in a block).
  const struct {
    int run, shift;
  } layouts[] = {{1, 0}, {1, 3}, {1, 5}, {8, 0}, {5, 0}, {9, 2}};
  for (const int n : {1, 7, 8, 9, 17, 63, kGeoStencilBlock}) {
    for (const auto& layout : layouts) {
      int b[kGeoStencilBlock];
      for (int k = 0; k < n; ++k) b[k] = base[(k / layout.run + layout.shift) % kGeoChunk];
      double v[16][kGeoStencilBlock];
      for (auto& row : v)
        for (double& x : row) x = nan;  // a node not written stays NaN and fails
      geoid_stencil(b, n, v);
      int wrong = 0;
      for (int k = 0; k < n; ++k)
        for (int a = 0; a < 4; ++a)
          for (int j = 0; j < 4; ++j) wrong += !(v[4 * a + j][k] == kGeoidGrid[b[k] + a * kGeoidColumns + j]);
      EXPECT_EQ(wrong, 0) << "n " << n << ", run " << layout.run << ", shift " << layout.shift;
    }
  }
}

}  // namespace
}  // namespace scannav::test
