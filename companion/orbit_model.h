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

// Sun and moon positions (km, inertial frame) at whole hours of the model's
// time (node k at k x kBodyNodeSeconds s from 00:00 of the model's date),
// for a few consecutive nodes around the times being integrated; refilled by
// cover_bodies as the integration moves on (orbit_bodies.cpp).
constexpr int kBodyNodes = 8;
constexpr double kBodyNodeSeconds = 3600.0;
struct BodyWindow {
  long first = 0;         // node number of sun[0], moon[0]
  bool filled = false;    // false: no node computed yet
  double sun[kBodyNodes][3] = {};
  double moon[kBodyNodes][3] = {};
};

// The accelerations of one propagation. Two kinds:
//   the J2 model of the mean-element definition (full false): point mass mu
//     and J2 with reference radius kOrbitRe, time-independent;
//   the propagator's model (full true): the earth's field (geopotential.h)
//     to degree and order (evaluated earth-fixed through the earth rotation
//     of eo at the date year, day), sun and moon point masses, radiation
//     pressure with the earth's shadow, and drag.
struct ForceModel {
  bool full = false;
  double mu = kOrbitGe;     // km^3/s^2 (J2 model)
  double j2 = 0.0;          // J2 (J2 model)
  int degree = 0;           // field degree, 0 or 2..kOrbitMaxDegree (0: central force only)
  int order = 0;            // field order, 0..degree
  double cdrg = 0.0;        // Cd A / m, m^2/kg; 0 = no drag
  double radiation = 0.0;   // Cr A / m, m^2/kg; 0 = no radiation pressure
  bool bodies = false;      // sun and moon attraction (and the sun of the radiation pressure)
  const EarthOrientation* eo = nullptr;  // the pass's earth orientation (full model)
  int32_t year = 0, day = 0;             // date of the model's time origin (UTC 00:00)
  BodyWindow window;
};

// The propagator's model: degree min(li, kOrbitMaxDegree) (below 2: central
// force only), order min(mi, degree), sun and moon, radiation pressure with
// kOrbitRadiationCoefficient, drag cdrg; times in s from 00:00 UTC of (year,
// day). eo must outlive the model.
ForceModel full_force_model(const EarthOrientation& eo, int32_t year, int32_t day, int32_t li, int32_t mi,
                            double cdrg);

// The J2-only model of the mean-element definition.
ForceModel j2_force_model(double mu, double aj2);

// Time derivative of the inertial state y (km, km/s) at time t (s from the
// model's origin): dy = (velocity, acceleration km/s^2). The full model's
// window must cover t (cover_bodies).
void orbit_derivative(const ForceModel& model, double t, const double y[6], double dy[6]);

// Fills the model's sun and moon window so that it covers every time
// between t0 and t1 (either order); nothing to do for a model without them.
void cover_bodies(ForceModel& model, double t0, double t1);

// Sun and moon (km, inertial) at time t, interpolated in the window (cubic
// Lagrange polynomial through the four nodes around t; nodes the window
// does not hold are computed for the call; NaN for a t not finite).
void body_positions(const ForceModel& model, double t, double sun[3], double moon[3]);

// Acceleration (km/s^2) of a point mass gm (km^3/s^2) at s (km, geocentric)
// on a satellite at r, less its attraction of the earth (the indirect term).
void third_body_acceleration(double gm, const double s[3], const double r[3], double acc[3]);

// Acceleration (km/s^2) of the sun's radiation pressure on a sphere of
// coefficient cra = Cr A / m (m^2/kg) at r, sun at s (km, geocentric), with
// the fraction of the solar disc seen past the earth.
void radiation_acceleration(double cra, const double s[3], const double r[3], double acc[3]);

// Fraction (0..1) of the solar disc seen from r past the earth (conical
// shadow of a spherical earth of radius kOrbitRe), sun at s.
double sunlit_fraction(const double s[3], const double r[3]);

// True when the state lies above the earth's polar radius.
bool above_surface(const double y[6]);

// Atmospheric density (kg/m^3) at a height (km) above the ellipsoid: a static
// exponential model in bands from 0 to 1000 km.
double atmosphere_density(double height);

// Advances the state y at time t by h seconds (h of either sign): one
// Gragg-Bulirsch-Stoer step (modified midpoint with 2, 4, 6, 8, 10 substeps,
// extrapolated to order 10). Covers the model's sun and moon window first.
void integrate_step(ForceModel& model, double t, double y[6], double h);

// Derivatives at the last kMultistepOrder steps of a fixed-step
// propagation (ring buffer; value-initialised: empty).
constexpr int kMultistepOrder = 8;
struct MultistepHistory {
  double f[kMultistepOrder][6] = {};
  int count = 0;   // derivatives stored
  int newest = 0;  // index of the newest
};

// Advances the state y at time t by h seconds (the same h at every call
// on one history): Adams-Bashforth-Moulton of order 8 (predict, evaluate,
// correct, evaluate), started by Gragg-Bulirsch-Stoer steps while the history
// fills (multistep_step.cpp).
void multistep_step(ForceModel& model, MultistepHistory& history, double t, double y[6], double h);

// Advances the state y at time t by one propagator step (kOrbitStepSeconds)
// as kMultistepSubsteps steps of multistep_step on the history
// (advance_step.cpp).
constexpr int kMultistepSubsteps = 2;
void advance_step(ForceModel& model, MultistepHistory& history, double t, double y[6]);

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
