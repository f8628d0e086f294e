// Failure of an index check of the 1-based arrays (see array.h).
#include "base/array.h"

#include <cstdio>
#include <cstdlib>

namespace scannav {

void bounds_failure(long index, long bound) {
  std::fprintf(stderr, "scannav: index %ld outside 1..%ld\n", index, bound);
  std::abort();
}

}  // namespace scannav
