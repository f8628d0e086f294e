// chip_land_fraction: the land fraction of the footprints of a chip
// window's pixels at their navigated positions.
//
// Given and returned:
//           db    ShoreDatabase  its rasters
//           w     ChipWindow     lat, lon given; frac returned: the land
//                                fraction, 0..1, of every pixel but the
//                                window's border (NaN there)
// Returned: bool  false when the database cannot be read (why set)
//
// Notes:
// 1. Footprint: the pixel's cell of the scan grid, from half way to the
//    previous line and pixel to half way to the next, sampled at 4 x 4
//    points (offsets -3/8, -1/8, 1/8, 3/8 of a line and of a pixel),
//    placed by the pixel's position and the central differences of the
//    positions to its neighbours (longitude differences taken within
//    +-180 degrees). The fraction is the share of the sixteen points on
//    land (shore_land), in steps of 1/16.
// 2. This models a rectangular response over the sampling cell; a
//    radiometer's is rounder, which changes the fraction's profile across
//    a coastline but not where it crosses one half.
//
// Called: shore_land, std::fill.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "src/assess/assess.h"

namespace scannav {

namespace {

constexpr int kSamples = 4;  // sample points a side of a footprint
constexpr double kOffsets[kSamples] = {-0.375, -0.125, 0.125, 0.375};

double lon_difference(double a, double b) {
  double d = a - b;
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

}  // namespace

bool chip_land_fraction(ShoreDatabase& db, ChipWindow& w, std::string& why) {
  const int n = w.side;
  const auto at = [n](int i, int k) { return static_cast<size_t>(i) * static_cast<size_t>(n) + static_cast<size_t>(k); };
  std::fill(w.frac.begin(), w.frac.end(), std::numeric_limits<double>::quiet_NaN());
  for (int i = 1; i + 1 < n; ++i) {
    for (int k = 1; k + 1 < n; ++k) {
      const double lat = w.lat[at(i, k)], lon = w.lon[at(i, k)];
      const double dlat_l = 0.5 * (w.lat[at(i + 1, k)] - w.lat[at(i - 1, k)]);
      const double dlon_l = 0.5 * lon_difference(w.lon[at(i + 1, k)], w.lon[at(i - 1, k)]);
      const double dlat_k = 0.5 * (w.lat[at(i, k + 1)] - w.lat[at(i, k - 1)]);
      const double dlon_k = 0.5 * lon_difference(w.lon[at(i, k + 1)], w.lon[at(i, k - 1)]);
      int land = 0;
      for (double u : kOffsets)
        for (double v : kOffsets) {
          const double la = std::fmin(90.0, std::fmax(-90.0, lat + u * dlat_l + v * dlat_k));
          const int s = shore_land(db, la, lon + u * dlon_l + v * dlon_k, why);
          if (s < 0) return false;
          land += s;
        }
      w.frac[at(i, k)] = land / static_cast<double>(kSamples * kSamples);
    }
  }
  return true;
}

}  // namespace scannav
