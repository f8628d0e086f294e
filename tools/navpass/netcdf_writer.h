// navpass netCDF output: a CF-1.8 netCDF-4 file of the navigated pass
// (docs/navpass-output.md, "netCDF"). Built only when the netCDF-C library
// was found (NAVPASS_HAVE_NETCDF).
#ifndef NAVPASS_NETCDF_WRITER_H
#define NAVPASS_NETCDF_WRITER_H

#include <string>
#include <vector>

#include "tools/navpass/navpass.h"

namespace navpass {

// Writes DIR/{output_stem}.nc: the root group (scan_time, navigation_quality
// and, when pixels is not null, longitude, latitude, the four angles and
// pixel_quality), the groups /navigation (every word of every block, tilt,
// scenes) and /orbit (the orbit table and the fit's outcome). The file is
// written under a temporary name and renamed when complete. name receives
// the file's path; false with the reason in why (no file left then).
bool write_netcdf(const std::string& dir, const PassResult& r, const PassInfo& info, const PixelGrid* pixels,
                  std::string& name, std::string& why);

// Pixels of the netCDF file when navpass is not given --pixels or
// --scan-angles: evenly over the default scan range.
constexpr int kNetcdfDefaultPixels = 51;

// Geolocates every pixel of every line of the pass at the scan angles scan
// (degrees) into grid; false with the reason in why.
bool pixel_grid(const PassResult& r, const std::vector<double>& scan, PixelGrid& grid, std::string& why);

}  // namespace navpass

#endif  // NAVPASS_NETCDF_WRITER_H
