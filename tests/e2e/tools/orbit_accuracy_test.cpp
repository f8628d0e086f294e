// Orbit determination end to end: passes made by the simulator in process
// (its truth has its own field of degree and order 40, sun and moon, drag,
// radiation pressure and its own earth rotation, integrated by its own
// Runge-Kutta steps), the orbit determined by initnav from their frames,
// and the orbit table against that truth over the data and over the 90
// minutes the table extends past the data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "base/message.h"
#include "scannav/navigator.h"
#include "tools/navsim/pass.h"
#include "tools/navsim/truth_orbit.h"

namespace navsim {
namespace {

namespace fs = std::filesystem;

// What a pass's options change from navsim's defaults.
struct Faults {
  double element_pos_error = 0.0, element_vel_error = 0.0;  // m, m/s (offsets 0 when set)
  double elements_age = 6.0;                                 // h
  double gps_bad_fraction = 0.0;                             // of the GPS solutions, 0.5-5 km off
};

struct Accuracy {
  int32_t status = -1;
  int nvec = 0;
  bool max_iterations = false;
  double data_rms = 0.0, after_rms = 0.0;  // m
  std::string log;
  scannav::OrbitFitQuality fit;
  int bad_lines = 0;  // truth lines of frames with a bad GPS solution
};

// Simulates the pass of the options (LAC or GAC, lines, seed, date and
// start), determines its orbit and measures the table against the truth.
Accuracy measure(bool gac, int lines, uint64_t seed, int month, int day, double start_seconds, const Faults& f = {}) {
  const fs::path dir = fs::temp_directory_path() /
                       ("scannav_orbit_accuracy_" + std::to_string(::getpid()) + "_" + std::to_string(seed));
  fs::create_directories(dir);
  Pass pass;
  pass.opt.gac = gac;
  pass.opt.lines = lines;
  pass.opt.lines_given = true;
  pass.opt.seed = seed;
  pass.opt.month = month;
  pass.opt.day = day;
  pass.opt.start_seconds = start_seconds;
  pass.opt.element_pos_error = f.element_pos_error;
  pass.opt.element_vel_error = f.element_vel_error;
  if (f.element_pos_error > 0.0 || f.element_vel_error > 0.0)
    pass.opt.da = pass.opt.de = pass.opt.di = pass.opt.draan = pass.opt.du = 0.0;
  pass.opt.elements_age = f.elements_age;
  pass.opt.gps_bad_fraction = f.gps_bad_fraction;
  pass.opt.gps_bad_min = 500.0;
  pass.opt.gps_bad_max = 5000.0;
  pass.opt.params = SCANNAV_SOURCE_DIR "/data";
  pass.opt.out = dir.string();
  simulate(pass);
  write_pass(pass);
  for (const char* v : {"NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS"}) ::setenv(v, dir.c_str(), 1);
  auto table = std::make_unique<orbit_table>();
  auto nav = std::make_unique<scannav::Navigator>();
  navctl ctl{};
  navqc qc{};
  Accuracy a;
  {
    scannav::MessageCapture capture;
    a.status = 0;
    nav->initnav(pass.frames.data(), static_cast<int32_t>(pass.frames.size()), ctl, qc, *table, a.status);
    a.log = capture.text();
  }
  a.fit = nav->orbit_fit_quality();
  for (const TruthLine& l : pass.truth) a.bad_lines += (l.faults & kFaultBadGps) != 0;
  a.max_iterations = a.log.find("MAX ITERATIONS") != std::string::npos;
  a.nvec = table->nvec;
  const double data_start = pass.truth.front().t, data_end = pass.truth.back().t;
  const double origin = j2000_seconds(table->orbyear, 1, 1) + kSecondsPerDay * (table->orbday - 1);
  const TruthOrbit truth(pass.epoch_state, pass.epoch, pass.epoch, data_end + 5460.0);
  double sd = 0.0, sa = 0.0;
  int nd = 0, na = 0;
  for (int m = 0; m < table->nvec; ++m) {
    const double t = origin + table->orbtime[m];
    if (t < data_start || t > data_end + 5400.0 || t > truth.end()) continue;
    Vec p{}, v{};
    truth.earth_fixed(t, p, v);
    const double d = 1e3 * std::hypot(table->orbpos[m][0] - p[0], table->orbpos[m][1] - p[1], table->orbpos[m][2] - p[2]);
    if (t <= data_end) {
      sd += d * d;
      ++nd;
    } else {
      sa += d * d;
      ++na;
    }
  }
  a.data_rms = nd > 0 ? std::sqrt(sd / nd) : INFINITY;
  a.after_rms = na > 0 ? std::sqrt(sa / na) : INFINITY;
  fs::remove_all(dir);
  return a;
}

TEST(OrbitAccuracy, LacAndGacPassesAgainstAnIndependentTruth) {
  // LAC 12 minutes (4320 lines of 1/6 s), GAC 58 and 100 minutes (lines of
  // 2/3 s), stored elements six hours old and tens of metres off: the fit
  // converges, the table is within 3 m RMS of the truth over the data, and
  // within 15 m (58 minutes) and 10 m (100 minutes) over the 90 minutes
  // after it.
  struct Case {
    bool gac;
    int lines;
    uint64_t seed;
    int month, day;
    double start, after_limit;
  } cases[] = {
      {false, 4320, 31, 3, 2, 20000.0, INFINITY},
      {true, 5220, 32, 7, 11, 50000.0, 15.0},
      {true, 9000, 33, 11, 23, 8000.0, 10.0},
  };
  for (const Case& c : cases) {
    const Accuracy a = measure(c.gac, c.lines, c.seed, c.month, c.day, c.start);
    const std::string label = (c.gac ? "GAC " : "LAC ") + std::to_string(c.lines) + " lines";
    EXPECT_EQ(a.status, 0) << label << "\n" << a.log;
    EXPECT_FALSE(a.max_iterations) << label;
    EXPECT_GT(a.nvec, 0) << label;
    EXPECT_LT(a.data_rms, 3.0) << label << ": m RMS over the data";
    EXPECT_LT(a.after_rms, c.after_limit) << label << ": m RMS over the 90 minutes after the data";
    std::printf("%s: %.2f m over the data, %.2f m over the 90 minutes after\n", label.c_str(), a.data_rms,
                a.after_rms);
  }
}

TEST(OrbitAccuracy, StaleElementsAndBadGpsSolutionsWithTheDefaultPrior) {
  // The shipped control values (the default prior s0) on passes whose
  // stored elements are 5 km and 5 m/s off 3 hours before the data (a
  // mission's first pass from two-line elements), and on passes with 5% of
  // their GPS solutions 0.5-5 km off: the prior is dropped, the bad
  // solutions rejected, the fit converges (status 0) and the table is within
  // 3 m RMS of the truth over the data.
  struct Case {
    const char* what;
    bool gac;
    int lines;
    uint64_t seed;
    int month, day;
    double start;
    Faults faults;
  } cases[] = {
      {"LAC, stale elements", false, 4320, 41, 2, 9, 40000.0, {5000.0, 5.0, 3.0, 0.0}},
      {"GAC 58 min, stale elements", true, 5220, 42, 10, 4, 20000.0, {5000.0, 5.0, 3.0, 0.0}},
      {"LAC, 5% bad GPS", false, 4320, 43, 6, 20, 60000.0, {0.0, 0.0, 6.0, 0.05}},
      {"GAC 58 min, 5% bad GPS and stale elements", true, 5220, 44, 8, 30, 30000.0, {5000.0, 5.0, 3.0, 0.05}},
  };
  for (const Case& c : cases) {
    const Accuracy a = measure(c.gac, c.lines, c.seed, c.month, c.day, c.start, c.faults);
    EXPECT_EQ(a.status, 0) << c.what << "\n" << a.log;
    EXPECT_TRUE(a.fit.fitted) << c.what;
    EXPECT_LT(a.data_rms, 3.0) << c.what << ": m RMS over the data";
    if (c.faults.element_pos_error > 0.0) {
      EXPECT_TRUE(a.fit.prior_dropped) << c.what;
      EXPECT_NE(a.log.find("a-priori elements"), std::string::npos) << c.what;
    }
    if (c.faults.gps_bad_fraction > 0.0) {
      EXPECT_GT(a.fit.vectors_rejected, 0) << c.what;
      EXPECT_NE(a.log.find("GPS vectors rejected"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(a.fit.vectors_rejected, 0) << c.what;
    }
    EXPECT_EQ(a.fit.vectors_used + a.fit.vectors_rejected, a.fit.vectors_read) << c.what;
    std::printf("%s: %.2f m over the data, %.2f m over the 90 minutes after, %d rejected\n", c.what, a.data_rms,
                a.after_rms, a.fit.vectors_rejected);
  }
}

}  // namespace
}  // namespace navsim
