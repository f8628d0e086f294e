// geo_isa: the best instruction set of the vectorised kernels' builds that
// this processor has.
//
// Returned: GeoIsa  kAvx512 with AVX-512F, else kAvx2 with AVX2, else
//                   kBaseline (x86-64)
//
// Notes:
// 1. The processor's features as the compiler's run-time library reads
//    them (CPUID, and for AVX and AVX-512 whether the operating system
//    saves their registers); __builtin_cpu_init makes this safe also
//    before the static constructors have run.
// 2. The kernels are built once for each instruction set (target
//    attributes) and chosen here rather than by function multi-versioning:
//    Clang 14 compiles a multi-versioned definition that follows a plain
//    declaration in a namespace as one function for the first target,
//    which faults on a processor without it.
//
// Called: __builtin_cpu_init, __builtin_cpu_supports.
#include "src/geoloc/geoloc.h"

namespace scannav {

GeoIsa geo_isa() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return GeoIsa::kAvx512;
  if (__builtin_cpu_supports("avx2")) return GeoIsa::kAvx2;
  return GeoIsa::kBaseline;
}

}  // namespace scannav
