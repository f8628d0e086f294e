// geoid_stencil_rows: the sixteen grid nodes of the bicubic stencils of a
// block of pixels, widened to double and laid out as a structure of arrays
// for the vectorised kernel, by row loads; processors with AVX-512 only.
//
// Given:    base  int[n]   the stencils' first nodes (GeoidCell::base of
//                          geoid_cell), each a valid stencil of the grid
//           n     int      1..kGeoStencilBlock
// Returned: v     double[16][kGeoStencilBlock]  v[4 a + j][k] =
//                          kGeoidGrid[base[k] + a kGeoidColumns + j] (row a,
//                          column j of the stencil of pixel k), m; the grid's
//                          floats widened to double (exactly)
//
// Notes:
// 1. The four nodes of a stencil row are contiguous: each row is one
//    128-bit load (four per pixel), four pixels are packed into a 512-bit
//    register and eight pixels transposed at a time with two-source
//    permutes: 32 loads, 16 permutes and 16 conversions to double for eight
//    pixels where the vectorised interpolation would gather 128 single
//    elements (the processors at hand gather about one element a cycle).
//    Eight pixels in one cell (about half of the blocks of a scan line: a
//    cell spans a few to tens of pixels) take the shortcut of sixteen
//    broadcasts instead. The values are those of geoid_stencil.
// 2. Double rather than float: the step that reads them then works in
//    double throughout and GCC vectorises it eight pixels to a 512-bit
//    register (a float operand makes it take sixteen, two registers for
//    every double, and spill); blocks of 64 pixels keep v (8 kB) in the
//    first-level cache. (With AVX2 floats are the faster staging, by
//    geoid_stencil_avx2: there the pairs of registers hide the step's
//    latencies.)
// 3. Called only where the processor has AVX-512 (geoid_surface's build
//    chosen by geo_isa).
//    No bounds are checked: geoid_cell keeps every stencil inside the grid.
//
// Called: one_cell8, stencil_nodes, AVX-512 intrinsics.
#include <immintrin.h>

#include "src/geoloc/geoid_grid.h"
#include "src/geoloc/geoid_stencil.h"
#include "src/geoloc/geoloc.h"

namespace scannav {

__attribute__((target("avx512f"))) void geoid_stencil_rows(const int* base, int n, double (*v)[kGeoStencilBlock]) {
  // Lane i < 8 of permute j: column j of pixel i, pixels 0..3 from the
  // first register (lanes 4 i + j), 4..7 from the second (16 + 4 (i - 4) + j).
  __m512i column[4];
  for (int j = 0; j < 4; ++j)
    column[j] = _mm512_add_epi32(_mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 0, 0, 0, 0, 0, 0, 0, 0),
                                 _mm512_set1_epi32(j));
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    // Eight pixels in one cell (the common case: a cell spans tens of
    // pixels): each node broadcast, no transpose.
    if (one_cell8(base + k)) {
      for (int a = 0; a < 4; ++a)
        for (int j = 0; j < 4; ++j)
          _mm512_storeu_pd(v[4 * a + j] + k,
                           _mm512_maskz_cvtps_pd(0xff, _mm256_broadcast_ss(kGeoidGrid + base[k] + a * kGeoidColumns + j)));
      continue;
    }
    for (int a = 0; a < 4; ++a) {
      const float* r = kGeoidGrid + a * kGeoidColumns;
      __m512 lo = _mm512_zextps128_ps512(_mm_loadu_ps(r + base[k]));
      lo = _mm512_insertf32x4(lo, _mm_loadu_ps(r + base[k + 1]), 1);
      lo = _mm512_insertf32x4(lo, _mm_loadu_ps(r + base[k + 2]), 2);
      lo = _mm512_insertf32x4(lo, _mm_loadu_ps(r + base[k + 3]), 3);
      __m512 hi = _mm512_zextps128_ps512(_mm_loadu_ps(r + base[k + 4]));
      hi = _mm512_insertf32x4(hi, _mm_loadu_ps(r + base[k + 5]), 1);
      hi = _mm512_insertf32x4(hi, _mm_loadu_ps(r + base[k + 6]), 2);
      hi = _mm512_insertf32x4(hi, _mm_loadu_ps(r + base[k + 7]), 3);
      for (int j = 0; j < 4; ++j) {
        // The lower eight lanes widened to double (the zero-masked forms:
        // GCC 12 warns of the undefined upper lanes of the plain ones).
        const __m512d c = _mm512_castps_pd(_mm512_permutex2var_ps(lo, column[j], hi));
        const __m256 c8 = _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xf, c, 0));
        _mm512_storeu_pd(v[4 * a + j] + k, _mm512_maskz_cvtps_pd(0xff, c8));
      }
    }
  }
  // The last pixels (fewer than eight) node by node.
  stencil_nodes(base, k, n, v);
}

}  // namespace scannav
