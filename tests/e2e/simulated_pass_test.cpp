// End to end: passes simulated by navsim and navigated by navpass, as a
// host runs the library, with the errors of the outputs measured against
// the simulator's truth.
//
// Tolerances:
//   - orbit position 15 m RMS: the GPS vectors carry 10 m of noise per
//     component; a fit of six elements to some hundreds of them averages
//     that down to a few metres, so 15 m leaves room for the model
//     differences (the truth has its own force model and integrator).
//   - sensor-path attitude 0.02 deg RMS per axis: horizon crossings carry
//     0.02 deg and sun angles 0.005 deg of noise per sample; after the
//     smoothing and the forward-backward filter a few thousandths of a
//     degree remain (the horizon model, the filter's lag); the day-side
//     LAC pass is held to 0.002 deg in yaw and 0.0015 deg in roll and
//     pitch, its sun vector to 0.0003 deg.
//   - spacecraft-path attitude 0.01 deg RMS per axis: the spacecraft's own
//     angles carry 0.002 deg of noise (5 standard deviations).
//   - centre-pixel geolocation 250 m at the 95th percentile over the usable
//     lines (flag_nav and flag_att 0): 0.02 deg at 705 km is 250 m.
//   - at least 90% of the sunlit lines usable.
//   - with faults: the lines of the host-flagged frames carry flag_nav and
//     no other line loses its navigation; corrupt time tags and dropped
//     frames leave no line without its time (flag_time 0 everywhere); the
//     accuracy of the other lines stays within the same tolerances and
//     within 20% (plus 10 m, 0.002 deg) of the same pass without faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "tests/support/navpass_report.h"

namespace scannav::test {
namespace {

namespace fs = std::filesystem;

// The tools, built next to the test program (build/tests -> build/tools).
fs::path tool(const char* name) {
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  return exe.parent_path().parent_path() / "tools" / name / name;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

class SimulatedPass : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    work_ = fs::temp_directory_path() /
            ("scannav-e2e-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(work_);
  }

  // Simulates a pass with the navsim options and navigates it; returns the
  // report's figures. The directory variables are unset, so navpass points
  // them at the pass directory itself.
  std::map<std::string, double> run(const std::string& name, const std::string& options,
                                    const std::string& navpass_options = "") {
    const fs::path dir = work_ / name;
    const std::string log = quoted(work_ / (name + ".log"));
    const std::string sim = quoted(tool("navsim")) + " --out " + quoted(dir) + " " + options + " >" + log + " 2>&1";
    EXPECT_EQ(std::system(sim.c_str()), 0) << sim;
    const std::string nav = "env -u NAVCTL -u NAVQC -u ORBCTL -u ELEMENTS -u NORAD " + quoted(tool("navpass")) + " " +
                            quoted(dir) + " " + navpass_options + " >>" + log + " 2>&1";
    EXPECT_EQ(std::system(nav.c_str()), 0) << nav;
    std::map<std::string, double> r = read_navpass_report(dir / "navpass" / "report.txt");
    EXPECT_FALSE(r.empty()) << "no report; see " << log;
    return r;
  }

  fs::path work_;
};

struct Limits {
  double attitude_rms;  // deg per axis
};
constexpr Limits kSensorPath{0.02};
constexpr Limits kSpacecraftPath{0.01};

void expect_accurate(std::map<std::string, double>& r, const Limits& lim) {
  for (const char* k : {"lines", "position_rms_m", "yaw_rms_deg", "geolocation_centre_p95_m", "sunlit_usable_percent"})
    ASSERT_TRUE(r.count(k)) << "the report has no " << k;
  EXPECT_GT(r["lines"], 0.0);
  EXPECT_LE(r["position_rms_m"], 15.0);
  for (const char* axis : {"yaw_rms_deg", "roll_rms_deg", "pitch_rms_deg"}) EXPECT_LE(r[axis], lim.attitude_rms) << axis;
  EXPECT_LE(r["geolocation_centre_p95_m"], 250.0);
  EXPECT_GE(r["sunlit_usable_percent"], 90.0);
  EXPECT_EQ(r["flagged_flag_time"], 0.0);
  EXPECT_EQ(r["flagged_flag_orb"], 0.0);
}

// The faulted pass: its own flags, and the clean pass's accuracy.
void expect_faults_handled(std::map<std::string, double>& faulty, std::map<std::string, double>& clean,
                           const Limits& lim) {
  expect_accurate(faulty, lim);
  EXPECT_GT(faulty["host_flagged_lines"], 0.0);
  EXPECT_EQ(faulty["host_flagged_lines_flag_nav"], faulty["host_flagged_lines"]);
  // No line beyond the host-flagged ones loses its navigation.
  EXPECT_LE(faulty["flagged_flag_nav"], clean["flagged_flag_nav"] + faulty["host_flagged_lines"]);
  for (const char* k : {"position_rms_m", "geolocation_centre_p95_m", "geolocation_ends_p95_m"})
    EXPECT_LE(faulty[k], 1.2 * clean[k] + 10.0) << k;
  for (const char* k : {"yaw_rms_deg", "roll_rms_deg", "pitch_rms_deg"})
    EXPECT_LE(faulty[k], 1.2 * clean[k] + 0.002) << k;
}

TEST_F(SimulatedPass, LacSensorAttitude) {
  auto r = run("lac", "--lac --lines 1500 --seed 11");
  expect_accurate(r, kSensorPath);
}

TEST_F(SimulatedPass, LacDaySideSensorAttitudeToTheLimitOfTheSun) {
  // A day-side LAC scene of 8000 lines (22 minutes) in June 2003 with the
  // default noise and the IERS earth-orientation values of its dates
  // (eop.txt, navpass's earth-orientation file): the sun vector within
  // 0.0003 deg of the truth's rigorous apparent sun, and the sensor attitude within
  // 0.002 deg RMS in yaw and 0.0015 deg in roll and pitch. (Yaw on other
  // navsim passes runs to 0.005 deg even without sensor noise: the filter's
  // fixed measurement and process noises give it a yaw time constant of
  // about 40 s where the sun stands 20 degrees from the zenith, and the
  // forward-backward merge leaves about (w tau)^2 of the truth's 400-800 s
  // wobble; the measured body vectors agree with the truth to 1e-4 deg and
  // the sun vector to 1e-5 deg.)
  auto r = run("lac", "--lac --lines 8000 --seed 2");
  expect_accurate(r, kSensorPath);
  ASSERT_TRUE(r.count("sun_max_deg"));
  EXPECT_LE(r["sun_max_deg"], 0.0003);
  EXPECT_LE(r["yaw_rms_deg"], 0.002);
  EXPECT_LE(r["roll_rms_deg"], 0.0015);
  EXPECT_LE(r["pitch_rms_deg"], 0.0015);
  std::ifstream log(work_ / "lac" / "navpass" / "library.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("SCANNAV_EOP"), std::string::npos) << "the earth-orientation file was refused";
  EXPECT_TRUE(fs::exists(work_ / "lac" / "eop.txt"));
}

TEST_F(SimulatedPass, GacSensorAttitude) {
  // One orbit, through the eclipse: roll and pitch within 0.003 deg RMS
  // (the sun seen from the spacecraft, parallax and aberration, as the
  // sensors see it). Yaw runs to 0.007 deg on such passes: the filter's
  // fixed noises smooth the truth's wobble where the sun stands near the
  // zenith (see the day-side LAC test).
  auto r = run("gac", "--gac --seed 12");
  expect_accurate(r, kSensorPath);
  EXPECT_LE(r["roll_rms_deg"], 0.003);
  EXPECT_LE(r["pitch_rms_deg"], 0.003);
}

TEST_F(SimulatedPass, GacSensorAttitudeFullCapacity) {
  // 16000 lines, two orbits: the sun sensors see the sun at the start, lose
  // it in an eclipse and see it again, so the eclipse lies inside their
  // span of data; its frames must not be taken as sun measurements.
  auto r = run("gac", "--gac --lines 16000 --seed 17");
  expect_accurate(r, kSensorPath);
}

TEST_F(SimulatedPass, LacSpacecraftAttitude) {
  auto r = run("lac", "--lac --lines 1500 --seed 13 --attitude spacecraft");
  expect_accurate(r, kSpacecraftPath);
}

TEST_F(SimulatedPass, GacSpacecraftAttitude) {
  auto r = run("gac", "--gac --seed 14 --attitude spacecraft");
  expect_accurate(r, kSpacecraftPath);
}

TEST_F(SimulatedPass, LacFaultsSensorAttitude) {
  auto clean = run("clean", "--lac --lines 1500 --seed 15");
  auto faulty = run("faulty", "--lac --lines 1500 --seed 15 --faults");
  expect_faults_handled(faulty, clean, kSensorPath);
}

TEST_F(SimulatedPass, GacFaultsSpacecraftAttitude) {
  auto clean = run("clean", "--gac --lines 3000 --seed 16 --attitude spacecraft");
  auto faulty = run("faulty", "--gac --lines 3000 --seed 16 --attitude spacecraft --faults");
  expect_faults_handled(faulty, clean, kSpacecraftPath);
}

// The attitude smoother (navpass --attitude-estimator smoother) against
// the truth, with and without a nutation of 0.015 deg at periods of
// 650-800 s: on a day-side LAC scene every line usable and yaw, roll and
// pitch within 0.001 deg RMS; on 16000 GAC lines (nearly two orbits, a
// third of them in the earth's shadow) at least 99.5% of the lines usable,
// yaw within 0.004 deg RMS over the lines in the shadow and 0.002 deg
// over all, roll and pitch within 0.0015 deg. (The on-board attitude's
// noise, 0.002 deg per frame, and the horizon scanners' set the floor.)
TEST_F(SimulatedPass, SmootherDaySideLac) {
  for (const char* nutation : {"", " --nutation 0.015 --nutation-periods 650,800"}) {
    SCOPED_TRACE(nutation);
    auto r = run("lac", std::string("--lac --lines 8000 --seed 31") + nutation, "--attitude-estimator smoother");
    expect_accurate(r, kSensorPath);
    EXPECT_EQ(r["usable_percent"], 100.0);
    for (const char* axis : {"yaw_rms_deg", "roll_rms_deg", "pitch_rms_deg"}) EXPECT_LE(r[axis], 0.001) << axis;
    fs::remove_all(work_ / "lac");
  }
}

TEST_F(SimulatedPass, SmootherFullGacOrbits) {
  for (const char* nutation : {"", " --nutation 0.015 --nutation-periods 650,800"}) {
    SCOPED_TRACE(nutation);
    auto r = run("gac", std::string("--gac --lines 16000 --seed 32") + nutation, "--attitude-estimator smoother");
    expect_accurate(r, kSensorPath);
    ASSERT_TRUE(r.count("shadow_yaw_rms_deg"));
    EXPECT_GE(r["usable_percent"], 99.5);
    const std::pair<const char*, double> limits[] = {{"shadow_yaw_rms_deg", 0.004}, {"yaw_rms_deg", 0.002},
                                                     {"roll_rms_deg", 0.0015}, {"pitch_rms_deg", 0.0015}};
    for (const auto& [figure, limit] : limits) EXPECT_LE(r[figure], limit) << figure;
    fs::remove_all(work_ / "gac");
  }
}

TEST_F(SimulatedPass, SmootherLacFaults) {
  auto clean = run("clean", "--lac --lines 1500 --seed 33", "--attitude-estimator smoother");
  auto faulty = run("faulty", "--lac --lines 1500 --seed 33 --faults", "--attitude-estimator smoother");
  expect_faults_handled(faulty, clean, kSensorPath);
}

}  // namespace
}  // namespace scannav::test
