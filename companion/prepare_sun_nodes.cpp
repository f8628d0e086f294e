// prepare_sun_nodes: the apparent sun on the prepared nodes around an
// interval of time (a scene).
//
// Given:    year, day      int32   date (day of year)
//           seconds_first  double  s UTC from 00:00 of that day, start
//           seconds_last   double  s UTC, end (may run past the day)
// Given and returned:
//           eo  EarthOrientation: node k recomputed by earth_node with the
//               sun, for every node of the intervals holding the instants
//               from seconds_first to seconds_last that lacks it
// Notes: 1. An instant outside the window is skipped (sun_position computes
//           it directly); nothing is done for NaN or an empty interval.
//        2. A node recomputed with the sun keeps its other values bit for
//           bit (earth_node of the same instant).
// Called: eop_instant, locate_node, window_node.
#include <algorithm>

#include "companion/earth_nodes.h"
#include "companion/earth_orientation.h"

namespace scannav {

void prepare_sun_nodes(EarthOrientation& eo, int32_t year, int32_t day, double seconds_first, double seconds_last) {
  int k0 = 0, k1 = 0;
  double f = 0.0;
  const EopInstant a = eop_instant(year, day, seconds_first), b = eop_instant(year, day, seconds_last);
  const bool first_in = locate_node(eo, a, k0, f);
  const bool last_in = locate_node(eo, b, k1, f);
  if (!first_in && !last_in) return;
  if (!first_in) k0 = 0;
  if (!last_in) k1 = eo.nnodes - 2;
  for (int k = std::min(k0, k1); k <= std::max(k0, k1) + 1; ++k) {
    if (!eo.node[k].have_sun) eo.node[k] = window_node(eo, k, true);
  }
}

}  // namespace scannav
