// init_constants: the earth and unit constants of gconst.
//
// Returned: c  gconst: pi; radeg (degrees per radian); re 6378.137 km
//              (WGS-84 equatorial radius); rmean 6371 km; flat 1/298.257;
//              omfsq (1 - flat)^2; earth_rate 7.29211585e-5 rad/s.
//           The values are those of companion/constants.h (pi as
//           acos(-1), the same double).
#include <cmath>

#include "companion/companion.h"
#include "companion/constants.h"

namespace scannav {

void init_constants(gconst& c) {
  c.pi = std::acos(-1.0);
  c.radeg = 180.0 / c.pi;
  c.re = constants::kEquatorialRadius;
  c.rmean = constants::kMeanRadius;
  c.flat = constants::kFlattening;
  c.omfsq = (1.0 - c.flat) * (1.0 - c.flat);
  c.earth_rate = constants::kEarthRotationRate;
}

}  // namespace scannav
