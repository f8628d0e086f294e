// radiation_acceleration: solar radiation pressure on a spherical
// ("cannonball") spacecraft, with the earth's shadow.
//
// Given:    cra double     Cr A / m, m^2/kg (kOrbitRadiationCoefficient)
//           s   double[3]  geocentric sun, km
//           r   double[3]  geocentric satellite, km
// Returned: acc double[3]  km/s^2, away from the sun
// Notes: 1. a = -nu P (AU / |s - r|)^2 cra (s - r)/|s - r| with P =
//           4.56e-6 N/m^2 the radiation pressure at 1 au (solar constant
//           1367 W/m^2 over c), nu the sunlit fraction of the solar disc
//           (sunlit_fraction); N/m^2 m^2/kg = m/s^2, 1e-3 km/s^2.
// References: Montenbruck and Gill, Satellite Orbits (2000), 3.4.
// Called: sunlit_fraction.
#include <erfa.h>
#include <erfam.h>

#include <cmath>

#include "companion/orbit_model.h"

namespace scannav {

namespace {
constexpr double kPressure = 4.56e-6;         // N/m^2 at 1 au
constexpr double kAuKm = ERFA_DAU / 1000.0;   // km
constexpr double kToKm = 1.0e-3;              // m/s^2 -> km/s^2
}  // namespace

void radiation_acceleration(double cra, const double s[3], const double r[3], double acc[3]) {
  const double d[3] = {s[0] - r[0], s[1] - r[1], s[2] - r[2]};
  const double dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const double nu = sunlit_fraction(s, r);
  const double k = -nu * kPressure * cra * kToKm * (kAuKm / dist) * (kAuKm / dist) / dist;
  for (int c = 0; c < 3; ++c) acc[c] = k * d[c];
}

}  // namespace scannav
