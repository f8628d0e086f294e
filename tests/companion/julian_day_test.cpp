// julian_day and its inverses against published Julian day numbers and by
// their stepping rules.
#include <gtest/gtest.h>

#include "companion/companion.h"

namespace scannav::test {
namespace {

TEST(JulianDay, PublishedDayNumbers) {
  // Julian day numbers of the noon of the date (astronomical almanac tables).
  struct Case { int32_t y, m, d, jd; } cases[] = {
      {2000, 1, 1, 2451545}, {1901, 1, 1, 2415386}, {1987, 4, 10, 2446896},
      {1992, 10, 13, 2448909}, {1993, 1, 13, 2449001}, {2099, 12, 31, 2488069},
      {2000, 2, 29, 2451604}, {1957, 10, 4, 2436116}};
  for (const auto& c : cases) EXPECT_EQ(julian_day(c.y, c.m, c.d), c.jd) << c.y << "-" << c.m << "-" << c.d;
}

TEST(JulianDay, MonthOneCountsTheDayLinearly) {
  const int32_t base = julian_day(2003, 1, 1);
  // With month 1 the day may run outside January, below 1 as well: d = 0 must give base - 1, the
  // last day of 2002.
  for (int32_t d = -800; d <= 1200; ++d) ASSERT_EQ(julian_day(2003, 1, d), base + d - 1) << d;
  // 31 days of January plus 29 of February make 60.
  EXPECT_EQ(julian_day(2004, 1, 60), julian_day(2004, 2, 29));
  // 2004 has 366 days, so day 367 is the first of 2005.
  EXPECT_EQ(julian_day(2004, 1, 367), julian_day(2005, 1, 1));
}

// Only differences are checked here, so the test does not fix which absolute number month 0
// yields.
TEST(JulianDay, MonthZeroStepsByOneAcrossYearEnds) {
  for (int32_t year = 1990; year <= 2030; ++year) {
    // The plain rule of four holds for these years because 2000 was a leap year.
    const int32_t last = (year % 4 == 0) ? 366 : 365;
    EXPECT_EQ(julian_day(year + 1, 0, 1) - julian_day(year, 0, last), 1) << year;
    EXPECT_EQ(julian_day(year, 0, 2) - julian_day(year, 0, 1), 1) << year;
  }
}

TEST(JulianToYmd, InverseOverTwoCenturiesOfDays) {
  int32_t y0 = 0, m0 = 0, d0 = 0;
  julian_to_ymd(julian_day(1901, 1, 1), y0, m0, d0);
  EXPECT_EQ(y0, 1901);
  EXPECT_EQ(m0, 1);
  EXPECT_EQ(d0, 1);
  for (int32_t jd = julian_day(1901, 1, 1); jd <= julian_day(2099, 12, 31); ++jd) {
    int32_t y = 0, m = 0, d = 0, yy = 0, yday = 0;
    julian_to_ymd(jd, y, m, d);
    // Checked before the round trip, which alone would accept January 60 for February 29.
    ASSERT_TRUE(m >= 1 && m <= 12 && d >= 1 && d <= 31) << jd;
    ASSERT_EQ(julian_day(y, m, d), jd);
    julian_to_yday(jd, yy, yday);
    ASSERT_EQ(yy, y);
    // The day of the year goes back in as a day of month 1.
    ASSERT_EQ(julian_day(yy, 1, yday), jd);
    ASSERT_TRUE(yday >= 1 && yday <= ((y % 4 == 0) ? 366 : 365));
  }
}

}  // namespace
}  // namespace scannav::test
