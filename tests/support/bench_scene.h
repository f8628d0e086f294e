// Full scenes for the benchmarks and the bit-identity guard: the orbit table
// of a circular orbit and the frames of a LAC or GAC scene at full capacity
// (16000 lines), with valid time tags, a tilt change, the spacecraft's own
// attitude and sun-sensor and horizon-scanner readings of the true attitude,
// so that every stage of the scene driver, on either attitude path, does its
// full work. Built on the orbit, frames and sun of the scene-driver tests
// (tests/support/scene_builder.h); the mounting is that of data/navctl.dat
// (docs/mounting.md).
//
// Orbit: circular, 705 km up, inclination 98.2 deg, descending node at
// 10:30 local solar time in the middle of the LAC scene (day side), 2021
// day 100. Frames: tags from 12:00:00 of that day, 1/6 s apart (LAC) or
// 10/3 s apart (GAC, 5 lines each); minor-frame number cycling 0, 1, 2 and
// frames of minor frame 1 carrying attitude and sensor samples (sample
// times = tag), taken at the frame's first line (tag + 1 s). Truth attitude:
// slow sinusoids of a few tenths of a degree. Tilt: state 0 (0 deg) for the
// first 45% of the scene, moving for 12 s (readings swept linearly), then
// state 1 (+19.91 deg).
// Sensors: navsim's models (tools/navsim/sensors.h), without noise: sun
// sensors valid within tangents of +-1.5 and when the earth does not hide
// the sun; horizon scanners crossing the seasonal horizon ellipsoid, width
// and phase the chord and its centre, degrees.
#ifndef SCANNAV_BENCH_SCENE_H
#define SCANNAV_BENCH_SCENE_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/paths.h"
#include "src/driver/driver.h"
#include "scannav/records.h"
#include "tests/support/scene_builder.h"
#include "tools/navsim/sensors.h"

namespace scannav::bench {

using test::Mat;
using test::Vec;

constexpr double kSceneStart = 43200.0;  // tag of frame 1, s of the day
constexpr double kLineDelay = 1.0;       // first line of a frame: tag + 1 s
constexpr double kSunReadingLimit = 1.5; // tangent limit of a sun sensor
constexpr double kHorizonFlattening = 1.0 / 185.0;

inline Vec rows_times(const Mat& m, const Vec& v) { return {test::dot(m[0], v), test::dot(m[1], v), test::dot(m[2], v)}; }

// Column j (0-based) of the k-th 3 x 3 column-major matrix of a float array.
inline Vec column(const float* m, int k, int j) {
  const float* c = m + 9 * k + 3 * j;
  return {c[0], c[1], c[2]};
}

struct FullScene {
  bool gac = false;
  // Faults at fixed frame intervals, for the regression guard: unusable
  // frames, attitude and sun spikes, bad time tags and earth widths,
  // unusable tilt bits, host flags.
  bool rough = false;

  int nper() const { return gac ? SCANNAV_GAC_LINES_PER_FRAME : 1; }
  int nframes() const { return SCANNAV_MAX_LINES / nper(); }
  double frame_spacing() const { return gac ? 10.0 / 3.0 : 1.0 / 6.0; }  // s
  int32_t tag_msec(int i) const { return static_cast<int32_t>(std::lround((kSceneStart + (i - 1) * frame_spacing()) * 1000.0)); }
  // Seconds of the day of slot j (1-based) of frame i (1-based).
  double slot_time(int i, int j) const { return tag_msec(i) / 1000.0 + kLineDelay + (j - 1) * (4.0 / 6.0); }

  // The orbit: descending node at 10:30 local solar time, in the middle of
  // the LAC scene. TruthOrbit's inertial frame is the earth-fixed frame of
  // 00:00; the node's right ascension in it is the sun's less 22.5 degrees.
  static test::TruthOrbit orbit() {
    test::TruthOrbit o;
    o.a = 6378.137 + 705.0;
    o.t_node = kSceneStart + 0.5 * SCANNAV_MAX_LINES / 6.0;
    const Vec s = test::almanac_sun(o.t_node);
    const double th = test::kEarthRate * o.t_node, c = std::cos(th), sn = std::sin(th);
    const double alpha = std::atan2(sn * s[0] + c * s[1], c * s[0] - sn * s[1]) / test::kDeg;
    o.raan = alpha - 22.5 - 180.0;  // the descending node lies at raan + 180
    return o;
  }

  // Table covering the scene with ten minutes to spare on either side.
  std::unique_ptr<orbit_table> table() const {
    return test::make_table(orbit(), kSceneStart - 600.0, slot_time(nframes(), nper()) + 600.0);
  }

  // Tilt readings (a = tilt_tlm(2, j), b = tilt_tlm(1, j)) and bits at t.
  void tilt(double t, float& a, float& b, int bits[3]) const {
    const double start = kSceneStart + 0.45 * nframes() * frame_spacing(), sweep = 12.0;
    const double x = (t - start) / sweep;
    if (x < 0.0) {
      a = 83.0f, b = 63.5f;  // state 0, code 3
      bits[0] = 0, bits[1] = 1, bits[2] = 1;
    } else if (x > 1.0) {
      a = 224.5f, b = 54.5f;  // state 1, code 6
      bits[0] = 1, bits[1] = 1, bits[2] = 0;
    } else {
      a = static_cast<float>(83.0 + x * (224.5 - 83.0));  // moving, code 7
      b = static_cast<float>(63.5 + x * (54.5 - 63.5));
      bits[0] = bits[1] = bits[2] = 1;
    }
  }

  // True yaw, roll, pitch (degrees) at t s of the day.
  static Vec attitude(double t) {
    const double w = 2.0 * test::kPi / 6000.0;  // rad/s
    return {0.4 * std::cos(w * t), -0.3 + 0.2 * std::sin(w * t), 0.2 + 0.1 * std::sin(0.5 * w * t)};
  }

  // Sun-sensor and horizon-scanner samples of frame fr at t s of the day,
  // from navsim's sensor models (tools/navsim/sensors.h). The sun is seen
  // when a spherical earth of the horizon's radius does not hide it.
  static void sensors(const navctl& ctl, double t, nav_frame& fr) {
    Vec r, v;
    orbit().state(t, r, v);
    const Mat body = test::mul(test::attitude_matrix(attitude(t)), test::orbital_frame(r, v));
    const Vec nadir = rows_times(body, test::scale(test::unit(r), -1.0));
    const double lat = std::asin(r[2] / test::norm(r));
    const double radius = test::kRe * (1.0 - kHorizonFlattening * std::sin(lat) * std::sin(lat));
    const double cos_rho = std::cos(std::asin(radius / test::norm(r)));  // earth's angular radius
    const Vec sun_fixed = test::almanac_sun(t);
    const Vec sun = rows_times(body, sun_fixed);
    const bool sun_seen = test::dot(sun, nadir) < cos_rho;
    for (int k = 1; k <= 3; ++k) {
      float r1 = 0.0f, r2 = 0.0f;
      const bool valid = sun_seen && navsim::sun_readings(ctl, k, sun, 0.0, 0.0, kSunReadingLimit, r1, r2);
      test::put_i8(fr, NAV_FRAME_SUN_STAT(k), static_cast<int8_t>(valid ? 3 : 0));
      test::put_r4(fr, NAV_FRAME_SUN_ANG(1, k), valid ? r1 : 0.0f);
      test::put_r4(fr, NAV_FRAME_SUN_ANG(2, k), valid ? r2 : 0.0f);
    }
    for (int k = 1; k <= 2; ++k) {
      navsim::HorizonReading h;
      double width = 0.0, phase = 0.0;
      if (navsim::horizon_crossings(ctl, k, r, body, sun_fixed[2], test::kRe, h)) {
        width = h.leave - h.enter;
        phase = 0.5 * (h.enter + h.leave);
      }
      test::put_r4(fr, NAV_FRAME_EARTH_PW(1, k), static_cast<float>(phase));
      test::put_r4(fr, NAV_FRAME_EARTH_PW(2, k), static_cast<float>(width));
    }
  }

  static void add_faults(int i, nav_frame& fr) {
    if (i % 97 == 0) test::put_i32(fr, NAV_FRAME_FRMFL, 1);
    if (i % 211 == 0) test::put_r4(fr, NAV_FRAME_ACS_ATT(2), 4.5f);
    if (i % 157 == 0) test::put_r4(fr, NAV_FRAME_SUN_ANG(1, 2), 3.0f);
    if (i % 163 == 0) test::put_r4(fr, NAV_FRAME_EARTH_PW(2, 1), 999.0f);
    if (i % 503 == 0) test::put_i32(fr, NAV_FRAME_TAG_MSEC, -5);
    for (int j = 1; j <= 5 && i % 389 == 0; ++j) {
      test::put_i8(fr, NAV_FRAME_TILT_BITS(1, j), 0);  // code 1: no state
      test::put_i8(fr, NAV_FRAME_TILT_BITS(2, j), 0);
    }
    if (i % 1009 == 0) test::put_i32(fr, NAV_FRAME_NAV_FLAGS(8), 1);
    if (i == 1500) test::put_i32(fr, NAV_FRAME_NAV_FLAGS(1), 1);
  }

  // The frames, with sensor samples for the mounting of ctl.
  std::vector<nav_frame> frames(const navctl& ctl) const {
    std::vector<nav_frame> f(static_cast<std::size_t>(nframes()));
    for (int i = 1; i <= nframes(); ++i) {
      nav_frame& fr = f[static_cast<std::size_t>(i - 1)];
      std::memset(fr.raw, 0, sizeof fr.raw);
      const int mf = (i - 1) % 3;
      const double t = slot_time(i, 1);
      test::put_i16(fr, NAV_FRAME_MFRAME_WORD, static_cast<int16_t>(mf * 128));
      test::put_i16(fr, NAV_FRAME_DTYPE, gac ? SCANNAV_DTYPE_GAC : 0);
      test::put_i16(fr, NAV_FRAME_TAG_YEAR, test::kYear);
      test::put_i16(fr, NAV_FRAME_TAG_DAY, test::kDay);
      test::put_i32(fr, NAV_FRAME_TAG_MSEC, tag_msec(i));
      const Vec att = attitude(t);
      for (int c = 1; c <= 3; ++c) test::put_r4(fr, NAV_FRAME_ACS_ATT(c), static_cast<float>(att[c - 1]));
      if (mf == 1) sensors(ctl, t, fr);
      for (int k = 1; k <= 5; ++k) test::put_i32_be(fr, NAV_FRAME_SENS_MSEC(k), tag_msec(i));
      for (int j = 1; j <= 5; ++j) {
        float a, b;
        int bits[3];
        tilt(slot_time(i, j), a, b, bits);
        test::put_r4(fr, NAV_FRAME_TILT_TLM(1, j), b);
        test::put_r4(fr, NAV_FRAME_TILT_TLM(2, j), a);
        for (int k = 1; k <= 3; ++k) test::put_i8(fr, NAV_FRAME_TILT_BITS(k, j), static_cast<int8_t>(bits[k - 1]));
      }
      if (rough) add_faults(i, fr);
    }
    return f;
  }
};

// navctl and navqc from navctl.dat and navqc.dat of data_dir (the
// environment variables NAVCTL and NAVQC are set to it too, so that a
// navigator made afterwards finds hs_cal.dat there); attsrc as given.
// False when a file did not read.
inline bool load_parameters(const std::string& data_dir, int attsrc, navctl& ctl, navqc& qc) {
  ::setenv("NAVCTL", data_dir.c_str(), 1);
  ::setenv("NAVQC", data_dir.c_str(), 1);
  const Directories dirs{data_dir, data_dir, "", "", ""};
  const ScopedDirectories files(dirs);
  int s1 = 1, s2 = 1;
  readctl(ctl, s1);
  readqc(qc, s2);
  ctl.attsrc = attsrc;
  return s1 == 0 && s2 == 0;
}

}  // namespace scannav::bench

#endif  // SCANNAV_BENCH_SCENE_H
