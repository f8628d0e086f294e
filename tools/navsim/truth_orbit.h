// navsim truth orbit: time scale, earth rotation, the zonal geopotential
// and a fixed-step Runge-Kutta integration of the spacecraft's motion.
//
// Independent of the library's propagator: its own force model (EGM96
// gravitational constant and zonal harmonics J2..J6), its own integrator
// (classical fourth-order Runge-Kutta at 1 s steps; the step error over a
// day is below a millimetre at 700 km) and its own sidereal angle.
//
// Times are seconds since 2000 January 1 12:00 UTC ("J2000 seconds"), UT1
// taken as UTC. The inertial frame is the equator-of-date frame that turns
// into the earth-fixed frame by the Greenwich mean sidereal angle (the
// precession and nutation of the equator are neglected over a pass).
#ifndef NAVSIM_TRUTH_ORBIT_H
#define NAVSIM_TRUTH_ORBIT_H

#include <array>
#include <cstdint>
#include <vector>

#include "tools/navsim/geometry.h"

namespace navsim {

// Earth model of the truth (km, km^3/s^2, rad/s).
inline constexpr double kGm = 398600.4418;           // EGM96 gravitational constant
inline constexpr double kRe = 6378.137;              // reference radius of the harmonics
inline constexpr double kEarthRate = 7.2921158553e-5;  // sidereal rotation rate
inline constexpr int kZonalDegree = 6;
// Unnormalised zonal coefficients J2..J6 (EGM96), index n.
inline constexpr std::array<double, kZonalDegree + 1> kJ = {0.0, 0.0, 1.08262668355e-3, -2.53265648533e-6,
                                                             -1.61962159137e-6, -2.27296082869e-7, 5.40681239107e-7};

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

// Inertial state to earth-fixed position and velocity (velocity relative to
// the rotating earth) at J2000 time t, and back.
void to_earth_fixed(double t, const State& s, Vec& p, Vec& v);
State to_inertial(double t, const Vec& p, const Vec& v);

// Acceleration (km/s^2) of the zonal field at an inertial position.
Vec zonal_acceleration(const Vec& r);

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

 private:
  double begin_ = 0.0;
  std::vector<State> nodes_;
};

}  // namespace navsim

#endif  // NAVSIM_TRUTH_ORBIT_H
