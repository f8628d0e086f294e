// C entries of the attitude helpers offered to the host (see scannav.h).
#include <limits>

#include "src/attitude/attitude.h"
#include "src/abi/entry.h"

extern "C" {

// A null pointer leaves b untouched.
void xpose(const float a[9], float b[9]) {
  if (!scannav::all_present(a, b)) return;
  scannav::guarded([&] { scannav::xpose(a, b); });
}

// A null pointer gives a quiet NaN, which no distance can be mistaken for.
double earthsundist(const int32_t* iday, const double* hours) {
  if (!scannav::all_present(iday, hours)) return std::numeric_limits<double>::quiet_NaN();
  return scannav::earthsundist(*iday, *hours);
}

}  // extern "C"

SCANNAV_FORTRAN_ALIAS(xpose);
SCANNAV_FORTRAN_ALIAS(earthsundist);
