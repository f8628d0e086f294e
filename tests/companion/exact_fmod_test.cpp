// exact_fmod against std::fmod, the library's exact remainder, bit for bit:
// whole multiples and their neighbours a few ulps away (where a rounded
// quotient is off by one), signed zeros, the limit 2^52, values that fall
// back to std::fmod, and a sweep of random magnitudes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "companion/exact_fmod.h"

namespace scannav::test {
namespace {

// Same bits, or both NaN.
::testing::AssertionResult same_as_fmod(double x, double y) {
  const double got = exact_fmod(x, y), want = std::fmod(x, y);
  if (std::bit_cast<uint64_t>(got) == std::bit_cast<uint64_t>(want) || (std::isnan(got) && std::isnan(want)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "x " << std::hexfloat << x << " y " << y << ": got " << got << ", want "
                                       << want;
}

constexpr double kDivisors[] = {360.0, 86400.0, 1.0, 7.0, 1024.0};

TEST(ExactFmod, MultiplesAndTheirNeighbours) {
  for (const double y : kDivisors) {
    for (const long k : {0L, 1L, 2L, 3L, 99L, 1000L, 123456L, 4000000L}) {
      for (const double m : {k * y, -(k * y)}) {
        double up = m, down = m;
        EXPECT_TRUE(same_as_fmod(m, y));
        for (int s = 0; s < 8; ++s) {
          up = std::nextafter(up, HUGE_VAL);
          down = std::nextafter(down, -HUGE_VAL);
          EXPECT_TRUE(same_as_fmod(up, y));
          EXPECT_TRUE(same_as_fmod(down, y));
        }
      }
    }
  }
}

TEST(ExactFmod, ZerosLimitsAndFallBack) {
  constexpr double kTwo52 = 4503599627370496.0;
  const double inf = std::numeric_limits<double>::infinity();
  for (const double y : kDivisors) {
    for (const double x : {0.0, -0.0, 5e-324, -5e-324, 1e-310, std::nextafter(kTwo52, 0.0), -std::nextafter(kTwo52, 0.0),
                           kTwo52, -kTwo52, 1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
      EXPECT_TRUE(same_as_fmod(x, y));
    }
  }
  EXPECT_TRUE(std::signbit(exact_fmod(-720.0, 360.0)));  // an exact multiple keeps the sign of x
}

TEST(ExactFmod, RandomMagnitudes) {
  std::mt19937_64 gen(20261220);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (const double y : kDivisors) {
    for (int k = 0; k < 200000; ++k) {
      const double x = std::ldexp(unit(gen), static_cast<int>(gen() % 64) - 8);  // |x| up to 2^55
      ASSERT_TRUE(same_as_fmod(x, y));
    }
  }
}

}  // namespace
}  // namespace scannav::test
