// geolocate: the per-pixel geolocation entry scannav_geolocate over the
// blocks of a scene, outputs in numpy arrays. Declared weak until the
// library provides it, so that the module reports its absence instead of
// failing to load.
#include <cmath>
#include <string>

#include "python/src/binding.h"

extern "C" int32_t scannav_geolocate(const navblk* blocks, int32_t nlines, const double* scan_deg,
                                     const double* pixel_dt, int32_t npix, int32_t options, double* lat, double* lon,
                                     double* sat_zen, double* sat_azi, double* sun_zen, double* sun_azi,
                                     uint8_t* pix_flags) __attribute__((weak));

namespace scannav::python {

void bind_geolocate(py::module_& m) {
  m.attr("HAVE_GEOLOCATE") = scannav_geolocate != nullptr;
}

}  // namespace scannav::python
