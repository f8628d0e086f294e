// geoid_foot: the geodetic coordinates of a point near the ellipsoid, in
// closed form; written without branches or calls so that a loop of it
// vectorises.
//
// Given:    e        GeoEllipsoid  the ellipsoid (re km, omfsq, zs)
//           x, y, z  double        earth-fixed point, km
// Returned: GeoFoot  sines and cosines of the geodetic latitude and of the
//                    longitude, the geodetic height h (km) and the foot
//                    point f = (x, y, z) - h n on the ellipsoid (km), n the
//                    unit normal (cos lat cos lon, cos lat sin lon, sin lat)
//
// Notes:
// 1. Method: Bowring's formula, one step from the reduced latitude:
//    tan beta = re z / (b rho), tan lat = (z + e'^2 b sin^3 beta) /
//    (rho - e^2 re cos^3 beta), h = rho cos lat + z sin lat - re W,
//    W = sqrt(1 - e^2 sin^2 lat); the sines and cosines by normalising
//    the pairs (no trigonometric function is called).
// 2. Accuracy: Bowring's single step is exact on the ellipsoid and its
//    error grows with the height; near the surface (heights of terrain, up
//    to 10 km) it stays far below the 0.1 mm to which the host's surface is
//    met (checked through geoid_heights_surface against a brute-force root
//    with an iterative conversion).
// 3. On the polar axis (rho = 0) the longitude is taken as 0.
//
// References: B. R. Bowring, Transformation from spatial to geographical
// coordinates, Survey Review 23 (1976) 323-327.
//
// Called: std::sqrt.
#ifndef SCANNAV_GEOLOC_GEOID_FOOT_H
#define SCANNAV_GEOLOC_GEOID_FOOT_H

#include <cmath>

#include "src/geoloc/geoloc.h"

namespace scannav {

struct GeoFoot {
  double slat, clat, slon, clon;  // sines and cosines of latitude and longitude
  double h;                       // height, km
  double f[3];                    // foot point, km
};

[[gnu::always_inline]] inline GeoFoot geoid_foot(const GeoEllipsoid& e, double x, double y, double z) {
  const double a = e.re, b = e.re / e.zs;
  const double e2 = 1.0 - e.omfsq, ep2 = e2 / e.omfsq;
  const double rho = std::sqrt(x * x + y * y);
  const double bp = b * rho, az = a * z;
  const double r1 = std::sqrt(bp * bp + az * az);
  const double cb = bp / r1, sb = az / r1;
  const double num = z + ep2 * b * sb * sb * sb;
  const double den = rho - e2 * a * cb * cb * cb;
  const double r2 = std::sqrt(num * num + den * den);
  GeoFoot g;
  g.slat = num / r2;
  g.clat = den / r2;
  const bool axis = rho == 0.0;
  g.clon = axis ? 1.0 : x / rho;
  g.slon = axis ? 0.0 : y / rho;
  const double w = std::sqrt(1.0 - e2 * g.slat * g.slat);
  g.h = rho * g.clat + z * g.slat - a * w;
  g.f[0] = x - g.h * g.clat * g.clon;
  g.f[1] = y - g.h * g.clat * g.slon;
  g.f[2] = z - g.h * g.slat;
  return g;
}

}  // namespace scannav

#endif  // SCANNAV_GEOLOC_GEOID_FOOT_H
