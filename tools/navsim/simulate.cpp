// navsim: the truth of a pass and the frames made from it.
//
// Truth: the orbit integrated from osculating elements at the descending
// node (truth_orbit.h), the attitude of a momentum-biased spacecraft (yaw
// and roll exchanging at the orbital rate, a nutation of the options'
// amplitude and period range on yaw and half of it on roll, pitch on its
// own), the tilt schedule and the sun (sun_ephemeris.h). Frames: every
// field the library reads, made from that truth through the sensor models
// (sensors.h) with the noise and the faults of the options. The sun sensors
// see the sun from the spacecraft (up to 0.0027 degrees of parallax from
// the geocentric direction) and aberrated by the spacecraft's velocity
// relative to the geocentre (up to 0.0014 degrees).
//
// Timing: the library takes a line's time as its frame's tag plus 1 s (plus
// 2/3 s per further GAC line) and a sensor sample's time as its sample tag
// plus 1 s, so every tag is written 1 s before the true time (rounded to the
// millisecond; the sample tags are whole milliseconds and their true times
// exact). GPS solutions carry their own true time, a whole second at least
// 0.5 s before the frame's tag.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>

#include "base/paths.h"
#include "companion/companion.h"
#include "src/driver/driver.h"
#include "companion/orbit_model.h"
#include "tools/navsim/pass.h"
#include "tools/navsim/sensors.h"
#include "tools/navsim/say.h"
#include "tools/navsim/sun_ephemeris.h"

namespace navsim {

namespace {

// Earth model of the navigation outputs (the library's ellipsoid): km.
constexpr double kEllRe = 6378.137;
constexpr double kEllFlat = 1.0 / 298.257;
constexpr double kEllOmfsq = (1.0 - kEllFlat) * (1.0 - kEllFlat);
constexpr double kRmean = 6371.0;
constexpr double kShadowMargin = 30.0;  // km of atmosphere that hides the sun
constexpr double kLightSpeed = 299792.458;  // km/s

constexpr double kLacLineSpacing = 1.0 / 6.0;   // s
constexpr double kGacLineSpacing = 4.0 / 6.0;   // s
constexpr double kTagLead = 1.0;                // s: tags are written this much before the true time
constexpr int32_t kSunSampleLeadMs = 250;       // sun samples, ms before the frame tag
constexpr int32_t kEarthSampleLeadMs = 150;     // horizon samples, ms before the frame tag
constexpr double kGpsLatency = 0.5;             // s: a solution is at least this old at the tag
constexpr int32_t kMsPerDay = 86400000;
constexpr uint64_t kErrorStream = 0x9e3779b97f4a7c15ull;  // seed of the error stream: seed xor this

// The orbit: osculating elements at the descending node.
constexpr double kOrbitA = 7086.0;       // km
constexpr double kOrbitE = 0.00115;      // frozen orbit
constexpr double kOrbitI = 98.2;         // deg, sun-synchronous near 705 km
constexpr double kOrbitArgp = 90.0;      // deg
constexpr double kOrbitalRate = 0.00106;  // rad/s: yaw-roll exchange of the attitude

// Tilt mechanism: parked readings (a = tilt_tlm(2), b = tilt_tlm(1)) of the
// three static states and their codes, and the slew rate.
struct TiltState {
  int code;
  double a, b;
};
constexpr TiltState kTiltStates[3] = {{3, 83.0, 63.5}, {6, 224.5, 54.5}, {5, 51.0, 205.5}};
constexpr int kTiltMovingCode = 7;
constexpr double kTiltRate = 2.0;  // deg/s

constexpr double kSunFov = 1.5;    // tangent: sun sensor field of view
constexpr double kOutlierWidth = 3.0;   // deg added to a horizon width
constexpr double kOutlierPhase = 2.0;   // deg added to a horizon phase
constexpr double kOutlierSun = 0.2;     // added to a sun reading

// Gaussian numbers from the 64-bit Mersenne twister (whose output sequence
// is fixed by the standard), by the Box-Muller transform.
class Noise {
 public:
  explicit Noise(uint64_t seed) : gen_(seed) {}
  double uniform() { return (static_cast<double>(gen_() >> 11) + 0.5) * 0x1.0p-53; }
  double gauss(double sigma) {
    if (sigma == 0.0) return 0.0;
    const double r = std::sqrt(-2.0 * std::log(uniform()));
    return sigma * r * std::cos(2.0 * std::numbers::pi * uniform());
  }
  int below(int n) { return static_cast<int>(uniform() * n); }

 private:
  std::mt19937_64 gen_;
};

// The attitude profile (degrees) at s seconds after the start.
struct Attitude {
  double amp, phase;           // yaw-roll exchange
  double wob_amp, wob_period, wob_phase;
  double p0, p_amp, p_period, p_phase;
  Vec at(double s) const {
    const double w = kOrbitalRate * s + phase;
    const double wob = wob_amp * std::sin(2.0 * std::numbers::pi * s / wob_period + wob_phase);
    return {amp * std::cos(w) + wob, amp * std::sin(w) - 0.5 * wob,
            p0 + p_amp * std::sin(2.0 * std::numbers::pi * s / p_period + p_phase)};
  }
};

// One tilt move from a static state to another.
struct TiltMove {
  double t0, t1;       // J2000 s
  int from, to;        // static states 0..2
};

struct Tilt {
  int code;            // state code of the telemetry
  double angle;        // truth, deg
  float a, b;          // readings
};

class Simulator {
 public:
  explicit Simulator(Pass& pass)
      : p_(pass), opt_(pass.opt), noise_(pass.opt.seed), errors_(pass.opt.seed ^ kErrorStream) {}
  void run();

 private:
  void read_parameters();
  void set_times();
  void read_earth();
  void make_orbit();
  void make_attitude();
  void make_tilt();
  void choose_faults();
  Mat body_matrix(double t, const Vec& pos, const Vec& vel) const;
  void earth_fixed(double t, Vec& pos, Vec& vel) const;
  Tilt tilt_at(double t) const;
  Vec ground(const Mat& body, double tilt, const Vec& pos, double scan) const;
  void make_frame(int i);
  void put_tag(nav_frame& f, double t, int32_t& msec_true, CivilTime& date);
  bool put_gps(nav_frame& f, double t_tag);
  Vec random_offset(double length);
  Sight image_sight(double t) const;
  void make_image();
  void put_sensors(nav_frame& f, const CivilTime& date, int32_t tag_ms, bool outlier);

  Pass& p_;
  const Options& opt_;
  Noise noise_;
  Noise errors_;  // the stored elements' error and the bad GPS solutions, apart from noise_
  int nper_ = 1;
  int nframes_ = 0;
  double line_dt_ = kLacLineSpacing;
  double frame_dt_ = kLacLineSpacing;
  int mf0_ = 1;
  std::unique_ptr<TruthOrbit> orbit_;
  Attitude att_{};
  std::vector<TiltMove> moves_;
  std::set<int> dropped_, corrupt_, outlier_;
  int host_first_ = 0, host_last_ = -1;
};

void Simulator::read_parameters() {
  if (opt_.params.empty()) throw std::runtime_error("no parameter directory (--params)");
  // The library's own readers, with the parameter directory as the
  // directories of navctl.dat and navqc.dat.
  scannav::Directories dirs;
  dirs.navctl = dirs.navqc = opt_.params;
  const scannav::ScopedDirectories files(dirs);
  int status = 0;
  scannav::readctl(p_.ctl, status);
  if (status != 0) throw std::runtime_error("cannot read " + opt_.params + "/navctl.dat");
  scannav::readqc(p_.qc, status);
  if (status != 0) throw std::runtime_error("cannot read " + opt_.params + "/navqc.dat");
  p_.ctl.attsrc = opt_.attsrc;
  for (int s = 1; s <= 2; ++s) {
    const double want = s == 1 ? p_.ctl.tilt_ang1 : p_.ctl.tilt_ang2;
    if (std::fabs(linkage_tilt(kTiltStates[s].a, kTiltStates[s].b) - want) > 0.25)
      throw std::runtime_error("navctl.dat tilt angles do not match the tilt mechanism's parked positions");
  }
}

void Simulator::set_times() {
  nper_ = opt_.gac ? SCANNAV_GAC_LINES_PER_FRAME : 1;
  line_dt_ = opt_.gac ? kGacLineSpacing : kLacLineSpacing;
  frame_dt_ = line_dt_ * nper_;
  int lines = opt_.lines;
  if (opt_.gac && !opt_.lines_given) {
    const double period = 2.0 * std::numbers::pi * std::sqrt(kOrbitA * kOrbitA * kOrbitA / kGm);
    lines = static_cast<int>(std::ceil(period / line_dt_));
  }
  nframes_ = (lines + nper_ - 1) / nper_;
  if (nframes_ < 2 || nframes_ * nper_ > SCANNAV_MAX_LINES)
    throw std::runtime_error("the pass must have 2 frames and at most 16000 lines");
  p_.start = j2000_seconds(opt_.year, opt_.month, opt_.day) + opt_.start_seconds;
  const double duration = frame_dt_ * nframes_;
  p_.node_time = p_.start + (opt_.node_offset < 0.0 ? 0.5 * duration : opt_.node_offset);
  p_.epoch = std::round(p_.start - 3600.0 * opt_.elements_age);
}

// The truth's earth-fixed state at t: its inertial state (GCRS) turned by
// the rigorous rotation with the pass's earth-orientation data.
void Simulator::earth_fixed(double t, Vec& pos, Vec& vel) const {
  const State s = orbit_->inertial(t);
  gcrs_to_itrs(p_.earth, t, Vec{s[0], s[1], s[2]}, Vec{s[3], s[4], s[5]}, pos, vel);
}

// The earth-orientation data of the pass's dates (--eop); without them the
// truth takes UT1 = UTC and no polar motion, and says so.
void Simulator::read_earth() {
  if (opt_.eop.empty()) return;
  std::string why;
  p_.earth = read_earth_data(opt_.eop, std::min(p_.epoch, p_.start), p_.start + frame_dt_ * nframes_, why);
  if (p_.earth.days.empty()) say("navsim: %s; the truth takes UT1 = UTC and no polar motion", why.c_str());
}

void Simulator::make_orbit() {
  // Descending node at the given mean local solar time: its longitude, then
  // its right ascension; the ascending node lies opposite.
  const CivilTime c = civil_time(p_.node_time);
  const double lon = (opt_.node_local_time - c.seconds / 3600.0) * 15.0;
  const double ra_desc = lon + gmst(p_.node_time) / kDegree;
  const double raan = std::fmod(ra_desc + 180.0 + 720.0, 360.0);
  const State s = kepler_state(kOrbitA, kOrbitE, kOrbitI, raan, kOrbitArgp, 180.0 - kOrbitArgp);
  const double end = p_.start + frame_dt_ * nframes_ + 20.0;
  const double begin = std::min(p_.epoch, p_.start - 20.0);
  orbit_ = std::make_unique<TruthOrbit>(s, p_.node_time, begin, std::max(end, p_.node_time));
  p_.epoch_state = orbit_->inertial(p_.epoch);
  p_.stored_state = p_.epoch_state;
  const Vec dr = random_offset(1e-3 * opt_.element_pos_error), dv = random_offset(1e-3 * opt_.element_vel_error);
  for (int c = 0; c < 3; ++c) {
    p_.stored_state[c] += dr[c];
    p_.stored_state[c + 3] += dv[c];
  }
}

// A vector of the given length in a direction uniform on the sphere (a
// Gaussian triple normalised), from the error stream; zero length: no draw.
Vec Simulator::random_offset(double length) {
  if (length == 0.0) return Vec{0.0, 0.0, 0.0};
  const Vec g{errors_.gauss(1.0), errors_.gauss(1.0), errors_.gauss(1.0)};
  return length * unit(g);
}

void Simulator::make_attitude() {
  att_.amp = 0.2 + 0.2 * noise_.uniform();
  att_.phase = 2.0 * std::numbers::pi * noise_.uniform();
  // The draws are made whatever the options, so that the rest of the pass
  // is the same with and without them.
  const double amp = 0.01 + 0.01 * noise_.uniform();
  att_.wob_amp = opt_.nutation < 0.0 ? amp : opt_.nutation;
  att_.wob_period =
      opt_.nutation_period_min + (opt_.nutation_period_max - opt_.nutation_period_min) * noise_.uniform();
  att_.wob_phase = 2.0 * std::numbers::pi * noise_.uniform();
  att_.p0 = 0.1 * (noise_.uniform() - 0.5);
  att_.p_amp = 0.05 + 0.05 * noise_.uniform();
  att_.p_period = 1500.0 + 1000.0 * noise_.uniform();
  att_.p_phase = 2.0 * std::numbers::pi * noise_.uniform();
}

void Simulator::make_tilt() {
  const double duration = frame_dt_ * nframes_;
  auto move = [&](double at, int from, int to) {
    const double da = std::fabs(linkage_tilt(kTiltStates[to].a, kTiltStates[to].b) -
                                linkage_tilt(kTiltStates[from].a, kTiltStates[from].b));
    const double t0 = p_.start + at * duration;
    moves_.push_back({t0, t0 + da / kTiltRate, from, to});
  };
  if (opt_.gac) {
    move(0.30, 0, 2);
    move(0.65, 2, 0);
  } else {
    move(0.40, 0, 1);
  }
}

void Simulator::choose_faults() {
  // Frames 3 .. nframes - 2, not dropped; outliers only in frames with
  // sensor samples and isolated: no other outlier within kOutlierSpacing
  // frames (two outliers in successive samples would agree with each other
  // and be a step, not an outlier).
  constexpr int kOutlierSpacing = 9;
  auto pick = [&](int n, std::set<int>& into, bool outliers) {
    for (int guard = 0; static_cast<int>(into.size()) < n && guard < 100 * (n + 1); ++guard) {
      const int i = 2 + noise_.below(nframes_ - 4);
      if (dropped_.count(i)) continue;
      if (outliers && (mf0_ + i) % 3 != 1) continue;
      if (outliers && into.lower_bound(i - kOutlierSpacing) != into.upper_bound(i + kOutlierSpacing)) continue;
      into.insert(i);
    }
  };
  pick(opt_.drop_frames, dropped_, false);
  pick(opt_.corrupt_tags, corrupt_, false);
  pick(opt_.outliers, outlier_, true);
  if (opt_.host_flagged > 0) {
    host_first_ = nframes_ / 3;
    host_last_ = std::min(nframes_ - 1, host_first_ + opt_.host_flagged - 1);
  }
}

Mat Simulator::body_matrix(double t, const Vec& pos, const Vec& vel) const {
  const Vec a = att_.at(t - p_.start);
  return mul(attitude_matrix(a[0], a[1], a[2]), orbital_frame(pos, vel, kRmean, kEllOmfsq, kEarthRate));
}

Tilt Simulator::tilt_at(double t) const {
  for (const TiltMove& m : moves_) {
    if (t < m.t0) {
      const TiltState& s = kTiltStates[m.from];
      return {s.code, m.from == 0 ? 0.0 : (m.from == 1 ? p_.ctl.tilt_ang1 : p_.ctl.tilt_ang2),
              static_cast<float>(s.a), static_cast<float>(s.b)};
    }
    if (t < m.t1) {
      const TiltState& s0 = kTiltStates[m.from];
      const TiltState& s1 = kTiltStates[m.to];
      const double g0 = linkage_tilt(s0.a, s0.b), g1 = linkage_tilt(s1.a, s1.b);
      double a = 0, b = 0;
      linkage_readings(s0.a, s0.b, s1.a, s1.b, g0 + (g1 - g0) * (t - m.t0) / (m.t1 - m.t0), a, b);
      const float fa = static_cast<float>(a), fb = static_cast<float>(b);
      return {kTiltMovingCode, linkage_tilt(fa, fb), fa, fb};
    }
  }
  const int last = moves_.empty() ? 0 : moves_.back().to;
  const TiltState& s = kTiltStates[last];
  return {s.code, last == 0 ? 0.0 : (last == 1 ? p_.ctl.tilt_ang1 : p_.ctl.tilt_ang2), static_cast<float>(s.a),
          static_cast<float>(s.b)};
}

Vec Simulator::ground(const Mat& body, double tilt, const Vec& pos, double scan) const {
  const Vec axis{p_.ctl.tilt_axis[0], p_.ctl.tilt_axis[1], p_.ctl.tilt_axis[2]};
  const Mat smat = mul(axis_frame_rotation(axis, tilt), mul(from_column_major(p_.ctl.sen_align), body));
  const Vec d = std::cos(scan * kDegree) * smat[0] + std::sin(scan * kDegree) * smat[2];
  Vec g{};
  if (!ray_ellipsoid(pos, d, kEllRe, kEllOmfsq, g)) return Vec{0.0, 0.0, 0.0};
  return g;
}

#ifdef NAVSIM_HAVE_IMAGE
// The instrument's true line of sight at t: the truth's position and
// attitude with the instrument's misalignment added to the attitude angles.
Sight Simulator::image_sight(double t) const {
  Sight s;
  Vec vel{};
  earth_fixed(t, s.pos, vel);
  const Vec a = att_.at(t - p_.start);
  const double* m = opt_.image_opt.misalign;
  const Mat body = mul(attitude_matrix(a[0] + m[0], a[1] + m[1], a[2] + m[2]),
                       orbital_frame(s.pos, vel, kRmean, kEllOmfsq, kEarthRate));
  const Vec axis{p_.ctl.tilt_axis[0], p_.ctl.tilt_axis[1], p_.ctl.tilt_axis[2]};
  s.smat = mul(axis_frame_rotation(axis, tilt_at(t).angle), mul(from_column_major(p_.ctl.sen_align), body));
  return s;
}

void Simulator::make_image() {
  std::vector<double> times;
  times.reserve(p_.truth.size());
  for (const TruthLine& l : p_.truth) times.push_back(l.t);
  ImageOptions o = opt_.image_opt;
  o.scan_angle = opt_.scan_angle;
  p_.image = render_image(o, times, line_dt_, opt_.seed, [this](double t) { return image_sight(t); });
}
#else
void Simulator::make_image() {}  // --image is refused when the image is not built
#endif

// Little-endian and big-endian field writers at the documented offsets.
void put_le(nav_frame& f, int off, uint32_t v, int bytes) {
  for (int b = 0; b < bytes; ++b) f.raw[off + b] = static_cast<uint8_t>(v >> (8 * b));
}
void put_be(nav_frame& f, int off, uint32_t v, int bytes) {
  for (int b = 0; b < bytes; ++b) f.raw[off + b] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - b)));
}
void put_r4(nav_frame& f, int off, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  put_le(f, off, u, 4);
}
void put_i8(nav_frame& f, int off, int v) { f.raw[off] = static_cast<uint8_t>(static_cast<int8_t>(v)); }

void Simulator::put_tag(nav_frame& f, double t, int32_t& msec_true, CivilTime& date) {
  date = civil_time(t - kTagLead);
  int64_t ms = std::llround(date.seconds * 1000.0);
  if (ms >= kMsPerDay) {  // rounded up to midnight: the next day's 0 ms
    date = civil_time(t - kTagLead + 0.001);
    ms = std::llround(date.seconds * 1000.0);
  }
  msec_true = static_cast<int32_t>(ms);
  put_le(f, NAV_FRAME_TAG_YEAR, static_cast<uint16_t>(date.year), 2);
  put_le(f, NAV_FRAME_TAG_DAY, static_cast<uint16_t>(date.yday), 2);
  put_le(f, NAV_FRAME_TAG_MSEC, static_cast<uint32_t>(msec_true), 4);
}

// The GPS fields of a frame; true when the solution is a bad one (--gps-bad).
bool Simulator::put_gps(nav_frame& f, double t_tag) {
  const double tg = std::floor(t_tag - kGpsLatency);  // whole-second solution time
  Vec p{}, v{};
  earth_fixed(tg, p, v);
  const bool bad = opt_.gps_bad_fraction > 0.0 && errors_.uniform() < opt_.gps_bad_fraction;
  if (bad) p = p + random_offset(1e-3 * (opt_.gps_bad_min + (opt_.gps_bad_max - opt_.gps_bad_min) * errors_.uniform()));
  for (int c = 0; c < 3; ++c) {
    put_r4(f, NAV_FRAME_GPS_POS(c + 1), static_cast<float>(p[c] + noise_.gauss(opt_.gps_pos_noise * 1e-3)));
    put_r4(f, NAV_FRAME_GPS_VEL(c + 1), static_cast<float>(v[c] + noise_.gauss(opt_.gps_vel_noise * 1e-3)));
  }
  const CivilTime g = civil_time(tg);
  const int sec = static_cast<int>(std::llround(g.seconds));
  put_r4(f, NAV_FRAME_GPS_FSEC, 0.0f);
  put_i8(f, NAV_FRAME_GPS_NSV, 6 + noise_.below(4));
  put_be(f, NAV_FRAME_GPS_YEAR, static_cast<uint16_t>(g.year), 2);
  put_i8(f, NAV_FRAME_GPS_MONTH, g.month);
  put_i8(f, NAV_FRAME_GPS_DAY, g.day);
  put_i8(f, NAV_FRAME_GPS_HOUR, sec / 3600);
  put_i8(f, NAV_FRAME_GPS_MINUTE, sec / 60 % 60);
  put_i8(f, NAV_FRAME_GPS_SECOND, sec % 60);
  return bad;
}

void Simulator::put_sensors(nav_frame& f, const CivilTime& date, int32_t tag_ms, bool outlier) {
  const double day0 = j2000_seconds(date.year, date.month, date.day);
  auto sample_time = [&](int32_t lead, int k) {
    int32_t ms = tag_ms - lead;
    const double t = day0 + ms / 1000.0 + kTagLead;  // exact true time of the sample
    if (ms < 0) ms += kMsPerDay;                      // ms of its own day
    put_be(f, NAV_FRAME_SENS_MSEC(k), static_cast<uint32_t>(ms), 4);
    return t;
  };
  // Sun sensors.
  for (int k = 1; k <= 3; ++k) {
    const double t = sample_time(kSunSampleLeadMs, k);
    Vec pos{}, vel{};
    earth_fixed(t, pos, vel);
    const Vec sun = sun_earth_fixed(p_.earth, t);
    // As the sensors see it: from the spacecraft (parallax), aberrated by
    // the spacecraft's velocity relative to the geocentre (the apparent
    // geocentric sun holds the earth's), to first order in v/c.
    const Vec v_geo = vel + cross(Vec{0.0, 0.0, kEarthRate}, pos);
    const Vec to_sun = unit(unit(sun - pos) + (1.0 / kLightSpeed) * v_geo);
    Vec blocked{};
    const bool lit = !ray_ellipsoid(pos, to_sun, kEllRe + kShadowMargin, kEllOmfsq, blocked);
    float r1 = 0.0f, r2 = 0.0f;
    const double n1 = noise_.gauss(opt_.sun_noise), n2 = noise_.gauss(opt_.sun_noise);
    const bool seen = lit && sun_readings(p_.ctl, k, mul(body_matrix(t, pos, vel), to_sun), n1, n2, kSunFov, r1, r2);
    if (seen && outlier) r1 += static_cast<float>(kOutlierSun);
    put_i8(f, NAV_FRAME_SUN_STAT(k), seen ? 3 : 0);
    put_r4(f, NAV_FRAME_SUN_ANG(1, k), seen ? r1 : 0.0f);
    put_r4(f, NAV_FRAME_SUN_ANG(2, k), seen ? r2 : 0.0f);
  }
  // Horizon scanners.
  for (int k = 1; k <= 2; ++k) {
    const double t = sample_time(kEarthSampleLeadMs, 3 + k);
    Vec pos{}, vel{};
    earth_fixed(t, pos, vel);
    const double q = unit(sun_earth_fixed(p_.earth, t))[2];
    HorizonReading h;
    double width = 0.0, phase = 0.0;
    if (horizon_crossings(p_.ctl, k, pos, body_matrix(t, pos, vel), q, kEllRe, h)) {
      const double enter = h.enter + noise_.gauss(opt_.horizon_noise);
      const double leave = h.leave + noise_.gauss(opt_.horizon_noise);
      width = leave - enter;
      phase = 0.5 * (enter + leave);
      if (outlier) (k == 1 ? width : phase) += (k == 1 ? kOutlierWidth : kOutlierPhase);
    }
    put_r4(f, NAV_FRAME_EARTH_PW(1, k), static_cast<float>(phase));
    put_r4(f, NAV_FRAME_EARTH_PW(2, k), static_cast<float>(width));
  }
}

void Simulator::make_frame(int i) {
  const double tf = p_.start + frame_dt_ * i;  // true time of the frame's first line
  const int mf = (mf0_ + i) % 3;
  nav_frame f{};
  put_le(f, NAV_FRAME_MFRAME_WORD, static_cast<uint16_t>(mf * 128), 2);
  put_le(f, NAV_FRAME_DTYPE, static_cast<uint16_t>(opt_.gac ? SCANNAV_DTYPE_GAC : 0), 2);
  int32_t tag_ms = 0;
  CivilTime date;
  put_tag(f, tf, tag_ms, date);
  int faults = 0;
  if (corrupt_.count(i)) {
    // Beyond the end of the day (up to an hour), out of the range of a tag.
    // (A tag before 00:00 or a corrupt date would move the start of the GPS
    // data span of the pass before the stored elements and cost the orbit.)
    const int32_t bad = kMsPerDay + 1 + noise_.below(3600000);
    put_le(f, NAV_FRAME_TAG_MSEC, static_cast<uint32_t>(bad), 4);
    faults |= kFaultCorruptTag;
  }
  for (int j = 1; j <= nper_; ++j) {
    const Tilt tl = tilt_at(tf + (j - 1) * line_dt_);
    put_r4(f, NAV_FRAME_TILT_TLM(1, j), tl.b);
    put_r4(f, NAV_FRAME_TILT_TLM(2, j), tl.a);
    put_i8(f, NAV_FRAME_TILT_BITS(1, j), (tl.code >> 2) & 1);
    put_i8(f, NAV_FRAME_TILT_BITS(2, j), (tl.code >> 1) & 1);
    put_i8(f, NAV_FRAME_TILT_BITS(3, j), tl.code & 1);
  }
  const bool outlier = outlier_.count(i) > 0;
  if (mf == 1) {
    const Vec a = att_.at(tf - p_.start);
    for (int c = 0; c < 3; ++c)
      put_r4(f, NAV_FRAME_ACS_ATT(c + 1), static_cast<float>(a[c] + noise_.gauss(opt_.acs_noise)));
    if (put_gps(f, tf - kTagLead)) faults |= kFaultBadGps;
    put_sensors(f, date, tag_ms, outlier);
    if (outlier) faults |= kFaultOutlier;
  }
  if (i >= host_first_ && i <= host_last_) {
    put_le(f, NAV_FRAME_NAV_FLAGS(1), 1u, 4);
    faults |= kFaultHostFlag;
  }
  if (dropped_.count(i - 1)) faults |= kFaultAfterDrop;
  const int frame = static_cast<int>(p_.frames.size()) + 1;
  p_.frames.push_back(f);
  for (int j = 1; j <= nper_; ++j) {
    TruthLine l;
    l.frame = frame;
    l.line = (frame - 1) * nper_ + j;
    l.t = tf + (j - 1) * line_dt_;
    earth_fixed(l.t, l.pos, l.vel);
    const Vec a = att_.at(l.t - p_.start);
    l.yaw = a[0];
    l.roll = a[1];
    l.pitch = a[2];
    l.tilt = tilt_at(l.t).angle;
    Vec blocked{};
    const Vec sun = sun_earth_fixed(p_.earth, l.t);
    l.sun = unit(sun);
    l.sunlit = ray_ellipsoid(l.pos, unit(sun - l.pos), kEllRe + kShadowMargin, kEllOmfsq, blocked)
                   ? 0
                   : 1;
    const Mat body = body_matrix(l.t, l.pos, l.vel);
    l.centre = ground(body, l.tilt, l.pos, 0.0);
    l.first = ground(body, l.tilt, l.pos, -opt_.scan_angle);
    l.last = ground(body, l.tilt, l.pos, opt_.scan_angle);
    l.faults = faults;
    p_.truth.push_back(l);
  }
}

void Simulator::run() {
  read_parameters();
  set_times();
  read_earth();
  make_orbit();
  make_attitude();
  make_tilt();
  choose_faults();
  for (int i = 0; i < nframes_; ++i)
    if (!dropped_.count(i)) make_frame(i);
  if (opt_.image) make_image();
}

}  // namespace

void simulate(Pass& pass) { Simulator(pass).run(); }

}  // namespace navsim
