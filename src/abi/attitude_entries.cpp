// C entries of the attitude helpers offered to the host (see scannav.h).
#include <limits>

#include "src/abi/entry.h"
#include "src/attitude/attitude.h"

extern "C" {

// A null pointer leaves b untouched; otherwise b starts as NaN values.
void xpose(const float a[9], float b[9]) {
  if (!scannav::all_present(a, b)) return;
  scannav::reset_reals(b, 9);
  scannav::guarded("xpose", [&] { scannav::xpose(a, b); });
}

// A null pointer or an internal error gives a quiet NaN, which no distance
// can be mistaken for.
double earthsundist(const int32_t* iday, const double* hours) {
  double distance = std::numeric_limits<double>::quiet_NaN();
  if (!scannav::all_present(iday, hours)) return distance;
  scannav::guarded("earthsundist", [&] { distance = scannav::earthsundist(*iday, *hours); });
  return distance;
}

}  // extern "C"

SCANNAV_FORTRAN_ALIAS(xpose);
SCANNAV_FORTRAN_ALIAS(earthsundist);
