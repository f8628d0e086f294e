// conv_ins: instrument housekeeping block to engineering values and status bits.
//
// Given:    block[88]   uint8   44 big-endian 16-bit words; only the low
//                               (second) byte of each word is used
// Returned: values[32]  float   analog channels 1..32, engineering units
//                               (raw count * scale + offset, single precision)
//           states[22]  int8    status bits 1..22, each 0 or 1
// Notes:    1. ilsb(k) = byte 2k of the block (k = 1..44); the channel tables
//              below give positions in ilsb.
//           2. The units of each channel are the host's to interpret by
//              channel number; the tables fix only position and scaling.
//           3. block must hold 88 bytes.
// Called:   read_analog, read_discrete
#include "src/telemetry/housekeeping.h"

namespace scannav {

namespace {

// Analog channels: (low-byte position in ilsb, bytes) and (scale, offset).
constexpr int32_t loc_ins[kInsChannels][2] = {
    {8, 1},  {9, 1},  {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1},
    {16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1},
    {24, 1}, {25, 1}, {26, 1}, {27, 1}, {28, 1}, {29, 1}, {30, 1}, {31, 1},
    {32, 1}, {33, 1}, {34, 1}, {35, 1}, {36, 1}, {37, 1}, {38, 1}, {39, 1}};

constexpr float con_ins[kInsChannels][2] = {
    {-0.2667f, 66.667f},  // 1
    {-0.2667f, 66.667f},  // 2
    {-0.2667f, 66.667f},  // 3
    {-0.2667f, 66.667f},  // 4
    {-0.2667f, 66.667f},  // 5
    {-0.2667f, 66.667f},  // 6
    {-0.2667f, 66.667f},  // 7
    {-0.2667f, 66.667f},  // 8
    {0.02f, 0.26f},       // 9
    {0.02f, 0.26f},       // 10
    {0.075f, 0.0f},       // 11
    {-0.075f, 0.0f},      // 12
    {0.025f, 0.0f},       // 13
    {-0.2667f, 66.667f},  // 14
    {-0.2667f, 66.667f},  // 15
    {-0.2667f, 66.667f},  // 16
    {0.15f, 0.0f},        // 17
    {0.1044f, 0.0f},      // 18
    {-0.1044f, 0.0f},     // 19
    {0.025f, 0.0f},       // 20
    {8.52f, -377.0f},     // 21
    {1.44f, 0.0f},        // 22
    {1.44f, 0.0f},        // 23
    {0.14f, 0.0f},        // 24
    {0.0024f, 0.0f},      // 25
    {0.0024f, 0.0f},      // 26
    {0.0024f, 0.0f},      // 27
    {0.0024f, 0.0f},      // 28
    {0.01f, -1.25f},      // 29
    {0.01f, -1.25f},      // 30
    {0.016f, 0.0f},       // 31
    {0.016f, 0.0f}};      // 32

// Status bits: (low-byte position in ilsb, first bit, bits).
constexpr int32_t dis_ins[kInsStates][3] = {
    {5, 1, 1}, {5, 2, 1}, {5, 3, 1}, {5, 4, 1}, {5, 5, 1}, {5, 6, 1}, {5, 7, 1}, {5, 8, 1},
    {6, 1, 1}, {6, 2, 1}, {6, 3, 1}, {6, 4, 1}, {6, 5, 1}, {6, 6, 1}, {6, 7, 1}, {6, 8, 1},
    {7, 1, 1}, {7, 2, 1}, {7, 3, 1}, {7, 4, 1}, {7, 5, 1}, {7, 6, 1}};

}  // namespace

void conv_ins(const uint8_t block[kInsBlockBytes], float values[kInsChannels],
              int8_t states[kInsStates]) {
  uint8_t ilsb[kInsWords];
  for (int k = 1; k <= kInsWords; ++k) ilsb[k - 1] = block[2 * k - 1];  // byte 2k
  for (int i = 1; i <= kInsChannels; ++i)
    read_analog(values[i - 1], loc_ins[i - 1], con_ins[i - 1], ilsb);
  for (int i = 1; i <= kInsStates; ++i) read_discrete(states[i - 1], dis_ins[i - 1], ilsb);
}

}  // namespace scannav
