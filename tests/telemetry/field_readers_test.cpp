// Telemetry field readers: big-endian fields of every kind on the documented
// examples and at their extremes (signed limits, 0xFF bytes, bit fields at
// both ends of a byte), with exact expectations wherever single precision
// holds the result exactly.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "src/telemetry/housekeeping.h"

namespace scannav::test {
namespace {

struct FieldCase {
  const char* what;
  std::vector<uint8_t> bytes;
  int32_t loc[2];
  float con[2];
  float want;
  float tol;  // absolute; 0 = exact
};

void check(field_reader read, const FieldCase& c) {
  float out = -12345.0f;
  read(out, c.loc, c.con, c.bytes.data());
  if (c.tol == 0.0f)
    EXPECT_EQ(out, c.want) << c.what;
  else
    EXPECT_NEAR(out, c.want, c.tol) << c.what;
}

TEST(ReadAnalog, UnsignedFieldsOfAnyLength) {
  const FieldCase cases[] = {
      {"0x12 0x34", {0x12, 0x34}, {1, 2}, {1.0f, 0.0f}, 4660.0f, 0.0f},
      // 66.667 - 255 * 0.2667 = -1.3415, single precision.
      {"one 0xFF byte", {0xFF}, {1, 1}, {-0.2667f, 66.667f}, -1.3415f, 2e-6f},
      {"field inside the buffer", {0xAA, 0x01, 0x00, 0xBB}, {2, 2}, {0.5f, -1.0f}, 127.0f, 0.0f},
      {"three 0xFF bytes", {0xFF, 0xFF, 0xFF}, {1, 3}, {1.0f, 0.0f}, 16777215.0f, 0.0f},
      // 2^32 - 1 rounds to 2^32 in single precision.
      {"four 0xFF bytes", {0xFF, 0xFF, 0xFF, 0xFF}, {1, 4}, {1.0f, 0.0f}, 4294967296.0f, 0.0f},
      // 2^24 + 1 loses its low bit in the single-precision accumulation,
      // before the offset -2^24 is added: 0, not 1.
      {"2^24 + 1", {0x01, 0x00, 0x00, 0x01}, {1, 4}, {1.0f, -16777216.0f}, 0.0f, 0.0f},
      {"no bytes", {0xFF}, {1, 0}, {3.0f, 2.5f}, 2.5f, 0.0f},
      {"negative byte count", {0xFF}, {1, -4}, {3.0f, -7.25f}, -7.25f, 0.0f},
  };
  for (const auto& c : cases) check(read_analog, c);
}

TEST(ReadShort, SignedSixteenBit) {
  const FieldCase cases[] = {
      {"0xFF 0xFE is -2", {0xFF, 0xFE}, {1, 2}, {3.0f, 0.5f}, -5.5f, 0.0f},
      {"most negative", {0x80, 0x00}, {1, 2}, {1.0f, 0.0f}, -32768.0f, 0.0f},
      {"most positive", {0x7F, 0xFF}, {1, 2}, {1.0f, 0.0f}, 32767.0f, 0.0f},
      {"0xFF 0xFF is -1", {0xFF, 0xFF}, {1, 2}, {0.25f, 1.0f}, 0.75f, 0.0f},
      {"field inside the buffer", {0x00, 0x01, 0x02, 0x03}, {2, 2}, {1.0f, 0.0f}, 258.0f, 0.0f},
  };
  for (const auto& c : cases) check(read_short, c);
}

TEST(ReadLong, SignedThirtyTwoBit) {
  const FieldCase cases[] = {
      {"most negative", {0x80, 0x00, 0x00, 0x00}, {1, 4}, {1.0f, 0.0f}, -2147483648.0f, 0.0f},
      // 2^31 - 1 rounds to 2^31 in single precision.
      {"most positive", {0x7F, 0xFF, 0xFF, 0xFF}, {1, 4}, {1.0f, 0.0f}, 2147483648.0f, 0.0f},
      {"0xFF x 4 is -1", {0xFF, 0xFF, 0xFF, 0xFF}, {1, 4}, {2.0f, 0.25f}, -1.75f, 0.0f},
      {"byte order", {0x00, 0x01, 0x00, 0x00}, {1, 4}, {0.5f, 1.0f}, 32769.0f, 0.0f},
      // 2^24 + 1 is rounded to single before the offset -2^24 is added: 0, not 1.
      {"2^24 + 1", {0x01, 0x00, 0x00, 0x01}, {1, 4}, {1.0f, -16777216.0f}, 0.0f, 0.0f},
      // A nanosecond count: -2^31 ns = -2.147483648 s.
      {"nanoseconds", {0x80, 0x00, 0x00, 0x00}, {1, 4}, {1e-9f, 0.0f}, -2.147483648f, 4e-7f},
      {"field inside the buffer", {0xEE, 0x00, 0x00, 0x01, 0x00}, {2, 4}, {1.0f, 0.0f}, 256.0f, 0.0f},
  };
  for (const auto& c : cases) check(read_long, c);
}

TEST(ReadFloat, BigEndianSingleWithoutOffset) {
  const float nan = std::nanf("");
  const FieldCase cases[] = {
      // 1.5f = 0x3FC00000; the offset is ignored.
      {"1.5 scaled by 2", {0x3F, 0xC0, 0x00, 0x00}, {1, 4}, {2.0f, 100.0f}, 3.0f, 0.0f},
      {"-FLT_MAX", {0xFF, 0x7F, 0xFF, 0xFF}, {1, 4}, {1.0f, 0.0f}, -FLT_MAX, 0.0f},
      {"field inside the buffer", {0x00, 0xC1, 0x20, 0x00, 0x00}, {2, 4}, {1.0f, 5.0f}, -10.0f, 0.0f},
      {"0xFF x 4 is NaN", {0xFF, 0xFF, 0xFF, 0xFF}, {1, 4}, {1.0f, 0.0f}, nan, 0.0f},
  };
  for (const auto& c : cases) {
    if (std::isnan(c.want)) {
      float out = 0.0f;
      read_float(out, c.loc, c.con, c.bytes.data());
      EXPECT_TRUE(std::isnan(out)) << c.what << ": " << out;
    } else {
      check(read_float, c);
    }
  }
}

TEST(ReadDouble, BigEndianDoubleScaledInDoublePrecision) {
  const FieldCase cases[] = {
      {"1.5 scaled by 0.001", {0x3F, 0xF8, 0, 0, 0, 0, 0, 0}, {1, 8}, {0.001f, 9.0f}, 0.0015f, 0.0f},
      // 1e300 overflows single precision.
      {"beyond single range", {0x7E, 0x37, 0xE4, 0x3C, 0x88, 0x00, 0x75, 0x9C}, {1, 8}, {1.0f, 0.0f},
       INFINITY, 0.0f},
      {"field inside the buffer", {0x11, 0xC0, 0x24, 0, 0, 0, 0, 0, 0}, {2, 8}, {0.5f, 0.0f}, -5.0f, 0.0f},
  };
  for (const auto& c : cases) check(read_double, c);

  // 1e-40 is below the normal single range: a product formed after rounding v
  // to single would carry the subnormal's error (about 5e-6 relative).
  const double v = 1e-40;
  uint8_t bytes[8];
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int k = 0; k < 8; ++k) bytes[k] = static_cast<uint8_t>(u >> (56 - 8 * k));
  const int32_t loc[2] = {1, 8};
  const float con[2] = {1e10f, 0.0f};
  float out = 0.0f;
  read_double(out, loc, con, bytes);
  EXPECT_FLOAT_EQ(out, 1e-30f);
}

TEST(ReadDiscrete, BitFieldsOfOneByte) {
  struct Case { uint8_t byte; int32_t first, bits; int want; } cases[] = {
      {0xC5, 1, 2, 3}, {0xC5, 8, 1, 1},   // the documented examples
      {0xC5, 3, 1, 0}, {0xC5, 6, 3, 5},   // 0xC5 = 1100 0101
      {0xC5, 1, 8, -59},                  // whole byte 197 as a signed byte
      {0x80, 1, 1, 1}, {0x80, 8, 1, 0},   // top bit, both ends
      {0x01, 1, 1, 0}, {0x01, 8, 1, 1},   // bottom bit, both ends
      {0xFF, 1, 8, -1}, {0xFF, 8, 1, 1}, {0xFF, 1, 1, 1}, {0xFF, 2, 7, 127},
      {0x00, 1, 8, 0}, {0x7F, 1, 8, 127}, {0x80, 1, 8, -128},
  };
  for (const auto& c : cases) {
    const uint8_t buffer[3] = {0xA5, c.byte, 0x5A};
    const int32_t dis[3] = {2, c.first, c.bits};
    int8_t out = 99;
    read_discrete(out, dis, buffer);
    EXPECT_EQ(out, c.want) << "byte " << int{c.byte} << " bits " << c.first << "+" << c.bits;
  }
}

TEST(ReadDiscrete, FieldOutsideTheByteGivesZero) {
  // Guards the mask table: a field reaching past bit 8 (or before bit 1, or
  // of no bits) must not index it out of bounds.
  struct Case { int32_t first, bits; } cases[] = {
      {8, 2}, {1, 9}, {9, 1}, {0, 1}, {-3, 5}, {1, 0}, {3, -1}, {INT_MAX, INT_MAX}, {2, INT_MAX}};
  const uint8_t buffer[1] = {0xFF};
  for (const auto& c : cases) {
    const int32_t dis[3] = {1, c.first, c.bits};
    int8_t out = 99;
    read_discrete(out, dis, buffer);
    EXPECT_EQ(out, 0) << c.first << "+" << c.bits;
  }
}

}  // namespace
}  // namespace scannav::test
