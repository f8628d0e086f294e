// chip_geolocate: the navigated positions of a chip's window.
//
// Given:    blocks    navblk[nlines]  the scene
//           nlines    int32_t
//           scan_deg  double[npix]    scan angles, degrees
//           pixel_dt  double[npix]    pixel times, s, or null
//           l0, k0    int32_t         first line and pixel of the window
//                                     (the window lies inside the scene)
//           corr      GeoCorrection   the correction to apply
// Given and returned:
//           w         ChipWindow      lat, lon of the side x side pixels,
//                                     degrees (cs, sn used as scratch)
// Returned: bool      false when a pixel is not geolocated (unusable line,
//                     no earth)
//
// Notes:
// 1. Each line's state is geoloc_line_corrected's (the uncorrected state
//    when corr is zero), each run of pixels geoloc_pixels' on the
//    processor's best build: the positions are those of the geolocation
//    of the whole scene with that correction.
//
// Called: geoloc_ellipsoid, geo_isa, geoloc_line_corrected, geoloc_pixels,
//         std::cos, std::sin, std::isfinite.
#include <cmath>

#include "src/assess/assess.h"

namespace scannav {

namespace {
}  // namespace

bool chip_geolocate(const navblk* blocks, int32_t nlines, const double* scan_deg, const double* pixel_dt,
                    int32_t l0, int32_t k0, const GeoCorrection& corr, ChipWindow& w) {
  const GeoEllipsoid e = geoloc_ellipsoid();
  const GeoIsa isa = geo_isa();
  const int n = w.side;
  for (int k = 0; k < n; ++k) {
    w.cs[k] = std::cos(scan_deg[k0 + k] * kRadian);
    w.sn[k] = std::sin(scan_deg[k0 + k] * kRadian);
  }
  const double* dt = pixel_dt != nullptr ? pixel_dt + k0 : nullptr;
  const GeoOutputs out{w.lat.data(), w.lon.data(), nullptr, nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < n; ++i) {
    const GeoLine line = geoloc_line_corrected(blocks, nlines, l0 + i, 0, e, corr);
    if (!line.usable) return false;
    if (geoloc_pixels(isa, line, e, w.cs.data(), w.sn.data(), dt, n, out, static_cast<int64_t>(i) * n) != 0) {
      for (int k = 0; k < n; ++k)
        if (!std::isfinite(w.lat[static_cast<size_t>(i * n + k)])) return false;
    }
  }
  return true;
}

}  // namespace scannav
