// Fuzz target: navigation blocks, scan angles and pixel times into
// scannav_geolocate.
//
// Input, little-endian: byte 0 lines (1..8, from its low 3 bits), byte 1
// pixels (1..16, low 4 bits), int32 options, byte 6 the outputs asked for
// (bit k: sat_zen, sat_azi, sun_zen, sun_azi, pix_flags, pixel_dt) and
// whether the blocks start from a clean scene (bit 6; else from zeros);
// then the scan angles and the pixel times as real 4 each, then words that
// overwrite the blocks, one after the other, as (word index byte, 4 bytes).
// Properties: an argument error writes nothing; otherwise the count is that
// of the pixels with a flag bit, latitude, longitude and the viewing angles
// are NaN exactly where the ray misses or the line is unusable, the solar
// angles also where the sun vector is unusable, and every value lies in its
// documented range.
#include <cmath>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "scannav/geolocate.h"
#include "tests/support/geoloc_scene.h"

namespace {

constexpr double kUntouched = -12345.0;
constexpr int kBlockWords = 35;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using scannav::fuzz::require;
  scannav::fuzz::InputReader in(data, size);
  const int32_t nlines = 1 + (in.u8() & 7), npix = 1 + (in.u8() & 15);
  const int32_t options = in.i32();
  const uint8_t ask = in.u8();
  std::vector<navblk> blocks(static_cast<size_t>(nlines));
  if (ask & 64)
    blocks = scannav::test::geoloc::scene(nlines, 40.0);
  else
    std::memset(blocks.data(), 0, blocks.size() * sizeof(navblk));
  std::vector<double> scan(static_cast<size_t>(npix)), dt(static_cast<size_t>(npix));
  for (double& a : scan) a = in.f32();
  for (double& t : dt) t = in.f32();
  while (in.rest_size() >= 5) {
    const int word = in.u8() % (kBlockWords * nlines);
    const uint32_t v = in.u32();
    std::memcpy(reinterpret_cast<uint8_t*>(blocks.data()) + 4 * word, &v, 4);
  }
  const size_t n = static_cast<size_t>(nlines * npix);
  std::vector<double> out[6];
  for (auto& o : out) o.assign(n, kUntouched);
  std::vector<uint8_t> flags(n, 0xee);
  const auto want = [&](int bit) { return (ask >> bit & 1) != 0; };
  const int32_t count = scannav_geolocate(blocks.data(), nlines, scan.data(), want(5) ? dt.data() : nullptr, npix,
                                          options, out[0].data(), out[1].data(), want(0) ? out[2].data() : nullptr,
                                          want(1) ? out[3].data() : nullptr, want(2) ? out[4].data() : nullptr,
                                          want(3) ? out[5].data() : nullptr, want(4) ? flags.data() : nullptr);
  if (count < 0) {
    for (const auto& o : out)
      for (double v : o) require(v == kUntouched, "an argument error writes nothing");
    for (uint8_t f : flags) require(f == 0xee, "an argument error writes no flag");
    return 0;
  }
  // The same call with every output, for the flags.
  std::vector<double> all[6];
  for (auto& o : all) o.assign(n, kUntouched);
  const int32_t again = scannav_geolocate(blocks.data(), nlines, scan.data(), want(5) ? dt.data() : nullptr, npix,
                                          options, all[0].data(), all[1].data(), all[2].data(), all[3].data(),
                                          all[4].data(), all[5].data(), flags.data());
  require(again == count, "the count does not depend on the outputs asked for");
  int32_t flagged = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t f = flags[i];
    flagged += f != 0;
    const bool gone = (f & (SCANNAV_PIX_NO_EARTH | SCANNAV_PIX_LINE_UNUSABLE)) != 0;
    const bool no_sun = gone || (f & SCANNAV_PIX_SUN_UNUSABLE) != 0;
    for (int j = 0; j < 6; ++j) {
      const bool nan = std::isnan(all[j][i]);
      require(nan == (j < 4 ? gone : no_sun), "NaN exactly where flagged");
      // The same value (NaN payloads may differ between the code paths).
      if (j < 2 || want(j - 2))
        require(all[j][i] == out[j][i] || (nan && std::isnan(out[j][i])), "same values");
      if (j >= 2 && !want(j - 2)) require(out[j][i] == kUntouched, "an output not asked for is not written");
    }
    if (gone) continue;
    require(all[0][i] >= -90.0 && all[0][i] <= 90.0, "latitude in [-90, 90]");
    require(all[1][i] > -180.0 && all[1][i] <= 180.0, "longitude in (-180, 180]");
    require(all[2][i] >= 0.0 && all[2][i] <= 180.0, "viewing zenith in [0, 180]");
    require(all[3][i] >= 0.0 && all[3][i] < 360.0, "viewing azimuth in [0, 360)");
    if (!no_sun) {
      require(all[4][i] >= 0.0 && all[4][i] <= 180.0, "solar zenith in [0, 180]");
      require(all[5][i] >= 0.0 && all[5][i] < 360.0, "solar azimuth in [0, 360)");
    }
  }
  require(flagged == count, "the count is that of the flagged pixels");
  return 0;
}
