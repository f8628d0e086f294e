// navsim truth orbit: time scale, earth rotation, the earth's gravity field,
// the other forces and a fixed-step Runge-Kutta integration of the
// spacecraft's motion.
//
// Independent of the library's propagator, by its own code throughout:
//   field: EGM2008 to degree and order kFieldDegree (the coefficients of the
//     model, which the library also compiles in), summed over fully
//     normalised associated Legendre functions of the geocentric latitude
//     (standard forward column recursion) and the gradient taken in
//     spherical coordinates (the library uses Cunningham's Cartesian
//     recursion); the latitude derivative has tan(latitude), harmless below
//     the 82 degrees a sun-synchronous orbit reaches;
//   sun and moon: point masses at ERFA's ephemerides, evaluated at every
//     force evaluation; radiation pressure with a cylindrical shadow;
//     drag in an exponential atmosphere of its own;
//   earth rotation: ERFA's IAU 2000B celestial-to-intermediate matrix, the
//     earth rotation angle of UT1 and polar motion (TruthEop);
//   integrator: classical fourth-order Runge-Kutta at 1 s steps (the step
//     error over a day is below a millimetre at 700 km).
//
// Times are seconds since 2000 January 1 12:00 UTC ("J2000 seconds"). The
// inertial frame is the GCRS.
#ifndef NAVSIM_TRUTH_ORBIT_H
#define NAVSIM_TRUTH_ORBIT_H

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/navsim/geometry.h"

namespace navsim {

// Earth model of the truth (km, km^3/s^2, rad/s).
inline constexpr double kGm = 398600.4415;           // EGM2008 gravitational constant
inline constexpr double kRe = 6378.1363;             // EGM2008 reference radius
inline constexpr double kEarthRate = 7.2921158553e-5;  // sidereal rotation rate
inline constexpr int kFieldDegree = 40;              // degree and order of the truth's field
// The spacecraft's surface forces: Cd A / m and Cr A / m, m^2/kg (a 1700 kg
// spacecraft of 8 m^2 mean cross-section, Cd = 2.2, Cr = 1.3 on 15 m^2 with
// its solar array).
inline constexpr double kDragArea = 0.010;
inline constexpr double kRadiationArea = 0.0115;

// Earth orientation of the truth: UT1 - UTC (s) and the pole (arcseconds).
// The library is told none today (its rotation takes UT1 = UTC and no polar
// motion), so the default passes use none; a pass with earth-orientation
// values sets them here and hands the same values to the library.
struct TruthEop {
  double dut1 = 0.0;
  double xp = 0.0, yp = 0.0;
};
inline constexpr TruthEop kTruthEop{};

inline constexpr double kSecondsPerDay = 86400.0;

// Calendar date and time of day of a J2000 time.
struct CivilTime {
  int32_t year = 0, month = 0, day = 0;  // day of month
  int32_t yday = 0;                      // day of year
  double seconds = 0.0;                  // seconds of day
};
CivilTime civil_time(double t);
// J2000 seconds of 00:00 UTC of a calendar date.
double j2000_seconds(int32_t year, int32_t month, int32_t day);

// Greenwich mean sidereal angle (radians, [0, 2 pi)) at a J2000 time: the
// IAU 1982 expression of mean sidereal time.
double gmst(double t);

using State = std::array<double, 6>;  // position km, velocity km/s

// Inertial state of osculating Kepler elements (a km, e, i, raan, argp,
// true anomaly, degrees), two-body motion with kGm.
State kepler_state(double a, double e, double i, double raan, double argp, double nu);

// Inertial (GCRS) state to earth-fixed (ITRS) position and velocity
// (velocity relative to the rotating earth) at J2000 time t, and back.
void to_earth_fixed(double t, const State& s, Vec& p, Vec& v);
State to_inertial(double t, const Vec& p, const Vec& v);

// The GCRS-to-ITRS matrix at J2000 time t (kTruthEop).
Mat celestial_to_terrestrial(double t);

// Acceleration (km/s^2) of the truth's field (degree and order kFieldDegree)
// at an earth-fixed position, earth-fixed components.
Vec field_acceleration(const Vec& r);
// Its potential (km^2/s^2, GM/r included).
double field_potential(const Vec& r);

// Time derivative of the inertial state at J2000 time t: the field, sun and
// moon, radiation pressure and drag.
State truth_derivative(double t, const State& s);

// The integrated orbit over [begin, end] (J2000 seconds), from a state at
// time t0 inside that span, stored at kStep-second nodes; states between
// the nodes come from one Runge-Kutta step of the remaining length.
class TruthOrbit {
 public:
  static constexpr double kStep = 1.0;  // s
  TruthOrbit(const State& s0, double t0, double begin, double end);
  State inertial(double t) const;
  void earth_fixed(double t, Vec& p, Vec& v) const;
  double begin() const { return begin_; }
  double end() const { return begin_ + kStep * static_cast<double>(nodes_.size() - 1); }
  class Forces;  // the time-dependent parts of the forces over the span

 private:
  double begin_ = 0.0;
  std::shared_ptr<const Forces> forces_;
  std::vector<State> nodes_;
};

}  // namespace navsim

#endif  // NAVSIM_TRUTH_ORBIT_H
