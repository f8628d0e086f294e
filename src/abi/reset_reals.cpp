// reset_reals: the "nothing done" state of an entry's real outputs.
//
// Returned: out  float(n) or double(n), each set to a quiet NaN
// Given:    n    int, count (n <= 0: nothing written)
#include <limits>

#include "src/abi/entry.h"

namespace scannav {

namespace {
template <class T>
void fill_nan(T* out, int n) noexcept {
  for (int k = 0; k < n; ++k) out[k] = std::numeric_limits<T>::quiet_NaN();
}
}  // namespace

void reset_reals(float* out, int n) noexcept { fill_nan(out, n); }
void reset_reals(double* out, int n) noexcept { fill_nan(out, n); }

}  // namespace scannav
