// Test helper: a truth orbit and the frames of a pass made from it.
//
// The truth is integrated here, independently of the library's propagator:
// two-body plus J2 gravity (the same published constants), fourth-order
// Runge-Kutta with 5 s steps in the inertial frame of the orbit layer (its
// error stays below a few cm over a few hours). Earth-fixed states come
// from the rigorous rotation of the true equator of date into the ITRS
// (tests/support/rigorous_earth.h: IAU 2006/2000A, UT1 = UTC, no pole).
#ifndef SCANNAV_TEST_ORBIT_TRUTH_H
#define SCANNAV_TEST_ORBIT_TRUTH_H

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "companion/companion.h"
#include "tests/support/frame_builder.h"
#include "tests/support/rigorous_earth.h"
#include "scannav/records.h"

namespace scannav::test {

using State = std::array<double, 6>;  // km, km/s

constexpr double kTruthGe = 398600.5;                 // km^3/s^2
constexpr double kTruthJ2 = 0.0010826269863173366;
constexpr double kTruthRe = 6378.137;                 // km
constexpr double kTruthOmega = 7.29211585e-5;         // rad/s
constexpr double kTruthStep = 5.0;                    // s

inline State derivative(const State& s) {
  const double x = s[0], y = s[1], z = s[2];
  const double r2 = x * x + y * y + z * z;
  const double r = std::sqrt(r2);
  const double k = kTruthGe / (r2 * r);
  const double j = 1.5 * kTruthJ2 * kTruthRe * kTruthRe / r2;
  const double zz = 5.0 * z * z / r2;
  return {s[3], s[4], s[5], -k * x * (1.0 + j * (1.0 - zz)), -k * y * (1.0 + j * (1.0 - zz)),
          -k * z * (1.0 + j * (3.0 - zz))};
}

inline State rk4(const State& s, double h) {
  const auto add = [](const State& a, const State& b, double f) {
    State c;
    for (int i = 0; i < 6; ++i) c[i] = a[i] + f * b[i];
    return c;
  };
  const State k1 = derivative(s);
  const State k2 = derivative(add(s, k1, h / 2));
  const State k3 = derivative(add(s, k2, h / 2));
  const State k4 = derivative(add(s, k3, h));
  State out;
  for (int i = 0; i < 6; ++i) out[i] = s[i] + h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
  return out;
}

// The truth orbit: an inertial state at t0 (s from 00:00 of (year, day)),
// integrated forward on a fixed 5 s grid from t0.
class Truth {
 public:
  Truth(int32_t year, int32_t day, double t0, const State& s0) : year_(year), day_(day), t0_(t0), s0_(s0) {}

  // Inertial state at t >= t0: the grid point at or before t, then one
  // partial step.
  State inertial(double t) {
    const long k = static_cast<long>(std::floor((t - t0_) / kTruthStep));
    if (k < grid_k_) {
      grid_k_ = 0;
      grid_ = s0_;
    }
    for (; grid_k_ < k; ++grid_k_) grid_ = rk4(grid_, kTruthStep);
    const double h = t - (t0_ + kTruthStep * static_cast<double>(k));
    return h > 0.0 ? rk4(grid_, h) : grid_;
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
  int32_t year_, day_;
  double t0_;
  State s0_;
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
