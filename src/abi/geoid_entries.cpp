// The geoid entries (see scannav.h and scannav/geolocate.h): the C entry
// scannav_geoid_height and its C++ form, shims over the geolocation
// subsystem's geoid model.
#include <limits>

#include "scannav/geolocate.h"
#include "src/abi/entry.h"
#include "src/geoloc/geoloc.h"

extern "C" double scannav_geoid_height(double lat_deg, double lon_deg) {
  double h = std::numeric_limits<double>::quiet_NaN();
  scannav::guarded("scannav_geoid_height", [&] { h = scannav::geoid_model_height(lat_deg, lon_deg); });
  return h;
}

namespace scannav {

double geoid_height(double lat_deg, double lon_deg) noexcept { return scannav_geoid_height(lat_deg, lon_deg); }

}  // namespace scannav
