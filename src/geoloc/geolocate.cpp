// geolocate: per-pixel geolocation of a scene on the calling thread.
//
// Given:    blocks, nlines, scan_deg, pixel_dt, npix, options  as for
//           geolocate_lines (unchecked here)
// Returned: out      GeoOutputs  every output of every line
//           int32_t              pixels with a flag bit set, or the negative
//                                status of geolocate_check (nothing written)
//
// Called: geolocate_check, geolocate_lines.
#include "src/geoloc/geoloc.h"

namespace scannav {

int32_t geolocate(const navblk* blocks, int32_t nlines, const double* scan_deg, const double* pixel_dt,
                  int32_t npix, int32_t options, const GeoOutputs& out, const GeoCorrection* corr) {
  const int32_t status = geolocate_check(blocks, nlines, scan_deg, pixel_dt, npix, options, out);
  if (status != 0) return status;
  return geolocate_lines(blocks, nlines, 0, nlines, scan_deg, pixel_dt, npix, options, out, nullptr, corr);
}

}  // namespace scannav
