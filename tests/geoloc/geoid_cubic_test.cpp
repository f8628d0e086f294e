// The bicubic of the geoid grid (geoid_cell and geoid_bicubic, the halves
// that the geoid kernel uses) on nodes of a known surface: cubic
// convolution with the kernel of Keys (a = -1/2) reproduces every product
// of quadratics in latitude and longitude exactly, so at any point its
// value and both slopes are those of the surface to rounding. Points inside
// cells, on nodes and lines of the grid and in the edge cells.
#include <gtest/gtest.h>

#include <cmath>

#include "src/geoloc/geoid_cubic.h"
#include "src/geoloc/geoid_grid.h"

namespace scannav::test {
namespace {

// A surface of degree 2 in each coordinate (m at degrees), with its
// partial derivatives (m per degree), written out by hand.
struct Surface {
  static double f(double y, double x) { return 12.5 - 0.3 * y + 0.7 * x + 0.02 * y * y - 0.015 * x * y + 0.004 * x * x * y; }
  static double fy(double y, double x) { return -0.3 + 0.04 * y - 0.015 * x + 0.004 * x * x; }
  static double fx(double y, double x) { return 0.7 - 0.015 * y + 0.008 * x * y; }
};

TEST(GeoidCubic, ReproducesProductsOfQuadraticsWithTheirSlopes) {
  // Latitude, longitude (degrees): inside cells, on a node, on a grid
  // line of each kind, in the cells next to the poles and to +-180.
  const double points[][2] = {{10.1, 20.2},  {-33.37, 151.21}, {45.0, 7.5},    {12.25, -60.13},
                              {-5.9, 90.0},  {89.9, 179.9},    {-89.8, -179.95}, {0.01, 0.99}};
  constexpr double k = kGeoidPerDegree;
  for (const auto& p : points) {
    const double lat = p[0], lon = p[1];
    const GeoidCell c = geoid_cell(lat, lon);
    const int row = c.base / kGeoidColumns, col = c.base % kGeoidColumns;
    // Node (i, j) of the grid lies at latitude -90 + (i - 1) / k and
    // longitude -180 + (j - 1) / k (geoid_grid.h); the surface is sampled
    // there, centred on the point to keep the values moderate.
    const auto node = [&](int a, int j) {
      return Surface::f(-90.0 + (row + a - 1) / k - lat, -180.0 + (col + j - 1) / k - lon);
    };
    const GeoidValue v = geoid_bicubic<true>(c, node);
    const GeoidValue w = geoid_bicubic<false>(c, node);
    EXPECT_NEAR(v.n, Surface::f(0.0, 0.0), 1e-12) << lat << ", " << lon;
    EXPECT_NEAR(v.dlat, Surface::fy(0.0, 0.0), 1e-11) << lat << ", " << lon;
    EXPECT_NEAR(v.dlon, Surface::fx(0.0, 0.0), 1e-11) << lat << ", " << lon;
    EXPECT_EQ(w.n, v.n) << lat << ", " << lon;
  }
}

}  // namespace
}  // namespace scannav::test
