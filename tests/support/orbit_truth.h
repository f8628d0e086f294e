// The orbit truth of the tests (navsim's truth orbit, with a force model of
// its own, is the independent one): a classical fourth-order Runge-Kutta
// integrator of a force model of the library (the propagator's own, field
// 21 x 21, sun, moon and radiation pressure, which the propagation tests
// and the end-to-end tests check independently; so the orbit
// determination's logic is tested on an orbit its model follows exactly);
// the two-body state of classical osculating elements; the earth-fixed
// rotation written out from its definition; and the frames of a pass made
// from a truth orbit.
//
// The truth runs on 5 s steps in the inertial frame of the orbit layer
// (its error stays below a few cm over a few hours). Its earth-fixed states
// come from the rigorous rotation of the true equator of date into the ITRS
// (tests/support/rigorous_earth.h: IAU 2006/2000A, UT1 = UTC, no pole);
// truth_earth_fixed, for the checks of the propagation, is the library's
// own conversion.
#ifndef SCANNAV_TEST_ORBIT_TRUTH_H
#define SCANNAV_TEST_ORBIT_TRUTH_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "companion/companion.h"
#include "companion/earth_orientation.h"
#include "companion/orbit_model.h"
#include "tests/support/frame_builder.h"
#include "tests/support/rigorous_earth.h"
#include "scannav/records.h"

namespace scannav::test {

using State = std::array<double, 6>;  // km, km/s

constexpr double kTruthGe = 398600.5;                 // km^3/s^2, of the mean-element definition
constexpr double kTruthJ2 = 0.0010826269863173366;    // J2 of the mean-element definition
constexpr double kTruthOmega = 7.29211585e-5;         // rad/s
constexpr double kTruthStep = 5.0;                    // s

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// One classical Runge-Kutta step of h seconds from time t (s from the
// model's origin) of the library's force model m, and equal steps of at
// most h over span seconds.
inline void rk4_step(ForceModel& m, double t, double y[6], double h) {
  double k1[6], k2[6], k3[6], k4[6], s[6];
  cover_bodies(m, t, t + h);
  orbit_derivative(m, t, y, k1);
  for (int c = 0; c < 6; ++c) s[c] = y[c] + 0.5 * h * k1[c];
  orbit_derivative(m, t + 0.5 * h, s, k2);
  for (int c = 0; c < 6; ++c) s[c] = y[c] + 0.5 * h * k2[c];
  orbit_derivative(m, t + 0.5 * h, s, k3);
  for (int c = 0; c < 6; ++c) s[c] = y[c] + h * k3[c];
  orbit_derivative(m, t + h, s, k4);
  for (int c = 0; c < 6; ++c) y[c] += h / 6.0 * (k1[c] + 2.0 * k2[c] + 2.0 * k3[c] + k4[c]);
}
inline void rk4_propagate(ForceModel& m, double t, double y[6], double span, double h) {
  const int n = static_cast<int>(std::ceil(std::fabs(span) / h - 1e-9));
  for (int k = 0; k < n; ++k) rk4_step(m, t + k * (span / n), y, span / n);
}

// The earth orientation of the truth's force model.
inline const EarthOrientation kTruthEarthOrientation{};

// Two-body inertial state of classical osculating elements (a km, e, i,
// raan, argp, M degrees), through Kepler's equation in the eccentric anomaly.
inline void kepler_state(const double el[6], double mu, double y[6]) {
  const double a = el[0], e = el[1], i = el[2] * kDeg, o = el[3] * kDeg, w = el[4] * kDeg, m = el[5] * kDeg;
  double ea = m;
  for (int k = 0; k < 60; ++k) ea -= (ea - e * std::sin(ea) - m) / (1.0 - e * std::cos(ea));
  const double b = a * std::sqrt(1.0 - e * e);
  const double px = a * (std::cos(ea) - e), py = b * std::sin(ea);
  const double rate = std::sqrt(mu / (a * a * a)) / (1.0 - e * std::cos(ea));
  const double vx = -a * std::sin(ea) * rate, vy = b * std::cos(ea) * rate;
  const double p[3] = {std::cos(w) * std::cos(o) - std::sin(w) * std::sin(o) * std::cos(i),
                       std::cos(w) * std::sin(o) + std::sin(w) * std::cos(o) * std::cos(i), std::sin(w) * std::sin(i)};
  const double q[3] = {-std::sin(w) * std::cos(o) - std::cos(w) * std::sin(o) * std::cos(i),
                       -std::sin(w) * std::sin(o) + std::cos(w) * std::cos(o) * std::cos(i), std::cos(w) * std::sin(i)};
  for (int c = 0; c < 3; ++c) {
    y[c] = px * p[c] + py * q[c];
    y[c + 3] = vx * p[c] + vy * q[c];
  }
}

// Earth-fixed state of an inertial one at seconds from 00:00 of (year, day),
// by the library's own conversion (earth_rotation_at without data): the
// tests that use it check the propagation, not the frame, which
// earth_rotation_test checks against a rigorous reduction.
inline void truth_earth_fixed(int32_t year, int32_t day, double seconds, const double in[6], double out[6]) {
  inertial_to_earth_fixed(earth_rotation_at(EarthOrientation{}, year, day, seconds), in, out);
}

inline double distance3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The truth orbit: an inertial state at t0 (s from 00:00 of (year, day)),
// integrated forward on a fixed 5 s grid from t0.
class Truth {
 public:
  Truth(int32_t year, int32_t day, double t0, const State& s0)
      : year_(year), day_(day), t0_(t0), s0_(s0),
        model_(full_force_model(kTruthEarthOrientation, year, day, 21, 21, 0.0)) {}

  // Inertial state at t >= t0: the grid point at or before t, then one
  // partial step.
  State inertial(double t) {
    const long k = static_cast<long>(std::floor((t - t0_) / kTruthStep));
    if (k < grid_k_) {
      grid_k_ = 0;
      grid_ = s0_;
    }
    for (; grid_k_ < k; ++grid_k_) step(grid_, t0_ + kTruthStep * static_cast<double>(grid_k_), kTruthStep);
    const double h = t - (t0_ + kTruthStep * static_cast<double>(k));
    State out = grid_;
    if (h > 0.0) step(out, t0_ + kTruthStep * static_cast<double>(k), h);
    return out;
  }

  // Earth-fixed state at t.
  State earth_fixed(double t) {
    const State s = inertial(t);
    State e;
    rigorous_tod_state_to_itrs(rigorous_time(year_, day_, t, 0.0), 0.0, 0.0, s.data(), e.data());
    return e;
  }

  int32_t year() const { return year_; }
  int32_t day() const { return day_; }

 private:
  void step(State& s, double t, double h) { rk4_step(model_, t, s.data(), h); }

  int32_t year_, day_;
  double t0_;
  State s0_;
  ForceModel model_;
  long grid_k_ = 0;
  State grid_ = s0_;
};

// A circular-speed state at the ascending node of an orbit of radius a (km),
// inclination i and node raan (degrees).
inline State node_state(double a, double i_deg, double raan_deg) {
  const double i = i_deg * M_PI / 180.0, o = raan_deg * M_PI / 180.0;
  const double v = std::sqrt(kTruthGe / a);
  return {a * std::cos(o), a * std::sin(o), 0.0, -v * std::sin(o) * std::cos(i), v * std::cos(o) * std::cos(i),
          v * std::sin(i)};
}

// The frames of a pass on the truth's reference date: one frame every
// spacing seconds from start to end (tags), minor frames cycling 0, 1, 2,
// and on every minor frame 1 a GPS fix (8 satellites) 0.5 s before its tag,
// its position and velocity from the truth (plus Gaussian noise of sigma
// km per position component).
struct PassPlan {
  double start = 5400.0, end = 5400.0 + 3600.0, spacing = 20.0;
  int16_t dtype = 0;  // 15 = GAC
  double noise = 0.0;
  unsigned seed = 1;
};

inline std::vector<nav_frame> pass_frames(Truth& truth, const PassPlan& p) {
  std::mt19937 rng(p.seed);
  std::normal_distribution<double> gauss(0.0, 1.0);
  int32_t gy = 0, gm = 0, gd = 0;
  julian_to_ymd(julian_day(truth.year(), 1, truth.day()), gy, gm, gd);
  std::vector<nav_frame> frames;
  const int n = static_cast<int>(std::floor((p.end - p.start) / p.spacing + 1e-9)) + 1;
  for (int k = 0; k < n; ++k) {
    nav_frame f;
    std::memset(&f, 0, sizeof f);
    const double tag = p.start + p.spacing * k;
    put_i16(f, NAV_FRAME_MFRAME_WORD, static_cast<int16_t>(128 * (k % 3)));
    put_i16(f, NAV_FRAME_DTYPE, p.dtype);
    put_i16(f, NAV_FRAME_TAG_YEAR, static_cast<int16_t>(truth.year()));
    put_i16(f, NAV_FRAME_TAG_DAY, static_cast<int16_t>(truth.day()));
    put_i32(f, NAV_FRAME_TAG_MSEC, static_cast<int32_t>(std::lround(tag * 1000.0)));
    if (k % 3 == 1) {
      const double t = tag - 0.5;
      const State e = truth.earth_fixed(t);
      for (int c = 1; c <= 3; ++c) {
        put_r4(f, NAV_FRAME_GPS_POS(c), static_cast<float>(e[c - 1] + p.noise * gauss(rng)));
        put_r4(f, NAV_FRAME_GPS_VEL(c), static_cast<float>(e[c + 2]));
      }
      const int whole = static_cast<int>(std::floor(t));
      put_r4(f, NAV_FRAME_GPS_FSEC, static_cast<float>(t - whole));
      put_i8(f, NAV_FRAME_GPS_NSV, 8);
      put_i16_be(f, NAV_FRAME_GPS_YEAR, static_cast<int16_t>(gy));
      put_i8(f, NAV_FRAME_GPS_MONTH, static_cast<int8_t>(gm));
      put_i8(f, NAV_FRAME_GPS_DAY, static_cast<int8_t>(gd));
      put_i8(f, NAV_FRAME_GPS_HOUR, static_cast<int8_t>(whole / 3600));
      put_i8(f, NAV_FRAME_GPS_MINUTE, static_cast<int8_t>(whole / 60 % 60));
      put_i8(f, NAV_FRAME_GPS_SECOND, static_cast<int8_t>(whole % 60));
    }
    frames.push_back(f);
  }
  return frames;
}

}  // namespace scannav::test

#endif  // SCANNAV_TEST_ORBIT_TRUTH_H
