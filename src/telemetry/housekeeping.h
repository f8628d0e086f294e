// Housekeeping telemetry: the field readers and the two table-driven
// converters of instrument and attitude-control housekeeping blocks.
//
// Field arguments shared by the readers (all 1-based, as in the tables):
//   loc[2]  int32   loc[0] = position of the field's first byte in the
//                   buffer (1 = first byte), loc[1] = number of bytes (used by
//                   read_analog only; the other readers have fixed lengths).
//   con[2]  float   con[0] = scale, con[1] = offset.
//   dis[3]  int32   dis[0] = byte position, dis[1] = first bit of the field
//                   (1 = most significant, 8 = least), dis[2] = number of bits.
// Multi-byte fields are big-endian (most significant byte first).
//
// Buffers carry no length: a field must lie inside the caller's buffer
// (the converters' tables keep within blocks of the documented sizes).
#ifndef SCANNAV_TELEMETRY_HOUSEKEEPING_H
#define SCANNAV_TELEMETRY_HOUSEKEEPING_H

#include <cstdint>

namespace scannav {

// Instrument housekeeping block: 44 big-endian 16-bit words.
inline constexpr int kInsBlockBytes = 88;
inline constexpr int kInsWords = 44;
inline constexpr int kInsChannels = 32;  // analog channels
inline constexpr int kInsStates = 22;    // status bits

// Attitude-control state-of-health block: bytes 1..632 are read.
inline constexpr int kSohBlockBytes = 632;
inline constexpr int kSohChannels = 40;  // numeric channels (39, 40 have no reader)
inline constexpr int kSohStates = 40;    // status fields

// Unsigned big-endian integer of bytes p[0..n-1] (n <= 8).
inline uint64_t big_endian(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int k = 0; k < n; ++k) v = (v << 8) | p[k];
  return v;
}

// The readers of numeric fields share one signature, so a table can hold them.
using field_reader = void (*)(float& out, const int32_t loc[2], const float con[2],
                              const uint8_t* buffer);

// loc[1]-byte unsigned field, accumulated in single precision:
// out = v * scale + offset.
void read_analog(float& out, const int32_t loc[2], const float con[2], const uint8_t* buffer);
// Signed 16-bit field: out = v * scale + offset (single precision).
void read_short(float& out, const int32_t loc[2], const float con[2], const uint8_t* buffer);
// Signed 32-bit field, converted to single: out = v * scale + offset.
void read_long(float& out, const int32_t loc[2], const float con[2], const uint8_t* buffer);
// IEEE single field: out = v * scale (offset ignored).
void read_float(float& out, const int32_t loc[2], const float con[2], const uint8_t* buffer);
// IEEE double field: out = scale * v in double, rounded to single (offset ignored).
void read_double(float& out, const int32_t loc[2], const float con[2], const uint8_t* buffer);
// Bit field of one byte, right-aligned; 0 for a field not within bits 1..8.
void read_discrete(int8_t& out, const int32_t dis[3], const uint8_t* buffer);

// Instrument block (88 bytes) to 32 analog values and 22 status bits.
void conv_ins(const uint8_t block[kInsBlockBytes], float values[kInsChannels],
              int8_t states[kInsStates]);
// Attitude-control block (at least 632 bytes) to 40 values and 40 status
// fields; values[38] and values[39] (channels 39, 40) are left as they are.
void conv_soh(const uint8_t* block, float values[kSohChannels], int8_t states[kSohStates]);

}  // namespace scannav

#endif  // SCANNAV_TELEMETRY_HOUSEKEEPING_H
