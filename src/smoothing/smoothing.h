// Flag scanning and smoothing: searches of flag arrays (0 = usable, any
// other value = flagged), the running cubic time fit, the segment fit.
#ifndef SCANNAV_SMOOTHING_H
#define SCANNAV_SMOOTHING_H

#include <cstdint>

namespace scannav {

// Smallest index i with istart <= i <= n and flag(i) = 0; -1 when there is
// none. flag holds entries 1..n (flag[0] is entry 1).
void fndflg(const int32_t* flag, int n, int istart, int& ifound);

// range(1), range(2) = first and last index in 1..n with flag 0; both -1
// when there is none (also for n <= 0).
void actrng(int n, const int32_t* flag, int range[2]);

}  // namespace scannav

#endif  // SCANNAV_SMOOTHING_H
