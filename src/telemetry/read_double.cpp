// read_double: big-endian IEEE double field to engineering units.
//
// Given:    loc[2]   int32    loc[0] first byte (1-based); loc[1] unused (8 bytes)
//           con[2]   float    con[0] scale; con[1] (offset) is ignored
//           buffer   uint8[]  raw telemetry, read only
// Returned: out      float    scale * v in double precision, rounded to single
// Notes:    A product beyond the single range becomes infinity; NaN passes
//           through. The eight bytes from loc[0] must lie in the buffer.
// Called:   big_endian
#include <bit>

#include "src/telemetry/housekeeping.h"

namespace scannav {

void read_double(float& out, const int32_t loc[2], const float con[2], const uint8_t* buffer) {
  const auto v = std::bit_cast<double>(big_endian(buffer + (loc[0] - 1), 8));
  out = static_cast<float>(static_cast<double>(con[0]) * v);  // double product, stored single
}

}  // namespace scannav
