// shore_land: land or water at a point, from the shoreline database.
//
// Given and returned:
//           db   ShoreDatabase  its rasters (a bin's made on first use)
// Given:    lat  double         geodetic latitude, degrees, [-90, 90]
//           lon  double         longitude, degrees (any finite value)
// Returned: int                 1 land (level 1 or 3), 0 water (sea, lake,
//                               pond), -1 when the bin cannot be read (why
//                               set) or an argument is not finite
//
// Notes:
// 1. A bin without segments has one level, that of its corners; a bin with
//    segments is looked up in its raster (shore_bin_raster: the value of
//    the cell the point falls in, within half a cell of the shoreline).
// 2. Latitude 90 falls in the northernmost row of bins, longitude is taken
//    modulo 360.
//
// Called: shore_bin_raster, std::floor, std::fmod.
#include <algorithm>
#include <cmath>
#include <string>

#include "src/assess/assess.h"

namespace scannav {

int shore_land(ShoreDatabase& db, double lat, double lon, std::string& why) {
  if (!(std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0)) return -1;
  double east = std::fmod(lon, 360.0);
  if (east < 0.0) east += 360.0;
  const double rows = (90.0 - lat) / db.bin_deg, cols = east / db.bin_deg;
  const int32_t row = std::clamp(static_cast<int32_t>(std::floor(rows)), 0, db.ny - 1);
  const int32_t col = std::clamp(static_cast<int32_t>(std::floor(cols)), 0, db.nx - 1);
  const int32_t b = row * db.nx + col;
  if (db.bin_nseg[b] == 0) return ((static_cast<uint16_t>(db.bin_levels[b]) >> 9) & 7) & 1;
  const uint64_t* bits = shore_bin_raster(db, b, why);
  if (bits == nullptr) return -1;
  const double fy = std::clamp((row + 1) - rows, 0.0, 1.0), fx = std::clamp(cols - col, 0.0, 1.0);
  const int32_t r = std::min(static_cast<int32_t>(fy * db.cells), db.cells - 1);
  const int32_t c = std::min(static_cast<int32_t>(fx * db.cells), db.cells - 1);
  const int64_t bit = static_cast<int64_t>(r) * db.cells + c;
  return static_cast<int>((bits[bit >> 6] >> (bit & 63)) & 1);
}

}  // namespace scannav
