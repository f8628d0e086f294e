// geoid_stencil_avx2: the sixteen grid nodes of the bicubic stencils of a
// run of pixels, laid out as a structure of arrays for the vectorised
// kernel, by row loads; processors with AVX2.
//
// Given:    base  int[n]   the stencils' first nodes (GeoidCell::base of
//                          geoid_cell), each a valid stencil of the grid
//           n     int      1..kGeoChunk
// Returned: v     float[16][kGeoChunk]  v[4 a + j][k] = kGeoidGrid[base[k] +
//                          a kGeoidColumns + j] (row a, column j of the
//                          stencil of pixel k), m; the grid's floats as they
//                          are (the values of geoid_stencil)
//
// Notes:
// 1. The four nodes of a stencil row are contiguous: each row is one
//    128-bit load, pixels k and k + 4 share a 256-bit register (one lane
//    each) and the two 4-by-4 blocks of pixels k..k+3 and k+4..k+7 are
//    transposed in their lanes (eight shuffles a row), so that a register
//    holds column j of eight consecutive pixels: 32 loads, 32 shuffles and
//    16 stores for eight pixels instead of 128 single loads and stores.
//    Eight pixels in one cell (about half of the runs of a scan line: a
//    cell spans a few to tens of pixels) take sixteen broadcasts instead.
// 2. Called only where the processor has AVX2 (geoid_surface's build
//    chosen by geo_isa). No bounds are checked: geoid_cell keeps every
//    stencil inside the grid.
//
// Called: one_cell8, stencil_nodes, AVX2 intrinsics.
#include <immintrin.h>

#include "src/geoloc/geoid_grid.h"
#include "src/geoloc/geoid_stencil.h"
#include "src/geoloc/geoloc.h"

namespace scannav {

namespace {

// Row a of the stencils of pixels k..k+7 into v[4 a + j][k..k+7].
__attribute__((target("avx2"))) inline void transpose_row(const float* r, const int* b, float* v0, float* v1,
                                                          float* v2, float* v3) {
  // Lane 0: pixels b[0..3]; lane 1: b[4..7]; each row's columns 0..3.
  const __m256 p0 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(r + b[0])), _mm_loadu_ps(r + b[4]), 1);
  const __m256 p1 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(r + b[1])), _mm_loadu_ps(r + b[5]), 1);
  const __m256 p2 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(r + b[2])), _mm_loadu_ps(r + b[6]), 1);
  const __m256 p3 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(r + b[3])), _mm_loadu_ps(r + b[7]), 1);
  // The 4-by-4 transpose in each lane.
  const __m256 t0 = _mm256_unpacklo_ps(p0, p1), t1 = _mm256_unpackhi_ps(p0, p1);  // 00 10 01 11, 02 12 03 13
  const __m256 t2 = _mm256_unpacklo_ps(p2, p3), t3 = _mm256_unpackhi_ps(p2, p3);  // 20 30 21 31, 22 32 23 33
  _mm256_storeu_ps(v0, _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0)));
  _mm256_storeu_ps(v1, _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2)));
  _mm256_storeu_ps(v2, _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0)));
  _mm256_storeu_ps(v3, _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2)));
}

}  // namespace

__attribute__((target("avx2"))) void geoid_stencil_avx2(const int* base, int n, float (*v)[kGeoChunk]) {
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    if (one_cell8(base + k)) {
      // Eight pixels in one cell: each node broadcast.
      for (int a = 0; a < 4; ++a)
        for (int j = 0; j < 4; ++j)
          _mm256_storeu_ps(v[4 * a + j] + k, _mm256_broadcast_ss(kGeoidGrid + base[k] + a * kGeoidColumns + j));
      continue;
    }
    for (int a = 0; a < 4; ++a)
      transpose_row(kGeoidGrid + a * kGeoidColumns, base + k, v[4 * a] + k, v[4 * a + 1] + k, v[4 * a + 2] + k,
                    v[4 * a + 3] + k);
  }
  // The last pixels (fewer than eight) node by node.
  stencil_nodes(base, k, n, v);
}

}  // namespace scannav
