// Housekeeping conversion through the C entries and their gfortran aliases:
// blocks with a distinct raw value in every field, whose engineering values
// are worked out here in double precision from the channels' stated scales
// and offsets; status fields at both ends of their bytes; channels 39 and 40
// left as the caller passed them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "scannav/scannav.h"

extern "C" decltype(conv_ins) conv_ins_;
extern "C" decltype(conv_soh) conv_soh_;

namespace scannav::test {
namespace {

using ins_entry = decltype(&conv_ins);
using soh_entry = decltype(&conv_soh);
const ins_entry ins_entries[] = {conv_ins, conv_ins_};
const soh_entry soh_entries[] = {conv_soh, conv_soh_};

// Single-precision tolerance of raw * scale + offset against the exact
// decimal value: the rounding of the scale, the offset, the product and the
// sum, each within one float epsilon of the terms' magnitude.
double tolerance(double scaled, double offset) {
  return 4.0 * FLT_EPSILON * (std::fabs(scaled) + std::fabs(offset)) + 1e-30;
}

// ---- Instrument block ------------------------------------------------------

// Channel i: the low byte of word `word`, with the table's scale and offset.
struct InsChannel { int channel, word, raw; double scale, offset; };
constexpr InsChannel ins_channels[] = {
    {1, 8, 0xFF, -0.2667, 66.667},  {2, 9, 0x00, -0.2667, 66.667},
    {3, 10, 0x01, -0.2667, 66.667}, {4, 11, 0x80, -0.2667, 66.667},
    {5, 12, 0x7F, -0.2667, 66.667}, {6, 13, 0x10, -0.2667, 66.667},
    {7, 14, 0x20, -0.2667, 66.667}, {8, 15, 0xFE, -0.2667, 66.667},
    {9, 16, 0xFF, 0.02, 0.26},      {10, 17, 0x33, 0.02, 0.26},
    {11, 18, 0x44, 0.075, 0.0},     {12, 19, 0xC8, -0.075, 0.0},
    {13, 20, 0x64, 0.025, 0.0},     {14, 21, 0x05, -0.2667, 66.667},
    {15, 22, 0xFA, -0.2667, 66.667},{16, 23, 0x9C, -0.2667, 66.667},
    {17, 24, 0x0A, 0.15, 0.0},      {18, 25, 0xF0, 0.1044, 0.0},
    {19, 26, 0x0F, -0.1044, 0.0},   {20, 27, 0x55, 0.025, 0.0},
    {21, 28, 0xFF, 8.52, -377.0},   {22, 29, 0x02, 1.44, 0.0},
    {23, 30, 0xAA, 1.44, 0.0},      {24, 31, 0x3C, 0.14, 0.0},
    {25, 32, 0xC3, 0.0024, 0.0},    {26, 33, 0x11, 0.0024, 0.0},
    {27, 34, 0x22, 0.0024, 0.0},    {28, 35, 0xEE, 0.0024, 0.0},
    {29, 36, 0x7D, 0.01, -1.25},    {30, 37, 0x00, 0.01, -1.25},
    {31, 38, 0x96, 0.016, 0.0},     {32, 39, 0xFF, 0.016, 0.0},
};

// Status bytes: word 5 holds states 1..8, word 6 states 9..16, word 7 states
// 17..22 in its top six bits (its bottom two bits are set but belong to no state).
constexpr uint8_t ins_status_bytes[3] = {0xB1, 0x4E, 0xAB};  // 1011 0001, 0100 1110, 1010 1011
constexpr int ins_states_want[22] = {1, 0, 1, 1, 0, 0, 0, 1,   // 0xB1
                                     0, 1, 0, 0, 1, 1, 1, 0,   // 0x4E
                                     1, 0, 1, 0, 1, 0};        // 0xAB, bits 1..6

// Every high byte 0xFF and every unused low byte 0x5A: none may show.
std::vector<uint8_t> ins_block() {
  std::vector<uint8_t> block(88);
  for (int k = 1; k <= 44; ++k) {
    block[2 * k - 2] = 0xFF;
    block[2 * k - 1] = 0x5A;
  }
  for (int k = 0; k < 3; ++k) block[2 * (5 + k) - 1] = ins_status_bytes[k];
  for (const auto& c : ins_channels) block[2 * c.word - 1] = static_cast<uint8_t>(c.raw);
  return block;
}

TEST(ConvIns, ChannelsAndStatesOfADistinctBlock) {
  const std::vector<uint8_t> block = ins_block();
  for (ins_entry entry : ins_entries) {
    float values[32];
    int8_t states[22];
    std::fill(values, values + 32, NAN);
    std::fill(states, states + 22, int8_t{-7});
    entry(block.data(), values, states);
    for (const auto& c : ins_channels) {
      const double scaled = c.raw * c.scale;
      EXPECT_NEAR(values[c.channel - 1], scaled + c.offset, tolerance(scaled, c.offset))
          << "channel " << c.channel << " raw " << c.raw;
    }
    for (int i = 1; i <= 22; ++i) EXPECT_EQ(states[i - 1], ins_states_want[i - 1]) << "state " << i;
  }
}

TEST(ConvIns, ZeroLowBytesGiveTheOffsets) {
  std::vector<uint8_t> block(88, 0);
  for (int k = 0; k < 88; k += 2) block[k] = 0xFF;  // high bytes are not read
  float values[32];
  int8_t states[22];
  std::fill(states, states + 22, int8_t{-7});
  conv_ins(block.data(), values, states);
  for (int i = 1; i <= 32; ++i) {
    float want = 0.0f;
    if ((i >= 1 && i <= 8) || (i >= 14 && i <= 16)) want = 66.667f;
    if (i == 9 || i == 10) want = 0.26f;
    if (i == 21) want = -377.0f;
    if (i == 29 || i == 30) want = -1.25f;
    EXPECT_EQ(values[i - 1], want) << "channel " << i;
  }
  for (int i = 1; i <= 22; ++i) EXPECT_EQ(states[i - 1], 0) << "state " << i;
}

// ---- Attitude-control block ------------------------------------------------

// Writes big-endian fields into a 632-byte block and fails the test if two
// fields of the fixture overlap.
class SohBlock {
 public:
  SohBlock() : bytes_(632, 0x5A), used_(632, false) {}
  void put(int pos, uint64_t v, int n) {
    for (int k = 0; k < n; ++k) {
      const int at = pos - 1 + k;
      EXPECT_FALSE(used_[at]) << "fixture overlap at byte " << at + 1;
      used_[at] = true;
      bytes_[at] = static_cast<uint8_t>(v >> (8 * (n - 1 - k)));
    }
  }
  void put_float(int pos, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    put(pos, u, 4);
  }
  void put_double(int pos, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    put(pos, u, 8);
  }
  const uint8_t* data() const { return bytes_.data(); }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<bool> used_;
};

enum Kind { kUnsigned, kSigned, kFloat, kDouble };
struct SohChannel {
  int channel, pos;
  Kind kind;
  int bytes;
  double raw;   // the field's value (integer fields: the count, two's complement)
  double want;  // engineering value, worked from the stated scale and offset
  double offset;  // the channel's offset (for the tolerance)
};
// Scales and offsets: 1-6 double x 0.001; 7-9, 26-31, 36-38 single x 1;
// 10-15 unsigned x 0.000200225 - 2.0503; 16-19 signed x 180/32768;
// 20 unsigned x 0.1; 21 signed 32-bit x 1e-9; 22, 24 signed x 0.2;
// 23, 25 unsigned x 0.001; 32-35 signed x 2.
const SohChannel soh_channels[] = {
    {1, 113, kDouble, 8, 1234.5, 1.2345, 0},
    {2, 121, kDouble, 8, -2.0e6, -2000.0, 0},
    {3, 129, kDouble, 8, 1.0e-3, 1.0e-6, 0},
    {4, 137, kDouble, 8, 6378137.0, 6378.137, 0},
    {5, 145, kDouble, 8, 0.0, 0.0, 0},
    {6, 153, kDouble, 8, -0.5, -0.0005, 0},
    {7, 265, kFloat, 4, 1.25, 1.25, 0},
    {8, 273, kFloat, 4, -3.5e-3, -3.5e-3, 0},
    {9, 269, kFloat, 4, 7.0e5, 7.0e5, 0},
    {10, 553, kUnsigned, 2, 0xFFFF, 11.071445375, -2.0503},
    {11, 555, kUnsigned, 2, 0x0000, -2.0503, -2.0503},
    {12, 565, kUnsigned, 2, 0x2800, 0.000004, -2.0503},
    {13, 567, kUnsigned, 2, 0x0100, -1.9990424, -2.0503},
    {14, 577, kUnsigned, 2, 0x8000, 4.5106728, -2.0503},
    {15, 579, kUnsigned, 2, 0x00FF, -1.999242625, -2.0503},
    {16, 613, kSigned, 2, -32768, -180.0, 0},
    {17, 615, kSigned, 2, 32767, 179.9945068359375, 0},
    {18, 625, kSigned, 2, -1, -0.0054931640625, 0},
    {19, 627, kSigned, 2, 16384, 90.0, 0},
    {20, 57, kUnsigned, 2, 0xFFFF, 6553.5, 0},
    {21, 31, kSigned, 4, -2147483648.0, -2.147483648, 0},
    {22, 497, kSigned, 2, -2, -0.4, 0},
    {23, 503, kUnsigned, 2, 0xFFFE, 65.534, 0},
    {24, 509, kSigned, 2, 32767, 6553.4, 0},
    {25, 515, kUnsigned, 2, 0x1234, 4.66, 0},
    {26, 425, kFloat, 4, 1.0, 1.0, 0},
    {27, 429, kFloat, 4, -2.0, -2.0, 0},
    {28, 433, kFloat, 4, 0.1, 0.1, 0},
    {29, 437, kFloat, 4, 1e30, 1e30, 0},
    {30, 441, kFloat, 4, -1e-30, -1e-30, 0},
    {31, 445, kFloat, 4, 3.0, 3.0, 0},
    {32, 585, kSigned, 2, -32768, -65536.0, 0},
    {33, 587, kSigned, 2, 1, 2.0, 0},
    {34, 589, kSigned, 2, -1, -2.0, 0},
    {35, 591, kSigned, 2, 32767, 65534.0, 0},
    {36, 201, kFloat, 4, 12.5, 12.5, 0},
    {37, 209, kFloat, 4, -7.75, -7.75, 0},
    {38, 205, kFloat, 4, 0.001, 0.001, 0},
};

// Status fields: byte position, the byte, the expected state. States 1..3 are
// the top two bits of their byte; the rest whole bytes as signed values.
struct SohState { int state, pos; uint8_t byte; int want; };
constexpr SohState soh_states[] = {
    {1, 551, 0xFF, 3},    {2, 563, 0x7F, 1},    {3, 575, 0x80, 2},    {4, 549, 0x01, 1},
    {5, 561, 0x80, -128}, {6, 573, 0x7F, 127},  {7, 609, 0x10, 16},   {8, 612, 0x20, 32},
    {9, 621, 0x30, 48},   {10, 624, 0x40, 64},  {11, 60, 0x50, 80},   {12, 61, 0x60, 96},
    {13, 111, 0x70, 112}, {14, 25, 0x11, 17},   {15, 26, 0x12, 18},   {16, 23, 0x13, 19},
    {17, 24, 0x14, 20},   {18, 27, 0x15, 21},   {19, 28, 0x16, 22},   {20, 29, 0x17, 23},
    {21, 557, 0x21, 33},  {22, 558, 0x22, 34},  {23, 559, 0x23, 35},  {24, 560, 0x24, 36},
    {25, 569, 0x25, 37},  {26, 570, 0x26, 38},  {27, 571, 0x27, 39},  {28, 572, 0x28, 40},
    {29, 581, 0x31, 49},  {30, 582, 0x32, 50},  {31, 583, 0x33, 51},  {32, 584, 0x34, 52},
    {33, 617, 0x35, 53},  {34, 618, 0x36, 54},  {35, 619, 0x37, 55},  {36, 620, 0x38, 56},
    {37, 629, 0x41, 65},  {38, 630, 0xFE, -2},  {39, 631, 0x00, 0},   {40, 632, 0xFF, -1},
};

SohBlock soh_block() {
  SohBlock b;
  for (const auto& c : soh_channels) {
    switch (c.kind) {
      case kUnsigned: b.put(c.pos, static_cast<uint64_t>(c.raw), c.bytes); break;
      case kSigned: b.put(c.pos, static_cast<uint64_t>(static_cast<int64_t>(c.raw)), c.bytes); break;
      case kFloat: b.put_float(c.pos, static_cast<float>(c.raw)); break;
      case kDouble: b.put_double(c.pos, c.raw); break;
    }
  }
  for (const auto& s : soh_states) b.put(s.pos, s.byte, 1);
  return b;
}

TEST(ConvSoh, ChannelsAndStatesOfADistinctBlock) {
  const SohBlock block = soh_block();
  for (soh_entry entry : soh_entries) {
    float values[40];
    int8_t states[40];
    std::fill(values, values + 40, NAN);
    values[38] = 123.25f;  // channels 39 and 40 have no reader
    values[39] = -9.5f;
    std::fill(states, states + 40, int8_t{99});
    entry(block.data(), values, states);
    for (const auto& c : soh_channels) {
      EXPECT_NEAR(values[c.channel - 1], c.want, tolerance(c.want - c.offset, c.offset))
          << "channel " << c.channel;
    }
    EXPECT_EQ(values[38], 123.25f);
    EXPECT_EQ(values[39], -9.5f);
    for (const auto& s : soh_states) EXPECT_EQ(states[s.state - 1], s.want) << "state " << s.state;
  }
}

TEST(HousekeepingEntries, NullArgumentsWriteNothing) {
  const std::vector<uint8_t> block(632, 0);
  float values[40];
  int8_t states[40];
  std::fill(values, values + 40, 5.0f);
  std::fill(states, states + 40, int8_t{5});
  conv_ins(nullptr, values, states);
  conv_ins_(block.data(), nullptr, states);
  conv_soh(block.data(), values, nullptr);
  conv_soh_(nullptr, values, states);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(values[i], 5.0f);
    EXPECT_EQ(states[i], 5);
  }
}

}  // namespace
}  // namespace scannav::test
