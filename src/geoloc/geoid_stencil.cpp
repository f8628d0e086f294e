// geoid_stencil: the sixteen grid nodes of the bicubic stencils of a run of
// pixels, laid out as a structure of arrays for the vectorised kernel.
//
// Given:    base  int[n]   the stencils' first nodes (GeoidCell::base of
//                          geoid_cell), each a valid stencil of the grid
//           n     int      1..kGeoChunk
// Returned: v     float[16][kGeoChunk]  v[4 a + j][k] = kGeoidGrid[base[k] +
//                          a kGeoidColumns + j] (row a, column j of the
//                          stencil of pixel k), m; the grid's floats as they
//                          are
//
// Notes:
// 1. Node by node: the form for processors with neither AVX2 nor AVX-512
//    (geoid_stencil_avx2 and geoid_stencil_rows fetch by rows where they
//    have them).
// 2. No bounds are checked: geoid_cell keeps every stencil inside the grid.
//
// Called: stencil_nodes.
#include "src/geoloc/geoid_stencil.h"
#include "src/geoloc/geoloc.h"

namespace scannav {

void geoid_stencil(const int* base, int n, float (*v)[kGeoChunk]) { stencil_nodes(base, 0, n, v); }

}  // namespace scannav
