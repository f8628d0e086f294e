// The geoid grid generator: the normal field of a rotating level ellipsoid
// and the synthesis of geoid heights from the compiled gravity-field
// coefficients, run at build time to write the grid that the library
// interpolates (src/geoloc/geoid_grid.h). Units: metres, seconds, radians.
#ifndef SCANNAV_TOOLS_GEOIDGEN_H
#define SCANNAV_TOOLS_GEOIDGEN_H

#include "companion/geopotential.h"

namespace scannav {

// The rotating level ellipsoid: an ellipsoid of revolution that is an
// equipotential surface of its own normal field (gravitation and rotation).
constexpr int kNormalZonals = 5;  // J2, J4, ..., J10
struct LevelEllipsoid {
  double a = 0.0;      // equatorial radius, m
  double f = 0.0;      // flattening
  double gm = 0.0;     // gravitational constant, m^3/s^2
  double omega = 0.0;  // rotation rate, rad/s
  double b = 0.0;      // polar radius, m
  double e2 = 0.0;     // first eccentricity squared
  double m = 0.0;      // omega^2 a^2 b / GM
  double j[kNormalZonals + 1] = {};  // j[k] = J_2k (k = 1..5), unnormalised, j[0] unused
  double u0 = 0.0;       // normal potential on the ellipsoid, m^2/s^2
  double gamma_a = 0.0;  // normal gravity at the equator, m/s^2
  double gamma_b = 0.0;  // normal gravity at the poles, m/s^2
};

// The level ellipsoid of equatorial radius a (m), flattening f, GM
// (m^3/s^2) and rotation rate omega (rad/s).
LevelEllipsoid level_ellipsoid(double a, double f, double gm, double omega);

// Normal gravity (m/s^2) on the ellipsoid at geodetic latitude phi, given
// sin(phi).
double normal_gravity(const LevelEllipsoid& el, double sin_phi);

// What a synthesis needs: the level ellipsoid, the coefficients (fully
// normalised, degree 0..kGeopotentialDegree, entry n (n + 1) / 2 + m), the
// model's GM (m^3/s^2) and reference radius (m), the degree synthesised and
// the geoid potential W0 (m^2/s^2).
struct GeoidModel {
  LevelEllipsoid el;
  const GeopotentialCoefficient* c = nullptr;
  double gm = 0.0;
  double a = 0.0;
  int degree = 0;
  double w0 = 0.0;
};

// The model of the library: the ellipsoid of init_constants (a, f, its
// earth rate) with the GM of the World Geodetic System 1984, the compiled
// EGM2008 coefficients to their full degree, and W0 = 62636856.88 m^2/s^2.
GeoidModel library_geoid_model();

// Geoid heights (m) above the model's ellipsoid along the parallel of
// geodetic latitude phi (rad), at the nlon longitudes whose cosines and
// sines of m lambda are cml[j * (degree + 1) + m], sml[...] (m = 0..degree).
void geoid_parallel(const GeoidModel& g, double phi, const double* cml, const double* sml, int nlon, double* n);

}  // namespace scannav

#endif  // SCANNAV_TOOLS_GEOIDGEN_H
