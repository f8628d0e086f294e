// actrng: span of the usable entries of a flag array.
//
// Given:    n       int32, number of entries
//           flag    int32(n), 0 = usable
// Returned: range   int32(2): first and last index with flag 0; both -1 when
//                   there is none or n <= 0. The span may contain flagged
//                   entries.
#include "base/array.h"
#include "src/smoothing/smoothing.h"

namespace scannav {

void actrng(int n, const int32_t* flag, int range[2]) {
  range[0] = -1;
  range[1] = -1;
  if (n <= 0) return;
  const View1<const int32_t> f(flag, n);
  for (int i = 1; i <= n; ++i) {
    if (f(i) != 0) continue;
    if (range[0] == -1) range[0] = i;
    range[1] = i;
  }
}

}  // namespace scannav
