// init_constants: the earth and unit constants of gconst.
//
// Returned: c  gconst: pi; radeg (degrees per radian); re 6378.137 km
//              (WGS-84 equatorial radius); rmean 6371 km; flat 1/298.257;
//              omfsq (1 - flat)^2; earth_rate 7.29211585e-5 rad/s.
#include <cmath>

#include "companion/companion.h"

namespace scannav {

void init_constants(gconst& c) {
  c.pi = std::acos(-1.0);
  c.radeg = 180.0 / c.pi;
  c.re = 6378.137;
  c.rmean = 6371.0;
  c.flat = 1.0 / 298.257;
  c.omfsq = (1.0 - c.flat) * (1.0 - c.flat);
  c.earth_rate = 7.29211585e-5;
}

}  // namespace scannav
