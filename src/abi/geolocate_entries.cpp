// The per-pixel geolocation entries (see scannav.h and scannav/geolocate.h):
// the C entries scannav_geolocate, scannav_geolocate_heights and
// scannav_geolocate_corrected and the C++ forms on std::span (with or
// without a correction), thin shims over the geolocation subsystem that
// let nothing escape.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "scannav/geolocate.h"
#include "src/abi/entry.h"
#include "src/geoloc/geoloc.h"

namespace {

// The public values are those the subsystem uses.
static_assert(SCANNAV_MAX_PIXELS == scannav::kGeoMaxPixels);
static_assert(SCANNAV_GEO_ALL_LINES == scannav::kGeoAllLines && SCANNAV_GEO_GEOID == scannav::kGeoGeoid);
static_assert(SCANNAV_PIX_NO_EARTH == scannav::kPixNoEarth && SCANNAV_PIX_LINE_UNUSABLE == scannav::kPixLineUnusable &&
              SCANNAV_PIX_LINE_DEGRADED == scannav::kPixLineDegraded &&
              SCANNAV_PIX_SUN_UNUSABLE == scannav::kPixSunUnusable && SCANNAV_PIX_NO_MOTION == scannav::kPixNoMotion &&
              SCANNAV_PIX_NO_SURFACE == scannav::kPixNoSurface);
static_assert(SCANNAV_GEO_ERR_NULL == scannav::kGeoErrNull && SCANNAV_GEO_ERR_LINES == scannav::kGeoErrLines &&
              SCANNAV_GEO_ERR_PIXELS == scannav::kGeoErrPixels && SCANNAV_GEO_ERR_SCAN == scannav::kGeoErrScan &&
              SCANNAV_GEO_ERR_PIXEL_DT == scannav::kGeoErrPixelDt &&
              SCANNAV_GEO_ERR_OPTIONS == scannav::kGeoErrOptions &&
              SCANNAV_GEO_ERR_STOPPED == scannav::kGeoErrStopped);

// The status with which the C++ adaptors stop a run: the host's function
// threw.
constexpr int32_t kHostThrew = 1;

// Status of a call that could not run (an exception, which the routines do
// not throw; kept so that nothing unwinds into the host).
constexpr int32_t kFailed = std::numeric_limits<int32_t>::min();

// The subsystem's outputs: the spans' data, null for the empty ones.
scannav::GeoOutputs pointers(const scannav::GeolocateOutputs& o) {
  const auto ptr = [](auto s) { return s.empty() ? nullptr : s.data(); };
  return {ptr(o.lat), ptr(o.lon), ptr(o.sat_zen), ptr(o.sat_azi), ptr(o.sun_zen), ptr(o.sun_azi), ptr(o.pix_flags)};
}

// True when every non-empty output span holds nlines x npix values.
bool sized(const scannav::GeolocateOutputs& o, size_t need) {
  const auto fits = [&](auto s) { return s.empty() || s.size() >= need; };
  return fits(o.lat) && fits(o.lon) && fits(o.sat_zen) && fits(o.sat_azi) && fits(o.sun_zen) && fits(o.sun_azi) &&
         fits(o.pix_flags);
}

// A span's length as a count of the C entry (out of range when too long).
int32_t count(size_t n) { return n > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ? -1 : static_cast<int32_t>(n); }

template <class F>
int32_t shielded(const char* entry, F&& f) noexcept {
  int32_t r = kFailed;
  scannav::guarded(entry, [&] { r = f(); });
  return r;
}

}  // namespace

extern "C" int32_t scannav_geolocate(const navblk* blocks, int32_t nlines, const double* scan_deg,
                                     const double* pixel_dt, int32_t npix, int32_t options, double* lat, double* lon,
                                     double* sat_zen, double* sat_azi, double* sun_zen, double* sun_azi,
                                     uint8_t* pix_flags) {
  const scannav::GeoOutputs out{lat, lon, sat_zen, sat_azi, sun_zen, sun_azi, pix_flags};
  return shielded("scannav_geolocate", [&] { return scannav::geolocate(blocks, nlines, scan_deg, pixel_dt, npix, options, out); });
}

namespace {

// The C host's surface and its pointer, as GeoHeights calls them.
struct CHeights {
  scannav_heights_fn fn;
  void* user;
};

int32_t c_heights(const void* context, const double* lat, const double* lon, double* h, int n) {
  const auto& c = *static_cast<const CHeights*>(context);
  return c.fn(c.user, lat, lon, h, n);
}

scannav::GeoCorrection geo_correction(const scannav_correction& c) {
  return {c.yaw_deg, c.roll_deg, c.pitch_deg, c.time_offset_s};
}

// True when every value of the correction is finite.
bool finite_correction(const scannav_correction& c) {
  return std::isfinite(c.yaw_deg) && std::isfinite(c.roll_deg) && std::isfinite(c.pitch_deg) &&
         std::isfinite(c.time_offset_s);
}

}  // namespace

extern "C" int32_t scannav_geolocate_heights(const navblk* blocks, int32_t nlines, const double* scan_deg,
                                             const double* pixel_dt, int32_t npix, int32_t options,
                                             scannav_heights_fn heights, void* user, int32_t* heights_status,
                                             double* lat, double* lon, double* sat_zen, double* sat_azi,
                                             double* sun_zen, double* sun_azi, uint8_t* pix_flags) {
  if (heights_status != nullptr) *heights_status = 0;
  const scannav::GeoOutputs out{lat, lon, sat_zen, sat_azi, sun_zen, sun_azi, pix_flags};
  return shielded("scannav_geolocate_heights", [&] {
    if (heights == nullptr) return int32_t{SCANNAV_GEO_ERR_NULL};
    const int32_t status = scannav::geolocate_check(blocks, nlines, scan_deg, pixel_dt, npix, options, out);
    if (status != 0) return status;
    const CHeights c{heights, user};
    std::atomic<int32_t> stop{0};
    const scannav::GeoHeights h{c_heights, &c, &stop};
    const int32_t flagged = scannav::geolocate_lines(blocks, nlines, 0, nlines, scan_deg, pixel_dt, npix, options, out, &h);
    if (heights_status != nullptr) *heights_status = stop.load();
    return stop.load() != 0 ? int32_t{SCANNAV_GEO_ERR_STOPPED} : flagged;
  });
}

extern "C" int32_t scannav_geolocate_corrected(const navblk* blocks, int32_t nlines, const double* scan_deg,
                                               const double* pixel_dt, int32_t npix, int32_t options,
                                               const scannav_correction* correction, double* lat, double* lon,
                                               double* sat_zen, double* sat_azi, double* sun_zen, double* sun_azi,
                                               uint8_t* pix_flags) {
  const scannav::GeoOutputs out{lat, lon, sat_zen, sat_azi, sun_zen, sun_azi, pix_flags};
  return shielded("scannav_geolocate_corrected", [&] {
    if (correction == nullptr) return scannav::geolocate(blocks, nlines, scan_deg, pixel_dt, npix, options, out);
    if (!finite_correction(*correction)) return int32_t{SCANNAV_GEO_ERR_CORRECTION};
    const scannav::GeoCorrection c = geo_correction(*correction);
    return scannav::geolocate(blocks, nlines, scan_deg, pixel_dt, npix, options, out, &c);
  });
}

namespace scannav {

namespace {

// The C++ forms: the span checks, the checks of the C entry (first, so that
// the statuses agree), then the lines on one or several threads, onto the
// host's surface when heights is not null.
int32_t spans(std::span<const navblk> blocks, std::span<const double> scan_deg, std::span<const double> pixel_dt,
              int32_t options, const GeolocateOutputs& out, int nthreads, const GeoHeights* heights,
              const GeoCorrection* corr = nullptr) {
  // Empty inputs are counts out of range; a pixel_dt of another length
  // than scan_deg would be read out of bounds by the checks.
  if (blocks.empty()) return int32_t{SCANNAV_GEO_ERR_LINES};
  if (scan_deg.empty()) return int32_t{SCANNAV_GEO_ERR_PIXELS};
  if (!pixel_dt.empty() && pixel_dt.size() != scan_deg.size()) return int32_t{SCANNAV_GEO_ERR_SIZE};
  const GeoOutputs g = pointers(out);
  const int32_t nlines = count(blocks.size()), npix = count(scan_deg.size());
  const double* dt = pixel_dt.empty() ? nullptr : pixel_dt.data();
  const int32_t status = geolocate_check(blocks.data(), nlines, scan_deg.data(), dt, npix, options, g);
  if (status != 0) return status;
  if (!sized(out, blocks.size() * scan_deg.size())) return int32_t{SCANNAV_GEO_ERR_SIZE};
  return nthreads == 1
             ? geolocate_lines(blocks.data(), nlines, 0, nlines, scan_deg.data(), dt, npix, options, g, heights, corr)
             : scannav::geolocate_threads(blocks.data(), nlines, scan_deg.data(), dt, npix, options, g, nthreads,
                                          heights, corr);
}

// The host's height functions called through GeoHeights; an exception
// thrown by one stops the run (kHostThrew) and goes no further.
int32_t host_heights(const void* context, const double* lat, const double* lon, double* h, int n) {
  const auto& f = *static_cast<const SurfaceHeights*>(context);
  try {
    for (int i = 0; i < n; ++i) h[i] = f(lat[i], lon[i]);
  } catch (...) {
    return kHostThrew;
  }
  return 0;
}

int32_t host_batch_heights(const void* context, const double* lat, const double* lon, double* h, int n) {
  const auto& f = *static_cast<const SurfaceHeightsBatch*>(context);
  const size_t count = static_cast<size_t>(n);
  try {
    f(std::span<const double>(lat, count), std::span<const double>(lon, count), std::span<double>(h, count));
  } catch (...) {
    return kHostThrew;
  }
  return 0;
}

// The lines onto the host's surface f (either form) through the adaptor
// call, on nthreads threads; SCANNAV_GEO_ERR_STOPPED when the host's
// function stopped them.
template <class F>
int32_t on_surface(std::span<const navblk> blocks, std::span<const double> scan_deg, std::span<const double> pixel_dt,
                   int32_t options, const F& f, int32_t (*call)(const void*, const double*, const double*, double*, int),
                   const GeolocateOutputs& out, int nthreads) {
  if (!f) return int32_t{SCANNAV_GEO_ERR_NULL};
  std::atomic<int32_t> stop{0};
  const GeoHeights h{call, &f, &stop};
  const int32_t status = spans(blocks, scan_deg, pixel_dt, options, out, nthreads, &h);
  return stop.load() != 0 && status >= 0 ? int32_t{SCANNAV_GEO_ERR_STOPPED} : status;
}

}  // namespace

int32_t geolocate(std::span<const navblk> blocks, std::span<const double> scan_deg, std::span<const double> pixel_dt,
                  int32_t options, const GeolocateOutputs& out) noexcept {
  return shielded("scannav::geolocate", [&] { return spans(blocks, scan_deg, pixel_dt, options, out, 1, nullptr); });
}

int32_t geolocate(std::span<const navblk> blocks, std::span<const double> scan_deg, std::span<const double> pixel_dt,
                  int32_t options, const scannav_correction& correction, const GeolocateOutputs& out) noexcept {
  const GeoCorrection c = geo_correction(correction);
  if (!finite_correction(correction)) return int32_t{SCANNAV_GEO_ERR_CORRECTION};
  return shielded("scannav::geolocate", [&] { return spans(blocks, scan_deg, pixel_dt, options, out, 1, nullptr, &c); });
}

int32_t geolocate_threads(std::span<const navblk> blocks, std::span<const double> scan_deg,
                          std::span<const double> pixel_dt, int32_t options, const scannav_correction& correction,
                          const GeolocateOutputs& out, int nthreads) noexcept {
  const GeoCorrection c = geo_correction(correction);
  if (!finite_correction(correction)) return int32_t{SCANNAV_GEO_ERR_CORRECTION};
  return shielded("scannav::geolocate_threads",
                  [&] { return spans(blocks, scan_deg, pixel_dt, options, out, nthreads, nullptr, &c); });
}

int32_t geolocate(std::span<const navblk> blocks, std::span<const double> scan_deg, std::span<const double> pixel_dt,
                  int32_t options, const SurfaceHeights& heights, const GeolocateOutputs& out) noexcept {
  return shielded("scannav::geolocate",
                  [&] { return on_surface(blocks, scan_deg, pixel_dt, options, heights, host_heights, out, 1); });
}

int32_t geolocate(std::span<const navblk> blocks, std::span<const double> scan_deg, std::span<const double> pixel_dt,
                  int32_t options, const SurfaceHeightsBatch& heights, const GeolocateOutputs& out) noexcept {
  return shielded("scannav::geolocate",
                  [&] { return on_surface(blocks, scan_deg, pixel_dt, options, heights, host_batch_heights, out, 1); });
}

int32_t geolocate_threads(std::span<const navblk> blocks, std::span<const double> scan_deg,
                          std::span<const double> pixel_dt, int32_t options, const GeolocateOutputs& out,
                          int nthreads) noexcept {
  return shielded("scannav::geolocate_threads", [&] { return spans(blocks, scan_deg, pixel_dt, options, out, nthreads, nullptr); });
}

int32_t geolocate_threads(std::span<const navblk> blocks, std::span<const double> scan_deg,
                          std::span<const double> pixel_dt, int32_t options, const SurfaceHeights& heights,
                          const GeolocateOutputs& out, int nthreads) noexcept {
  return shielded("scannav::geolocate_threads", [&] {
    return on_surface(blocks, scan_deg, pixel_dt, options, heights, host_heights, out, nthreads);
  });
}

int32_t geolocate_threads(std::span<const navblk> blocks, std::span<const double> scan_deg,
                          std::span<const double> pixel_dt, int32_t options, const SurfaceHeightsBatch& heights,
                          const GeolocateOutputs& out, int nthreads) noexcept {
  return shielded("scannav::geolocate_threads", [&] {
    return on_surface(blocks, scan_deg, pixel_dt, options, heights, host_batch_heights, out, nthreads);
  });
}

}  // namespace scannav
