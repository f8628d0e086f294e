// geolocate_lines: every pixel of a range of lines of a scene whose
// arguments have been checked (geolocate_check).
//
// Given:    blocks    navblk[nlines]  the whole scene (the neighbours of the
//                                     range's first and last lines are used)
//           nlines    int32_t         1..16000
//           l0, l1    int32_t         the lines [l0, l1), 0-based
//           scan_deg  double[npix]    scan angles, degrees
//           pixel_dt  double[npix]    pixel times, s, or null
//           npix      int32_t         1..8192
//           options   int32_t         kGeoAllLines, kGeoGeoid bits
//           heights   GeoHeights*     the host's surface, or null
//           corr      GeoCorrection*  a correction to apply, or null
// Returned: out       GeoOutputs      lines [l0, l1) of every output
//           int32_t                   pixels with a flag bit set
//
// Notes:
// 1. Pixels go in chunks of kGeoChunk, each chunk over every line of the
//    range: the cosines and sines of a chunk's scan angles are taken once,
//    a line's state once per chunk.
// 2. A line that is not usable gets NaN in every output and
//    kPixLineUnusable alone.
// 3. The kernel's build is the best the processor has (geo_isa).
// 4. With heights, a run the host has stopped (*heights->stop not 0) ends
//    at the next line: the lines not reached are not written.
// 5. With corr, each line's state is that of geoloc_line_corrected; without,
//    that of geoloc_line.
//
// Called: geoloc_ellipsoid, geo_isa, geoloc_line, geoloc_line_corrected, geoloc_pixels, std::cos,
// std::sin.
#include <algorithm>
#include <cmath>

#include "src/geoloc/geoloc.h"

namespace scannav {

namespace {


void unusable(const GeoOutputs& out, int64_t at, int n) {
  for (double* o : {out.lat, out.lon, out.sat_zen, out.sat_azi, out.sun_zen, out.sun_azi})
    if (o != nullptr) std::fill(o + at, o + at + n, kNaN);
  if (out.pix_flags != nullptr) std::fill(out.pix_flags + at, out.pix_flags + at + n, kPixLineUnusable);
}

}  // namespace

int32_t geolocate_lines(const navblk* blocks, int32_t nlines, int32_t l0, int32_t l1, const double* scan_deg,
                        const double* pixel_dt, int32_t npix, int32_t options, const GeoOutputs& out,
                        const GeoHeights* heights, const GeoCorrection* corr) {
  const GeoEllipsoid e = geoloc_ellipsoid();
  const GeoIsa isa = geo_isa();
  int32_t flagged = 0;
  double cs[kGeoChunk], sn[kGeoChunk];
  for (int32_t k0 = 0; k0 < npix; k0 += kGeoChunk) {
    const int n = std::min<int32_t>(kGeoChunk, npix - k0);
    for (int k = 0; k < n; ++k) {
      cs[k] = std::cos(scan_deg[k0 + k] * kRadian);
      sn[k] = std::sin(scan_deg[k0 + k] * kRadian);
    }
    const double* dt = pixel_dt != nullptr ? pixel_dt + k0 : nullptr;
    for (int32_t l = l0; l < l1; ++l) {
      if (heights != nullptr && heights->stop->load(std::memory_order_relaxed) != 0) return flagged;
      const int64_t at = static_cast<int64_t>(l) * npix + k0;
      const GeoLine line = corr != nullptr ? geoloc_line_corrected(blocks, nlines, l, options, e, *corr)
                                           : geoloc_line(blocks, nlines, l, options, e);
      if (!line.usable) {
        unusable(out, at, n);
        flagged += n;
        continue;
      }
      flagged += geoloc_pixels(isa, line, e, cs, sn, dt, n, out, at, options, heights);
    }
  }
  return flagged;
}

}  // namespace scannav
