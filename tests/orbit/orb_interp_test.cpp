// Orbit interpolation: a table built from an analytic orbit (circular,
// inclined, rotated into earth-fixed axes) is interpolated back; the results
// must hit the table entries and follow the orbit between them. The single
// state interpolation is checked through the C entry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/message.h"
#include "src/orbit/orbit.h"
#include "scannav/scannav.h"

namespace scannav::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMu = 398600.4418;        // km^3/s^2
constexpr double kEarthRate = 7.29211585e-5;  // rad/s
const std::string kBefore = "Scan line times before available orbit data\n";
const std::string kAfter = "Scan line times after available orbit data\n";

// Circular orbit of radius 7200 km, inclination 98.7 deg, node 30 deg, seen
// from axes that turn with the earth (angle kEarthRate * t): position km,
// velocity km/s (earth-relative, v_inertial - omega x r) at t seconds.
struct Orbit {
  double a = 7200.0, inc = 98.7 * kPi / 180, node = 30.0 * kPi / 180, u0 = 0.3;
  double n() const { return std::sqrt(kMu / (a * a * a)); }
  void state(double t, double r[3], double v[3]) const {
    const double u = u0 + n() * t;
    const double ri[3] = {a * (std::cos(u) * std::cos(node) - std::sin(u) * std::cos(inc) * std::sin(node)),
                          a * (std::cos(u) * std::sin(node) + std::sin(u) * std::cos(inc) * std::cos(node)),
                          a * std::sin(u) * std::sin(inc)};
    const double s = a * n();
    const double vi[3] = {s * (-std::sin(u) * std::cos(node) - std::cos(u) * std::cos(inc) * std::sin(node)),
                          s * (-std::sin(u) * std::sin(node) + std::cos(u) * std::cos(inc) * std::cos(node)),
                          s * std::cos(u) * std::sin(inc)};
    const double th = kEarthRate * t;
    r[0] = std::cos(th) * ri[0] + std::sin(th) * ri[1];
    r[1] = -std::sin(th) * ri[0] + std::cos(th) * ri[1];
    r[2] = ri[2];
    v[0] = std::cos(th) * vi[0] + std::sin(th) * vi[1] + kEarthRate * r[1];
    v[1] = -std::sin(th) * vi[0] + std::cos(th) * vi[1] - kEarthRate * r[0];
    v[2] = vi[2];
  }
};

// Hermite error bounds for 60 s steps on this orbit: position h^4/384 |r''''|
// = 0.3 m, plus 0.5 m float rounding; velocity about 0.02 m/s.
constexpr double kPosTol = 2e-3;  // km
constexpr double kVelTol = 5e-5;  // km/s

constexpr int kNvec = 60;
constexpr double kT1 = 85000.0;  // first table time, s of (2009, 365)
constexpr double kStep = 60.0;

// Table of one-minute states of the orbit dated 2009 day 365, crossing
// midnight (times 85000 .. 88540 s).
struct TableFixture : ::testing::Test {
  static orbit_table* table;
  Orbit orbit;

  static void SetUpTestSuite() { table = new orbit_table{}; }
  static void TearDownTestSuite() { delete table; }
  void SetUp() override {
    *table = orbit_table{};
    table->nvec = kNvec;
    table->orbyear = 2009;
    table->orbday = 365;
    for (int k = 0; k < kNvec; ++k) {
      table->orbtime[k] = kT1 + kStep * k;
      orbit.state(table->orbtime[k], table->orbpos[k], table->orbvel[k]);
    }
  }
  double last_time() const { return kT1 + kStep * (kNvec - 1); }

  // Runs orb_interp over the given line times and returns the messages.
  struct Result {
    std::vector<float> pos, vel;
    std::vector<int32_t> fl;
    std::string text;
  };
  Result run(const double timref[3], const std::vector<double>& time) const {
    const int n = static_cast<int>(time.size());
    Result r{std::vector<float>(3 * n, 99.0f), std::vector<float>(3 * n, 99.0f), std::vector<int32_t>(n, 7), ""};
    MessageCapture capture;
    orb_interp(*table, n, timref, time.data(), r.pos.data(), r.vel.data(), r.fl.data());
    r.text = capture.text();
    return r;
  }

  // Line l (0-based) of r against the analytic orbit at table time t.
  void expect_on_orbit(const Result& r, int l, double t) const {
    double rp[3], rv[3];
    orbit.state(t, rp, rv);
    EXPECT_EQ(r.fl[l], 0) << "line " << l;
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(r.pos[3 * l + c], rp[c], kPosTol) << "line " << l << " t " << t << " component " << c;
      EXPECT_NEAR(r.vel[3 * l + c], rv[c], kVelTol) << "line " << l << " t " << t << " component " << c;
    }
  }
  static void expect_no_orbit(const Result& r, int l) {
    EXPECT_EQ(r.fl[l], 1) << "line " << l;
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(r.pos[3 * l + c], 0.0f) << "line " << l;
      EXPECT_EQ(r.vel[3 * l + c], 0.0f) << "line " << l;
    }
  }
};
orbit_table* TableFixture::table = nullptr;

using OrbInterp = TableFixture;

TEST_F(OrbInterp, HitsTheTableEntries) {
  // First entry (x = 0), an interior entry (end of the segment before it,
  // x = 1) and the last entry (x = 1).
  const double timref[3] = {2009, 365, 0.0};
  const int entries[] = {1, 30, kNvec};
  std::vector<double> time;
  for (int k : entries) time.push_back(table->orbtime[k - 1]);
  const Result r = run(timref, time);
  EXPECT_EQ(r.text, "");
  for (int i = 0; i < 3; ++i) {
    const int k = entries[i] - 1;
    EXPECT_EQ(r.fl[i], 0);
    for (int c = 0; c < 3; ++c) {
      EXPECT_FLOAT_EQ(r.pos[3 * i + c], static_cast<float>(table->orbpos[k][c])) << "entry " << k + 1;
      EXPECT_FLOAT_EQ(r.vel[3 * i + c], static_cast<float>(table->orbvel[k][c])) << "entry " << k + 1;
    }
  }
}

TEST_F(OrbInterp, FollowsTheOrbitBetweenEntriesOnTheTableDateAndTheDayAfter) {
  // 2001 lines at 0.5 s over 1000 s (17 segments). The second scene is dated
  // 2010 day 1, one day (and one year) after the table: D = 86400 s.
  struct Case { double year, day, sec; } cases[] = {{2009, 365, 85030.25}, {2010, 1, 300.0}};
  for (const auto& c : cases) {
    const double timref[3] = {c.year, c.day, c.sec};
    const double start = c.sec + (c.day == 1 ? 86400.0 : 0.0);
    std::vector<double> time(2001);
    for (int l = 0; l < 2001; ++l) time[l] = 0.5 * l;
    const Result r = run(timref, time);
    EXPECT_EQ(r.text, "");
    for (int l = 0; l < 2001; ++l) expect_on_orbit(r, l, start + time[l]);
  }
}

TEST_F(OrbInterp, LinesBeforeTheTableAreFlaggedOneByOne) {
  const double timref[3] = {2009, 365, kT1 - 3.0};
  std::vector<double> time;
  for (int l = 0; l < 10; ++l) time.push_back(1.0 * l);
  const Result r = run(timref, time);
  EXPECT_EQ(r.text, kBefore + kBefore + kBefore);
  for (int l = 0; l < 3; ++l) expect_no_orbit(r, l);
  for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(r.pos[9 + c], static_cast<float>(table->orbpos[0][c]));
  for (int l = 3; l < 10; ++l) expect_on_orbit(r, l, kT1 - 3.0 + time[l]);
}

TEST_F(OrbInterp, LineAfterTheTableFlagsTheWholeScene) {
  // Starts before the table, runs through it and ends 0.5 s past its end:
  // every line, also the interpolated ones, ends up zero and flagged.
  const double timref[3] = {2009, 365, kT1 - 1.0};
  std::vector<double> time;
  for (double t = 0.0; t <= last_time() - kT1 + 1.5; t += 0.5) time.push_back(t);
  const Result r = run(timref, time);
  EXPECT_EQ(r.text, kBefore + kBefore + kAfter);
  for (int l = 0; l < static_cast<int>(time.size()); ++l) expect_no_orbit(r, l);
}

TEST_F(OrbInterp, UnusableTableFlagsTheScene) {
  struct Case {
    const char* what;
    void (*spoil)(orbit_table&);
    std::string text;
  } cases[] = {
      {"no vector", [](orbit_table& t) { t.nvec = 0; },
       "ORB_INTERP: orbit table needs 2 to 16000 vectors, nvec = 0\n"},
      {"one vector", [](orbit_table& t) { t.nvec = 1; },
       "ORB_INTERP: orbit table needs 2 to 16000 vectors, nvec = 1\n"},
      {"negative count", [](orbit_table& t) { t.nvec = -4; },
       "ORB_INTERP: orbit table needs 2 to 16000 vectors, nvec = -4\n"},
      {"beyond capacity", [](orbit_table& t) { t.nvec = 16001; },
       "ORB_INTERP: orbit table needs 2 to 16000 vectors, nvec = 16001\n"},
      {"NaN position", [](orbit_table& t) { t.orbpos[40][1] = std::numeric_limits<double>::quiet_NaN(); },
       "ORB_INTERP: orbit table entry not finite or out of time order: 41\n"},
      {"infinite velocity", [](orbit_table& t) { t.orbvel[0][2] = std::numeric_limits<double>::infinity(); },
       "ORB_INTERP: orbit table entry not finite or out of time order: 1\n"},
      {"repeated time", [](orbit_table& t) { t.orbtime[5] = t.orbtime[4]; },
       "ORB_INTERP: orbit table entry not finite or out of time order: 6\n"},
      {"time going back", [](orbit_table& t) { t.orbtime[kNvec - 1] = 0.0; },
       "ORB_INTERP: orbit table entry not finite or out of time order: 60\n"},
      // Regression: the order check must start with the second entry
      // against the first; one starting later let this table through.
      {"first two entries out of order", [](orbit_table& t) { std::swap(t.orbtime[0], t.orbtime[1]); },
       "ORB_INTERP: orbit table entry not finite or out of time order: 2\n"},
  };
  const double timref[3] = {2009, 365, kT1 + 100.0};
  const std::vector<double> time = {0.0, 0.5, 1.0};
  for (const auto& c : cases) {
    SetUp();
    c.spoil(*table);
    const Result r = run(timref, time);
    EXPECT_EQ(r.text, c.text) << c.what;
    for (int l = 0; l < 3; ++l) expect_no_orbit(r, l);
  }
}

TEST_F(OrbInterp, ReferenceTimeThatIsNoDateFlagsTheScene) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double cases[][3] = {{nan, 365, kT1}, {2009, 3e9, kT1}, {2009, 365, -std::numeric_limits<double>::infinity()}};
  for (const auto& timref : cases) {
    const Result r = run(timref, {0.0, 1.0});
    EXPECT_EQ(r.text, "ORB_INTERP: reference time is not a valid date\n");
    expect_no_orbit(r, 0);
    expect_no_orbit(r, 1);
  }
}

TEST_F(OrbInterp, DecreasingAndNonFiniteLineTimes) {
  // Times that jump forward and back over several segments are still
  // interpolated on the right segment; a jump back before the table start is
  // flagged like a leading line; a NaN time flags only its line.
  const double timref[3] = {2009, 365, kT1};
  const std::vector<double> time = {900.0, 100.0, 2000.0, 120.0, -5.0, std::nan(""), 59.999, 60.0, 0.0};
  const Result r = run(timref, time);
  EXPECT_EQ(r.text, kBefore);
  for (int l : {0, 1, 2, 3, 6, 7, 8}) expect_on_orbit(r, l, kT1 + time[l]);
  expect_no_orbit(r, 4);
  expect_no_orbit(r, 5);
}

TEST_F(OrbInterp, CountBeyondCapacityWritesNothingPastIt) {
  static std::vector<double> time(SCANNAV_MAX_LINES + 1, 10.0);
  static std::vector<float> pos(3 * (SCANNAV_MAX_LINES + 1), 99.0f), vel(3 * (SCANNAV_MAX_LINES + 1), 99.0f);
  static std::vector<int32_t> fl(SCANNAV_MAX_LINES + 1, 7);
  const double timref[3] = {2009, 365, kT1};
  MessageCapture capture;
  // The arrays hold one line more than the capacity; the extra line is the
  // guard that must stay untouched.
  orb_interp(*table, SCANNAV_MAX_LINES + 1, timref, time.data(), pos.data(), vel.data(), fl.data());
  EXPECT_EQ(capture.text(), "ORB_INTERP: scan lines beyond capacity, nlines = 16001\n");
  EXPECT_EQ(fl[0], 1);
  EXPECT_EQ(fl[SCANNAV_MAX_LINES - 1], 1);
  EXPECT_EQ(pos[3 * SCANNAV_MAX_LINES - 1], 0.0f);
  EXPECT_EQ(fl[SCANNAV_MAX_LINES], 7);
  EXPECT_EQ(pos[3 * SCANNAV_MAX_LINES], 99.0f);
  EXPECT_EQ(vel[3 * SCANNAV_MAX_LINES + 2], 99.0f);
}

// ---- intpos, through the C entry ----------------------------------------

TEST(Intpos, ReproducesACubicExactlyInsideAndOutside) {
  // A cubic trajectory is its own Hermite interpolant: inside [t0, t1] and
  // extrapolated beyond it, the entry must return the cubic itself (to the
  // float rounding of its inputs and outputs).
  const double c0[3] = {7000.0, -1200.0, 300.0}, c1[3] = {0.5, 7.2, -1.1}, c2[3] = {-0.004, 0.001, 0.002},
               c3[3] = {1e-5, -2e-5, 3e-6};
  const double tau = 120.0;  // origin of the cubic, s
  auto state = [&](double t, float p[3], float v[3], double pd[3], double vd[3]) {
    const double s = t - tau;
    for (int c = 0; c < 3; ++c) {
      pd[c] = c0[c] + c1[c] * s + c2[c] * s * s + c3[c] * s * s * s;
      vd[c] = c1[c] + 2 * c2[c] * s + 3 * c3[c] * s * s;
      p[c] = static_cast<float>(pd[c]);
      v[c] = static_cast<float>(vd[c]);
    }
  };
  float p0[3], v0[3], p1[3], v1[3];
  double pd[3], vd[3];
  const double t0 = 100.0, t1 = 160.0;
  state(t0, p0, v0, pd, vd);
  state(t1, p1, v1, pd, vd);
  // Tolerances: the float inputs carry up to 2.4e-4 km of rounding; the
  // Hermite basis passes it on with weight <= 1 (position) and 1.5 / dt
  // (velocity) inside the interval, and up to 4 and 12 / dt one interval
  // beyond it (x = -1 or 2).
  struct Case { double t, tol_pos, tol_vel; } cases[] = {
      {100.0, 1e-3, 2e-5}, {117.3, 1e-3, 2e-5}, {130.0, 1e-3, 2e-5}, {160.0, 1e-3, 2e-5},
      {40.0, 4e-3, 2e-4}, {220.0, 4e-3, 2e-4}};
  for (const auto& c : cases) {
    float p[3], v[3], pos[3], vel[3];
    state(c.t, p, v, pd, vd);
    ::intpos(&t0, p0, v0, &t1, p1, v1, &c.t, pos, vel);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(pos[i], pd[i], c.tol_pos) << "t " << c.t << " component " << i;
      EXPECT_NEAR(vel[i], vd[i], c.tol_vel) << "t " << c.t << " component " << i;
    }
  }
}

TEST(Intpos, FollowsTheOrbitBetweenTwoStates) {
  const Orbit orbit;
  const double t0 = 5000.0, t1 = 5060.0;
  double r0[3], w0[3], r1[3], w1[3];
  orbit.state(t0, r0, w0);
  orbit.state(t1, r1, w1);
  float p0[3], v0[3], p1[3], v1[3];
  for (int c = 0; c < 3; ++c) {
    p0[c] = static_cast<float>(r0[c]), v0[c] = static_cast<float>(w0[c]);
    p1[c] = static_cast<float>(r1[c]), v1[c] = static_cast<float>(w1[c]);
  }
  for (double t = t0; t <= t1; t += 7.5) {
    float pos[3], vel[3];
    double r[3], w[3];
    orbit.state(t, r, w);
    ::intpos(&t0, p0, v0, &t1, p1, v1, &t, pos, vel);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(pos[c], r[c], kPosTol) << "t " << t;
      EXPECT_NEAR(vel[c], w[c], kVelTol) << "t " << t;
    }
  }
}

TEST(Intpos, DegenerateIntervalAliasingAndMissingArguments) {
  float p0[3] = {7000, 0, 0}, v0[3] = {0, 7.5f, 0}, p1[3] = {6999, 450, 1}, v1[3] = {-0.5f, 7.4f, 0.1f};
  const double t0 = 10.0, t1 = 70.0, t = 40.0;
  float pos[3] = {1, 1, 1}, vel[3] = {1, 1, 1};
  // Equal times: no cubic exists; the "no orbit" zero vectors come back.
  ::intpos(&t0, p0, v0, &t0, p1, v1, &t, pos, vel);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(pos[c], 0.0f);
    EXPECT_EQ(vel[c], 0.0f);
  }
  // Outputs written over the second state give the same result as separate ones.
  ::intpos(&t0, p0, v0, &t1, p1, v1, &t, pos, vel);
  ::intpos(&t0, p0, v0, &t1, p1, v1, &t, p1, v1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(p1[c], pos[c]);
    EXPECT_EQ(v1[c], vel[c]);
  }
  // A missing argument: nothing written.
  float keep[3] = {5, 5, 5};
  ::intpos(&t0, p0, v0, &t1, nullptr, v1, &t, keep, vel);
  for (float k : keep) EXPECT_EQ(k, 5.0f);
}

}  // namespace
}  // namespace scannav::test
