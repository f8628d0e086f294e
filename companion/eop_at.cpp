// eop_at: the pole and UT1 - TAI of an earth-orientation table at an
// instant, by linear interpolation between its daily values.
//
// Given:    table     EopTable  n >= 1 consecutive daily values from mjd_first
//           mjd       int32     modified Julian day (UTC)
//           fraction  double    fraction of that day (any finite value)
// Returned: xp, yp    double    pole coordinates, radians
//           ut1_tai   double    UT1 - TAI, s
// Notes: 1. Linear in time between the values at 00:00 UTC of consecutive
//           days. UT1 - TAI has no step at a leap second (UT1 - UTC has).
//        2. Before the first day or after the last the nearest end's value
//           is taken (the pass's own dates are checked against the span by
//           prepare_earth_orientation; this covers the days of the window
//           around them). A non-finite fraction takes the first value.
// Called: none.
#include <cmath>

#include "companion/earth_orientation.h"

namespace scannav {

void eop_at(const EopTable& table, int32_t mjd, double fraction, double& xp, double& yp, double& ut1_tai) {
  const double x = static_cast<double>(mjd - table.mjd_first) + fraction;
  const double last = static_cast<double>(table.n - 1);
  int k = 0;
  double f = 0.0;
  if (x >= last) {
    k = table.n - 1;
  } else if (x > 0.0) {
    k = static_cast<int>(x);  // 0 <= x < n - 1
    f = x - static_cast<double>(k);
  }
  const int k1 = k + 1 < table.n ? k + 1 : k;
  xp = table.xp[k] + f * (table.xp[k1] - table.xp[k]);
  yp = table.yp[k] + f * (table.yp[k1] - table.yp[k]);
  ut1_tai = table.ut1_tai[k] + f * (table.ut1_tai[k1] - table.ut1_tai[k]);
}

}  // namespace scannav
