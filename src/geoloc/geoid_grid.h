// The geoid grid compiled into the library: geoid heights (m, float) of
// EGM2008 to degree 90 above the library's ellipsoid at the nodes of a
// regular grid of 0.25 degree in geodetic latitude and longitude, written
// at build time by tools/geoidgen (the model, its normal field and its
// zero-degree term are described in tools/geoidgen/library_geoid_model.cpp).
//
// Node (i, j), i = 0..kGeoidRows - 1, j = 0..kGeoidColumns - 1, is at
// latitude -90 + (i - 1) / kGeoidPerDegree and longitude -180 + (j - 1) /
// kGeoidPerDegree degrees, stored at [i * kGeoidColumns + j]. One row lies
// beyond each pole (the heights across the pole: latitude -90 - s at
// longitude lambda is -90 + s at lambda + 180) and the columns run from
// -180.25 to 180.5 degrees (the heights repeat every 360 degrees), so that
// the four-by-four stencil of a bicubic interpolation stays inside the grid
// for every latitude in [-90, 90] and longitude in [-180, 180]. Every node
// of a pole row holds the pole's height. Single precision: the geoid's
// heights stay within 128 m, where a float's spacing is 7.6e-6 m, so the
// rounding of a node (3.8 micrometres at most) is far below the 0.1 mm to
// which the rays meet the surface.
#ifndef SCANNAV_GEOLOC_GEOID_GRID_H
#define SCANNAV_GEOLOC_GEOID_GRID_H

namespace scannav {

constexpr int kGeoidPerDegree = 4;                         // nodes per degree (0.25 degree)
constexpr int kGeoidRows = 180 * kGeoidPerDegree + 3;      // latitudes -90.25 .. 90.25
constexpr int kGeoidColumns = 360 * kGeoidPerDegree + 4;   // longitudes -180.25 .. 180.5
constexpr int kGeoidNodes = kGeoidRows * kGeoidColumns;

extern const float kGeoidGrid[kGeoidNodes];

}  // namespace scannav

#endif  // SCANNAV_GEOLOC_GEOID_GRID_H
