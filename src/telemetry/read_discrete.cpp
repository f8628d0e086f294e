// read_discrete: bit field of one telemetry byte, right-aligned.
//
// Given:    dis[3]   int32    dis[0] byte position (1-based), dis[1] first bit
//                             (1 = most significant, 8 = least), dis[2] bits
//           buffer   uint8[]  raw telemetry, read only
// Returned: out      int8     bits dis[1] .. dis[1] + dis[2] - 1 of the byte,
//                             shifted down so the last bit is the unit bit
// Notes:    1. The byte is taken as unsigned; the sum of its masked bits is
//              divided (exactly) by the mask of the last bit. Example: byte
//              0xC5 gives 3 for bits 1..2 and 1 for bit 8.
//           2. A full 8-bit field keeps the byte's bit pattern: 0x80..0xFF come
//              out as the 1-byte integers -128..-1.
//           3. A field that does not lie within bits 1..8 (first bit < 1, no
//              bits, or reaching past bit 8) gives 0 and reads no byte.
//           4. The byte dis[0] must lie in the buffer.
// Called:   none
#include "src/telemetry/housekeeping.h"

namespace scannav {

namespace {
constexpr int kBitsPerByte = 8;
constexpr int16_t mask[kBitsPerByte] = {128, 64, 32, 16, 8, 4, 2, 1};  // mask(1..8)
}  // namespace

void read_discrete(int8_t& out, const int32_t dis[3], const uint8_t* buffer) {
  const int32_t first = dis[1];
  const int32_t bits = dis[2];
  // Checked without forming first + bits, which could overflow.
  if (!(first >= 1 && first <= kBitsPerByte && bits >= 1 && bits <= kBitsPerByte - first + 1)) {
    out = 0;
    return;
  }
  const int32_t last = first + bits - 1;
  const int b = buffer[dis[0] - 1];
  int sum = 0;
  for (int32_t k = first; k <= last; ++k) sum += b & mask[k - 1];
  out = static_cast<int8_t>(sum / mask[last - 1]);
}

}  // namespace scannav
