// Fuzz target: latitudes and longitudes into scannav_geoid_height.
//
// Input, little-endian: pairs of 8-byte words, each pair the bits of a
// latitude and a longitude (degrees), as many pairs as the input holds.
// Properties: NaN exactly for a non-finite argument or a latitude outside
// [-90, 90]; otherwise a height within the model's range (-107 to 86 m),
// the same for the longitude one turn on (when that sum is exact).
#include <bit>
#include <cmath>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "scannav/scannav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using scannav::fuzz::require;
  scannav::fuzz::InputReader in(data, size);
  while (in.rest_size() >= 16) {
    const uint64_t la = in.u32() | uint64_t{in.u32()} << 32;
    const uint64_t lo = in.u32() | uint64_t{in.u32()} << 32;
    const double lat = std::bit_cast<double>(la), lon = std::bit_cast<double>(lo);
    const double n = scannav_geoid_height(lat, lon);
    const bool valid = std::isfinite(lat) && std::isfinite(lon) && lat >= -90.0 && lat <= 90.0;
    require(std::isnan(n) == !valid, "NaN exactly for bad arguments");
    if (!valid) continue;
    require(n > -107.0 && n < 86.0, "height within the model's range");
    const double turn = lon + 360.0;
    if (std::fabs(lon) < 1e6 && turn - 360.0 == lon)
      require(std::fabs(scannav_geoid_height(lat, turn) - n) < 1e-6, "the same height a turn on");
  }
  return 0;
}
