// Test helper: builds nav_frame records byte by byte at their documented
// offsets, little-endian unless the field is big-endian, so that every
// fixture states exactly what its frames contain.
#ifndef SCANNAV_TEST_FRAME_BUILDER_H
#define SCANNAV_TEST_FRAME_BUILDER_H

#include <cstdint>
#include <cstring>

#include "scannav/records.h"

namespace scannav::test {

inline void put_le(nav_frame& f, int off, uint32_t v, int bytes) {
  for (int b = 0; b < bytes; ++b) f.raw[off + b] = static_cast<uint8_t>(v >> (8 * b));
}
inline void put_be(nav_frame& f, int off, uint32_t v, int bytes) {
  for (int b = 0; b < bytes; ++b) f.raw[off + b] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - b)));
}
inline void put_i32(nav_frame& f, int off, int32_t v) { put_le(f, off, static_cast<uint32_t>(v), 4); }
inline void put_i16(nav_frame& f, int off, int16_t v) { put_le(f, off, static_cast<uint16_t>(v), 2); }
inline void put_i8(nav_frame& f, int off, int8_t v) { f.raw[off] = static_cast<uint8_t>(v); }
inline void put_r4(nav_frame& f, int off, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  put_le(f, off, u, 4);
}
inline void put_i32_be(nav_frame& f, int off, int32_t v) { put_be(f, off, static_cast<uint32_t>(v), 4); }
inline void put_i16_be(nav_frame& f, int off, int16_t v) { put_be(f, off, static_cast<uint16_t>(v), 2); }

}  // namespace scannav::test

#endif  // SCANNAV_TEST_FRAME_BUILDER_H
