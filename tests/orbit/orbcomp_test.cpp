// GPS orbit determination of a pass: the fit against a truth orbit, the
// switches that decide whether to fit, the age of the stored elements, the
// correction limits, the iteration count, the table, the write-back and the
// messages.
//
// The truth is integrated in the test (orbit_truth.h, the propagator's
// force model with the field 21 x 21); the library propagates with li = mi =
// 21 so that both share one force model, and without a-priori weights
// (s0 = 0) unless a test sets them, so that the fit reaches the truth. The
// stored elements start several km and a few hundredths of a degree away
// from the truth's mean elements. Step counts are worked by
// hand: steps are 60 s apart from the epoch, nstp = int((end - epoch) / 60 +
// 90) and the table starts at step nstr = int((start - epoch) / 60).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/elements_file.h"
#include "tests/support/environment_settings.h"
#include "base/message.h"
#include "src/orbit/orbit_determination.h"
#include "tests/support/orbit_truth.h"

namespace scannav::test {
namespace {

constexpr int32_t kYear = 2004, kDay = 100;
constexpr double kNode = 2400.0;   // s of day 100: the truth's start, at its ascending node
constexpr double kEpoch = 3000.0;  // s of day 100: epoch of the stored elements
constexpr double kMetre = 1e-3;    // km

// The six numbers of each correction line of the output.
std::vector<std::vector<double>> correction_lines(const std::string& out) {
  std::vector<std::vector<double>> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream items(line);
    std::vector<double> v;
    double x;
    while (items >> x) v.push_back(x);
    if (items.eof() && v.size() == 6) lines.push_back(v);
  }
  return lines;
}

class Orbcomp : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = "/tmp/snoc_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ::setenv("ORBCTL", dir_.c_str(), 1);
    ::setenv("ELEMENTS", dir_.c_str(), 1);
    ::unsetenv("SCANNAV_ELEMENTS_SOURCE");
    ::unsetenv("SCANNAV_OPERATOR_CONTACT");
    table->nvec = -7;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The control file: J2-only propagation, wide magnitude limits, fit on,
  // then the test's own assignments.
  void control(const std::string& assignments = "") {
    std::ofstream(dir_ + "/orbctl.nml") << "&orbctl li = 21, mi = 21, s0 = 6*0.0, pmaglm = 6500, 7700, fit = F,\n"
                                        << assignments << "\n/\n";
  }

  // Mean elements of the truth at t (s of day 100), moved by the offsets
  // (a km, e, i, RAAN, argp, M deg).
  Set start_set(double t, const double offsets[6], int32_t day = kDay) {
    const State s = truth.inertial(t);
    const double none[6] = {};
    Set set;
    int32_t status = 0;
    state_to_mean_elements(s.data(), kTruthGe, kTruthJ2, none, set.el, status);
    EXPECT_EQ(status, 0);
    for (int k = 0; k < 6; ++k) set.el[k] += offsets[k];
    set.year = kYear;
    set.day = day;
    set.seconds = t;
    return set;
  }
  Set off_set(double t = kEpoch) { return start_set(t, kOff); }

  std::string elements_path() const { return dir_ + "/elements.dat"; }
  void elements(const std::vector<Set>& sets) { write_elements_file(elements_path(), sets); }
  std::vector<Set> stored() {
    bool ok = false;
    std::vector<Set> sets = read_elements_file(elements_path(), ok);
    EXPECT_TRUE(ok);
    return sets;
  }

  void run(const std::vector<nav_frame>& frames) {
    MessageCapture capture;
    status = 0;
    const EnvironmentSettings env;
    orbcomp(frames.data(), static_cast<int>(frames.size()), EarthOrientation{}, *table, status, *st, env.settings);
    out = capture.text();
  }

  // Largest distance (km) and speed difference (km/s) of the table from the
  // truth.
  void table_error(double& dpos, double& dvel) {
    dpos = dvel = 0.0;
    for (int m = 0; m < table->nvec; ++m) {
      const State e = truth.earth_fixed(table->orbtime[m]);
      double p = 0, v = 0;
      for (int c = 0; c < 3; ++c) {
        p += std::pow(table->orbpos[m][c] - e[c], 2);
        v += std::pow(table->orbvel[m][c] - e[c + 3], 2);
      }
      dpos = std::max(dpos, std::sqrt(p));
      dvel = std::max(dvel, std::sqrt(v));
    }
  }
  double position_error() {
    double p, v;
    table_error(p, v);
    return p;
  }

  static constexpr double kOff[6] = {3.0, 0.0002, 0.02, -0.02, 0.0, 0.03};
  static inline int counter_ = 0;
  std::string dir_;
  Truth truth{kYear, kDay, kNode, node_state(7080.0, 98.7, 40.0)};
  std::unique_ptr<orbit_determination_storage> st = std::make_unique<orbit_determination_storage>();
  std::unique_ptr<orbit_table> table = std::make_unique<orbit_table>();
  int status = 0;
  std::string out;
};

TEST_F(Orbcomp, FitConvergesToTheTruthAndWritesTheNodesBack) {
  control();
  elements({off_set()});
  run(pass_frames(truth, {}));  // LAC, 5400 .. 9000 s, a GPS vector a minute
  ASSERT_EQ(status, 0) << out;
  const auto lines = correction_lines(out);
  ASSERT_GE(lines.size(), 2u) << out;
  // a is 3 km off, above 500 x 0.002 km: the first iteration corrects a
  // and the argument of latitude only.
  EXPECT_GT(std::fabs(lines[0][0]), 1.0);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(lines[0][k], 0.0) << k + 1;
  double dpos, dvel;
  table_error(dpos, dvel);
  EXPECT_LT(dpos, 1.0 * kMetre) << out;
  EXPECT_LT(dvel, 1e-6) << out;
  // nstr = int(2400 / 60) = 40, nstp = int(6000 / 60 + 90) = 190.
  ASSERT_EQ(table->nvec, 151);
  EXPECT_EQ(table->orbtime[0], kEpoch + 60.0 * 39);
  EXPECT_EQ(table->orbtime[150], kEpoch + 60.0 * 189);
  EXPECT_EQ(table->orbyear, kYear);
  EXPECT_EQ(table->orbday, kDay);

  // No node between the epoch and the data start: record 2 is rewritten
  // with the refined elements, determined. The next node, about one nodal
  // period (5917 s) after the truth's start, lies between steps 89 (8280 s)
  // and 90 (8340 s), 100 steps before the end: determined; the one after it
  // between steps 188 and 189 (14280 s), 1 step before the end: provisional.
  const std::vector<Set> sets = stored();
  ASSERT_EQ(sets.size(), 3u);
  const double none[6] = {};
  const Set truth_mean = start_set(kEpoch, none);
  EXPECT_EQ(sets[0].seconds, kEpoch);
  EXPECT_EQ(sets[0].init, 0);
  EXPECT_NEAR(sets[0].el[0], truth_mean.el[0], 2.0 * kMetre);
  for (int k = 2; k <= 3; ++k) EXPECT_NEAR(sets[0].el[k], truth_mean.el[k], 1e-5) << k + 1;
  EXPECT_EQ(sets[1].seconds, 8340.0);
  EXPECT_EQ(sets[1].init, 0);
  EXPECT_EQ(sets[2].seconds, 14280.0);
  EXPECT_EQ(sets[2].init, 1);
  // The mean a of the J2 definition at the nodes: constant under J2, it
  // moves by up to a few hundred metres under the field's other terms.
  for (int k : {1, 2}) EXPECT_NEAR(sets[k].el[0], sets[0].el[0], 300.0 * kMetre);
}

// Regression: a node exactly 90 steps before the end is provisional (only
// more than 90 steps make it determined); a comparison that took 90 as
// enough wrote it as determined. Data to 8420 s: nstp = int(5420 / 60 + 90)
// = 180, and the node between steps 89 and 90 is 90 steps from it.
TEST_F(Orbcomp, NodeExactlyNinetyStepsBeforeTheEndStaysProvisional) {
  control();
  elements({off_set()});
  PassPlan plan;
  plan.end = 8420.0;
  run(pass_frames(truth, plan));
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(table->nvec, 141);  // steps 40 .. 180
  const std::vector<Set> sets = stored();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[1].seconds, 8340.0);
  EXPECT_EQ(sets[1].init, kElementsProvisional);
}

TEST_F(Orbcomp, NonFiniteGpsValuesAreLeftOut) {
  control();
  elements({off_set()});
  std::vector<nav_frame> frames = pass_frames(truth, {});
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  // Frames 0..180 carry 60 fixes (on k % 3 == 1); spoil 12 of them, at
  // k = 7, 37, .., 157 (a position) and k + 3 (a velocity).
  for (std::size_t k = 7; k < frames.size(); k += 30) {
    put_r4(frames[k], NAV_FRAME_GPS_POS(1 + k % 3), bad[k % 2]);
    put_r4(frames[k + 3], NAV_FRAME_GPS_VEL(2), bad[(k + 1) % 2]);
  }
  run(frames);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find(" READ_GPS: 48  valid GPS vectors\n"), std::string::npos) << out;
  EXPECT_LT(position_error(), 1.0 * kMetre);
}

TEST_F(Orbcomp, LongGacPassesAreFittedWhateverTheFileSays) {
  struct Case {
    int16_t dtype;
    double span;  // s
    bool fitted;
  } cases[] = {{15, 6000.0, true}, {15, 5940.0, false}, {0, 6000.0, false}};
  for (const Case& c : cases) {
    control("fit = T");
    elements({off_set()});
    const std::string before = file_bytes(elements_path());
    PassPlan p;
    p.end = p.start + c.span;
    p.dtype = c.dtype;
    run(pass_frames(truth, p));
    const std::string label = "dtype " + std::to_string(c.dtype) + " span " + std::to_string(c.span);
    ASSERT_EQ(status, 0) << label << out;
    EXPECT_EQ(!correction_lines(out).empty(), c.fitted) << label;
    EXPECT_EQ(st->ctl.fit, !c.fitted) << label;
    EXPECT_EQ(file_bytes(elements_path()) != before, c.fitted) << label;
    EXPECT_GT(table->nvec, 0) << label;
    if (c.fitted) EXPECT_LT(position_error(), 1.0 * kMetre) << label;
    else EXPECT_GT(position_error(), 1.0) << label;  // the stored elements, km off
  }
}

TEST_F(Orbcomp, FitNeedsAtLeastNminVectors) {
  PassPlan p;
  p.end = p.start + 280.0;  // 15 frames: fixes on frames 2, 5, 8, 11, 14
  for (int nmin : {5, 6}) {
    control("nmin = " + std::to_string(nmin));
    elements({off_set()});
    const std::string before = file_bytes(elements_path());
    run(pass_frames(truth, p));
    ASSERT_NE(out.find(" READ_GPS: 5  valid GPS vectors\n"), std::string::npos) << out;
    const bool fitted = nmin == 5;
    EXPECT_EQ(!correction_lines(out).empty(), fitted) << nmin;
    EXPECT_EQ(st->ctl.fit, !fitted) << nmin;  // set true by too few vectors, and kept
    if (!fitted) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(file_bytes(elements_path()), before);
      EXPECT_GT(table->nvec, 0);
    }
  }
}

TEST_F(Orbcomp, ElementAge) {
  // Data start 5400 s of day 100; tdifmax = 86400 s, ndmax = 7.
  struct Case {
    int32_t day;
    double seconds;
    bool aged;       // brought up to the data (a record appended)
    bool accepted;
  } cases[] = {{99, 5400.0, false, true},   // exactly tdifmax old
               {99, 5340.0, true, true},    // a minute older
               {93, 5400.0, true, true},    // exactly ndmax x tdifmax
               {93, 5399.0, false, false}};  // a second older
  for (const Case& c : cases) {
    Set set = off_set();
    set.day = c.day;
    set.seconds = c.seconds;
    control("fit = T, s0 = 1.0e4, 4.0e6, 4.0e6, 4.0e5, 4.0e5, 4.0e5");
    elements({set});
    run(pass_frames(truth, {}));
    const std::string label = "epoch " + std::to_string(c.day) + " " + std::to_string(c.seconds);
    const double age = 86400.0 * (kDay - c.day) + 5400.0 - c.seconds;
    const double ratio = c.aged ? age / 86400.0 : 1.0;
    EXPECT_EQ(stored().size(), c.aged ? 2u : 1u) << label;
    EXPECT_DOUBLE_EQ(st->ctl.s0[0], 1.0e4 / (ratio * ratio)) << label;
    EXPECT_DOUBLE_EQ(st->ctl.s0[5], 4.0e5 / (ratio * ratio)) << label;
    EXPECT_EQ(status, c.accepted ? 0 : 1) << label << out;
    if (c.accepted) EXPECT_GT(table->nvec, 0) << label;
    else EXPECT_EQ(table->nvec, 0) << label;
    EXPECT_EQ(out.find("ELEMENTS MORE THAN") != std::string::npos, !c.accepted) << label;
  }
}

TEST_F(Orbcomp, FitFromElementsThreeDaysOld) {
  // Elements three days before the data, 10 m off in a (4 km along the
  // track by the data) and a little in the other elements: brought up to
  // the data (a provisional record), then fitted in at most 5 iterations to
  // the truth within 1 m.
  Truth old{kYear, kDay, kNode - 3.0 * 86400.0, node_state(7080.0, 98.7, 40.0)};
  const double t = kNode - 3.0 * 86400.0 + 600.0;
  const double none[6] = {};
  Set set;
  int32_t s = 0;
  state_to_mean_elements(old.inertial(t).data(), kTruthGe, kTruthJ2, none, set.el, s);
  ASSERT_EQ(s, 0);
  const double off[6] = {0.010, 2.0e-5, 0.001, -0.001, 0.0, 0.002};
  for (int k = 0; k < 6; ++k) set.el[k] += off[k];
  set.year = kYear;
  set.day = kDay - 3;
  set.seconds = t + 3.0 * 86400.0;
  control();
  elements({set});
  run(pass_frames(old, {}));
  ASSERT_EQ(status, 0) << out;
  EXPECT_LE(correction_lines(out).size(), 5u) << out;
  EXPECT_GE(stored().size(), 2u);  // the carried set appended, the refined ones after it
  double worst = 0.0;
  for (int m = 0; m < table->nvec; ++m) {
    const State e = old.earth_fixed(table->orbtime[m]);
    worst = std::max(worst, std::hypot(table->orbpos[m][0] - e[0], table->orbpos[m][1] - e[1],
                                       table->orbpos[m][2] - e[2]));
  }
  EXPECT_LT(worst, 1.0 * kMetre) << out;
}

TEST_F(Orbcomp, AgedWeightsStayUntilTheFileSetsThemAgain) {
  Set set = off_set();
  set.day = 98;
  set.seconds = 5400.0;  // two days old: s0 / 4
  for (const char* s0 : {"", "", "s0 = 6*1.0"}) {
    control(std::string("fit = T, ") + s0);
    elements({set});
    run(pass_frames(truth, {}));
    ASSERT_EQ(status, 0) << out;
  }
  // Defaults / 4 / 4 after the first two calls; the third sets 1 and ages it once.
  EXPECT_EQ(st->ctl.s0[0], 0.25);
  EXPECT_EQ(st->ctl.s0[5], 0.25);
}

TEST_F(Orbcomp, OldElementsBanner) {
  Set set = off_set();
  set.day = 90;
  control("fit = T, ndmax = 7");
  elements({set});
  const std::string stars = " " + std::string(50, '*') + "\n";
  const auto banner = [&](const std::string& source, const std::string& contact) {
    return " \n" + stars + " \n ELEMENTS MORE THAN 7 DAYS PRIOR TO DATA\n \n"
           "         FOR DATA PRIOR TO DECEMBER 24, 2004\n"
           "     PLEASE DOWNLOAD THE LATEST ELEMENTS.DAT FILE\n"
           "     FROM " + source + "\n \n"
           "             FOR ALL SUBSEQUENT DATA\n"
           "     PLEASE CONTACT THE SPACECRAFT OPERATOR AT " + contact + "\n \n" + stars + " \n";
  };
  const auto ends_with = [](const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  run(pass_frames(truth, {}));
  EXPECT_TRUE(ends_with(out, banner("THE DISTRIBUTOR OF YOUR ELEMENTS FILE",
                                    "THE ADDRESS GIVEN IN YOUR MISSION DOCUMENTATION")))
      << out;
  ::setenv("SCANNAV_ELEMENTS_SOURCE", "THE MISSION ARCHIVE", 1);
  ::setenv("SCANNAV_OPERATOR_CONTACT", "https://operator.example.org", 1);
  run(pass_frames(truth, {}));
  EXPECT_TRUE(ends_with(out, banner("THE MISSION ARCHIVE", "https://operator.example.org"))) << out;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(table->nvec, 0);
}

TEST_F(Orbcomp, CorrectionsBeyondTheirLimits) {
  // maxupd = 500 x updtol = 1 km, 0.005, 0.5, 0.5, 50, 0.5 deg.
  const double maxupd[6] = {1.0, 0.005, 0.5, 0.5, 50.0, 0.5};
  struct Case {
    const char* what;
    double c[6], el[6];
    double want_c[6], want_el[6];
  } cases[] = {
      {"a beyond: elements 2-5 not corrected",
       {1.5, 0.001, 0.1, -0.1, 1.0, 0.25}, {7000, 0.001, 98, 40, 90, 10},
       {1.5, 0, 0, 0, 0, 0.25}, {7001.5, 0.001, 98, 40, 90, 10.25}},
      {"argument of latitude beyond",
       {-0.5, 0.001, 0.1, -0.1, 1.0, -0.75}, {7000, 0.001, 98, 40, 90, 10},
       {-0.5, 0, 0, 0, 0, -0.75}, {6999.5, 0.001, 98, 40, 90, 9.25}},
      {"both on their limits: the others clamped",
       {1.0, 0.01, 0.75, -0.75, 60.0, 0.5}, {7000, 0.001, 98, 40, 90, 10},
       {1.0, 0.005, 0.5, -0.5, 50.0, 0.5}, {7001, 0.001 + 0.005, 98.5, 39.5, 140, 10 + 0.5 - 50}},
      {"eccentricity kept at zero",
       {0, -0.004, 0, 0, 0, 0}, {7000, 0.001, 98, 40, 90, 10},
       {0, -0.001, 0, 0, 0, 0}, {7000, 0, 98, 40, 90, 10}},
      {"clamped, then kept at zero",
       {0, -0.009, 0, 0, 0, 0}, {7000, 0.002, 98, 40, 90, 10},
       {0, -0.002, 0, 0, 0, 0}, {7000, 0, 98, 40, 90, 10}},
  };
  for (Case& k : cases) {
    apply_corrections(maxupd, k.c, k.el);
    for (int j = 0; j < 6; ++j) {
      EXPECT_DOUBLE_EQ(k.c[j], k.want_c[j]) << k.what << ", correction " << j + 1;
      EXPECT_DOUBLE_EQ(k.el[j], k.want_el[j]) << k.what << ", element " << j + 1;
    }
  }
}

TEST_F(Orbcomp, TenIterationsAtMost) {
  // The node 0.0375, 0.0425 and 0.06 deg off with its updates clamped to
  // 500 x 1e-5 = 0.005 deg: 7 clamped updates and a last one of 0.0025 deg
  // leave the ninth iteration within the tolerances; 8 and 0.0025 the tenth,
  // which still counts as not converged; at 0.06 the tenth is still clamped.
  struct Case {
    double off;
    std::size_t lines;
    int status;
  } cases[] = {{0.0375, 9, 0}, {0.0425, 10, 1}, {0.06, 10, 1}};
  const double updtol[6] = {0.002, 1.0e-5, 0.001, 1.0e-5, 0.1, 0.001};
  for (const Case& c : cases) {
    control("updtol(4) = 1e-5");
    const double off[6] = {0, 0, 0, -c.off, 0, 0};
    elements({start_set(kEpoch, off)});
    const std::string before = file_bytes(elements_path());
    run(pass_frames(truth, {}));
    const auto lines = correction_lines(out);
    ASSERT_EQ(lines.size(), c.lines) << c.off << out;
    for (std::size_t l = 0; l + 2 < lines.size() && l < 7; ++l) EXPECT_EQ(lines[l][3], 0.005) << c.off << " " << l;
    bool last_within = true;
    for (int k = 0; k < 6; ++k) last_within = last_within && std::fabs(lines.back()[k]) <= updtol[k];
    EXPECT_EQ(last_within, c.off < 0.05) << c.off;
    EXPECT_EQ(status, c.status) << c.off;
    EXPECT_EQ(out.find(" ORBCOMP:  MAX ITERATIONS PERFORMED\n") != std::string::npos, c.status == 1) << c.off;
    EXPECT_EQ(file_bytes(elements_path()) == before, c.status == 1) << c.off;  // no write-back
    EXPECT_EQ(table->nvec, 151) << c.off;  // the table is filled all the same
    if (last_within) {
      EXPECT_LT(position_error(), 1.0 * kMetre) << c.off;
    }
  }
}

TEST_F(Orbcomp, DataStartingWithinAMinuteOfTheEpoch) {
  // Epoch 30 s before the data: nstr = int(30 / 60) = 0 is taken as 1, the
  // table starts at the epoch, and the write-back rewrites the epoch's record.
  control();
  elements({off_set(5370.0)});
  run(pass_frames(truth, {}));
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(table->nvec, 150);  // nstp = int(3630 / 60 + 90) = 150
  EXPECT_EQ(table->orbtime[0], 5370.0);
  EXPECT_LT(position_error(), 1.0 * kMetre);
  const std::vector<Set> sets = stored();
  ASSERT_GE(sets.size(), 1u);
  EXPECT_EQ(sets[0].seconds, 5370.0);
  EXPECT_EQ(sets[0].init, 0);
  EXPECT_NE(sets[0].el[0], off_set(5370.0).el[0]);  // refined
}

TEST_F(Orbcomp, FailuresWithoutAnOrbit) {
  elements({off_set()});
  const std::vector<nav_frame> frames = pass_frames(truth, {});

  // No control file; then an unknown name in it.
  run(frames);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(table->nvec, 0);
  EXPECT_EQ(out, " ORBCOMP: unable to open the file orbctl.nml\n");
  control("nmax = 4");
  table->nvec = -7;
  run(frames);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(table->nvec, 0);
  EXPECT_EQ(out, " ORBCOMP: orbctl.nml unknown name 'nmax' (line 2)\n");

  // No frames.
  table->nvec = -7;
  MessageCapture capture;
  status = 0;
  orbcomp(frames.data(), 0, EarthOrientation{}, *table, status, *st, Settings{});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(table->nvec, 0);
  EXPECT_EQ(capture.text(), " ORBCOMP: no frames, nframes = 0\n");
}

TEST_F(Orbcomp, ElementLookupFailureLeavesTheTableAlone) {
  control();
  run(pass_frames(truth, {}));  // no elements file
  EXPECT_NE(status, 0);
  EXPECT_EQ(table->nvec, -7);
}

TEST_F(Orbcomp, MoreStepsThanTheArraysHoldAreRefused) {
  // A pass whose last frame is 12 days later: nstp = int(12 x 1440 +
  // (9000 - 3000) / 60 + 90) = 17470 > 16000.
  control("fit = T");
  elements({off_set()});
  std::vector<nav_frame> frames = pass_frames(truth, {});
  put_i16(frames.back(), NAV_FRAME_TAG_DAY, kDay + 12);
  run(frames);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(table->nvec, 0);
  EXPECT_NE(out.find(" ORBCOMP: propagation over 17470 steps is outside 1 to 16000 steps; no orbit\n"),
            std::string::npos)
      << out;
}

TEST_F(Orbcomp, WriteBackThatCannotOpenTheFileKeepsTheOrbit) {
  control();
  elements({off_set()});
  const std::string before = file_bytes(elements_path());
  // The copy next to the file cannot be made: a directory, not empty, holds its name.
  std::filesystem::create_directories(elements_path() + ".new/x");
  run(pass_frames(truth, {}));
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("\nPUT_ELEMENTS:  Error opening elements file\n"), std::string::npos) << out;
  EXPECT_EQ(file_bytes(elements_path()), before);
  EXPECT_LT(position_error(), 1.0 * kMetre);
}


// ---- Clean passes bit for bit ---------------------------------------------

// 64-bit FNV-1a of a byte range, continued from h.
uint64_t fnv1a(const void* data, std::size_t n, uint64_t h = 0xcbf29ce484222325ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t k = 0; k < n; ++k) h = (h ^ p[k]) * 0x100000001b3ull;
  return h;
}

TEST_F(Orbcomp, CleanPassesGiveTheirTablesAndRecordsBitForBit) {
  // Regression guard of the outlier rejection and the test of the prior: on
  // passes where no GPS vector is rejected and the prior is kept (or there
  // is none), the orbit table and the records written back are those of the
  // fit as it stood before either existed, bit for bit. The digests were
  // taken from that code (they say nothing of accuracy, which the tests
  // above check against the truth): a LAC hour 3 km off without a prior
  // and with 10 m noise; the same near the truth with the default prior
  // (stored elements a few metres off, a consistent prior); a GAC pass of
  // 100 minutes without noise.
  struct Case {
    const char* what;
    std::string control;
    double off[6];
    PassPlan plan;
    uint64_t table, records;
  } cases[] = {
      {"LAC, no prior, 10 m noise", "", {3.0, 0.0002, 0.02, -0.02, 0.0, 0.03}, {5400.0, 9000.0, 20.0, 0, 0.010, 3},
       0x948fab61b24d6d50ull, 0x8033532ee9367246ull},
      {"LAC, default prior a few metres off", "s0 = 1.0e4, 4.0e6, 4.0e6, 4.0e5, 4.0e5, 4.0e5",
       {0.004, 2.0e-6, 1.0e-4, -1.0e-4, 0.0, 2.0e-4}, {5400.0, 9000.0, 20.0, 0, 0.010, 4},
       0x5f34d05eb0bf139bull, 0x71bdcf9da6074cc6ull},
      {"GAC, no prior, no noise", "", {3.0, 0.0002, 0.02, -0.02, 0.0, 0.03}, {5400.0, 11400.0, 20.0, 15, 0.0, 1},
       0xdf536e8fab883578ull, 0xea63ba7294ca794dull},
  };
  for (const Case& c : cases) {
    control(c.control);
    elements({start_set(kEpoch, c.off)});
    run(pass_frames(truth, c.plan));
    ASSERT_EQ(status, 0) << c.what << out;
    uint64_t h = fnv1a(&table->nvec, sizeof table->nvec);
    h = fnv1a(table->orbtime, sizeof(double) * table->nvec, h);
    h = fnv1a(table->orbpos, sizeof(double) * 3 * table->nvec, h);
    h = fnv1a(table->orbvel, sizeof(double) * 3 * table->nvec, h);
    const std::string records = file_bytes(elements_path());
    const uint64_t r = fnv1a(records.data(), records.size());
    EXPECT_EQ(h, c.table) << c.what;
    EXPECT_EQ(r, c.records) << c.what;
  }
}


// ---- The test of the prior and the rejection of outliers -------------------

// Moves the GPS positions of a fraction of the fixes (the frames k % 3 == 1
// of pass_frames, in order) by 0.5 to 5 km in random directions; returns the
// indexes (from 0) of the moved fixes among them.
std::vector<int> spoil_fixes(std::vector<nav_frame>& frames, double fraction, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<int> bad;
  int fix = 0;
  for (std::size_t k = 1; k < frames.size(); k += 3, ++fix) {
    if (!(u(rng) < fraction)) continue;
    const double d[3] = {g(rng), g(rng), g(rng)};
    const double size = (0.5 + 4.5 * u(rng)) / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int c = 1; c <= 3; ++c)
      put_r4(frames[k], NAV_FRAME_GPS_POS(c), static_cast<float>(nav_frame_gps_pos(&frames[k], c) + size * d[c - 1]));
    bad.push_back(fix);
  }
  return bad;
}

TEST_F(Orbcomp, OutliersAreRejectedAndTheFitFollowsTheRest) {
  // An hour of fixes (180, one every 20 s) with 10 m noise, no prior; 5% and
  // 20% of them moved by 0.5-5 km. Exactly the moved ones are rejected, the
  // fit is within 1 m of that of the clean pass (the same noise), and the
  // quality record and the messages say so.
  PassPlan plan;
  plan.noise = 0.010;
  plan.seed = 7;
  plan.spacing = 20.0 / 3.0;
  control();
  elements({off_set()});
  run(pass_frames(truth, plan));
  ASSERT_EQ(status, 0) << out;
  const double clean = position_error();
  EXPECT_EQ(st->quality.vectors_rejected, 0);
  for (const double fraction : {0.05, 0.20}) {
    control();
    elements({off_set()});
    std::vector<nav_frame> frames = pass_frames(truth, plan);
    const std::vector<int> bad = spoil_fixes(frames, fraction, 11);
    ASSERT_GT(bad.size(), 0u);
    run(frames);
    ASSERT_EQ(status, 0) << fraction << out;
    const orbit_fit_quality& q = st->quality;
    EXPECT_TRUE(q.fitted);
    EXPECT_EQ(q.vectors_read, 180);
    EXPECT_EQ(q.vectors_rejected, static_cast<int>(bad.size())) << fraction;
    EXPECT_EQ(q.vectors_used, 180 - static_cast<int>(bad.size())) << fraction;
    std::vector<int> rejected;
    for (int k = 1; k <= q.vectors_read; ++k)
      if (st->rejected(k) != 0) rejected.push_back(k - 1);
    EXPECT_EQ(rejected, bad) << fraction;
    EXPECT_LT(std::fabs(position_error() - clean), 3.0 * kMetre) << fraction;
    // 10 m per component: |residual| RMS about sqrt(3) x 10 m.
    EXPECT_GT(q.position_rms_m, 14.0) << fraction;
    EXPECT_LT(q.position_rms_m, 20.0) << fraction;
    EXPECT_NE(out.find(" GPS vectors rejected ("), std::string::npos) << out;
    EXPECT_NE(out.find(" ORBCOMP: fit of " + std::to_string(180 - bad.size()) + " GPS vectors, " +
                       std::to_string(bad.size()) + " rejected; RMS residuals "),
              std::string::npos)
        << out;
    EXPECT_GT(stored().size(), 1u);  // written back
  }
}

TEST_F(Orbcomp, TooFewVectorsLeftAfterTheRejectionIsNoFit) {
  // 12 fixes, 2 of them 3 km off, nmin 11: 10 remain, as for a pass of
  // fewer than nmin vectors: the stored elements propagated, fit switched
  // off, nothing written back, status 0.
  PassPlan plan;
  plan.end = plan.start + 700.0;  // 36 frames, 12 fixes
  plan.noise = 0.010;
  control("nmin = 11");
  elements({off_set()});
  const std::string before = file_bytes(elements_path());
  std::vector<nav_frame> frames = pass_frames(truth, plan);
  for (std::size_t k : {7u, 22u}) put_r4(frames[k], NAV_FRAME_GPS_POS(1), nav_frame_gps_pos(&frames[k], 1) + 3.0f);
  run(frames);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(" ORBCOMP: fewer than nmin = 11 GPS vectors left; no fit\n"), std::string::npos) << out;
  EXPECT_TRUE(st->ctl.fit);
  EXPECT_FALSE(st->quality.fitted);
  EXPECT_EQ(file_bytes(elements_path()), before);
  EXPECT_GT(position_error(), 1.0);  // the stored elements, km off
}

TEST_F(Orbcomp, APrioriElementsAreTestedAgainstTheData) {
  // The default prior (a to 10 m, the angles to 0.0005-0.0016 deg). Stored
  // elements 3 km off: inconsistent, dropped with one message naming a, and
  // the fit made without it is that of a fit without a prior (within 1 mm
  // over the table; where the prior held it, tens of metres off). Stored
  // elements 4 m off in a (within the prior): kept.
  const std::string prior = "s0 = 1.0e4, 4.0e6, 4.0e6, 4.0e5, 4.0e5, 4.0e5";
  struct Case {
    double off[6];
    bool dropped;
  } cases[] = {{{3.0, 0.0002, 0.02, -0.02, 0.0, 0.03}, true}, {{0.004, 2.0e-6, 1.0e-4, -1.0e-4, 0.0, 2.0e-4}, false}};
  PassPlan plan;
  plan.noise = 0.010;
  for (const Case& c : cases) {
    control();
    elements({start_set(kEpoch, c.off)});
    run(pass_frames(truth, plan));
    std::vector<double> free(table->orbpos[0], table->orbpos[0] + 3 * table->nvec);
    control(prior);
    elements({start_set(kEpoch, c.off)});
    run(pass_frames(truth, plan));
    ASSERT_EQ(status, 0) << out;
    const orbit_fit_quality& q = st->quality;
    EXPECT_EQ(q.prior_dropped, c.dropped) << out;
    EXPECT_EQ(q.prior_used, !c.dropped);
    const bool message = out.find(" ORBCOMP: a-priori elements inconsistent with the GPS vectors") != std::string::npos;
    EXPECT_EQ(message, c.dropped) << out;
    if (c.dropped) {
      EXPECT_EQ(q.prior_element, 1) << "a, by far the largest departure in its sigma";
      EXPECT_GT(std::fabs(q.prior_sigma), 100.0);  // 3 km against 10 m
      EXPECT_NE(out.find("(departures in sigma beyond 5.0: a "), std::string::npos) << out;
      double worst = 0.0;
      for (int m = 0; m < table->nvec; ++m)
        worst = std::max(worst, std::hypot(table->orbpos[m][0] - free[3 * m], table->orbpos[m][1] - free[3 * m + 1],
                                           table->orbpos[m][2] - free[3 * m + 2]));
      EXPECT_LT(worst, 1.0e-3 * kMetre) << "km from the fit without a prior";
    } else {
      EXPECT_LE(std::fabs(q.prior_sigma), kPriorRejectSigma);
    }
  }
}

TEST_F(Orbcomp, ConsistentPriorOnAThreeMinuteArcIsAtLeastAsGoodAsNone) {
  // Three minutes of fixes (10, one every 20 s) with the noise the weights
  // state (8 satellites: 7.1 m and 1.4 cm/s per component); stored elements
  // drawn from the prior's own distribution (a to 10 m, the angles to
  // 0.0005-0.0016 deg). Over sixteen draws the table (the arc and the 90
  // minutes after) is closer to the truth with the prior than without it,
  // and the prior is never dropped.
  const double sigma[6] = {0.010, 5.0e-4, 5.0e-4, 1.58e-3, 0.0, 1.58e-3};  // 1/sqrt(s0); argp held by u
  std::mt19937 rng(5);
  std::normal_distribution<double> g(0.0, 1.0);
  double with = 0.0, without = 0.0;
  for (int draw = 0; draw < 16; ++draw) {
    double off[6];
    for (int k = 0; k < 6; ++k) off[k] = sigma[k] * g(rng);
    off[1] = std::fabs(off[1]) * 0.01;  // e stays positive and small: its sigma is far wider than e
    PassPlan plan;
    plan.end = plan.start + 180.0;
    plan.noise = kGpsSigma4 / std::sqrt(2.0);
    plan.seed = 20 + static_cast<unsigned>(draw);
    std::vector<nav_frame> frames = pass_frames(truth, plan);
    for (std::size_t k = 1; k < frames.size(); k += 3)
      for (int c = 1; c <= 3; ++c)
        put_r4(frames[k], NAV_FRAME_GPS_VEL(c),
               static_cast<float>(nav_frame_gps_vel(&frames[k], c) + kGpsVelocitySigma4 / std::sqrt(2.0) * g(rng)));
    for (const bool prior : {true, false}) {
      control(prior ? "s0 = 1.0e4, 4.0e6, 4.0e6, 4.0e5, 4.0e5, 4.0e5" : "");
      elements({start_set(kEpoch, off)});
      run(frames);
      ASSERT_EQ(status, 0) << out;
      if (prior) {
        EXPECT_FALSE(st->quality.prior_dropped) << draw << out;
      }
      const double e = position_error();
      (prior ? with : without) += e * e;
    }
  }
  EXPECT_LE(with, without) << "sum of squared worst errors, km^2";
}

}  // namespace
}  // namespace scannav::test
