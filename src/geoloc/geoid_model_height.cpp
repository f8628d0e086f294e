// geoid_model_height: the geoid height of the library's model at a point.
//
// Given:    lat_deg  double  geodetic latitude, degrees, [-90, 90]
//           lon_deg  double  longitude, degrees east (any finite value)
// Returned: double   height of the geoid above the library's ellipsoid, m;
//                    NaN when an argument is not finite or the latitude is
//                    outside [-90, 90]
//
// Notes:
// 1. The model: EGM2008 to degree and order 90, relative to the library's
//    ellipsoid (its own normal field removed, the zero-degree term of
//    -0.435 m applied), interpolated bicubically on the 0.25-degree grid
//    (geoid_cubic); within 5 mm of the synthesis of the degree-90 model.
// 2. The degree-90 model stands within a few metres of the full EGM2008
//    geoid (its omitted short wavelengths): it suits the sea surface and
//    the geolocation of pixels of a kilometre, not levelling.
// 3. The longitude is reduced to [-180, 180) first (exactly, by fmod).
//
// Called: geoid_cubic, std::fmod, std::isfinite.
#include <cmath>
#include <limits>

#include "src/geoloc/geoid_cubic.h"
#include "src/geoloc/geoloc.h"

namespace scannav {

double geoid_model_height(double lat_deg, double lon_deg) {
  if (!(std::isfinite(lat_deg) && std::isfinite(lon_deg) && lat_deg >= -90.0 && lat_deg <= 90.0))
    return std::numeric_limits<double>::quiet_NaN();
  double lon = std::fmod(lon_deg, 360.0);
  lon = lon >= 180.0 ? lon - 360.0 : (lon < -180.0 ? lon + 360.0 : lon);
  return geoid_cubic<false>(lat_deg, lon).n;
}

}  // namespace scannav
