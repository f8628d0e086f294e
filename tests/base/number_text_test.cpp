// The numbers of the text files: one grammar for reals and integers, and the
// rules in which the files differ (implied decimals, an exponent started by
// a bare sign, the Q letter). Expected values are the decimal values of the
// texts, rounded once (written here as literals of the same decimal value).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/number_text.h"

namespace scannav::test {
namespace {

constexpr NumberForm kFree{};                  // free-format files
constexpr NumberForm kFixed4{4, true, true};   // a fixed field with 4 implied decimals
constexpr NumberForm kFixed8{8, true, false};  // 8 implied decimals, no Q

TEST(ParseReal, FormsOfOneValueAndTheirRules) {
  struct Case {
    const char* text;
    NumberForm form;
    bool ok;
    double want;
  } cases[] = {
      {"1.5", kFree, true, 1.5},
      {"-1.5D3", kFree, true, -1500.0},
      {"+1.5d-3", kFree, true, 0.0015},
      {".25E+2", kFree, true, 25.0},
      {"7.", kFree, true, 7.0},
      {"15", kFree, true, 15.0},           // no implied decimals
      {"15", kFixed4, true, 0.0015},       // 4 implied decimals
      {"15E2", kFixed4, true, 0.15},       // the exponent still applies
      {"1.5E2", kFixed4, true, 150.0},     // a point: no implied decimals
      {"12350000000", kFixed8, true, 123.5},
      {"1.5-3", kFixed4, true, 0.0015},    // bare-sign exponent of a fixed field
      {"1.5-3", kFree, false, 0},
      {"1.5Q2", kFixed4, true, 150.0},
      {"1.5Q2", kFixed8, false, 0},
      {"+-1.0", kFree, false, 0},          // one sign only
      {"--1", kFree, false, 0},
      {"1.5E+-3", kFree, false, 0},
      {"1.5E", kFree, false, 0},
      {".", kFree, false, 0},
      {"-", kFree, false, 0},
      {"", kFree, false, 0},
      {"1.2.3", kFree, false, 0},
      {"nan", kFree, false, 0},
      {"inf", kFree, false, 0},
      {"1e999", kFree, false, 0},          // out of range
      {"1e99999999999", kFree, false, 0},  // a long exponent does not overflow
      {"0x10", kFree, false, 0},
  };
  for (const Case& c : cases) {
    double v = -999.0;
    EXPECT_EQ(parse_real(c.text, c.form, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.want : -999.0) << c.text;
  }
}

TEST(ParseReal, SinglePrecisionIsRoundedOnceFromTheDecimal) {
  // 1.00000005960464477539062500001 is above the midpoint 1 + 2^-24 of the
  // floats 1 and 1 + 2^-23: rounded once it is 1 + 2^-23; through double
  // (which rounds it to exactly the midpoint) it would tie to even, 1.
  float v = 0.0f;
  ASSERT_TRUE(parse_real("1.00000005960464477539062500001", kFree, v));
  EXPECT_EQ(v, 1.0f + std::ldexp(1.0f, -23));
  ASSERT_TRUE(parse_real("-0", kFree, v));
  EXPECT_TRUE(v == 0.0f && std::signbit(v));
}

TEST(ParseInteger, SignedDigitsWithinInt32) {
  struct Case {
    const char* text;
    bool ok;
    int32_t want;
  } cases[] = {
      {"42", true, 42},           {"+42", true, 42},          {"-2147483648", true, INT32_MIN},
      {"2147483647", true, INT32_MAX}, {"2147483648", false, 0}, {"-2147483649", false, 0},
      {"99999999999999999999", false, 0}, {"+-1", false, 0},  {"+", false, 0},
      {"", false, 0},             {"1.0", false, 0},          {"1e3", false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = -7;
    EXPECT_EQ(parse_integer(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.want : -7) << c.text;
  }
}

TEST(PackField, DropsTheIgnoredCharactersWhereverTheyStand) {
  const char text[] = " 1 2\t3 |x";
  char out[8];
  EXPECT_EQ(std::string(out, static_cast<std::size_t>(pack_field(text, 7, " ", out))), "12\t3");
  EXPECT_EQ(std::string(out, static_cast<std::size_t>(pack_field(text, 7, " \t", out))), "123");
  EXPECT_EQ(pack_field(text, 0, " ", out), 0);
}

}  // namespace
}  // namespace scannav::test
