// earth_orientation_covers: whether the prepared window of a pass's earth
// orientation holds an interval of time.
//
// Given:    eo            EarthOrientation  the prepared nodes
//           year, day     int32    date (day of year)
//           seconds_first double   s UTC from 00:00 of that day, start
//           seconds_last  double   s UTC, end (may run past the day)
// Returned: bool, true when both ends lie inside the window (false for NaN
//           or without a window).
// Called: eop_instant, locate_node.
#include "companion/earth_nodes.h"
#include "companion/earth_orientation.h"

namespace scannav {

bool earth_orientation_covers(const EarthOrientation& eo, int32_t year, int32_t day, double seconds_first,
                              double seconds_last) {
  int k = 0;
  double f = 0.0;
  return locate_node(eo, eop_instant(year, day, seconds_first), k, f) &&
         locate_node(eo, eop_instant(year, day, seconds_last), k, f);
}

}  // namespace scannav
