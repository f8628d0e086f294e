// geolocate_check: the argument checks of a geolocation, made before
// anything is written.
//
// Given:    blocks, nlines, scan_deg (npix), pixel_dt (npix or null), npix,
//           options, out  as for geolocate
// Returned: int32_t  0 when the arguments are sound; else kGeoErrNull
//                    (blocks, scan_deg, lat or lon null), kGeoErrLines
//                    (nlines not in 1..16000), kGeoErrPixels (npix not in
//                    1..8192), kGeoErrScan (a scan angle not finite),
//                    kGeoErrPixelDt (a pixel time not finite),
//                    kGeoErrOptions (a bit other than kGeoAllLines), in
//                    that order of precedence.
//
// Called: std::isfinite.
#include <cmath>

#include "src/geoloc/geoloc.h"

namespace scannav {

int32_t geolocate_check(const navblk* blocks, int32_t nlines, const double* scan_deg, const double* pixel_dt,
                        int32_t npix, int32_t options, const GeoOutputs& out) {
  if (blocks == nullptr || scan_deg == nullptr || out.lat == nullptr || out.lon == nullptr) return kGeoErrNull;
  if (!(nlines >= 1 && nlines <= kGeoMaxLines)) return kGeoErrLines;
  if (!(npix >= 1 && npix <= kGeoMaxPixels)) return kGeoErrPixels;
  for (int32_t k = 0; k < npix; ++k)
    if (!std::isfinite(scan_deg[k])) return kGeoErrScan;
  if (pixel_dt != nullptr)
    for (int32_t k = 0; k < npix; ++k)
      if (!std::isfinite(pixel_dt[k])) return kGeoErrPixelDt;
  if ((options & ~kGeoKnownOptions) != 0) return kGeoErrOptions;
  return 0;
}

}  // namespace scannav
