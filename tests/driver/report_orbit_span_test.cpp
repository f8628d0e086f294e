// report_orbit_span: the scene's and the orbit table's time spans, carried
// across day and year ends, and a table without usable entries.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "base/message.h"
#include "src/driver/driver.h"

namespace scannav {
namespace {

TEST(ReportOrbitSpan, SpansCarriedToTheirDaysAndATableWithoutEntries) {
  // Dates worked by hand: 2003 has 365 days, 2004 is a leap year.
  struct Case {
    const char* name;
    // timref is year, day of year and seconds of day; first and last are seconds counted from it.
    // In the first case 86000 + 400.5 = 86400.5 s, which is 0.5 s into 2004 day 001.
    double timref[3], first, last;
    // Day 366 of 2003 is one past that year's end, so it must print as 2004 001.
    int32_t orbyear, orbday, nvec;
    // Seconds from the start of orbday, possibly negative: -90000 s is 25 hours before day 61,
    // hence 059 23:00.
    double t1, tn;
    const char* want;
  } cases[] = {
      {"scene across midnight, table a day later", {2003, 365, 86000.0}, 0.0, 400.5, 2003, 366, 3, 3600.0, 7200.25,
       " ZELNAV: scene lines 2003 365 23:53:20.000 to 2004 001 00:00:00.500 UTC; orbit data 2004 001 01:00:00.000 "
       "to 2004 001 02:00:00.250 UTC"},
      {"table times before their day", {2004, 60, 10.0}, 0.0, 1.0, 2004, 61, 2, -86400.0 - 3600.0, -43200.0,
       " ZELNAV: scene lines 2004 060 00:00:10.000 to 2004 060 00:00:11.000 UTC; orbit data 2004 059 23:00:00.000 "
       "to 2004 060 12:00:00.000 UTC"},
      {"no entries", {2004, 60, 10.0}, 0.0, 1.0, 2004, 61, 0, 0.0, 0.0,
       " ZELNAV: scene lines 2004 060 00:00:10.000 to 2004 060 00:00:11.000 UTC; orbit data none usable (nvec 0)"},
      {"a line time not finite", {2004, 60, 10.0}, 0.0, std::numeric_limits<double>::quiet_NaN(), 2004, 60, 2, 0.0,
       60.0, " ZELNAV: scene lines 2004 060 00:00:10.000 to not finite UTC; orbit data 2004 060 00:00:00.000 to "
       "2004 060 00:01:00.000 UTC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = std::make_unique<orbit_table>();
    table->orbyear = c.orbyear;
    table->orbday = c.orbday;
    table->nvec = c.nvec;
    // With nvec 0 the last index would be -1. Entries between the two ends are not set, as the
    // expected text depends only on the ends.
    if (c.nvec > 0) {
      table->orbtime[0] = c.t1;
      table->orbtime[c.nvec - 1] = c.tn;
    }
    MessageCapture capture;
    report_orbit_span(c.timref, c.first, c.last, *table);
    // Whole-text equality also fails on any extra message.
    EXPECT_EQ(capture.text(), std::string(c.want) + "\n");
  }
}

}  // namespace
}  // namespace scannav
