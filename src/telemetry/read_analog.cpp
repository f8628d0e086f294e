// read_analog: unsigned big-endian field of any length to engineering units.
//
// Given:    loc[2]   int32    loc[0] first byte (1-based), loc[1] byte count
//           con[2]   float    con[0] scale, con[1] offset
//           buffer   uint8[]  raw telemetry, read only
// Returned: out      float    v * scale + offset, single precision
// Notes:    1. v is accumulated in single precision, v = v * 256 + b with each
//              byte b unsigned (0..255), most significant first: integers above
//              2^24 lose their low bits, as the telemetry's ground tables expect.
//           2. loc[1] <= 0 reads no byte and gives out = offset.
//           3. The bytes loc[0] .. loc[0] + loc[1] - 1 must lie in the buffer.
// Called:   none
#include "src/telemetry/housekeeping.h"

namespace scannav {

void read_analog(float& out, const int32_t loc[2], const float con[2], const uint8_t* buffer) {
  const uint8_t* p = buffer + (loc[0] - 1);
  float v = 0.0f;
  for (int32_t k = 0; k < loc[1]; ++k) v = v * 256.0f + static_cast<float>(p[k]);
  out = v * con[0] + con[1];  // single precision
}

}  // namespace scannav
