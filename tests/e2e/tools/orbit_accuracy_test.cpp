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

struct Accuracy {
  int32_t status = -1;
  int nvec = 0;
  bool max_iterations = false;
  double data_rms = 0.0, after_rms = 0.0;  // m
  std::string log;
};

// Simulates the pass of the options (LAC or GAC, lines, seed, date and
// start), determines its orbit and measures the table against the truth.
Accuracy measure(bool gac, int lines, uint64_t seed, int month, int day, double start_seconds) {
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

}  // namespace
}  // namespace navsim
