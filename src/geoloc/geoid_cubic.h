// geoid_cubic: the geoid height at a latitude and longitude, by bicubic
// interpolation of the compiled grid, with its gradient on request; written
// without branches or calls so that a loop of it vectorises.
//
// Given:    lat  double  geodetic latitude, degrees, [-90, 90]
//           lon  double  longitude, degrees, [-180, 180]
// Returned: GeoidValue   n: geoid height above the ellipsoid, m;
//                         dlat, dlon (kGradient only, else 0): dN/dlat and
//                         dN/dlon of the interpolant, m per degree
//
// Notes:
// 1. Method: cubic convolution (the kernel of Keys with a = -1/2) over the
//    four-by-four nodes around the point, separable in latitude and
//    longitude; it passes through the nodes, is continuous with its first
//    derivatives, and reproduces quadratics exactly.
// 2. Accuracy against the degree-90 synthesis between the nodes: at most
//    5 mm (0.3 mm RMS), measured on a 1/16-degree mesh of every cell, the
//    largest errors on the steep slopes north of the Bay of Bengal.
// 3. Arguments outside the ranges above are clamped to the grid's edge
//    cells (the result is then not meaningful); NaN gives NaN. Callers
//    reduce longitudes and reject other latitudes (geoid_height).
// 4. geoid_cell and geoid_bicubic are its two halves, for callers that
//    fetch the sixteen nodes themselves (geoid_surface, geoid_stencil).
// 5. The weights are computed doubled and factored (keys_weights2: ten
//    products for the weights and slopes of one direction instead of
//    twenty), the sums scaled back by 1/4 at the end (exact, a power of two).
//
// References: R. G. Keys, Cubic convolution interpolation for digital
// image processing, IEEE Transactions on Acoustics, Speech and Signal
// Processing 29 (1981) 1153-1160.
//
// Called: nothing (inline).
#ifndef SCANNAV_GEOLOC_GEOID_CUBIC_H
#define SCANNAV_GEOLOC_GEOID_CUBIC_H

#include "src/geoloc/geoid_grid.h"

namespace scannav {

namespace geoid_detail {

// Twice the weights of the nodes -1, 0, 1, 2 at the fraction t in [0, 1]
// and, for the gradient, twice their derivatives in t. Factored with
// s = 1 - t (2 w0 = -t s^2, 2 w1 = 2 + t^2 (3 t - 5), 2 w3 = -t^2 s) and
// w2 from the partition of unity (the weights sum to 1, their derivatives
// to 0): ten products for both sets instead of twenty. The factor 2 of each
// direction is taken out once in geoid_bicubic (an exact power of two).
[[gnu::always_inline]] inline void keys_weights2(double t, double w[4], double dw[4]) {
  const double s = 1.0 - t, t2 = t * t, t3 = 3.0 * t;
  const double p0 = t * (s * s), p3 = t2 * s;  // -2 w0, -2 w3
  w[0] = -p0;
  w[1] = 2.0 + t2 * (t3 - 5.0);
  w[2] = (2.0 - w[1]) + (p0 + p3);
  w[3] = -p3;
  dw[0] = s * (t3 - 1.0);
  dw[1] = t * (3.0 * t3 - 10.0);
  dw[3] = t * (t3 - 2.0);
  dw[2] = -(dw[0] + dw[1] + dw[3]);
}

// Cell index (the node at or below x, within [lo, hi]) and fraction; a NaN
// x gives the cell lo and a NaN fraction.
[[gnu::always_inline]] inline int cell(double x, int lo, int hi, double& frac) {
  const double c = x >= lo ? (x <= hi ? x : hi) : lo;  // NaN -> lo
  const int i = static_cast<int>(c);
  frac = x - i;
  return i;
}

}  // namespace geoid_detail

struct GeoidValue {
  double n = 0.0, dlat = 0.0, dlon = 0.0;
};

// The cell of a latitude and longitude (degrees): base, the grid index of
// the stencil's first node (row iy - 1, column ix - 1; its four rows of
// four nodes start at base + a kGeoidColumns, a = 0..3), and the fractions
// fy, fx in the cell.
struct GeoidCell {
  int base;
  double fy, fx;
};

[[gnu::always_inline]] inline GeoidCell geoid_cell(double lat, double lon) {
  using namespace geoid_detail;
  constexpr double k = kGeoidPerDegree;
  GeoidCell r;
  const int iy = cell((lat + 90.0) * k + 1.0, 1, kGeoidRows - 3, r.fy);
  const int ix = cell((lon + 180.0) * k + 1.0, 1, kGeoidColumns - 3, r.fx);
  r.base = (iy - 1) * kGeoidColumns + (ix - 1);
  return r;
}

// The interpolant in the cell c from its sixteen nodes, node(a, j) the
// value of row a, column j of the stencil (m).
template <bool kGradient, class Node>
[[gnu::always_inline]] inline GeoidValue geoid_bicubic(const GeoidCell& c, Node node) {
  using namespace geoid_detail;
  // The weights are doubled in each direction: the sums are four times the
  // interpolant's, scaled back exactly (powers of two; the gradients' factor
  // k / 4 is 1 on the quarter-degree grid).
  constexpr double k = kGeoidPerDegree, kQuarter = 0.25;
  double wy[4], wx[4], sy[4], sx[4];
  keys_weights2(c.fy, wy, sy);
  keys_weights2(c.fx, wx, sx);
  double v[4][4];
  for (int a = 0; a < 4; ++a)
    for (int j = 0; j < 4; ++j) v[a][j] = node(a, j);
  double rows[4];
  for (int a = 0; a < 4; ++a) rows[a] = wx[0] * v[a][0] + wx[1] * v[a][1] + wx[2] * v[a][2] + wx[3] * v[a][3];
  GeoidValue r;
  r.n = (wy[0] * rows[0] + wy[1] * rows[1] + wy[2] * rows[2] + wy[3] * rows[3]) * kQuarter;
  if constexpr (kGradient) {
    double across = 0.0;
    for (int a = 0; a < 4; ++a) across += wy[a] * (sx[0] * v[a][0] + sx[1] * v[a][1] + sx[2] * v[a][2] + sx[3] * v[a][3]);
    r.dlat = (sy[0] * rows[0] + sy[1] * rows[1] + sy[2] * rows[2] + sy[3] * rows[3]) * (k * kQuarter);
    r.dlon = across * (k * kQuarter);
  }
  return r;
}

template <bool kGradient>
[[gnu::always_inline]] inline GeoidValue geoid_cubic(double lat, double lon) {
  const GeoidCell c = geoid_cell(lat, lon);
  // Node indices as plain subscripts of the grid (a form GCC gathers).
  return geoid_bicubic<kGradient>(
      c, [&](int a, int j) -> double { return kGeoidGrid[c.base + a * kGeoidColumns + j]; });
}

}  // namespace scannav

#endif  // SCANNAV_GEOLOC_GEOID_CUBIC_H
