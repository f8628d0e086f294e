// report_orbit_span: one message line giving the time span of a scene's
// lines and that of the orbit table, when a scene falls outside its orbit.
//
// Given:   timref   double(3): reference year, day of year, seconds of day
//          first    double, s of the scene's first line after timref
//          last     double, s of its last line after timref
//          table    orbit_table: times orbtime (double, s from 00:00 of
//                   orbyear, orbday) of entries 1..nvec
// Returned: nothing; one message:
//          " ZELNAV: scene lines YYYY DDD HH:MM:SS.sss to YYYY DDD
//          HH:MM:SS.sss UTC; orbit data YYYY DDD HH:MM:SS.sss to ... UTC"
// Notes:   1. Times are carried to the day they fall on (seconds beyond a day
//             or before its start move the date), to the millisecond
//             (rounded), the day of year by julian_day / julian_to_yday.
//          2. A table without usable entries (nvec outside 1..16000, or a
//             time or reference that is not finite or beyond +-1e6 days)
//             is said as "orbit data none usable (nvec N)"; a scene time
//             that is not finite as "not finite".
// Called:  julian_day, julian_to_yday, message, Line
#include <cmath>
#include <cstdio>
#include <string_view>

#include "base/message.h"
#include "companion/companion.h"
#include "src/driver/driver.h"

namespace scannav {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kMaxDays = 1.0e6;  // beyond: not a date this library handles

// "YYYY DDD HH:MM:SS.sss" of seconds after 00:00 of (year, day), or "not
// finite".
void put_time(Line& line, double year, double day, double seconds) {
  const double ms_total = std::round(seconds * 1000.0);
  if (!(std::isfinite(ms_total) && std::fabs(year) < kMaxDays && std::fabs(day) < kMaxDays &&
        std::fabs(ms_total) < kMaxDays * kSecondsPerDay * 1000.0)) {
    line.text("not finite");
    return;
  }
  const double days = std::floor(ms_total / (kSecondsPerDay * 1000.0));
  const long ms = static_cast<long>(ms_total - days * kSecondsPerDay * 1000.0);  // 0 .. 86399999
  int32_t y = 0, d = 0;
  julian_to_yday(julian_day(static_cast<int32_t>(year), 1, static_cast<int32_t>(day)) + static_cast<int32_t>(days),
                 y, d);
  char text[40];
  const int n = std::snprintf(text, sizeof text, "%04d %03d %02ld:%02ld:%02ld.%03ld", static_cast<int>(y),
                              static_cast<int>(d), ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  line.text(std::string_view(text, n > 0 ? static_cast<std::size_t>(n) : 0));
}

}  // namespace

void report_orbit_span(const double timref[3], double first, double last, const orbit_table& table) {
  Line line;
  line.text(" ZELNAV: scene lines ");
  put_time(line, timref[0], timref[1], timref[2] + first);
  line.text(" to ");
  put_time(line, timref[0], timref[1], timref[2] + last);
  line.text(" UTC; orbit data ");
  if (table.nvec >= 1 && table.nvec <= SCANNAV_ORBIT_ENTRIES) {
    put_time(line, table.orbyear, table.orbday, table.orbtime[0]);
    line.text(" to ");
    put_time(line, table.orbyear, table.orbday, table.orbtime[table.nvec - 1]);
    line.text(" UTC");
  } else {
    line.text("none usable (nvec").item(table.nvec).text(")");
  }
  line.put();
}

}  // namespace scannav
