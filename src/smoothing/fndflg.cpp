// fndflg: next usable entry of a flag array.
//
// Given:    flag    int32(n), flags of entries 1..n, 0 = usable
//           n       int32, last index that may be examined
//           istart  int32, first index to examine (callers pass >= 1; a
//                   smaller value starts at 1, never before the array)
// Returned: ifound  int32, smallest i in istart..n with flag(i) = 0, or -1
// Notes:    Only equality with 0 matters: 1, 2, -1 ... all count as flagged.
#include <algorithm>

#include "base/array.h"
#include "src/smoothing/smoothing.h"

namespace scannav {

void fndflg(const int32_t* flag, int n, int istart, int& ifound) {
  ifound = -1;
  if (istart > n) return;
  const View1<const int32_t> f(flag, n);
  for (int i = std::max(istart, 1); i <= n; ++i) {
    if (f(i) == 0) {
      ifound = i;
      return;
    }
  }
}

}  // namespace scannav
