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
// (too few chips) and no corrections. Pixel times: one of these scenes
// assessed again through the C entry with every pixel a constant time
// after its line, whose time correction must move by exactly that time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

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

fs::path pass_dir(const std::string& name) {
  return fs::temp_directory_path() / ("scannav-assess-" + std::to_string(::getpid()) + "-" + name);
}

// navsim with options and --image, navpass --image (without it when
// keep is set); the report's figures (a "nan" figure is left out). The
// pass's directory (pass_dir) is kept when keep is set or a check failed.
std::map<std::string, double> assess_pass(const std::string& name, const std::string& options, bool keep = false) {
  const fs::path dir = pass_dir(name);
  fs::remove_all(dir);
  const std::string log = "'" + dir.string() + ".log'";
  const std::string sim = "'" + tool("navsim").string() + "' --out '" + dir.string() + "' --image --gshhg '" +
                          database() + "' " + options + " >" + log + " 2>&1";
  EXPECT_EQ(std::system(sim.c_str()), 0) << sim;
  const std::string nav = "env -u NAVCTL -u NAVQC -u ORBCTL -u ELEMENTS -u NORAD '" + tool("navpass").string() + "' '" +
                          dir.string() + "' " +
                          (keep ? "" : "--image '" + (dir / "image.f32").string() + "' --gshhg '" + database() + "' ") +
                          "--no-netcdf --quiet >>" + log + " 2>&1";
  EXPECT_EQ(std::system(nav.c_str()), 0) << nav;
  std::map<std::string, double> r = scannav::test::read_navpass_report(dir / "navpass" / "report.txt");
  EXPECT_FALSE(r.empty()) << "no report; see " << log;
  if (!keep && !::testing::Test::HasFailure()) {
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

// A file's bytes (empty when it cannot be read).
std::vector<char> file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Scene 1 of a pass as navpass wrote it (navigation.dat: a 64-byte header,
// the scene's 32-byte header, its navigation blocks; docs/navpass-output.md),
// the image lines of that scene (image.f32: a 16-byte header, float32
// values; docs/image-file.md) and navsim's scan angles (image_truth.csv:
// pixel k at -a + 2 a k / (N - 1) degrees). Both files are little-endian,
// read as they lie on a little-endian host.
struct NavigatedScene {
  std::vector<navblk> blocks;
  std::vector<float> image;
  std::vector<double> scan;
  int32_t nlines = 0, npix = 0;
};

bool read_scene(const fs::path& dir, NavigatedScene& s) {
  static_assert(std::endian::native == std::endian::little, "the files are read as little-endian values");
  constexpr size_t kPassHeader = 64, kSceneHeader = 32, kFirstFrameAt = 4, kLinesAt = 12, kLinesPerFrameAt = 24;
  constexpr size_t kImageHeader = 16, kImageLinesAt = 8, kImagePixelsAt = 12;
  const std::vector<char> nav = file_bytes(dir / "navpass" / "navigation.dat");
  const std::vector<char> img = file_bytes(dir / "image.f32");
  if (nav.size() < kPassHeader + kSceneHeader || img.size() < kImageHeader) return false;
  int32_t per_frame = 0, first_frame = 0, lines = 0, pixels = 0;
  std::memcpy(&per_frame, nav.data() + kLinesPerFrameAt, 4);
  std::memcpy(&first_frame, nav.data() + kPassHeader + kFirstFrameAt, 4);
  std::memcpy(&s.nlines, nav.data() + kPassHeader + kLinesAt, 4);
  std::memcpy(&lines, img.data() + kImageLinesAt, 4);
  std::memcpy(&pixels, img.data() + kImagePixelsAt, 4);
  const int32_t first_line = (first_frame - 1) * per_frame;
  if (s.nlines < 1 || pixels < 2 || first_line < 0 || first_line + s.nlines > lines ||
      nav.size() < kPassHeader + kSceneHeader + sizeof(navblk) * static_cast<size_t>(s.nlines) ||
      img.size() != kImageHeader + sizeof(float) * static_cast<size_t>(lines) * static_cast<size_t>(pixels))
    return false;
  s.npix = pixels;
  s.blocks.resize(static_cast<size_t>(s.nlines));
  std::memcpy(s.blocks.data(), nav.data() + kPassHeader + kSceneHeader, sizeof(navblk) * s.blocks.size());
  s.image.resize(static_cast<size_t>(s.nlines) * static_cast<size_t>(pixels));
  std::memcpy(s.image.data(), img.data() + kImageHeader + sizeof(float) * static_cast<size_t>(first_line) * pixels,
              sizeof(float) * s.image.size());
  std::ifstream truth(dir / "image_truth.csv");
  std::string line;
  double a = NAN;
  while (std::getline(truth, line))
    if (std::sscanf(line.c_str(), "# lines %*d pixels %*d scan_angle_deg %lf", &a) == 1) break;
  if (!std::isfinite(a)) return false;
  for (int32_t k = 0; k < pixels; ++k) s.scan.push_back(-a + 2.0 * a * k / (pixels - 1));
  return true;
}

// Pixel times travel through the assessment (the chips' geolocation, the
// screening of the grid by the shorelines and the design): a pixel seen dt
// after its line's time lies where the navigation of dt later puts it, so
// the same image assessed with every pixel_dt = dt must give the time
// correction of the assessment without pixel times less dt, and the same
// yaw, roll and pitch, each within its 1 sigma. An assessment that dropped
// the pixel times anywhere would return the first time correction.
TEST(AssessmentEndToEnd, PixelTimesShiftTheTimeCorrection) {
  SKIP_WITHOUT_DATABASE();
  // The Adriatic scene of LacCoastRichCloudy, half as long, navigated.
  const std::string name = "pixel-dt";
  assess_pass(name, "--lac --lines 900 --seed 21 --node-offset 1200 --misalign 0.05,0.04,-0.05 --clock-error 0.45 "
                    "--clouds 0.25", true);
  NavigatedScene sc;
  ASSERT_TRUE(read_scene(pass_dir(name), sc)) << "see " << pass_dir(name);
  constexpr double kDt = 0.3;  // s
  const std::vector<double> dt(static_cast<size_t>(sc.npix), kDt);
  scannav_assessment without{}, with{};
  const std::string db = database();
  ASSERT_EQ(scannav_assess_navigation(db.c_str(), sc.blocks.data(), sc.nlines, sc.scan.data(), nullptr, sc.npix,
                                      sc.image.data(), sc.nlines, sc.npix, &without, nullptr, 0, nullptr),
            SCANNAV_ASSESS_OK)
      << without.message;
  ASSERT_EQ(scannav_assess_navigation(db.c_str(), sc.blocks.data(), sc.nlines, sc.scan.data(), dt.data(), sc.npix,
                                      sc.image.data(), sc.nlines, sc.npix, &with, nullptr, 0, nullptr),
            SCANNAV_ASSESS_OK)
      << with.message;
  // The shift is large against the time's sigma, so that a lost pixel time shows.
  EXPECT_GT(kDt, 3.0 * without.sigma[3]) << without.sigma[3];
  const double want[4] = {without.correction.yaw_deg, without.correction.roll_deg, without.correction.pitch_deg,
                          without.correction.time_offset_s - kDt};
  const double got[4] = {with.correction.yaw_deg, with.correction.roll_deg, with.correction.pitch_deg,
                         with.correction.time_offset_s};
  const char* names[4] = {"yaw_deg", "roll_deg", "pitch_deg", "time_offset_s"};
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(got[k], want[k], with.sigma[k]) << names[k] << ": want " << want[k] << ", got " << got[k];
  EXPECT_GE(with.chips_used, 50);
  if (!::testing::Test::HasFailure()) {
    fs::remove_all(pass_dir(name));
    fs::remove(pass_dir(name).string() + ".log");
  }
}

}  // namespace
