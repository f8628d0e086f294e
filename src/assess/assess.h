// Assessment subsystem: the navigation of a scene checked against the
// earth's coastlines. The land fraction of pixel footprints from the
// shoreline database (GSHHG, binned netCDF as GMT ships it), chips along
// the coastlines matched between the host's image and the rendered land
// fraction, and a least-squares fit of the attitude and time corrections
// (yaw, roll, pitch added to every line's attitude, a time added to every
// line's time) with their covariance.
//
// Built when netCDF-C is present (optional in the build). The database
// (ShoreDatabase) is opened by the caller and read as the scenes need its
// bins; its bin rasters stay for later scenes. An assessment sizes its
// chip window once and reuses it for every chip and every line; its result
// keeps the room of its chip table from call to call.
//
// Units: degrees, s, metres (displacements), km (positions). Arrays of a
// scene: (nlines, npix), pixel fastest, as in the geolocation subsystem.
#ifndef SCANNAV_ASSESS_H
#define SCANNAV_ASSESS_H

#include <cstdint>
#include <string>
#include <vector>

#include "scannav/records.h"
#include "src/geoloc/geoloc.h"

namespace scannav {

// ---- Statuses and reasons ------------------------------------------------------

constexpr int32_t kAssessOk = 0;
constexpr int32_t kAssessTooFewChips = 1;    // fewer usable chips than the fit needs: no corrections
constexpr int32_t kAssessErrNull = -1;
constexpr int32_t kAssessErrLines = -2;
constexpr int32_t kAssessErrPixels = -3;
constexpr int32_t kAssessErrScan = -4;
constexpr int32_t kAssessErrPixelDt = -5;
constexpr int32_t kAssessErrImage = -8;      // image of another shape than the scene
constexpr int32_t kAssessErrDatabase = -9;   // the shoreline database missing or unreadable

// Why a chip was not used in the fit (0: used).
constexpr int32_t kChipUsed = 0;
constexpr int32_t kChipNoData = 1;        // NaN in the image chip
constexpr int32_t kChipLowContrast = 2;   // image chip without contrast
constexpr int32_t kChipPoorMatch = 3;     // correlation peak below the threshold, or of the other sign
constexpr int32_t kChipAtEdge = 4;        // peak at the edge of the search
constexpr int32_t kChipOutlier = 5;       // rejected by the fit's residuals
constexpr int32_t kChipNoGeometry = 6;    // pixels of the chip not geolocated

// ---- Settings and results ------------------------------------------------------

constexpr int32_t kAssessDenseGrid = 4000;

struct AssessSettings {
  int32_t chip = 24;                 // chip side, pixels
  int32_t step = 0;                  // step of the chips' grid, pixels; 0: chip, or chip / 2 on a
                                     // scene of fewer than kAssessDenseGrid grid windows
  int32_t search = 8;                // largest displacement searched, pixels each way
  double min_correlation = 0.7;      // smallest accepted correlation peak
  double min_land_contrast = 0.2;    // smallest standard deviation of a chip's land fraction
  int32_t min_chips = 12;            // fewest chips for a fit
  int32_t passes = 6;                // most match and fit passes (each from the previous correction)
  double converged = 0.1;            // passes stop once every increment is below this share of its sigma
};

// One chip: its centre, where it lies, the displacement measured (image
// against the rendered land fraction, metres along and across the track:
// where the navigation must move the chip's pixels), the correlation peak
// and what became of it.
struct AssessChip {
  int32_t line = 0, pixel = 0;       // centre, 0-based
  double lat = 0.0, lon = 0.0;       // navigated position of the centre, degrees
  double along_m = 0.0, across_m = 0.0;
  double correlation = 0.0;
  int32_t reason = kChipUsed;
};

struct AssessResult {
  int32_t status = kAssessTooFewChips;
  GeoCorrection correction;          // NaN unless status is kAssessOk
  double sigma[4] = {};              // 1 sigma of yaw, roll, pitch (deg) and time (s)
  double correlation[4][4] = {};     // correlation matrix of the four
  int32_t chips_found = 0, chips_used = 0, chips_rejected = 0;
  double residual_m = 0.0;           // RMS of the used chips' residuals after the fit, metres
  std::vector<AssessChip> chips;     // every chip found (capacity kept between calls)
  std::string message;               // why, when status is not kAssessOk
};

// ---- The shoreline database ----------------------------------------------------

// The binned database: its bins and segments, and the rasters of the bins
// read so far (land = 1 bit at the cell centres).
class ShoreDatabase {
 public:
  ShoreDatabase() = default;
  ShoreDatabase(const ShoreDatabase&) = delete;
  ShoreDatabase& operator=(const ShoreDatabase&) = delete;
  ~ShoreDatabase();

  int ncid = -1;
  int var_dx = -1, var_dy = -1;
  int32_t nx = 0, ny = 0;            // bins in 360 degrees of longitude, 180 of latitude
  double bin_deg = 0.0;              // bin side, degrees
  int32_t cells = 0;                 // raster cells along a bin's side
  std::vector<int32_t> bin_first_seg;
  std::vector<int16_t> bin_nseg, bin_levels;
  std::vector<int32_t> seg_info, seg_first_point;
  std::vector<int32_t> raster_of_bin;  // index of a bin's raster, -1 none yet
  std::vector<uint64_t> rasters;       // the rasters, cells * cells bits each
  int32_t nrasters = 0;
  // Scratch of the raster builds.
  std::vector<uint16_t> px, py;
  std::vector<double> west;
  std::vector<std::pair<int32_t, double>> crossings;
};

// Opens the database at path (netCDF binned GSHHG); false with why set
// when it is missing or not such a file.
bool shore_open(const char* path, ShoreDatabase& db, std::string& why);

// The raster of bin b (built on first use); false with why when the
// database cannot be read.
const uint64_t* shore_bin_raster(ShoreDatabase& db, int32_t b, std::string& why);

// 1 where (lat, lon) (degrees) is land (level 1 or 3: land, island in a
// lake), 0 for water; -1 when the database cannot be read.
int shore_land(ShoreDatabase& db, double lat, double lon, std::string& why);

// ---- Chips ------------------------------------------------------------------------

// The working storage of an assessment: the window of a chip (geolocation
// and land fraction), sized once.
struct ChipWindow {
  int32_t side = 0;                  // window side, pixels: chip + 2 search + 2
  std::vector<double> lat, lon;      // side x side, navigated positions
  std::vector<double> frac;          // side x side land fraction (border: NaN)
  std::vector<double> cs, sn;        // cosines and sines of the window's scan angles
  std::vector<double> ncc;           // (2 search + 1)^2 correlation surface
};

// Geolocates the side x side pixels from (l0, k0) with the correction;
// false when a pixel is not geolocated.
bool chip_geolocate(const navblk* blocks, int32_t nlines, const double* scan_deg, const double* pixel_dt,
                    int32_t l0, int32_t k0, const GeoCorrection& corr, ChipWindow& w);

// The land fraction of the footprints of the window's interior pixels;
// false when the database cannot be read.
bool chip_land_fraction(ShoreDatabase& db, ChipWindow& w, std::string& why);

// Normalised cross-correlation of the image chip (chip x chip from
// (l0, k0) of image, npix pixels a line) with the window's land fraction
// shifted by up to search pixels; the sub-pixel peak of sign * correlation.
struct ChipMatch {
  double dl = 0.0, dk = 0.0;         // displacement, lines and pixels
  double peak = 0.0;                 // correlation at the peak (sign applied)
  int sign = 1;                      // the sign taken (+1 land brighter)
  int32_t reason = kChipUsed;
};
ChipMatch chip_match(const float* image, int32_t npix, int32_t l0, int32_t k0, int32_t chip, int32_t search,
                     int sign, ChipWindow& w);

// The least-squares fit of the corrections to the chips: rows of the
// design (two per chip: along, across; metres per degree or second), the
// measured displacements; chips flagged kChipOutlier where rejected.
struct ChipRow {
  double j[2][4];
  double d[2];
  double pixel_m[2];                 // the chip's line and pixel spacing along and across, metres
};
void fit_corrections(const std::vector<ChipRow>& rows, std::vector<AssessChip>& chips,
                     const std::vector<int32_t>& chip_of_row, int32_t min_chips, AssessResult& r);

// Assesses a scene: chips found, matched and fitted. image: nlines x npix
// float (NaN no data). db opened. Returns r.status.
int32_t assess_navigation(ShoreDatabase& db, const navblk* blocks, int32_t nlines, const double* scan_deg,
                          const double* pixel_dt, int32_t npix, const float* image, const AssessSettings& s,
                          AssessResult& r);

}  // namespace scannav

#endif  // SCANNAV_ASSESS_H
