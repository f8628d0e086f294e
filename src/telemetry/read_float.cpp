// read_float: big-endian IEEE single field to engineering units.
//
// Given:    loc[2]   int32    loc[0] first byte (1-based); loc[1] unused (4 bytes)
//           con[2]   float    con[0] scale; con[1] (offset) is ignored
//           buffer   uint8[]  raw telemetry, read only
// Returned: out      float    v * scale, single precision
// Notes:    NaN and infinity pass through as the arithmetic gives them.
//           The four bytes from loc[0] must lie in the buffer.
// Called:   big_endian
#include <bit>

#include "src/telemetry/housekeeping.h"

namespace scannav {

void read_float(float& out, const int32_t loc[2], const float con[2], const uint8_t* buffer) {
  const auto v = std::bit_cast<float>(static_cast<uint32_t>(big_endian(buffer + (loc[0] - 1), 4)));
  out = v * con[0];
}

}  // namespace scannav
