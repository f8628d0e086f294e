// The pieces that the geoid grid's stencil fetches share (geoid_stencil,
// geoid_stencil_avx2, geoid_stencil_rows): the nodes of pixels k0..n-1
// one by one, and the test that eight pixels lie in one cell.
#ifndef SCANNAV_GEOLOC_GEOID_STENCIL_H
#define SCANNAV_GEOLOC_GEOID_STENCIL_H

#include <immintrin.h>

#include "src/geoloc/geoid_grid.h"

namespace scannav {

// v[4 a + j][k] = kGeoidGrid[base[k] + a kGeoidColumns + j] for k in
// [k0, n), row a and column j of pixel k's stencil (T float or double: the
// grid's floats as they are or widened exactly).
template <class T, int kWidth>
[[gnu::always_inline]] inline void stencil_nodes(const int* base, int k0, int n, T (*v)[kWidth]) {
  for (int a = 0; a < 4; ++a)
    for (int j = 0; j < 4; ++j)
      for (int k = k0; k < n; ++k) v[4 * a + j][k] = kGeoidGrid[base[k] + a * kGeoidColumns + j];
}

// Whether the eight stencils from base[0] have one first node (the pixels
// lie in one cell); processors with AVX2 (and so with AVX-512).
[[gnu::always_inline]] __attribute__((target("avx2"))) inline bool one_cell8(const int* base) {
  const __m256i b8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base));
  return _mm256_movemask_epi8(_mm256_cmpeq_epi32(b8, _mm256_set1_epi32(base[0]))) == -1;
}

}  // namespace scannav

#endif  // SCANNAV_GEOLOC_GEOID_STENCIL_H
