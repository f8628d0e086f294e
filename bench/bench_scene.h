// Full scenes for the benchmarks and the bit-identity guard: an orbit table
// from a circular orbit and the frames of a LAC or GAC scene at full
// capacity, with valid time tags, a tilt change and the spacecraft's own
// attitude, so that every stage of the scene driver does its full work.
//
// Orbit: circular, radius 7083 km (about 705 km up), inclination 98.2 deg,
// two-body, turned into the earth-fixed frame by the earth's rotation from
// 00:00 of the reference day (2021 day 100). Table entries one minute apart.
// Frames: tags from 12:00:00 of that day, 1/6 s apart (LAC, 1 line each) or
// 10/3 s apart (GAC, 5 lines each); minor-frame number cycling 0, 1, 2, so
// that every third frame carries attitude. Yaw, roll and pitch are slow
// sinusoids of a few tenths of a degree. Tilt: state 0 (0 deg) for the
// first 45% of the scene, then moving for 12 s (readings swept linearly),
// then state 1 (+19.91 deg with the readings of docs/mounting.md).
#ifndef SCANNAV_BENCH_SCENE_H
#define SCANNAV_BENCH_SCENE_H

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <cstdlib>
#include <string>

#include "../tests/records/frame_builder.h"
#include "driver/driver.h"
#include "message.h"
#include "scannav/records.h"

namespace scannav::bench {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kMu = 398600.4418;        // km^3/s^2
constexpr double kEarthRate = 7.29211585e-5;  // rad/s
constexpr int kYear = 2021, kDay = 100;
constexpr double kSceneStart = 43200.0;    // tag of frame 1, s of the day

struct CircularOrbit {
  double a = 7083.0;        // km
  double incl = 98.2;       // deg
  double raan = 30.0;       // deg
  double t_node = 44000.0;  // descending node, s of the day

  // Earth-fixed position (km) and velocity (km/s) at t s of the day.
  void state(double t, double r[3], double v[3]) const {
    const double n = std::sqrt(kMu / (a * a * a));
    const double u = kPi + n * (t - t_node);
    const double ci = std::cos(incl * kDeg), si = std::sin(incl * kDeg);
    const double cO = std::cos(raan * kDeg), sO = std::sin(raan * kDeg);
    const double cu = std::cos(u), su = std::sin(u);
    const double ri[3] = {a * (cu * cO - su * ci * sO), a * (cu * sO + su * ci * cO), a * su * si};
    const double an = a * n;
    const double vi[3] = {an * (-su * cO - cu * ci * sO), an * (-su * sO + cu * ci * cO), an * cu * si};
    const double th = kEarthRate * t, c = std::cos(th), s = std::sin(th);
    r[0] = c * ri[0] + s * ri[1];
    r[1] = -s * ri[0] + c * ri[1];
    r[2] = ri[2];
    v[0] = c * vi[0] + s * vi[1] + kEarthRate * r[1];
    v[1] = -s * vi[0] + c * vi[1] - kEarthRate * r[0];
    v[2] = vi[2];
  }
};

// Orbit table over [t_first, t_last] s of the reference day, one-minute steps.
inline std::unique_ptr<orbit_table> make_table(const CircularOrbit& o, double t_first, double t_last) {
  auto table = std::make_unique<orbit_table>();
  std::memset(table.get(), 0, sizeof(orbit_table));
  int n = 0;
  for (double t = t_first; t <= t_last + 1e-9 && n < SCANNAV_ORBIT_ENTRIES; t += 60.0, ++n) {
    table->orbtime[n] = t;
    o.state(t, table->orbpos[n], table->orbvel[n]);
  }
  table->nvec = n;
  table->orbyear = kYear;
  table->orbday = kDay;
  return table;
}

struct FullScene {
  bool gac = false;
  // Faults at fixed frame intervals, for the regression guard: unusable
  // frames, attitude spikes, bad time tags, unusable tilt bits, host flags.
  bool rough = false;

  int nper() const { return gac ? SCANNAV_GAC_LINES_PER_FRAME : 1; }
  int nframes() const { return SCANNAV_MAX_LINES / nper(); }
  double frame_spacing() const { return gac ? 10.0 / 3.0 : 1.0 / 6.0; }  // s
  double duration() const { return nframes() * frame_spacing(); }        // s
  // Seconds of the day of slot j (1-based) of frame i (1-based).
  double slot_time(int i, int j) const { return kSceneStart + (i - 1) * frame_spacing() + (j - 1) * (4.0 / 6.0); }

  // Table covering the scene with ten minutes to spare on either side.
  std::unique_ptr<orbit_table> table() const {
    return make_table(CircularOrbit{}, kSceneStart - 600.0, kSceneStart + duration() + 600.0);
  }

  // Tilt readings (a = tilt_tlm(2, j), b = tilt_tlm(1, j)) and bits at t.
  void tilt(double t, float& a, float& b, int bits[3]) const {
    const double start = kSceneStart + 0.45 * duration(), sweep = 12.0;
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

  // Yaw, roll, pitch (degrees) at t s of the day.
  static void attitude(double t, float att[3]) {
    const double w = 2.0 * kPi / 6000.0;  // rad/s
    att[0] = static_cast<float>(0.4 * std::cos(w * t));
    att[1] = static_cast<float>(-0.3 + 0.2 * std::sin(w * t));
    att[2] = static_cast<float>(0.2 + 0.1 * std::sin(0.5 * w * t));
  }

  static void add_faults(int i, nav_frame& fr) {
    if (i % 97 == 0) test::put_i32(fr, NAV_FRAME_FRMFL, 1);
    if (i % 211 == 0) test::put_r4(fr, NAV_FRAME_ACS_ATT(2), 4.5f);
    if (i % 503 == 0) test::put_i32(fr, NAV_FRAME_TAG_MSEC, -5);
    for (int j = 1; j <= 5 && i % 389 == 0; ++j) {
      test::put_i8(fr, NAV_FRAME_TILT_BITS(1, j), 0);  // code 1: no state
      test::put_i8(fr, NAV_FRAME_TILT_BITS(2, j), 0);
    }
    if (i % 1009 == 0) test::put_i32(fr, NAV_FRAME_NAV_FLAGS(8), 1);
    if (i == 1500) test::put_i32(fr, NAV_FRAME_NAV_FLAGS(1), 1);
  }

  std::vector<nav_frame> frames() const {
    std::vector<nav_frame> f(static_cast<std::size_t>(nframes()));
    for (int i = 1; i <= nframes(); ++i) {
      nav_frame& fr = f[static_cast<std::size_t>(i - 1)];
      std::memset(fr.raw, 0, sizeof fr.raw);
      const double t = slot_time(i, 1);
      test::put_i16(fr, NAV_FRAME_MFRAME_WORD, static_cast<int16_t>(((i - 1) % 3) * 128));
      test::put_i16(fr, NAV_FRAME_DTYPE, gac ? SCANNAV_DTYPE_GAC : 0);
      test::put_i16(fr, NAV_FRAME_TAG_YEAR, kYear);
      test::put_i16(fr, NAV_FRAME_TAG_DAY, kDay);
      test::put_i32(fr, NAV_FRAME_TAG_MSEC, static_cast<int32_t>(std::lround(t * 1000.0)));
      float att[3];
      attitude(t, att);
      for (int c = 1; c <= 3; ++c) test::put_r4(fr, NAV_FRAME_ACS_ATT(c), att[c - 1]);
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

// navctl and navqc from navctl.dat and navqc.dat of data_dir (NAVCTL and
// NAVQC are set to it); attsrc as given. False when a file did not read.
inline bool load_parameters(const std::string& data_dir, int attsrc, navctl& ctl, navqc& qc) {
  ::setenv("NAVCTL", data_dir.c_str(), 1);
  ::setenv("NAVQC", data_dir.c_str(), 1);
  int s1 = 1, s2 = 1;
  readctl(ctl, s1);
  readqc(qc, s2);
  ctl.attsrc = attsrc;
  return s1 == 0 && s2 == 0;
}

}  // namespace scannav::bench

#endif  // SCANNAV_BENCH_SCENE_H
