// Pass initialisation through the C entry: the order of its steps, the stop
// at the first failing one, and a rerun on the same pass after the elements
// were written back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "src/driver/driver.h"
#include "base/message.h"
#include "tests/support/elements_file.h"
#include "src/orbit/orbit_determination.h"
#include "tests/support/orbit_truth.h"
#include "scannav/scannav.h"

namespace scannav::test {
namespace {

constexpr int32_t kYear = 2004, kDay = 100;
constexpr double kNode = 2400.0;   // s of day 100: the truth's start, at its ascending node
constexpr double kEpoch = 3000.0;  // s of day 100: epoch of the stored elements

class Initnav : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = "/tmp/snin_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    for (const char* v : {"NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS"}) ::setenv(v, dir_.c_str(), 1);
    std::memset(&ctl, 0x7f, sizeof ctl);
    std::memset(&qc, 0x7f, sizeof qc);
    table->nvec = -7;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A parameter file of n value lines, each "1" (integers 1, reals 0.0001).
  void parameters(const char* name, int n) {
    std::ofstream f(dir_ + "/" + name);
    f << "! test parameters\n";
    for (int k = 0; k < n; ++k) f << "           1\n";
  }
  void control() {
    std::ofstream(dir_ + "/orbctl.nml") << "&orbctl li = 21, mi = 21, s0 = 6*0.0, pmaglm = 6500, 7700, fit = F /\n";
  }
  void all_files() {
    parameters("navctl.dat", 88);
    parameters("navqc.dat", 25);
    control();
    const double none[6] = {};
    Set set;
    int32_t s = 0;
    state_to_mean_elements(truth.inertial(kEpoch).data(), kTruthGe, kTruthJ2, none, set.el, s);
    const double off[6] = {2.0, 0.0001, 0.01, 0.015, 0.0, -0.02};
    for (int k = 0; k < 6; ++k) set.el[k] += off[k];
    set.year = kYear;
    set.day = kDay;
    set.seconds = kEpoch;
    write_elements_file(dir_ + "/elements.dat", {set});
  }

  void run(const std::vector<nav_frame>& frames) {
    MessageCapture capture;
    const int32_t n = static_cast<int32_t>(frames.size());
    status = 99;
    ::initnav(frames.data(), &n, &ctl, &qc, table.get(), &status);
    out = capture.text();
  }

  static inline int counter_ = 0;
  std::string dir_;
  Truth truth{kYear, kDay, kNode, node_state(7080.0, 98.7, 40.0)};
  navctl ctl;
  navqc qc;
  std::unique_ptr<orbit_table> table = std::make_unique<orbit_table>();
  int32_t status = 0;
  std::string out;
};

TEST_F(Initnav, StopsAtTheFirstFailingStep) {
  const std::vector<nav_frame> frames = pass_frames(truth, {});
  const navqc qc_before = qc;

  run(frames);  // no navctl.dat
  EXPECT_EQ(status, -1);
  EXPECT_EQ(out, " READCTL: unable to open the file navctl.dat\n");
  EXPECT_EQ(std::memcmp(&qc, &qc_before, sizeof qc), 0);
  EXPECT_EQ(table->nvec, -7);

  parameters("navctl.dat", 88);
  run(frames);  // no navqc.dat
  EXPECT_EQ(status, -1);
  EXPECT_EQ(ctl.attsrc, 1);
  EXPECT_EQ(ctl.prtlvl, 1);
  EXPECT_EQ(out, " READQC: unable to open the file navqc.dat\n");
  EXPECT_EQ(std::memcmp(&qc, &qc_before, sizeof qc), 0);
  EXPECT_EQ(table->nvec, -7);

  parameters("navqc.dat", 25);
  run(frames);  // no orbctl.nml: orbcomp's status
  EXPECT_EQ(status, 1);
  EXPECT_EQ(qc.yr_min, 1);
  EXPECT_EQ(out, " ORBCOMP: unable to open the file orbctl.nml\n");
  EXPECT_EQ(table->nvec, 0);
}

TEST_F(Initnav, FillsTheConstantsFirst) {
  gconst constants{};
  auto od = std::make_unique<orbit_determination_storage>();
  int s = 0;
  MessageCapture capture;
  auto eop = std::make_unique<EopTable>();
  auto earth = std::make_unique<EarthOrientation>();
  initnav(nullptr, 0, ctl, qc, *table, s, constants, *od, *eop, *earth, Settings{});  // fails at navctl.dat
  EXPECT_EQ(s, -1);
  EXPECT_EQ(constants.pi, M_PI);
  EXPECT_EQ(constants.re, 6378.137);
}

TEST_F(Initnav, MissingArguments) {
  const std::vector<nav_frame> frames = pass_frames(truth, {});
  const int32_t n = static_cast<int32_t>(frames.size());
  status = 0;
  ::initnav(frames.data(), &n, &ctl, nullptr, table.get(), &status);
  EXPECT_EQ(status, -1);
  ::initnav(frames.data(), &n, &ctl, &qc, table.get(), nullptr);  // nothing to report to: no crash
  EXPECT_EQ(table->nvec, -7);
}

TEST_F(Initnav, RerunAfterTheWriteBackGivesTheSameOrbitAndFile) {
  // Data from 8400 to 12000 s; the truth crosses its next ascending node
  // about one nodal period (5917 s) after its start at 2400 s, between steps
  // 89 (8280 s) and 90 (8340 s) of the elements' epoch 3000 s.
  // First run: nstr = 90, nstp = int(9000 / 60 + 90) = 240; the node at step
  // 90 becomes record 3 (determined), the node one period later record 4
  // (provisional: fewer than 90 steps remain after it); record 2 stays.
  // Second run: it starts from record 3 (epoch 8340 s, nstr = 1, nstp =
  // int(3660 / 60 + 90) = 151), so the table covers the same minutes, and
  // it rewrites records 3 and 4.
  all_files();
  PassPlan p;
  p.start = 8400.0;
  p.end = 12000.0;
  const std::vector<nav_frame> frames = pass_frames(truth, p);
  run(frames);
  ASSERT_EQ(status, 0) << out;
  const orbit_table first = *table;
  bool ok = false;
  const std::vector<Set> sets1 = read_elements_file(dir_ + "/elements.dat", ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(sets1.size(), 3u);
  EXPECT_EQ(sets1[0].seconds, kEpoch);
  EXPECT_EQ(sets1[1].seconds, 8340.0);
  EXPECT_EQ(sets1[1].init, 0);
  EXPECT_EQ(sets1[2].init, 1);

  run(frames);
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(table->nvec, 151);
  ASSERT_EQ(first.nvec, 151);
  for (int m = 0; m < table->nvec; ++m) {
    ASSERT_EQ(table->orbtime[m], first.orbtime[m]) << m;
    const double d = std::hypot(table->orbpos[m][0] - first.orbpos[m][0], table->orbpos[m][1] - first.orbpos[m][1],
                                table->orbpos[m][2] - first.orbpos[m][2]);
    EXPECT_LT(d, 1e-3) << "entry " << m + 1;
  }
  const std::vector<Set> sets2 = read_elements_file(dir_ + "/elements.dat", ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(sets2.size(), sets1.size());
  for (std::size_t k = 0; k < sets1.size(); ++k) {
    EXPECT_EQ(sets2[k].day, sets1[k].day) << k;
    EXPECT_EQ(sets2[k].seconds, sets1[k].seconds) << k;
    EXPECT_EQ(sets2[k].init, sets1[k].init) << k;
    EXPECT_NEAR(sets2[k].el[0], sets1[k].el[0], 1e-3) << k;  // km
    for (int e = 2; e < 6; ++e) EXPECT_NEAR(sets2[k].el[e], sets1[k].el[e], 1e-5) << k << " " << e;  // deg
  }
  // Both runs determined the truth.
  for (int m = 0; m < table->nvec; m += 10) {
    const State e = truth.earth_fixed(table->orbtime[m]);
    EXPECT_LT(std::hypot(table->orbpos[m][0] - e[0], table->orbpos[m][1] - e[1], table->orbpos[m][2] - e[2]), 1e-3);
  }
}

}  // namespace
}  // namespace scannav::test
