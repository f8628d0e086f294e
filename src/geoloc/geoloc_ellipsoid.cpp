// geoloc_ellipsoid: the earth model of the geolocation outputs.
//
// Returned: GeoEllipsoid  re (km), omfsq = (1 - f)^2 and zs = 1 / (1 - f),
//                         double, from the constants of init_constants
//                         (re 6378.137 km, f 1/298.257).
//
// Called: init_constants.
#include <cmath>

#include "companion/companion.h"
#include "src/geoloc/geoloc.h"

namespace scannav {

GeoEllipsoid geoloc_ellipsoid() {
  gconst c{};
  init_constants(c);
  return {c.re, c.omfsq, 1.0 / (1.0 - c.flat)};
}

}  // namespace scannav
