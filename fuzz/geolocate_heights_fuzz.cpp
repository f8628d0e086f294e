// Fuzz target: geolocation onto host heights (scannav::geolocate and
// scannav::geolocate_threads with SurfaceHeights and SurfaceHeightsBatch).
//
// Input, little-endian: byte 0 lines (1..4, from its low 2 bits), byte 1
// pixels (1..300, as 1 + u16 % 300: more than one run of 256), int32
// options, byte 6 the forms (bit 0 batch form, bit 1 threads, bit 2 a
// function that throws for heights it reads as above 9000 m (the C form:
// returns kCStop), bit 3 the blocks from zeros instead of a clean scene,
// bit 4 the C entry scannav_geolocate_heights on one thread); then 8 heights (real 4
// each: any values, NaN and infinities too) of the host's surface, a
// checkerboard of 0.5-degree cells in latitude and longitude with a slope
// of its own from the next real 4 (metres per degree, clamped to +-1e4);
// then the scan angles (real 4 each), then words that overwrite the blocks
// as (word index byte, 4 bytes); 4 bytes left at the end are the int32
// status with which the C form stops (any value but 0, which stands for
// kCStop; kCStop when fewer are left).
// Properties: an exception of the heights function stops the call
// (SCANNAV_GEO_ERR_STOPPED exactly when one was thrown, and on one thread
// after the first; the C entry returns the host's own status); another
// argument error writes nothing; otherwise the count is that
// of the pixels with a flag bit, every output is NaN exactly where
// SCANNAV_PIX_NO_EARTH, SCANNAV_PIX_LINE_UNUSABLE or SCANNAV_PIX_NO_SURFACE
// is set, latitude and longitude lie in their ranges, the heights function
// sees only finite latitudes and longitudes in range and batches of 1..256
// points, and the threaded form gives what the single thread gives (and
// stops when it stops).
#include <atomic>
#include <cmath>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "scannav/geolocate.h"
#include "tests/support/geoloc_scene.h"

namespace {

constexpr double kUntouched = -12345.0;
constexpr int kBlockWords = 35;
constexpr int kLevels = 8;
constexpr double kMaxSlope = 1e4;  // m per degree
constexpr double kThrowAbove = 9000.0;  // m
constexpr size_t kMaxBatch = 256;

constexpr int32_t kCStop = 7;  // the C function's status for a height it cannot give, unless the input sets one

struct Terrain {
  double level[kLevels];
  double slope;
  bool throws;
  int32_t c_stop = kCStop;  // the C function's status when it stops
  mutable std::atomic<int> thrown{0};
  double operator()(double lat, double lon) const {
    using scannav::fuzz::require;
    require(std::isfinite(lat) && std::isfinite(lon) && lat >= -90.0 && lat <= 90.0 && lon >= -180.0 &&
                lon <= 180.0,
            "heights asked at a latitude and longitude in range");
    const int cell = static_cast<int>(std::floor(lat * 2.0) + std::floor(lon * 2.0)) & (kLevels - 1);
    const double h = level[cell] + slope * (lat - lon);
    if (throws && h > kThrowAbove) {
      ++thrown;
      throw std::runtime_error("no data");
    }
    return h;
  }
};

// The terrain as the C entry's host function.
int32_t c_terrain(void* user, const double* lat, const double* lon, double* h, int32_t n) {
  const auto& t = *static_cast<const Terrain*>(user);
  scannav::fuzz::require(n >= 1 && n <= static_cast<int32_t>(kMaxBatch), "C batches of 1..256 points");
  try {
    for (int32_t i = 0; i < n; ++i) h[i] = t(lat[i], lon[i]);
  } catch (const std::runtime_error&) {
    return t.c_stop;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using scannav::fuzz::require;
  scannav::fuzz::InputReader in(data, size);
  const int32_t nlines = 1 + (in.u8() & 3), npix = 1 + in.u16() % 300;
  const int32_t options = in.i32();
  const uint8_t forms = in.u8();
  Terrain terrain;
  for (double& l : terrain.level) l = in.f32();
  const double slope = in.f32();
  terrain.slope = std::isfinite(slope) ? std::fmax(-kMaxSlope, std::fmin(kMaxSlope, slope)) : 0.0;
  terrain.throws = (forms & 4) != 0;
  std::vector<navblk> blocks(static_cast<size_t>(nlines));
  if (forms & 8)
    std::memset(blocks.data(), 0, blocks.size() * sizeof(navblk));
  else
    blocks = scannav::test::geoloc::scene(nlines, 40.0);
  std::vector<double> scan(static_cast<size_t>(npix));
  for (double& a : scan) a = in.f32();
  while (in.rest_size() >= 5) {
    const int word = in.u8() % (kBlockWords * nlines);
    const uint32_t v = in.u32();
    std::memcpy(reinterpret_cast<uint8_t*>(blocks.data()) + 4 * word, &v, 4);
  }
  if (in.rest_size() == 4) {
    const int32_t status = in.i32();
    if (status != 0) terrain.c_stop = status;
  }
  const scannav::SurfaceHeights point = [&terrain](double lat, double lon) { return terrain(lat, lon); };
  const scannav::SurfaceHeightsBatch batch = [&terrain](std::span<const double> lat, std::span<const double> lon,
                                                        std::span<double> h) {
    require(h.size() >= 1 && h.size() <= kMaxBatch && lat.size() == h.size() && lon.size() == h.size(),
            "batches of 1..256 points");
    for (size_t i = 0; i < h.size(); ++i) h[i] = terrain(lat[i], lon[i]);
  };
  const size_t n = static_cast<size_t>(nlines * npix);
  struct Result {
    std::vector<double> v[4];
    std::vector<uint8_t> flags;
    int32_t count;
  };
  const auto locate = [&](bool threads) {
    Result r;
    for (auto& o : r.v) o.assign(n, kUntouched);
    r.flags.assign(n, 0xee);
    const scannav::GeolocateOutputs out{r.v[0], r.v[1], r.v[2], r.v[3], {}, {}, r.flags};
    const bool b = (forms & 1) != 0;
    if ((forms & 16) != 0 && !threads) {
      int32_t hs = -1;
      r.count = scannav_geolocate_heights(blocks.data(), nlines, scan.data(), nullptr, npix, options, c_terrain,
                                          &terrain, &hs, r.v[0].data(), r.v[1].data(), r.v[2].data(), r.v[3].data(),
                                          nullptr, nullptr, r.flags.data());
      require(hs == (r.count == SCANNAV_GEO_ERR_STOPPED ? terrain.c_stop : 0), "the C host's own status returned");
      return r;
    }
    r.count = threads ? (b ? scannav::geolocate_threads(blocks, scan, {}, options, batch, out, 3)
                           : scannav::geolocate_threads(blocks, scan, {}, options, point, out, 3))
                      : (b ? scannav::geolocate(blocks, scan, {}, options, batch, out)
                           : scannav::geolocate(blocks, scan, {}, options, point, out));
    return r;
  };
  const Result r = locate(false);
  const int thrown = terrain.thrown.exchange(0);
  require((r.count == SCANNAV_GEO_ERR_STOPPED) == (thrown > 0), "stopped exactly when the heights function threw");
  require(thrown <= 1, "no call after the one that threw");
  if (r.count == SCANNAV_GEO_ERR_STOPPED) {
    if (forms & 2) require(locate(true).count == SCANNAV_GEO_ERR_STOPPED, "threads: stopped too");
    return 0;
  }
  if (r.count < 0) {
    for (const auto& o : r.v)
      for (double v : o) require(v == kUntouched, "an argument error writes nothing");
    for (uint8_t f : r.flags) require(f == 0xee, "an argument error writes no flag");
    return 0;
  }
  int32_t flagged = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t f = r.flags[i];
    flagged += f != 0;
    const bool gone = (f & (SCANNAV_PIX_NO_EARTH | SCANNAV_PIX_LINE_UNUSABLE | SCANNAV_PIX_NO_SURFACE)) != 0;
    for (const auto& o : r.v) require(std::isnan(o[i]) == gone, "NaN exactly where flagged");
    if (gone) continue;
    require(r.v[0][i] >= -90.0 && r.v[0][i] <= 90.0, "latitude in [-90, 90]");
    require(r.v[1][i] > -180.0 && r.v[1][i] <= 180.0, "longitude in (-180, 180]");
  }
  require(flagged == r.count, "the count is that of the flagged pixels");
  if (forms & 2) {
    const Result t = locate(true);
    require(t.count == r.count && t.flags == r.flags, "threads: the same flags");
    for (int j = 0; j < 4; ++j)
      for (size_t i = 0; i < n; ++i)
        require(t.v[j][i] == r.v[j][i] || (std::isnan(t.v[j][i]) && std::isnan(r.v[j][i])), "threads: the same values");
  }
  return 0;
}
