// A simulated scene for the attitude stage: a circular orbit, a known
// attitude profile, and the telemetry that the sun sensors and horizon
// scanners would report for it, made by forward models independent of the
// library's preprocessing, horizon model and filter.
//
// Truth: body components = X(yaw) Y(roll) Z(pitch) . attxfm . earth-fixed
// components, with attxfm the orbital frame of each line (cmpaxm) and the
// angles of the profile, all in double.
// Sun sensors and horizon scanners: navsim's sensor models
// (tools/navsim/sensors.h), without noise: the tangents of the body sun
// vector in each sensor frame through the inverse calibration, and the
// crossings of the scanner cones with the seasonal horizon ellipsoid; width
// and phase are the difference and mean of the entry and exit angles.
#ifndef SCANNAV_TESTS_ATTITUDE_SCENE_H
#define SCANNAV_TESTS_ATTITUDE_SCENE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/paths.h"
#include "src/attitude/attitude_driver.h"
#include "tests/support/horizon_forward_model.h"
#include "companion/companion.h"
#include "src/orbit/orbit.h"
#include "tests/support/frame_builder.h"
#include "src/time/time.h"
#include "src/workspace.h"
#include "tools/navsim/sensors.h"

namespace scannav::test {

// No field-of-view limit on the sun sensors' readings.
inline constexpr double kNoFieldLimit = 1e30;

// The astronomical unit, km (IAU 2012 Resolution B2).
inline constexpr double kAuKm = 149597870.700;
// The speed of light, km/s.
inline constexpr double kLightSpeedKm = 299792.458;

// The orbital rate of the filter's process model, rad/s.
inline constexpr double kFilterOrbitalRate = 0.00106;

struct Attitude {
  double yaw, roll, pitch;  // degrees
};

// Yaw and roll of amplitude a (degrees) turning into each other at the
// filter's orbital rate (yaw = a cos(w t + phi), roll = a sin(w t + phi),
// phi in degrees), pitch = p0 + p1 t (degrees, degrees per second).
inline std::function<Attitude(double)> turning_profile(double a, double phi, double p0, double p1) {
  return [=](double t) {
    const double x = kFilterOrbitalRate * t + phi * kDegree;
    return Attitude{a * std::cos(x), a * std::sin(x), p0 + p1 * t};
  };
}

struct SceneSetup {
  int gaclac = 1;      // 1 GAC (5 lines a frame), else LAC
  int nframes = 100;
  std::function<Attitude(double)> truth = turning_profile(0.8, 30.0, 0.3, 2e-4);
  bool sun = true;     // sun sensors report
  bool earth = true;   // horizon scanners report
  int gap_first = 0;   // frames gap_first..gap_last: no sensor reports
  int gap_last = -1;
  bool board = false;  // the on-board attitude (the truth at each frame's first line) reported
  int32_t estimator = SCANNAV_ATTITUDE_DESCRIBED;  // the attitude stage's estimator
};

// A directory of its own for a test's files, made the working directory
// while it lives; it is the NAVCTL directory (of the environment, for
// navigators made afterwards, and of the calls on this thread to the
// routines below the navigator), and it holds an identity hs_cal.dat
// (541 points, 0 to 360 degrees, calibrated angle = raw angle).
class SceneDirectory {
 public:
  SceneDirectory() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("scannav_attitude_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::FILE* f = std::fopen("hs_cal.dat", "w");
    for (int j = 0; j < kCalPoints; ++j) {
      const double a = 360.0 * j / (kCalPoints - 1);
      std::fprintf(f, "%.6f %.6f %.6f %.6f %.6f\n", a, a, a, a, a);
    }
    std::fclose(f);
    ::setenv("NAVCTL", dir_.c_str(), 1);
    dirs_.navctl = dir_.string();
    scope_.emplace(dirs_);
  }
  ~SceneDirectory() {
    scope_.reset();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  SceneDirectory(const SceneDirectory&) = delete;
  SceneDirectory& operator=(const SceneDirectory&) = delete;

 private:
  std::filesystem::path dir_, old_;
  Directories dirs_;
  std::optional<ScopedDirectories> scope_;
};

class AttitudeScene {
 public:
  static constexpr double kAltitude = 705.0;  // km
  static constexpr double kMu = 398600.4418;  // km^3/s^2
  static constexpr double kConeHalfAngle = 45.0;  // degrees
  static constexpr double kConeAxisNadirAngle = 50.0;  // degrees

  explicit AttitudeScene(const SceneSetup& setup)
      : setup_(setup), ws_(std::make_unique<Workspace>()), c_(ws_->constants) {
    nper_ = setup.gaclac == 1 ? 5 : 1;
    nlines = setup.nframes * nper_;
    const size_t n = static_cast<size_t>(nlines > 0 ? nlines : 1);
    time.assign(n, 0.0);
    pos.assign(3 * n, 0.0f);
    vel.assign(3 * n, 0.0f);
    attxfm.assign(9 * n, 0.0f);
    blk.assign(n, navblk{});
    tiltpr.assign(n, -1.0f);
    tiltfl.assign(n, -1);
    sun_unit.assign(3 * n, 0.0f);
    sun_distance.assign(n, 0.0);
    set_parameters();
    if (nlines == 0) return;
    lay_out_lines();
    mount_sun_sensors();
    mount_scanner(ctl, 1, kConeAxisNadirAngle, 90.0);
    mount_scanner(ctl, 2, kConeAxisNadirAngle, -90.0);
    fill_telemetry();
  }

  // The line's true attitude.
  Attitude truth(int l) const { return setup_.truth(time[static_cast<size_t>(l - 1)]); }

  void run() {
    attcmp_pieces w{ws_->attitude,   ws_->sun_sensors, ws_->earth_sensors, ws_->tilt_fit,
                    ws_->smoothing,  ws_->attdet,      ws_->calcom,        ws_->constants,
                    ws_->earth,      &ws_->smoother,   setup_.estimator};
    attcmp(nlines, setup_.gaclac, ws_->telemetry, pos.data(), vel.data(), timref, time.data(), ctl, qc,
           attxfm.data(), blk.data(), tiltpr.data(), tiltfl.data(), w);
  }

  tlm& telemetry() { return ws_->telemetry; }
  const attcmp_storage& storage() const { return ws_->attitude; }
  const smoother_storage& smoother() const { return ws_->smoother; }
  const gconst& constants() const { return c_; }

  // True directions of line l in body components: the sun as the sensors
  // see it, from the spacecraft (the geocentric direction scaled by the
  // earth-sun distance, less the position: up to 0.0027 degrees of solar
  // parallax) and aberrated by the spacecraft's velocity relative to the
  // geocentre (to first order in v / c), and the geocentric nadir.
  Vec true_sun_body(int l) const {
    const size_t k = static_cast<size_t>(l - 1);
    const Vec p = line_pos(l);
    const Vec from_sc = unit(add(scale(sun_ef(l), sun_distance[k] * kAuKm), scale(p, -1.0)));
    const Vec v_geo = add(line_vel(l), crossv(Vec{0.0, 0.0, c_.earth_rate}, p));
    return mul(body(l), unit(add(from_sc, scale(v_geo, 1.0 / kLightSpeedKm))));
  }
  Vec true_nadir_body(int l) const {
    const Vec p = line_pos(l);
    return mul(body(l), scale(unit(p), -1.0));
  }

  // Unit sun vector of line l, earth-fixed.
  Vec sun_ef(int l) const {
    const size_t b = 3 * static_cast<size_t>(l - 1);
    return Vec{sun_unit[b], sun_unit[b + 1], sun_unit[b + 2]};
  }

  int nlines = 0;
  std::vector<double> time;
  double timref[3] = {2021.0, 172.0, 36000.5};
  std::vector<float> pos, vel, attxfm;
  std::vector<navblk> blk;
  std::vector<float> tiltpr;
  std::vector<int32_t> tiltfl;
  navctl ctl{};
  navqc qc{};

  // The pass's orbit table for the scene driver: the orbit at one-minute
  // steps from 5 minutes before the first line to 5 minutes after the last,
  // times in s of the reference day.
  std::unique_ptr<orbit_table> table() const {
    auto tb = std::make_unique<orbit_table>();
    std::memset(tb.get(), 0, sizeof(orbit_table));
    const double t_end = time[static_cast<size_t>(nlines - 1)] + 300.0;
    int n = 0;
    for (double t = -300.0; t <= t_end; t += 60.0, ++n) {
      Vec p, v;
      orbit_state(t, p, v);
      tb->orbtime[n] = timref[2] + t;
      for (int c = 0; c < 3; ++c) {
        tb->orbpos[n][c] = p[c];
        tb->orbvel[n][c] = v[c];
      }
    }
    tb->nvec = n;
    tb->orbyear = static_cast<int32_t>(timref[0]);
    tb->orbday = static_cast<int32_t>(timref[1]);
    return tb;
  }

  // The scene's frames for the scene driver. Frame i is tagged with the
  // time of its first line less 1 s (the driver's reference time is the
  // first tag plus 1 s), rounded to the millisecond; its minor-frame number
  // cycles 0, 1, 2 and frames of minor frame 1 carry the sensor samples of
  // the telemetry above, sampled at the tag (sample times = tag); every
  // slot with tilt telemetry reports tilt state 0 (code 3, readings of 0
  // degrees).
  std::vector<nav_frame> frames() const {
    const tlm& t = ws_->telemetry;
    std::vector<nav_frame> f(static_cast<size_t>(setup_.nframes));
    for (int i = 1; i <= setup_.nframes; ++i) {
      nav_frame& fr = f[static_cast<size_t>(i - 1)];
      std::memset(fr.raw, 0, sizeof fr.raw);
      const int mf = (i - 1) % 3;
      const double sec = timref[2] - 1.0 + time[static_cast<size_t>((i - 1) * nper_)];
      const auto msec = static_cast<int32_t>(std::lround(sec * 1000.0));
      put_i16(fr, NAV_FRAME_MFRAME_WORD, static_cast<int16_t>(mf * 128));
      put_i16(fr, NAV_FRAME_DTYPE, static_cast<int16_t>(setup_.gaclac == 1 ? SCANNAV_DTYPE_GAC : 0));
      put_i16(fr, NAV_FRAME_TAG_YEAR, static_cast<int16_t>(timref[0]));
      put_i16(fr, NAV_FRAME_TAG_DAY, static_cast<int16_t>(timref[1]));
      put_i32(fr, NAV_FRAME_TAG_MSEC, msec);
      for (int k = 1; k <= kSunSensors; ++k) {
        const tlm_sensor& sen = t.sunsen(k);
        put_i8(fr, NAV_FRAME_SUN_STAT(k), static_cast<int8_t>(mf == 1 && sen.flag(i, 1) == 0 ? 3 : 0));
        for (int c = 1; c <= 2; ++c) put_r4(fr, NAV_FRAME_SUN_ANG(c, k), sen.val(c, i));
        put_i32_be(fr, NAV_FRAME_SENS_MSEC(k), msec);
      }
      for (int k = 1; k <= kEarthSensors; ++k) {
        const tlm_sensor& sen = t.earthsen(k);
        put_r4(fr, NAV_FRAME_EARTH_PW(1, k), sen.val(2, i));  // phase
        put_r4(fr, NAV_FRAME_EARTH_PW(2, k), sen.val(1, i));  // width
        put_i32_be(fr, NAV_FRAME_SENS_MSEC(3 + k), msec);
      }
      for (int j = 1; j <= kSlots; ++j) {
        put_r4(fr, NAV_FRAME_TILT_TLM(1, j), 63.5f);
        put_r4(fr, NAV_FRAME_TILT_TLM(2, j), 83.0f);
        put_i8(fr, NAV_FRAME_TILT_BITS(2, j), 1);
        put_i8(fr, NAV_FRAME_TILT_BITS(3, j), 1);
      }
    }
    return f;
  }

 private:
  void set_parameters() {
    ctl.attsrc = 1;
    ctl.nyawmax = 5;
    ctl.yawtol = 0.0005f;
    ctl.es_nfpts = setup_.gaclac == 1 ? 10 : 1;
    ctl.es_nskip = setup_.gaclac == 1 ? 5 : 1;
    ctl.ss_nfpts = ctl.es_nfpts;
    ctl.ss_nskip = ctl.es_nskip;
    for (int j = 0; j < 3; ++j) ctl.sen_align[4 * j] = 1.0f;
    ctl.tilt_axis[2] = 1.0f;
    for (int m = 0; m < 6; ++m) {
      ctl.ss_scale[m] = 0.5f;
      ctl.ss_offset[m] = 0.02f;
    }
    ctl.es_cone[0] = ctl.es_cone[1] = static_cast<float>(kConeHalfAngle);
    const float ss_lim[4] = {-2.0f, 2.0f, -2.0f, 2.0f};
    const float es_lim[4] = {0.0f, 360.0f, -180.0f, 180.0f};
    for (int m = 0; m < 4; ++m) {
      qc.ss_lim[m] = ss_lim[m];
      qc.es_lim[m] = es_lim[m];
    }
    qc.ss_rate[0] = qc.ss_rate[1] = 0.05f;
    qc.es_rate[0] = qc.es_rate[1] = 1.0f;
    qc.yr_min = 2000;
    qc.yr_max = 2100;
    for (int c = 0; c < 3; ++c) {
      qc.att_lim[2 * c] = -5.0f;
      qc.att_lim[2 * c + 1] = 5.0f;
    }
  }

  // Line times, the circular orbit (earth-fixed, float), the orbital frames
  // and the sun of every line.
  void lay_out_lines() {
    const double dt = setup_.gaclac == 1 ? 4.0 / 6.0 : 1.0 / 6.0;
    for (int l = 1; l <= nlines; ++l) time[static_cast<size_t>(l - 1)] = (l - 1) * dt;
    tmid_ = 0.5 * dt * (nlines - 1);
    // Orbit plane placed against the sun at mid-scene: the sun 25 degrees
    // out of the plane, the spacecraft 50 degrees along the plane from the
    // sun's projection.
    double dist = 0.0;
    const Vec s = sun_at(tmid_, dist);
    const Vec w = unit(crossv(Vec{0, 0, 1}, s));
    const Vec h = add(scale(w, std::cos(25 * kDegree)), scale(s, std::sin(25 * kDegree)));
    e1_ = unit(add(s, scale(h, -dotv(s, h))));
    e2_ = crossv(h, e1_);
    for (int l = 1; l <= nlines; ++l) {
      Vec p, v;
      orbit_state(time[static_cast<size_t>(l - 1)], p, v);
      const size_t b = 3 * static_cast<size_t>(l - 1);
      const Vec sl = sun_at(time[static_cast<size_t>(l - 1)], sun_distance[b / 3]);
      for (int j = 0; j < 3; ++j) {
        pos[b + j] = static_cast<float>(p[j]);
        vel[b + j] = static_cast<float>(v[j]);
        sun_unit[b + j] = static_cast<float>(sl[j]);
      }
    }
    cmpaxm(c_, nlines, pos.data(), vel.data(), attxfm.data());
  }

 public:
  // Earth-fixed position (km) and velocity (km/s) of the circular orbit, t
  // seconds after the first line.
  void orbit_state(double t, Vec& p, Vec& v) const {
    const double r = c_.re + kAltitude;
    const double nrate = std::sqrt(kMu / (r * r * r));
    const double u = 50 * kDegree + nrate * (t - tmid_);
    const Vec pi = add(scale(e1_, r * std::cos(u)), scale(e2_, r * std::sin(u)));
    const Vec vi = add(scale(e1_, -r * nrate * std::sin(u)), scale(e2_, r * nrate * std::cos(u)));
    const Vec vr = add(vi, Vec{c_.earth_rate * pi[1], -c_.earth_rate * pi[0], 0.0});  // v - w x p
    const double th = c_.earth_rate * (t - tmid_);  // earth turned since mid-scene
    const double ct = std::cos(th), st = std::sin(th);
    p = {ct * pi[0] + st * pi[1], -st * pi[0] + ct * pi[1], pi[2]};
    v = {ct * vr[0] + st * vr[1], -st * vr[0] + ct * vr[1], vr[2]};
  }

 private:
  // Unit sun vector, earth-fixed, t seconds after the first line; distance
  // gets the earth-sun distance (AU).
  Vec sun_at(double t, double& distance) const {
    int32_t year = static_cast<int32_t>(timref[0]);
    int32_t day = static_cast<int32_t>(timref[1]);
    double sec = timref[2];
    ydsadd(year, day, sec, 0, t);
    float s[3];
    double rs = 0.0;
    sun_position(ws_->earth, year, day, sec, s, rs);
    distance = rs;
    return unit(Vec{s[0], s[1], s[2]});
  }

  Vec line_pos(int l) const {
    const size_t b = 3 * static_cast<size_t>(l - 1);
    return Vec{pos[b], pos[b + 1], pos[b + 2]};
  }
  Vec line_vel(int l) const {
    const size_t b = 3 * static_cast<size_t>(l - 1);
    return Vec{vel[b], vel[b + 1], vel[b + 2]};
  }

  // True body matrix of line l: euler(truth) . attxfm (rows).
  Mat body(int l) const {
    Mat a{};
    const size_t b = 9 * static_cast<size_t>(l - 1);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = attxfm[b + i + 3 * j];
    const Attitude t = truth(l);
    return mulm(attitude_matrix(t.yaw, t.roll, t.pitch), a);
  }

  // Three sun sensors looking a few degrees beside the mid-scene sun.
  void mount_sun_sensors() {
    const Vec s = true_sun_body(nlines / 2 + 1);
    const Vec p1 = unit(crossv(s, Vec{1, 0, 0}));
    const Vec p2 = crossv(s, p1);
    const double off[3][2] = {{6.0, -4.0}, {-5.0, 3.0}, {2.0, 7.0}};
    for (int k = 0; k < kSunSensors; ++k) {
      const Vec e1 = unit(add(s, add(scale(p1, std::tan(off[k][0] * kDegree)),
                                      scale(p2, std::tan(off[k][1] * kDegree)))));
      const Vec e2 = unit(add(p1, scale(e1, -dotv(p1, e1))));
      const Vec e3 = crossv(e1, e2);
      const Vec cols[3] = {e1, e2, e3};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) ctl.ss_mat[9 * k + i + 3 * j] = static_cast<float>(cols[j][i]);
    }
  }

  // Width and phase of scanner k at line l, from navsim's horizon-scanner
  // model (phase in (-180, 180]).
  ScannerReading scanner_reading(int k, int l) const {
    const double q = sun_ef(l)[2];
    navsim::HorizonReading h;
    const bool crossed = navsim::horizon_crossings(ctl, k, line_pos(l), body(l), q, c_.re, h);
    EXPECT_TRUE(crossed) << "scanner " << k << " does not cross the horizon twice at line " << l;
    double phase = 0.5 * (h.enter + h.leave);
    if (phase > 180.0) phase -= 360.0;
    return ScannerReading{h.leave - h.enter, phase};
  }

  bool reports(int i) const { return i < setup_.gap_first || i > setup_.gap_last; }

  // Sensor samples of every frame, taken at the frame's first line (dt =
  // 0), and static tilt 0.
  void fill_telemetry() {
    tlm& t = ws_->telemetry;
    t.ntlm = setup_.nframes;
    for (int i = 1; i <= setup_.nframes; ++i) {
      const int l = (i - 1) * nper_ + 1;
      for (int j = 1; j <= kSlots; ++j) {
        t.tilt.flag(j, i) = 0;
        t.tilt.val(j, i) = 0.0f;
      }
      const Attitude a = truth(l);
      const double board[3] = {a.yaw, a.roll, a.pitch};
      for (int c = 1; c <= 3; ++c) t.att.val(c, i) = static_cast<float>(board[c - 1]);
      t.att.flag(i) = setup_.board ? 0 : 1;
      const Vec sb = true_sun_body(l);
      for (int s = 1; s <= kSunSensors; ++s) {
        tlm_sensor& sen = t.sunsen(s);
        float r1 = 0.0f, r2 = 0.0f;
        const bool seen = navsim::sun_readings(ctl, s, sb, 0.0, 0.0, kNoFieldLimit, r1, r2);
        const bool ok = setup_.sun && reports(i) && seen;
        sen.flag(i, 1) = sen.flag(i, 2) = ok ? 0 : 1;
        sen.dt(i) = 0.0f;
        sen.val(1, i) = r1;
        sen.val(2, i) = r2;
      }
      for (int k = 1; k <= kEarthSensors; ++k) {
        tlm_sensor& sen = t.earthsen(k);
        const bool ok = setup_.earth && reports(i);
        sen.flag(i, 1) = sen.flag(i, 2) = ok ? 0 : 1;
        sen.dt(i) = 0.0f;
        const ScannerReading r = scanner_reading(k, l);
        sen.val(1, i) = static_cast<float>(r.width);
        sen.val(2, i) = static_cast<float>(r.phase);
      }
    }
  }

  SceneSetup setup_;
  std::unique_ptr<Workspace> ws_;
  const gconst& c_;
  int nper_ = 1;
  std::vector<float> sun_unit;
  std::vector<double> sun_distance;  // (l - 1): earth-sun distance of line l, AU
  double tmid_ = 0.0;  // s after the first line: the middle of the scene
  Vec e1_{}, e2_{};    // orbit plane: towards the sun's projection, and 90 degrees on
};

// A LAC scene of nframes frames and what the scene driver reads of it: its
// frames and the pass's orbit table.
struct DriverScene {
  explicit DriverScene(int nframes, int32_t estimator = SCANNAV_ATTITUDE_DESCRIBED)
      : scene(lac_setup(nframes, estimator)), frames(scene.frames()), table(scene.table()) {}
  static SceneSetup lac_setup(int nframes, int32_t estimator) {
    SceneSetup setup;
    setup.gaclac = 0;
    setup.nframes = nframes;
    setup.estimator = estimator;
    return setup;
  }
  SceneDirectory dir;
  AttitudeScene scene;
  std::vector<nav_frame> frames;
  std::unique_ptr<orbit_table> table;
};

// Largest difference, degrees, between the estimated and the true attitude
// over lines first..last (every angle), with the line where it occurs.
struct AttitudeError {
  double worst = 0.0;
  int line = 0;
  int angle = 0;
};
inline AttitudeError attitude_error(const AttitudeScene& s, int first, int last) {
  AttitudeError e;
  for (int l = first; l <= last; ++l) {
    const Attitude t = s.truth(l);
    const double want[3] = {t.yaw, t.roll, t.pitch};
    for (int k = 0; k < 3; ++k) {
      const double d = std::fabs(s.blk[static_cast<size_t>(l - 1)].att_ang[k] - want[k]);
      if (!(d <= e.worst)) e = {d, l, k + 1};
    }
  }
  return e;
}

}  // namespace scannav::test

#endif  // SCANNAV_TESTS_ATTITUDE_SCENE_H
