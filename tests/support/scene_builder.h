// Test helper: whole scenes for the scene driver, made from a truth orbit
// computed here independently of the library (a circular two-body orbit,
// turned into the earth-fixed frame by the earth's rotation), with the
// orbit table of the pass, the frames of the scene and the truth of every
// scan line.
//
// Times: the reference day is 2021 day 100; a frame's time tag is in ms of
// that day; scan line l is at tag + slot offset + 1 s (the reference time of
// a scene is its first line's tag plus 1 s and line times count from it).
#ifndef SCANNAV_TEST_SCENE_BUILDER_H
#define SCANNAV_TEST_SCENE_BUILDER_H

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/support/frame_builder.h"
#include "scannav/records.h"

namespace scannav::test {

// Constants of the house (WGS-84 radius and flattening, mean radius, earth
// rate), written out here rather than taken from the library.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kRe = 6378.137;                                // km
constexpr double kRmean = 6371.0;                               // km
constexpr double kOmfsq = (1.0 - 1.0 / 298.257) * (1.0 - 1.0 / 298.257);
constexpr double kEarthRate = 7.29211585e-5;                     // rad/s
constexpr double kMu = 398600.4418;                             // km^3/s^2

constexpr int kYear = 2021, kDay = 100;
constexpr double kJd0 = 2459215.5 + (kDay - 1);                 // JD of 00:00 of the reference day

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;  // rows

inline Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double norm(const Vec& a) { return std::sqrt(dot(a, a)); }
inline Vec scale(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec unit(const Vec& a) { return scale(a, 1.0 / norm(a)); }
inline Mat mul(const Mat& a, const Mat& b) {
  Mat c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// Circular orbit of radius a (km), inclination and node (degrees), whose
// descending node (argument of latitude 180 degrees) is at t_node seconds
// of the reference day. Earth-fixed = inertial turned by kEarthRate * t
// about the polar axis (the frame's origin of time is 00:00 of the day).
struct TruthOrbit {
  double a = 7083.137;
  double incl = 98.2;
  double raan = 30.0;
  double t_node = 43225.0;

  double rate() const { return std::sqrt(kMu / (a * a * a)); }

  void state(double t, Vec& r, Vec& v) const {
    const double u = kPi + rate() * (t - t_node);
    const double ci = std::cos(incl * kDeg), si = std::sin(incl * kDeg);
    const double cO = std::cos(raan * kDeg), sO = std::sin(raan * kDeg);
    const double cu = std::cos(u), su = std::sin(u);
    const Vec ri = {a * (cu * cO - su * ci * sO), a * (cu * sO + su * ci * cO), a * su * si};
    const double an = a * rate();
    const Vec vi = {an * (-su * cO - cu * ci * sO), an * (-su * sO + cu * ci * cO), an * cu * si};
    const double th = kEarthRate * t, c = std::cos(th), s = std::sin(th);
    r = {c * ri[0] + s * ri[1], -s * ri[0] + c * ri[1], ri[2]};
    // d/dt of the rotated vector: rotated velocity minus omega x r.
    v = {c * vi[0] + s * vi[1] + kEarthRate * r[1], -s * vi[0] + c * vi[1] - kEarthRate * r[0], vi[2]};
  }
};

// The pass's orbit table: entries one minute apart over [t_first, t_last].
inline std::unique_ptr<orbit_table> make_table(const TruthOrbit& o, double t_first, double t_last) {
  auto table = std::make_unique<orbit_table>();
  std::memset(table.get(), 0, sizeof(orbit_table));
  int n = 0;
  for (double t = t_first; t <= t_last + 1e-9; t += 60.0, ++n) {
    Vec r, v;
    o.state(t, r, v);
    table->orbtime[n] = t;
    for (int c = 0; c < 3; ++c) {
      table->orbpos[n][c] = r[c];
      table->orbvel[n][c] = v[c];
    }
  }
  table->nvec = n;
  table->orbyear = kYear;
  table->orbday = kDay;
  return table;
}

// Orbital frame (rows: geodetic nadir x, y = z x x, z along the inertial
// velocity x x) of an earth-fixed state, with the house's nadir formula
// A = (omfsq rmean + m - rmean) / m.
inline Mat orbital_frame(const Vec& r, const Vec& v) {
  const Vec vi = {v[0] - kEarthRate * r[1], v[1] + kEarthRate * r[0], v[2]};
  const double m = norm(r);
  const double a = (kOmfsq * kRmean + m - kRmean) / m;
  const Vec x = unit(Vec{-a * r[0], -a * r[1], -r[2]});
  const Vec z = unit(cross(vi, x));
  return {x, cross(z, x), z};
}

// X(yaw) Y(roll) Z(pitch), angles in degrees.
inline Mat attitude_matrix(const Vec& ang) {
  const double c1 = std::cos(ang[0] * kDeg), s1 = std::sin(ang[0] * kDeg);
  const double c2 = std::cos(ang[1] * kDeg), s2 = std::sin(ang[1] * kDeg);
  const double c3 = std::cos(ang[2] * kDeg), s3 = std::sin(ang[2] * kDeg);
  const Mat x = {Vec{1, 0, 0}, Vec{0, c1, s1}, Vec{0, -s1, c1}};
  const Mat y = {Vec{c2, 0, s2}, Vec{0, 1, 0}, Vec{-s2, 0, c2}};
  const Mat z = {Vec{c3, -s3, 0}, Vec{s3, c3, 0}, Vec{0, 0, 1}};
  return mul(x, mul(y, z));
}

// Earth-fixed unit vector to the sun at seconds t of the reference day, by
// the low-precision solar coordinates of the astronomical almanac (about
// 0.01 degree) and the mean sidereal angle.
inline Vec almanac_sun(double t) {
  const double n = kJd0 + t / 86400.0 - 2451545.0;
  const double L = 280.460 + 0.9856474 * n;
  const double g = (357.528 + 0.9856003 * n) * kDeg;
  const double lambda = (L + 1.915 * std::sin(g) + 0.020 * std::sin(2.0 * g)) * kDeg;
  const double eps = (23.439 - 0.0000004 * n) * kDeg;
  const Vec s = {std::cos(lambda), std::cos(eps) * std::sin(lambda), std::sin(eps) * std::sin(lambda)};
  const double th = std::fmod(280.46061837 + 360.98564736629 * n, 360.0) * kDeg;
  return {std::cos(th) * s[0] + std::sin(th) * s[1], -std::sin(th) * s[0] + std::cos(th) * s[1], s[2]};
}

// A scene of nframes frames starting at tag t0 (s of the day): every frame
// with good tags, its minor-frame number cycling 0, 1, 2, tilt state 0 in
// every slot, and the spacecraft attitude of the line profile at its first
// line. Frames of minor frame 1 carry the attitude.
struct SceneBuilder {
  bool gac = false;
  int nframes = 100;
  double t0 = 43200.0;  // tag of frame 1, s of the day
  // Yaw, roll, pitch of scan line l (degrees): linear in the line number,
  // which the segment fit between frames reproduces exactly.
  Vec att0 = {0.5, -0.3, 0.2};
  Vec att_per_line = {0.0004, 0.0002, -0.0001};

  int nper() const { return gac ? 5 : 1; }
  int nlines() const { return nframes * nper(); }
  int32_t tag_msec(int i) const {
    const double frame_ms = gac ? 10000.0 / 3.0 : 1000.0 / 6.0;
    return static_cast<int32_t>(std::lround(t0 * 1000.0 + (i - 1) * frame_ms));
  }
  // Seconds of the day of scan line l (1-based).
  double line_time(int l) const {
    const int i = (l - 1) / nper() + 1, j = (l - 1) % nper() + 1;
    return tag_msec(i) / 1000.0 + (j - 1) * (4.0 / 6.0) + 1.0;
  }
  Vec attitude(int l) const {
    return {att0[0] + att_per_line[0] * (l - 1), att0[1] + att_per_line[1] * (l - 1),
            att0[2] + att_per_line[2] * (l - 1)};
  }

  std::vector<nav_frame> frames() const {
    std::vector<nav_frame> f(static_cast<std::size_t>(nframes));
    for (int i = 1; i <= nframes; ++i) {
      nav_frame& fr = f[static_cast<std::size_t>(i - 1)];
      std::memset(fr.raw, 0, sizeof fr.raw);
      put_i16(fr, NAV_FRAME_MFRAME_WORD, static_cast<int16_t>(((i - 1) % 3) * 128));
      put_i16(fr, NAV_FRAME_DTYPE, gac ? SCANNAV_DTYPE_GAC : 0);
      put_i16(fr, NAV_FRAME_TAG_YEAR, kYear);
      put_i16(fr, NAV_FRAME_TAG_DAY, kDay);
      put_i32(fr, NAV_FRAME_TAG_MSEC, tag_msec(i));
      const Vec a = attitude((i - 1) * nper() + 1);
      for (int c = 1; c <= 3; ++c) put_r4(fr, NAV_FRAME_ACS_ATT(c), static_cast<float>(a[c - 1]));
      for (int j = 1; j <= 5; ++j) {
        // Tilt state 0 (code 3), readings that measure 0.00 degrees.
        put_r4(fr, NAV_FRAME_TILT_TLM(1, j), 63.5f);
        put_r4(fr, NAV_FRAME_TILT_TLM(2, j), 83.0f);
        put_i8(fr, NAV_FRAME_TILT_BITS(1, j), 0);
        put_i8(fr, NAV_FRAME_TILT_BITS(2, j), 1);
        put_i8(fr, NAV_FRAME_TILT_BITS(3, j), 1);
      }
    }
    return f;
  }
};

// Control and quality-control parameters of the scene tests: spacecraft
// attitude, identity sensor alignment, tilt about the cross-track axis.
inline navctl scene_ctl() {
  navctl ctl;
  std::memset(&ctl, 0, sizeof ctl);
  ctl.attsrc = 0;
  for (int k = 0; k < 3; ++k) ctl.sen_align[4 * k] = 1.0f;
  ctl.tilt_axis[2] = 1.0f;
  ctl.tilt_ang1 = 20.0f;
  ctl.tilt_ang2 = -20.0f;
  ctl.prtlvl = 0;
  return ctl;
}

inline navqc scene_qc() {
  navqc qc;
  std::memset(&qc, 0, sizeof qc);
  qc.yr_min = 1997;
  qc.yr_max = 2050;
  for (int c = 0; c < 3; ++c) {
    qc.att_lim[2 * c] = -10.0f;
    qc.att_lim[2 * c + 1] = 10.0f;
    qc.att_rate[c] = 0.01f;
  }
  return qc;
}

// The host's output arrays, filled with a sentinel so that words a call does
// not set can be recognised. One block more than the capacity: the last one
// must never be written.
constexpr float kSentinel = -777.0f;
struct HostOutputs {
  std::unique_ptr<navblk[]> blk = std::make_unique<navblk[]>(SCANNAV_MAX_LINES + 1);
  std::unique_ptr<tiltblk> tb = std::make_unique<tiltblk>();
  int32_t nlines = -1;
  float xlon_node = kSentinel;
  int32_t tnode_ms = -777;

  HostOutputs() { reset(); }
  void reset() {
    for (int l = 0; l <= SCANNAV_MAX_LINES; ++l) {
      navblk& b = blk[l];
      for (float* words : {b.orb_pos, b.nadir, b.sun_unit, b.att_ang}) std::fill(words, words + 3, kSentinel);
      std::fill(std::begin(b.sensor_mat), std::end(b.sensor_mat), kSentinel);
      std::fill(std::begin(b.ell_coef), std::end(b.ell_coef), kSentinel);
      b.flag_nav = b.flag_orb = b.flag_sun = b.flag_earth = -7;
      b.flag_att = b.flag_time = b.flag_tilt = b.flag_qual = -7;
    }
    for (float& t : tb->tilt) t = kSentinel;
    tb->ntlts = -7;
    nlines = -1;
    xlon_node = kSentinel;
    tnode_ms = -777;
  }
  const navblk& line(int l) const { return blk[l - 1]; }
};

}  // namespace scannav::test

#endif  // SCANNAV_TEST_SCENE_BUILDER_H
