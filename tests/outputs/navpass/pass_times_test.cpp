// Scan-line times of navpass from frame tags, and the UTC forms, against
// dates worked by hand (Unix time of 2000-01-01 00:00 UTC: 946684800 s).
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/frame_builder.h"
#include "tools/navpass/pass_times.h"

namespace navpass {
namespace {

using scannav::test::put_i16;
using scannav::test::put_i32;

nav_frame tagged(int year, int day, int32_t ms) {
  nav_frame f{};
  put_i16(f, NAV_FRAME_TAG_YEAR, static_cast<int16_t>(year));
  put_i16(f, NAV_FRAME_TAG_DAY, static_cast<int16_t>(day));
  put_i32(f, NAV_FRAME_TAG_MSEC, ms);
  return f;
}

navqc years(int lo, int hi) {
  navqc qc{};
  qc.yr_min = lo;
  qc.yr_max = hi;
  return qc;
}

TEST(UtcForms, KnownDates) {
  EXPECT_EQ(utc_us(1970, 1, 0.0), 0);
  EXPECT_EQ(utc_us(2000, 1, 0.0), 946684800LL * 1000000);
  EXPECT_EQ(utc_text(utc_us(2008, 167, 36000.25), "%Y-%m-%dT%H:%M:%S", 6), "2008-06-15T10:00:00.250000");
  EXPECT_EQ(utc_text(utc_us(2008, 366, 86399.0), "%Y%m%d%H%M%S"), "20081231235959");
  EXPECT_EQ(utc_text(-1, "%Y-%m-%dT%H:%M:%S", 6), "1969-12-31T23:59:59.999999");
  int32_t y = 0, d = 0;
  double s = 0;
  utc_day(utc_us(2009, 1, 5.5), y, d, s);
  EXPECT_EQ(y, 2009);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(s, 5.5);
}

TEST(PassTimes, LacGacSpacingTagLeadAndMidnight) {
  // LAC: one line a frame, its own tag plus one second; across midnight of
  // the last day of a leap year.
  const std::vector<nav_frame> lac = {tagged(2008, 366, 86399833), tagged(2009, 1, 0)};
  PassTimes t;
  ASSERT_TRUE(pass_times(lac, 1, years(2000, 2020), t));
  EXPECT_EQ(t.start_us, utc_us(2009, 1, 0.833));
  EXPECT_EQ(t.line_us, (std::vector<int64_t>{0, 167000}));
  // GAC: five lines a frame at 4/6 s (666667 us).
  const std::vector<nav_frame> gac = {tagged(2008, 167, 36000000)};
  ASSERT_TRUE(pass_times(gac, 5, years(2000, 2020), t));
  EXPECT_EQ(t.start_us, utc_us(2008, 167, 36001.0));
  EXPECT_EQ(t.line_us, (std::vector<int64_t>{0, 666667, 1333334, 2000001, 2666668}));
}

TEST(PassTimes, ImplausibleTagsAreLaidOutFromTheirNeighbours) {
  // Frames 1 and 3 have bad tags (a year out of range, ms beyond the day):
  // frame 1 is laid out back from frame 2, frame 3 forward from it.
  const std::vector<nav_frame> f = {tagged(1990, 167, 1000), tagged(2008, 167, 36000000),
                                    tagged(2008, 167, 90000000), tagged(2008, 167, 36000500)};
  PassTimes t;
  ASSERT_TRUE(pass_times(f, 1, years(2000, 2020), t));
  EXPECT_EQ(t.start_us, utc_us(2008, 167, 36001.0) - 166667);
  EXPECT_EQ(t.line_us, (std::vector<int64_t>{0, 166667, 333334, 666667}));
  const std::vector<nav_frame> none = {tagged(2008, 0, 0), tagged(2008, 367, 0)};
  EXPECT_FALSE(pass_times(none, 1, years(2000, 2020), t));
}

}  // namespace
}  // namespace navpass
