// Internal helpers of the companion orbit layer: the force model and the
// integrator, the non-singular element set and its conversions, the mean
// elements, and the rotation between the inertial and earth-fixed frames.
// The public routines are declared in orbit.h; the frames and units are
// described there.
#ifndef SCANNAV_COMPANION_ORBIT_MODEL_H
#define SCANNAV_COMPANION_ORBIT_MODEL_H

#include <cstdint>

#include "companion/orbit_mechanics.h"

namespace scannav {

// Aliases of companion/constants.h.
constexpr double kOrbitPi = constants::kPi;
constexpr double kOrbitRadeg = constants::kDegreesPerRadian;  // degrees per radian
constexpr double kOrbitSecondsPerDay = constants::kSecondsPerDay;
constexpr double kOrbitFlattening = constants::kFlattening;   // for the height of the drag model

// ---- Force model and integrator (orbit_force.cpp, orbit_integrator.cpp) ----

// The accelerations of one propagation: point mass mu, zonal harmonics
// J2..J(degree) with reference radius kOrbitRe, and drag.
struct ForceModel {
  double mu = kOrbitGe;    // km^3/s^2
  int degree = kOrbitMaxDegree;  // highest zonal degree used, 0 or 2..kOrbitMaxDegree
  double j[kOrbitMaxDegree + 1] = {};  // j[n] = Jn (j[0], j[1] unused)
  double cdrg = 0.0;       // Cd A / m, m^2/kg; 0 = no drag
};

// The propagator's model: degree min(li, kOrbitMaxDegree) (below 2: none),
// the zonal coefficients of kOrbitJ2 and EGM96 J3..J6, drag cdrg.
ForceModel full_force_model(int32_t li, double cdrg);

// The J2-only model of the mean-element definition.
ForceModel j2_force_model(double mu, double aj2);

// Time derivative of the inertial state y (km, km/s): dy = (velocity,
// acceleration km/s^2).
void orbit_derivative(const ForceModel& model, const double y[6], double dy[6]);

// True when the state lies above the earth's polar radius.
bool above_surface(const double y[6]);

// Atmospheric density (kg/m^3) at a height (km) above the ellipsoid: a static
// exponential model in bands from 0 to 1000 km.
double atmosphere_density(double height);

// Advances the state y by h seconds (h of either sign): one
// Gragg-Bulirsch-Stoer step (modified midpoint with 2, 4, 6, 8, 10 substeps,
// extrapolated to order 10).
void integrate_step(const ForceModel& model, double y[6], double h);

// ---- Non-singular elements (orbit_elements.cpp) ----

// Osculating (or mean) elements a km, xi = e cos argp, eta = e sin argp,
// inc, raan and lambda = argp + M (radians). Regular at e = 0; the node must
// exist (inc away from 0 and pi).
struct Nonsingular {
  double a = 0.0, xi = 0.0, eta = 0.0, inc = 0.0, raan = 0.0, lambda = 0.0;
};

// Osculating elements of an inertial state; false when the state is not a
// bound orbit, not finite, or its inclination is outside the range of note 1
// of orbit.h.
bool state_to_nonsingular(const double y[6], double mu, Nonsingular& e);

// Inertial state of osculating elements (a > 0, xi^2 + eta^2 < 1).
void nonsingular_to_state(const Nonsingular& e, double mu, double y[6]);

// Inertial position only, from the same elements.
void nonsingular_to_position(const Nonsingular& e, double r[3]);

// Eccentric argument of latitude F solving lambda = F - xi sin F + eta cos F.
double solve_kepler_nonsingular(double lambda, double xi, double eta);

// The classical element array of orbit.h (a, e, i, raan, argp, M; degrees)
// and the non-singular set. elements_valid: finite, a > 0, 0 <= e < 1,
// inclination within the range of note 1.
bool elements_valid(const double el[6]);
Nonsingular elements_to_nonsingular(const double el[6]);
// argp_keep (degrees) is used when e is below kOrbitCircularE; angles are
// returned in [0, 360).
void nonsingular_to_elements(const Nonsingular& e, double argp_keep, double el[6]);
constexpr double kOrbitCircularE = 1.0e-10;

// Angle x (radians) brought within (-pi, pi] of the reference ref.
double wrap_near(double x, double ref);

// ---- Mean elements (orbit_mean.cpp) ----

// Mean elements of an inertial state under the J2 motion (mu, aj2): the
// trapezoidal average over one nodal period centred on the state.
bool mean_of_state(const double y[6], double mu, double aj2, Nonsingular& mean);

// Inertial state whose mean elements are mean (fixed-point inversion of
// mean_of_state to 1e-8 km); false when it does not converge.
bool state_of_mean(const Nonsingular& mean, double mu, double aj2, double y[6]);

// Osculating inertial state of classical mean elements (orbit.h) under the
// J2 motion of kOrbitGe, kOrbitJ2; false for invalid elements (elements_valid)
// or a failed inversion.
bool mean_elements_to_state(const double el[6], double y[6]);

// ---- Times (orbit_frames.cpp); the frames are in earth_orientation.h ----

// Whole days from (year0, day0) to (year1, day1).
int32_t day_difference(int32_t year1, int32_t day1, int32_t year0, int32_t day0);

// (year, day, seconds) with seconds brought into [0, 86400) by carrying
// whole days into the date.
void normalize_epoch(int32_t& year, int32_t& day, double& seconds);

}  // namespace scannav

#endif  // SCANNAV_COMPANION_ORBIT_MODEL_H
