// pixel_grid: the per-pixel geolocation of every line of a pass for the
// netCDF file (netcdf_writer.h).
// Given:    r     the navigated scenes (their blocks in pass order)
//           scan  npix scan angles, degrees
// Returned: grid  lat, lon, the four angles and the pixel flags of every
//                 line, (lines, npix) pixel fastest; NaN for pixels without
//                 a ground point or on lines with flag_nav
//           why   the reason of a failure
// Notes: scene by scene through scannav_geolocate, without pixel times and
//        with options 0 (lines with flag_nav are flagged, not located).
// Called: scannav_geolocate
#include "scannav/geolocate.h"
#include "tools/navpass/netcdf_writer.h"

namespace navpass {

bool pixel_grid(const PassResult& r, const std::vector<double>& scan, PixelGrid& grid, std::string& why) {
  size_t lines = 0;
  for (const Scene& sc : r.scenes) lines += sc.blocks.size();
  const size_t npix = scan.size();
  grid.npix = static_cast<int>(npix);
  grid.scan_deg = scan;
  for (std::vector<double>* v : {&grid.lat, &grid.lon, &grid.sat_zen, &grid.sat_azi, &grid.sun_zen, &grid.sun_azi})
    v->assign(lines * npix, 0.0);
  grid.flags.assign(lines * npix, 0);
  size_t at = 0;
  for (const Scene& sc : r.scenes) {
    if (sc.blocks.empty()) continue;
    const int32_t status =
        scannav_geolocate(sc.blocks.data(), static_cast<int32_t>(sc.blocks.size()), scan.data(), nullptr,
                          static_cast<int32_t>(npix), 0, &grid.lat[at], &grid.lon[at], &grid.sat_zen[at],
                          &grid.sat_azi[at], &grid.sun_zen[at], &grid.sun_azi[at], &grid.flags[at]);
    if (status < 0) {
      why = "per-pixel geolocation refused the scene (status " + std::to_string(status) + ")";
      return false;
    }
    at += sc.blocks.size() * npix;
  }
  return true;
}

}  // namespace navpass
