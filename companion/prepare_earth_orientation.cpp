// prepare_earth_orientation: the nodes of the earth orientation and of the
// sun over the days around a pass.
//
// Given:    year, day    int32  the pass's date (day of year), UTC
//           days_before, days_after  int32  window, whole days before and
//                        after 00:00 of that date (>= 0, sum <= 64)
// Given and returned:
//           eo           EarthOrientation: have_eop and eop are read (and
//                        cleared, note 2); nnodes, mjd0 and node written
// Notes: 1. Nodes every 6 h from 00:00 UTC of day - days_before to 00:00 of
//           day + days_after, each computed directly by earth_node, without
//           the sun (prepare_sun_nodes adds it); about 6 microseconds a node.
//        2. With data whose span (first to last day) does not contain the
//           date, one message names the file and the span, and the pass
//           continues without data: UT1 = UTC, no polar motion.
//        3. A date outside 1901-2099 or a day outside 1..366, or a window
//           out of range, leaves no window (nnodes = 0): every instant is
//           then computed directly.
//        4. A date for which ERFA's leap-second table may be out of date
//           (tai_minus_utc status +1: more than 5 years after the table's
//           release) gives one warning; the table's last value is used for
//           the pass (here and in every time conversion of the library). A
//           date before 1960 (status < 0: no UTC) gives one message too; TAI
//           - UTC is then taken as 0 s.
// Called: julian_day, tai_minus_utc, window_node, Line.
#include "base/message.h"
#include "companion/earth_nodes.h"
#include "companion/earth_orientation.h"

namespace scannav {

namespace {
constexpr int32_t kFirstYear = 1901, kLastYear = 2099;  // range of julian_day
constexpr int32_t kLastDay = 366;
}  // namespace

void prepare_earth_orientation(EarthOrientation& eo, int32_t year, int32_t day, int32_t days_before,
                               int32_t days_after) {
  eo.nnodes = 0;
  const int32_t nodes_per_day = static_cast<int32_t>(kEarthNodesPerDay);
  if (year < kFirstYear || year > kLastYear || day < 1 || day > kLastDay) return;
  if (days_before < 0 || days_after < 0 || (days_before + days_after) * nodes_per_day + 1 > kEarthNodes) return;
  const int32_t mjd = julian_day(year, 1, day) - kJulianDayOfMjdZero;
  int leap_status = 0;
  const double tai_utc = tai_minus_utc(mjd, 0.0, leap_status);
  if (leap_status != 0) {
    Line()
        .text(leap_status > 0 ? " PREPARE_EARTH_ORIENTATION: the leap-second table may be out of date for the pass's date"
                              : " PREPARE_EARTH_ORIENTATION: the leap-second table has no value for the pass's date")
        .item(year)
        .item(day)
        .text("; TAI - UTC taken as")
        .item(tai_utc)
        .text(" s")
        .put();
  }
  if (eo.have_eop) {
    const EopTable& t = *eo.eop;
    if (mjd < t.mjd_first || mjd > t.mjd_first + t.n - 1) {
      Line()
          .text(" SCANNAV_EOP: the pass's date")
          .item(year)
          .item(day)
          .text(" (MJD")
          .item(mjd)
          .text(") lies outside the span of ")
          .text(t.name)
          .text(" (MJD")
          .item(t.mjd_first)
          .item(t.mjd_first + t.n - 1)
          .text("); using UT1 = UTC and no polar motion")
          .put();
      eo.have_eop = false;
      eo.eop = nullptr;
    }
  }
  eo.mjd0 = mjd - days_before;
  const int32_t n = (days_before + days_after) * nodes_per_day + 1;
  for (int32_t k = 0; k < n; ++k) eo.node[k] = window_node(eo, k, false);
  eo.nnodes = n;
}

}  // namespace scannav
