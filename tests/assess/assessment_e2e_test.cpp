// End to end: passes whose image channel navsim renders at the true lines
// of sight (an instrument misaligned against the attitude, line times
// late, clouds), navigated and assessed by navpass --image. The recovered
// corrections are judged against the correction that fits the image's own
// truth points best (navpass's best fit: the misalignment plus what the
// navigation's own errors add over the scene), in units of the 1 sigma the
// assessment states; the pixels' errors against the truth before and after.
//
// Tolerances: every correction within 3 sigma of the best fit (the sigma is
// honest); on a LAC scene with coastlines in view the p95 error after the
// correction at most 150 m (before: kilometres); elsewhere the correction
// at least halves the p95 error. A scene without coastlines gives status 1
// (too few chips) and no corrections.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "scannav/scannav.h"
#include "tests/support/navpass_report.h"

namespace {

namespace fs = std::filesystem;

fs::path tool(const char* name) {
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  return exe.parent_path().parent_path() / "tools" / name / name;
}

std::string database() {
  const char* e = std::getenv("SCANNAV_GSHHG");
  return e != nullptr && *e != '\0' ? e : SCANNAV_GSHHG_DEFAULT;
}

// navsim with options and --image, navpass --image; the report's figures
// (a "nan" figure is left out).
std::map<std::string, double> assess_pass(const std::string& name, const std::string& options) {
  const fs::path dir = fs::temp_directory_path() / ("scannav-assess-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  const std::string log = "'" + dir.string() + ".log'";
  const std::string sim = "'" + tool("navsim").string() + "' --out '" + dir.string() + "' --image --gshhg '" +
                          database() + "' " + options + " >" + log + " 2>&1";
  EXPECT_EQ(std::system(sim.c_str()), 0) << sim;
  const std::string nav = "env -u NAVCTL -u NAVQC -u ORBCTL -u ELEMENTS -u NORAD '" + tool("navpass").string() + "' '" +
                          dir.string() + "' --image '" + (dir / "image.f32").string() + "' --gshhg '" + database() +
                          "' --no-netcdf --quiet >>" + log + " 2>&1";
  EXPECT_EQ(std::system(nav.c_str()), 0) << nav;
  std::map<std::string, double> r = scannav::test::read_navpass_report(dir / "navpass" / "report.txt");
  EXPECT_FALSE(r.empty()) << "no report; see " << log;
  if (!::testing::Test::HasFailure()) {
    fs::remove_all(dir);
    fs::remove(dir.string() + ".log");
  }
  return r;
}

void expect_honest(std::map<std::string, double>& r) {
  ASSERT_EQ(r["assess_status"], 0.0);
  for (const char* k : {"assess_yaw_deg_error_sigmas", "assess_roll_deg_error_sigmas", "assess_pitch_deg_error_sigmas",
                        "assess_time_offset_s_error_sigmas"}) {
    ASSERT_TRUE(r.count(k)) << k;
    EXPECT_LE(std::fabs(r[k]), 3.0) << k;
  }
}

#define SKIP_WITHOUT_DATABASE() \
  if (!fs::exists(database())) GTEST_SKIP() << "shoreline database " << database() << " not installed"

TEST(AssessmentEndToEnd, LacCoastRichCloudy) {
  SKIP_WITHOUT_DATABASE();
  // The Adriatic, Italy and the Balkans' coasts, a quarter under cloud.
  auto r = assess_pass("lac-rich", "--lac --lines 1800 --seed 21 --node-offset 1200 --misalign 0.05,0.04,-0.05 "
                                   "--clock-error 0.45 --clouds 0.25");
  expect_honest(r);
  EXPECT_GT(r["assess_image_error_p95_before_m"], 2000.0);
  EXPECT_LE(r["assess_image_error_p95_after_m"], 150.0);
  EXPECT_GE(r["assess_chips_used"], 100.0);
  EXPECT_GT(r["assess_chips_rejected"], 0.0);  // the clouds' chips
}

TEST(AssessmentEndToEnd, LacCoastPoor) {
  SKIP_WITHOUT_DATABASE();
  // The tropical Atlantic with a stretch of South America's coast.
  auto r = assess_pass("lac-poor", "--lac --lines 1800 --seed 8 --start 2003-06-15T13:00:00 --misalign -0.06,0.05,0.02 "
                                   "--clock-error -0.6 --clouds 0.25");
  expect_honest(r);
  EXPECT_LE(r["assess_image_error_p95_after_m"], 0.5 * r["assess_image_error_p95_before_m"]);
}

TEST(AssessmentEndToEnd, GacCloudy) {
  SKIP_WITHOUT_DATABASE();
  auto r = assess_pass("gac", "--gac --lines 1500 --seed 5 --misalign -0.05,0.03,0.06 --clock-error -0.5 --clouds 0.25");
  expect_honest(r);
  EXPECT_LE(r["assess_image_error_p95_after_m"], 0.5 * r["assess_image_error_p95_before_m"]);
}

TEST(AssessmentEndToEnd, NoCoastlineIsTooFewChips) {
  SKIP_WITHOUT_DATABASE();
  // The central Pacific: open ocean.
  auto r = assess_pass("pacific", "--lac --lines 900 --seed 7 --start 2003-06-15T22:00:00 --misalign 0.03,0.03,-0.04 "
                                  "--clock-error 0.3");
  EXPECT_EQ(r["assess_status"], 1.0);
  EXPECT_EQ(r.count("assess_yaw_deg"), 0u) << "a correction without chips";  // written as nan
  EXPECT_EQ(r["assess_chips_used"], 0.0);
}

}  // namespace
