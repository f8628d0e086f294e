// The assessment entry scannav_assess_navigation (scannav.h) and the C++
// class scannav::CoastlineAssessment (navigator.h): thin shims that find
// the shoreline database, check the image's shape, run the assessment
// subsystem and copy its result and chips out; nothing escapes. The entry
// opens the database for each call; the class keeps it open, with its
// rasters and its tables, from call to call. Without the assessment in the
// build both report SCANNAV_ASSESS_ERR_NOT_BUILT.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "scannav/navigator.h"
#include "scannav/scannav.h"
#include "src/abi/entry.h"
#ifdef SCANNAV_HAVE_ASSESS
#include "src/assess/assess.h"
#endif

namespace {

#ifdef SCANNAV_HAVE_ASSESS
// The public values are those the subsystem uses.
static_assert(SCANNAV_ASSESS_OK == scannav::kAssessOk && SCANNAV_ASSESS_TOO_FEW_CHIPS == scannav::kAssessTooFewChips &&
              SCANNAV_ASSESS_ERR_NULL == scannav::kAssessErrNull && SCANNAV_ASSESS_ERR_LINES == scannav::kAssessErrLines &&
              SCANNAV_ASSESS_ERR_PIXELS == scannav::kAssessErrPixels && SCANNAV_ASSESS_ERR_SCAN == scannav::kAssessErrScan &&
              SCANNAV_ASSESS_ERR_PIXEL_DT == scannav::kAssessErrPixelDt &&
              SCANNAV_ASSESS_ERR_IMAGE == scannav::kAssessErrImage &&
              SCANNAV_ASSESS_ERR_DATABASE == scannav::kAssessErrDatabase);
// A chip's reason is copied as it stands by copy_out, so each public code must equal the
// subsystem's; a value changed on one side alone stops the build here.
static_assert(SCANNAV_CHIP_USED == scannav::kChipUsed && SCANNAV_CHIP_NO_DATA == scannav::kChipNoData &&
              SCANNAV_CHIP_LOW_CONTRAST == scannav::kChipLowContrast && SCANNAV_CHIP_POOR_MATCH == scannav::kChipPoorMatch &&
              SCANNAV_CHIP_AT_EDGE == scannav::kChipAtEdge && SCANNAV_CHIP_OUTLIER == scannav::kChipOutlier &&
              SCANNAV_CHIP_NO_GEOMETRY == scannav::kChipNoGeometry);
#endif

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Cuts the text to the room in r.message less one byte, so the terminator always fits; an empty m
// gives an empty string.
void set_message(scannav_assessment& r, const std::string& m) {
  const size_t n = std::min(m.size(), sizeof r.message - 1);
  std::memcpy(r.message, m.data(), n);
  r.message[n] = '\0';
}

// The result of an assessment that gave no corrections.
void no_result(scannav_assessment& r, int32_t status, const std::string& why) {
  r.status = status;
  // NaN rather than zero, since a zero correction would read as a valid answer that nothing needs
  // correcting.
  r.correction = {kNaN, kNaN, kNaN, kNaN};
  std::fill(r.sigma, r.sigma + 4, kNaN);
  std::fill(r.correlation, r.correlation + 16, kNaN);
  r.chips_found = r.chips_used = r.chips_rejected = 0;
  r.residual_m = kNaN;
  set_message(r, why);
}

// The database the host named, else $SCANNAV_GSHHG, else the default.
std::string database_path(const char* named) {
  // An empty name counts as none, which is how the class, passing a std::string, asks for the
  // default.
  if (named != nullptr && *named != '\0') return named;
  const char* env = std::getenv("SCANNAV_GSHHG");
  // A variable that is set but empty is treated as unset.
  return env != nullptr && *env != '\0' ? env : SCANNAV_GSHHG_DEFAULT;
}

#ifdef SCANNAV_HAVE_ASSESS
// Fills r and up to max_chips records from a. A status other than OK withholds the corrections but
// still passes on the counts and chips, so the host can see why chips were rejected.
void copy_out(const scannav::AssessResult& a, scannav_assessment& r, scannav_chip* chips, int32_t max_chips,
              int32_t* nchips) {
  if (a.status != scannav::kAssessOk) {
    no_result(r, a.status, a.message);
  } else {
    r.status = a.status;
    r.correction = {a.correction.yaw_deg, a.correction.roll_deg, a.correction.pitch_deg, a.correction.time_s};
    std::copy(a.sigma, a.sigma + 4, r.sigma);
    // Flattened row by row: element (1, 2) lands at 4 * 1 + 2 = 6.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) r.correlation[4 * i + j] = a.correlation[i][j];
    r.residual_m = a.residual_m;
    set_message(r, "");
  }
  // Must come after no_result above, which zeroes these counts.
  r.chips_found = a.chips_found;
  r.chips_used = a.chips_used;
  r.chips_rejected = a.chips_rejected;
  // A null chips or a negative max_chips copies nothing; with 10 chips and max_chips 4, the first
  // 4 are copied.
  const int32_t n = chips == nullptr ? 0 : std::min<int32_t>(std::max(0, max_chips), static_cast<int32_t>(a.chips.size()));
  for (int32_t i = 0; i < n; ++i) {
    const scannav::AssessChip& c = a.chips[static_cast<size_t>(i)];
    chips[i] = {c.line, c.pixel, c.lat, c.lon, c.along_m, c.across_m, c.correlation, c.reason};
  }
  // The number of records written, which may be less than the number the assessment holds.
  if (nchips != nullptr) *nchips = n;
}
#endif

// The database and the storage of an assessment.
struct Storage {
#ifdef SCANNAV_HAVE_ASSESS
  scannav::ShoreDatabase db;
  scannav::AssessResult result;
#endif
  std::string path;
  // Set only once shore_open has succeeded, so a failed open is tried again at the next call on
  // the same storage.
  bool opened = false;
};

// Both entries end here. Each path fills r and returns r.status; nchips is written only by
// copy_out, so the callers zero it first. A null pixel_dt is not refused here but handed on to the
// subsystem.
int32_t assess(Storage& st, const navblk* blocks, int32_t nlines, const double* scan_deg, const double* pixel_dt,
               int32_t npix, const float* image, int32_t image_lines, int32_t image_pixels, scannav_assessment& r,
               scannav_chip* chips, int32_t max_chips, int32_t* nchips) {
#ifdef SCANNAV_HAVE_ASSESS
  if (blocks == nullptr || scan_deg == nullptr || image == nullptr) {
    no_result(r, SCANNAV_ASSESS_ERR_NULL, "blocks, scan angles or image missing");
    return r.status;
  }
  // The image arrives as a bare pointer, so its shape can be checked only through these counts.
  // Both must agree: 200 x 100 is refused for 100 lines x 200 pixels, though the number of values
  // is the same.
  if (image_lines != nlines || image_pixels != npix) {
    no_result(r, SCANNAV_ASSESS_ERR_IMAGE,
              "image of " + std::to_string(image_lines) + " x " + std::to_string(image_pixels) + " for a scene of " +
                  std::to_string(nlines) + " lines x " + std::to_string(npix) + " pixels");
    return r.status;
  }
  std::string why;
  if (!st.opened && !scannav::shore_open(st.path.c_str(), st.db, why)) {
    no_result(r, SCANNAV_ASSESS_ERR_DATABASE, why + "; assessment skipped");
    return r.status;
  }
  st.opened = true;
  scannav::AssessResult& a = st.result;
  // The result outlives the call in the class, and an old message left here would keep the test
  // below from supplying a new one.
  a.message.clear();
  scannav::assess_navigation(st.db, blocks, nlines, scan_deg, pixel_dt, npix, image, scannav::AssessSettings{}, a);
  // A negative status without text gets one, so that -3 reads "argument error -3".
  if (a.status < 0 && a.message.empty()) a.message = "argument error " + std::to_string(a.status);
  copy_out(a, r, chips, max_chips, nchips);
  return r.status;
#else
  (void)st, (void)blocks, (void)nlines, (void)scan_deg, (void)pixel_dt, (void)npix, (void)image;
  (void)image_lines, (void)image_pixels, (void)chips, (void)max_chips, (void)nchips;
  no_result(r, SCANNAV_ASSESS_ERR_NOT_BUILT, "the library was built without the coastline assessment (netCDF-C)");
  return r.status;
#endif
}

}  // namespace

extern "C" int32_t scannav_assess_navigation(const char* database, const navblk* blocks, int32_t nlines,
                                             const double* scan_deg, const double* pixel_dt, int32_t npix,
                                             const float* image, int32_t image_lines, int32_t image_pixels,
                                             scannav_assessment* result, scannav_chip* chips, int32_t max_chips,
                                             int32_t* nchips) {
  // Done before the null test, so the count is defined on every return.
  if (nchips != nullptr) *nchips = 0;
  if (result == nullptr) return SCANNAV_ASSESS_ERR_NULL;
  // Set in advance because guarded swallows exceptions: if one escapes before assess fills the
  // result, this is what the host finds.
  no_result(*result, SCANNAV_ASSESS_ERR_NULL, "internal error");
  int32_t status = SCANNAV_ASSESS_ERR_NULL;
  scannav::guarded("scannav_assess_navigation", [&] {
    // Local to the call, so the database is released on return.
    Storage st;
    st.path = database_path(database);
    status = assess(st, blocks, nlines, scan_deg, pixel_dt, npix, image, image_lines, image_pixels, *result, chips,
                    max_chips, nchips);
  });
  return status;
}

namespace scannav {

struct CoastlineAssessment::Impl {
  Storage st;
};

// The path is settled here, once; a later change of the environment variable has no effect on this
// object. The file itself is not opened until the first assess that passes its argument checks.
CoastlineAssessment::CoastlineAssessment(std::string database) : impl_(std::make_unique<Impl>()) {
  impl_->st.path = database_path(database.c_str());
}

// Defined here, where Impl is complete, as deleting it through the unique_ptr requires.
CoastlineAssessment::~CoastlineAssessment() = default;

// Works on the object's own storage without a lock, so calls on one object must not overlap.
int32_t CoastlineAssessment::assess(const navblk* blocks, int32_t nlines, const double* scan_deg,
                                    const double* pixel_dt, int32_t npix, const float* image, int32_t image_lines,
                                    int32_t image_pixels, scannav_assessment& result, scannav_chip* chips,
                                    int32_t max_chips, int32_t* nchips) noexcept {
  if (nchips != nullptr) *nchips = 0;
  no_result(result, SCANNAV_ASSESS_ERR_NULL, "internal error");
  int32_t status = SCANNAV_ASSESS_ERR_NULL;
  guarded("scannav::CoastlineAssessment::assess", [&] {
    // The leading :: reaches the file's own function, which the member of the same name would
    // otherwise hide.
    status = ::assess(impl_->st, blocks, nlines, scan_deg, pixel_dt, npix, image, image_lines, image_pixels, result,
                      chips, max_chips, nchips);
  });
  return status;
}

}  // namespace scannav
