// conv_soh: attitude-control state-of-health block to engineering values
// and status fields.
//
// Given:    block       uint8[>= 632]  the block, big-endian fields, byte 1 first
// Returned: values[40]  float   channels 1..38 in engineering units (single
//                               precision); values[38], values[39] (channels
//                               39 and 40) have no reader and keep what the
//                               caller passed in
//           states[40]  int8    status fields 1..40 (channels 1..3: 2-bit
//                               fields; the rest whole bytes, 0x80..0xFF as
//                               -128..-1)
// Notes:    1. Each row of the channel table names the reader (ityp: 1
//              read_analog, 2 read_short, 3 read_long, 4 read_float,
//              5 read_double, 0 none), the field (loc: byte position, bytes),
//              the scaling (con: scale, offset) and the status field (dis:
//              byte position, first bit, bits).
//           2. The units of each channel are the host's to interpret by
//              channel number; read_float and read_double ignore the offset.
//           3. block must hold at least 632 bytes.
// Called:   read_analog, read_short, read_long, read_float, read_double,
//           read_discrete
#include "src/telemetry/housekeeping.h"

namespace scannav {

namespace {

// Reader codes of the channel table (ityp).
enum : int32_t { kNone = 0, kAnalog = 1, kShort = 2, kLong = 3, kFloat = 4, kDouble = 5 };

constexpr field_reader readers[] = {nullptr, read_analog, read_short,
                                    read_long, read_float, read_double};
static_assert(sizeof readers / sizeof readers[0] == kDouble + 1, "one reader per code");

struct acs_channel {
  int32_t ityp;    // reader code
  int32_t loc[2];  // byte position, bytes
  float con[2];    // scale, offset
  int32_t dis[3];  // status: byte position, first bit, bits
};

// 0.005493164 = 180/32768 (exactly so in single precision).
constexpr acs_channel acs[kSohChannels] = {
    {kDouble, {113, 8}, {0.001f, 0.0f}, {551, 1, 2}},               // 1
    {kDouble, {121, 8}, {0.001f, 0.0f}, {563, 1, 2}},               // 2
    {kDouble, {129, 8}, {0.001f, 0.0f}, {575, 1, 2}},               // 3
    {kDouble, {137, 8}, {0.001f, 0.0f}, {549, 1, 8}},               // 4
    {kDouble, {145, 8}, {0.001f, 0.0f}, {561, 1, 8}},               // 5
    {kDouble, {153, 8}, {0.001f, 0.0f}, {573, 1, 8}},               // 6
    {kFloat, {265, 4}, {1.0f, 0.0f}, {609, 1, 8}},                  // 7
    {kFloat, {273, 4}, {1.0f, 0.0f}, {612, 1, 8}},                  // 8
    {kFloat, {269, 4}, {1.0f, 0.0f}, {621, 1, 8}},                  // 9
    {kAnalog, {553, 2}, {0.000200225f, -2.0503f}, {624, 1, 8}},     // 10
    {kAnalog, {555, 2}, {0.000200225f, -2.0503f}, {60, 1, 8}},      // 11
    {kAnalog, {565, 2}, {0.000200225f, -2.0503f}, {61, 1, 8}},      // 12
    {kAnalog, {567, 2}, {0.000200225f, -2.0503f}, {111, 1, 8}},     // 13
    {kAnalog, {577, 2}, {0.000200225f, -2.0503f}, {25, 1, 8}},      // 14
    {kAnalog, {579, 2}, {0.000200225f, -2.0503f}, {26, 1, 8}},      // 15
    {kShort, {613, 2}, {0.005493164f, 0.0f}, {23, 1, 8}},           // 16
    {kShort, {615, 2}, {0.005493164f, 0.0f}, {24, 1, 8}},           // 17
    {kShort, {625, 2}, {0.005493164f, 0.0f}, {27, 1, 8}},           // 18
    {kShort, {627, 2}, {0.005493164f, 0.0f}, {28, 1, 8}},           // 19
    {kAnalog, {57, 2}, {0.1f, 0.0f}, {29, 1, 8}},                   // 20
    {kLong, {31, 4}, {1e-09f, 0.0f}, {557, 1, 8}},                  // 21
    {kShort, {497, 2}, {0.2f, 0.0f}, {558, 1, 8}},                  // 22
    {kAnalog, {503, 2}, {0.001f, 0.0f}, {559, 1, 8}},               // 23
    {kShort, {509, 2}, {0.2f, 0.0f}, {560, 1, 8}},                  // 24
    {kAnalog, {515, 2}, {0.001f, 0.0f}, {569, 1, 8}},               // 25
    {kFloat, {425, 4}, {1.0f, 0.0f}, {570, 1, 8}},                  // 26
    {kFloat, {429, 4}, {1.0f, 0.0f}, {571, 1, 8}},                  // 27
    {kFloat, {433, 4}, {1.0f, 0.0f}, {572, 1, 8}},                  // 28
    {kFloat, {437, 4}, {1.0f, 0.0f}, {581, 1, 8}},                  // 29
    {kFloat, {441, 4}, {1.0f, 0.0f}, {582, 1, 8}},                  // 30
    {kFloat, {445, 4}, {1.0f, 0.0f}, {583, 1, 8}},                  // 31
    {kShort, {585, 2}, {2.0f, 0.0f}, {584, 1, 8}},                  // 32
    {kShort, {587, 2}, {2.0f, 0.0f}, {617, 1, 8}},                  // 33
    {kShort, {589, 2}, {2.0f, 0.0f}, {618, 1, 8}},                  // 34
    {kShort, {591, 2}, {2.0f, 0.0f}, {619, 1, 8}},                  // 35
    {kFloat, {201, 4}, {1.0f, 0.0f}, {620, 1, 8}},                  // 36
    {kFloat, {209, 4}, {1.0f, 0.0f}, {629, 1, 8}},                  // 37
    {kFloat, {205, 4}, {1.0f, 0.0f}, {630, 1, 8}},                  // 38
    {kNone, {0, 0}, {0.0f, 0.0f}, {631, 1, 8}},                     // 39
    {kNone, {0, 0}, {0.0f, 0.0f}, {632, 1, 8}}};                    // 40

}  // namespace

void conv_soh(const uint8_t* block, float values[kSohChannels], int8_t states[kSohStates]) {
  for (int i = 1; i <= kSohChannels; ++i) {
    const acs_channel& c = acs[i - 1];
    if (c.ityp != kNone) readers[c.ityp](values[i - 1], c.loc, c.con, block);
  }
  // Every row has a status field.
  for (int i = 1; i <= kSohStates; ++i) read_discrete(states[i - 1], acs[i - 1].dis, block);
}

}  // namespace scannav
