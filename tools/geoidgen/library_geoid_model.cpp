// library_geoid_model: the geoid model of the library.
//
// Returned: GeoidModel  the level ellipsoid of the library's constants
//                       (init_constants: a 6378137 m, f 1/298.257, earth
//                       rate 7.29211585e-5 rad/s) with GM 3.986004418e14
//                       m^3/s^2, the compiled coefficients (EGM2008:
//                       GM 3.986004415e14 m^3/s^2, a 6378136.3 m) to their
//                       full degree, W0 62636856.0 m^2/s^2
//
// Notes: the ellipsoid's GM is that of the World Geodetic System 1984, W0
// the conventional geoid potential of the IERS Conventions (2010). The
// zero-degree term, (GM_model - GM_ellipsoid) / (r gamma) - (W0 - U0) /
// gamma, is applied: -0.435 m (-0.005 m from the GMs, -0.430 m from the
// potentials); the EGM2008 heights published relative to the World
// Geodetic System 1984 carry -0.41 m. The library's ellipsoid differs from
// that system's by 1.6 cm in its polar radius and 8.5e-12 rad/s in its
// rotation, which its own normal field takes into account.
//
// References: National Geospatial-Intelligence Agency, Department of
// Defense World Geodetic System 1984, NGA.STND.0036 (2014), table 3.1;
// N. K. Pavlis, S. A. Holmes, S. C. Kenyon and J. K. Factor, The
// development and evaluation of the Earth Gravitational Model 2008
// (EGM2008), Journal of Geophysical Research 117 (2012) B04406; G. Petit
// and B. Luzum (eds.), IERS Conventions (2010), IERS Technical Note 36,
// table 1.1.
//
// Called: init_constants, level_ellipsoid.
#include "companion/companion.h"
#include "tools/geoidgen/geoidgen.h"

namespace scannav {

GeoidModel library_geoid_model() {
  constexpr double kEllipsoidGm = 3.986004418e14;  // m^3/s^2
  constexpr double kGeoidPotential = 62636856.0;   // W0, m^2/s^2
  constexpr double kMetresPerKm = 1000.0;
  gconst k{};
  init_constants(k);
  GeoidModel g;
  g.el = level_ellipsoid(k.re * kMetresPerKm, k.flat, kEllipsoidGm, k.earth_rate);
  g.c = kGeopotentialCoefficients;
  g.gm = kGeopotentialGm * kMetresPerKm * kMetresPerKm * kMetresPerKm;
  g.a = kGeopotentialRadius * kMetresPerKm;
  g.degree = kGeopotentialDegree;
  g.w0 = kGeoidPotential;
  return g;
}

}  // namespace scannav
