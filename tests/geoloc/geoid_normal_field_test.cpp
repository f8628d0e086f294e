// The normal field of the level ellipsoid (tools/geoidgen) against the
// published constants of the Geodetic Reference System 1980, and the
// zero-degree term of the library's geoid model.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/geoidgen/geoidgen.h"

namespace scannav::test {
namespace {

// GRS80 defined by a, GM, J2 and omega; its flattening is derived, so the
// closed forms must give back J2 from a, f, GM, omega. Values: H. Moritz,
// Geodetic Reference System 1980, Bulletin Geodesique 54 (1980) 395-405
// (also The Geodesist's Handbook), the derived constants as printed; the
// tolerance is half a unit of the last printed digit.
TEST(GeoidNormalField, ReproducesTheGeodeticReferenceSystem1980) {
  const LevelEllipsoid el = level_ellipsoid(6378137.0, 0.00335281068118, 3986005e8, 7292115e-11);
  struct Case {
    const char* name;
    double want, got, tol;
  } cases[] = {
      {"J2", 0.00108263, el.j[1], 1e-15},
      {"J4", -0.00000237091222, el.j[2], 5e-15},
      {"J6", 0.00000000608347, el.j[3], 5e-15},
      {"J8", -0.00000000001427, el.j[4], 5e-15},
      {"m", 0.00344978600308, el.m, 5e-15},
      {"U0 (m^2/s^2)", 62636860.850, el.u0, 5e-4},
      {"gamma_a (m/s^2)", 9.7803267715, el.gamma_a, 5e-11},
      {"gamma_b (m/s^2)", 9.8321863685, el.gamma_b, 5e-11},
      {"b (m)", 6356752.3141, el.b, 5e-5},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, c.tol) << c.name << ": want " << c.want << " got " << c.got;
  // Normal gravity at 45 degrees (Somigliana), same source: 9.806199203 m/s^2.
  EXPECT_NEAR(normal_gravity(el, std::sin(M_PI / 4.0)), 9.806199203, 5e-10);
  // J10 worked by hand from the same closed form with the published e^2
  // (0.00669438002290) and J2: 3 e^10 / 143 (-4 + 25 J2 / e^2) = 1.2144e-14.
  EXPECT_NEAR(el.j[5], 1.2144e-14, 1e-18);
}

// The zero-degree term of the library's model: (GM_model - GM_ellipsoid) /
// (R gamma) - (W0 - U0) / gamma with the mean radius and mean gravity,
// worked by hand: -3e5 / (6371000 * 9.798) = -0.0048 m; U0 of the library's
// ellipsoid is the WGS 84 value 62636851.7146 plus GM/(3a) df = 0.052 (its
// flattening is larger by 2.51e-9) plus 2 omega domega a^2 / 3 = 0.017
// (its rotation faster by 8.5e-12 rad/s), 62636851.784; W0 - U0 = 4.216,
// / 9.798 = 0.430 m: N0 = -0.435 m.
TEST(GeoidNormalField, LibraryModelZeroDegreeTerm) {
  const GeoidModel g = library_geoid_model();
  EXPECT_NEAR(g.el.u0, 62636851.784, 0.005);
  const double n0 = (g.gm - g.el.gm) / (6371000.0 * 9.798) - (g.w0 - g.el.u0) / 9.798;
  EXPECT_NEAR(n0, -0.435, 0.001);
  EXPECT_EQ(g.degree, 90);
}

}  // namespace
}  // namespace scannav::test
