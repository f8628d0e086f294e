// Calendar and time conversions: the documented examples, round trips over
// every day of leap and common years, and normalisation of large offsets.
#include <gtest/gtest.h>

#include <cmath>

#include "src/time/time.h"

namespace scannav::test {
namespace {

TEST(Leapchk, DivisibleByFourWithoutCenturyRule) {
  struct Case { int32_t year; bool leap; } cases[] = {
      {1996, true}, {2000, true}, {1997, false}, {1900, true}, {2100, true}, {2001, false}};
  for (const auto& c : cases) EXPECT_EQ(leapchk(c.year), c.leap) << c.year;
}

TEST(Ymd2day, DocumentedExamples) {
  int32_t doy = 0;
  ymd2day(2000, 3, 1, doy);
  EXPECT_EQ(doy, 61);
  ymd2day(1999, 3, 1, doy);
  EXPECT_EQ(doy, 60);
  ymd2day(1999, 12, 31, doy);
  EXPECT_EQ(doy, 365);
}

TEST(Ymd2day, MonthOutsideTheTableIsClamped) {
  // Regression guard: month 0 or 13 must not read the month table out of bounds.
  int32_t doy = 0;
  ymd2day(2001, 0, 5, doy);
  EXPECT_EQ(doy, 5);          // taken as January
  ymd2day(2001, 13, 5, doy);
  EXPECT_EQ(doy, 334 + 5);    // taken as December
  ymd2day(2000, -7, 1, doy);
  EXPECT_EQ(doy, 1);
}

TEST(Yd2ymd, DocumentedExamples) {
  struct Case { int32_t year, doy, month, dom; } cases[] = {
      {2000, 60, 2, 29}, {1999, 60, 3, 1}, {1999, 31, 1, 31}, {1999, 32, 2, 1},
      {2000, 366, 12, 31}, {1999, 365, 12, 31}, {1999, 0, 1, 0}, {1999, -4, 1, -4}};
  for (const auto& c : cases) {
    int32_t month = 0, dom = 0;
    yd2ymd(c.year, c.doy, month, dom);
    EXPECT_EQ(month, c.month) << c.year << " " << c.doy;
    EXPECT_EQ(dom, c.dom) << c.year << " " << c.doy;
  }
}

TEST(Yd2ymd, DayBeyondTheYearStaysInDecember) {
  // Regression guard: the month search must stop at December, not read on.
  int32_t month = 0, dom = 0;
  yd2ymd(1999, 367, month, dom);
  EXPECT_EQ(month, 12);
  EXPECT_EQ(dom, 33);
  yd2ymd(2000, 100000, month, dom);
  EXPECT_EQ(month, 12);
  EXPECT_EQ(dom, 100000 - 335);
}

TEST(Yd2ymdYmd2day, InverseOverEveryDayOfLeapAndCommonYears) {
  for (int32_t year : {1999, 2000, 2100}) {
    const int32_t length = leapchk(year) ? 366 : 365;
    int32_t last_month = 1, last_dom = 0;
    for (int32_t doy = 1; doy <= length; ++doy) {
      int32_t month = 0, dom = 0, back = 0;
      yd2ymd(year, doy, month, dom);
      ymd2day(year, month, dom, back);
      ASSERT_EQ(back, doy) << year;
      // Dates advance by one day of month or start the next month on day 1.
      ASSERT_TRUE((month == last_month && dom == last_dom + 1) || (month == last_month + 1 && dom == 1))
          << year << " " << doy;
      last_month = month;
      last_dom = dom;
    }
    EXPECT_EQ(last_month, 12);
    EXPECT_EQ(last_dom, 31);
  }
}

TEST(Yds2jul, DayNumberCountsFromMidnight) {
  double jd = 0.0;
  yds2jul(2000, 1, 0.0, jd);
  EXPECT_EQ(jd, 2451545.0);   // Julian day number of 1 January 2000
  yds2jul(2000, 1, 43200.0, jd);
  EXPECT_EQ(jd, 2451545.5);
  yds2jul(2000, 367, 0.0, jd);  // counted on into 2001
  EXPECT_EQ(jd, 2451545.0 + 366);
  yds2jul(1993, 13, 0.0, jd);   // the spacecraft clock's epoch
  EXPECT_EQ(jd, 2449001.0);
}

TEST(Jul2yds, RoundTripOfYds2jul) {
  // Day numbers near 2.45e6 carry about 4e-10 d (40 microseconds) of rounding.
  for (int32_t year : {1996, 1999, 2000, 2037}) {
    for (int32_t doy : {1, 59, 60, 61, 200, 365}) {
      for (double sec : {0.0, 0.001, 43200.25, 86399.5}) {
        double jd = 0.0;
        yds2jul(year, doy, sec, jd);
        int32_t y = 0, d = 0;
        double s = -1.0;
        jul2yds(jd, y, d, s);
        EXPECT_EQ(y, year);
        EXPECT_EQ(d, doy);
        EXPECT_NEAR(s, sec, 5e-5) << year << " " << doy;
      }
    }
  }
}

struct AddCase {
  int32_t year, doy;
  double sec;
  int32_t days;
  double secs;
  int32_t want_year, want_doy;
  double want_sec;
};

TEST(Ydsadd, NormalisesAcrossDaysAndYears) {
  const AddCase cases[] = {
      {2001, 1, 0.0, 0, 86400.0, 2001, 2, 0.0},          // one day of seconds
      {1997, 1, 0.0, -1, 0.0, 1996, 366, 0.0},           // leap year before
      {1998, 1, 0.0, -1, 0.0, 1997, 365, 0.0},
      {2001, 1, 5.0, 0, -10.0, 2000, 366, 86395.0},      // 10 s before 00:00:05
      {2001, 10, 0.0, 0, -86400.0, 2001, 9, 0.0},        // exactly -86400 s
      {2000, 366, 86399.0, 0, 1.0, 2001, 1, 0.0},        // into the next year
      {2000, 1, 100.0, 0, -864000.0 * 3, 1999, 336, 100.0},  // -30 days
      {1999, 200, 10.0, 3650, 0.0, 2009, 197, 10.0},     // ten years on (3 leap days)
      {2009, 197, 10.0, -3650, 0.0, 1999, 200, 10.0},    // and back
      {2000, 1, 0.0, 0, 86400.0 * 366 + 0.5, 2001, 1, 0.5},
      {2000, 1, 0.0, 400, -86400.0 * 400, 2000, 1, 0.0},  // days and seconds cancel
      {2001, 366, 100.0, 0, 0.0, 2002, 1, 100.0},          // day 366 of a common year
      {2004, 366, 100.0, 0, 0.0, 2004, 366, 100.0},        // of a leap year
      {2001, 365, 100.0, 0, 0.0, 2001, 365, 100.0},
      {2001, 0, 100.0, 0, 0.0, 2000, 366, 100.0},          // day 0
  };
  for (const auto& c : cases) {
    int32_t y = c.year, d = c.doy;
    double s = c.sec;
    ydsadd(y, d, s, c.days, c.secs);
    EXPECT_EQ(y, c.want_year) << c.year << " " << c.doy << " " << c.days << " " << c.secs;
    EXPECT_EQ(d, c.want_doy) << c.year << " " << c.doy << " " << c.days << " " << c.secs;
    EXPECT_NEAR(s, c.want_sec, 1e-9) << c.year << " " << c.doy << " " << c.days << " " << c.secs;
  }
}

TEST(Ydsadd, SecondsStayBelowOneDayWhenTheRemainderRoundsUp) {
  // Regression guard: -1e-12 s + 86400 rounds to 86400 exactly; the result
  // must be 0 s of the day, not 86400 s of the day before.
  int32_t y = 2005, d = 100;
  double s = 0.0;
  ydsadd(y, d, s, 0, -1e-12);
  EXPECT_EQ(y, 2005);
  EXPECT_EQ(d, 100);
  EXPECT_GE(s, 0.0);
  EXPECT_LT(s, 86400.0);
}

TEST(Ydsadd, NonFiniteOffsetLeavesTheTimeUnchanged) {
  int32_t y = 2005, d = 100;
  double s = 12.5;
  ydsadd(y, d, s, 0, std::nan(""));
  ydsadd(y, d, s, 0, INFINITY);
  ydsadd(y, d, s, 0, 1e300);
  EXPECT_EQ(y, 2005);
  EXPECT_EQ(d, 100);
  EXPECT_EQ(s, 12.5);
}

TEST(Sctime, DayCountAndMilliseconds) {
  struct Case { int16_t w[4]; int32_t year, doy, msec; } cases[] = {
      {{0, 0, 0, 0}, 1993, 13, 0},                  // epoch: 13 January 1993
      {{0, 128, 0, 0}, 1993, 14, 0},                 // one day later
      {{0, 127, 1023, 1023}, 1993, 13, 134217727},   // all 27 millisecond bits
      {{0, 5, 2, 3}, 1993, 13, (5 * 1024 + 2) * 1024 + 3},
      // Day count 2544 = 1 January 2000 (2451545 - 2449001): w1 = 318.
      {{318, 0, 0, 1000}, 2000, 1, 1000},
  };
  for (const auto& c : cases) {
    int32_t year = 0, doy = 0, msec = 0;
    sctime(c.w, year, doy, msec);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(doy, c.doy);
    EXPECT_EQ(msec, c.msec);
  }
}

}  // namespace
}  // namespace scannav::test
