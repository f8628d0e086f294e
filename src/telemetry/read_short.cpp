// read_short: signed big-endian 16-bit field to engineering units.
//
// Given:    loc[2]   int32    loc[0] first byte (1-based); loc[1] unused (2 bytes)
//           con[2]   float    con[0] scale, con[1] offset
//           buffer   uint8[]  raw telemetry, read only
// Returned: out      float    v * scale + offset, single precision
// Notes:    v in -32768..32767 (two's complement), exact in single precision.
//           The two bytes from loc[0] must lie in the buffer.
// Called:   big_endian
#include "src/telemetry/housekeeping.h"

namespace scannav {

void read_short(float& out, const int32_t loc[2], const float con[2], const uint8_t* buffer) {
  const auto v = static_cast<int16_t>(big_endian(buffer + (loc[0] - 1), 2));
  out = static_cast<float>(v) * con[0] + con[1];  // single precision
}

}  // namespace scannav
