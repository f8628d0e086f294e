// End to end: navpass --pixels on a simulated pass. The centre pixel and the
// line ends of pixels.dat are the points the report's line-based figures
// take from the scan-ellipse coefficients, so both sets of errors agree
// (within the coefficients' single-precision rounding, a few metres at the
// ends); navpass's reconstruction of the truth matches the truth file's own
// points; pixels.dat has its documented size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace scannav::test {
namespace {

namespace fs = std::filesystem;

TEST(NavpassPixels, ErrorsAgreeWithTheLineFiguresAndTheFileHasItsSize) {
  const fs::path tools = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools";
  const fs::path dir = fs::temp_directory_path() / ("scannav-pixels-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string sim = (tools / "navsim" / "navsim").string() + " --lac --lines 300 --seed 5 --out " +
                          dir.string() + " > /dev/null";
  ASSERT_EQ(std::system(sim.c_str()), 0);
  const std::string nav = "env -u NAVCTL -u NAVQC -u ORBCTL -u ELEMENTS -u NORAD " +
                          (tools / "navpass" / "navpass").string() + " " + dir.string() + " --pixels 101 > /dev/null";
  ASSERT_EQ(std::system(nav.c_str()), 0);
  std::map<std::string, double> r;
  std::ifstream in(dir / "navpass" / "report.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string key, eq;
    double v = 0.0;
    if (s >> key >> eq >> v) r[key] = v;
  }
  ASSERT_TRUE(r.count("pixel_geolocation_swath_p95_m") && r.count("geolocation_centre_p95_m"));
  EXPECT_NEAR(r["pixel_geolocation_centre_p95_m"], r["geolocation_centre_p95_m"], 1.0);
  EXPECT_NEAR(r["pixel_geolocation_centre_max_m"], r["geolocation_centre_max_m"], 1.0);
  EXPECT_NEAR(r["pixel_geolocation_ends_p95_m"], r["geolocation_ends_p95_m"], 5.0);
  EXPECT_LE(r["pixel_geolocation_swath_p95_m"], r["pixel_geolocation_ends_max_m"]);
  EXPECT_LT(r["pixel_truth_check_max_m"], 0.01);
  // 64-byte header, the scan angles, then per scene 16 bytes and 49 bytes a pixel.
  const double lines = r["lines"], scenes = r["scenes"];
  EXPECT_EQ(static_cast<double>(fs::file_size(dir / "navpass" / "pixels.dat")),
            64 + 8 * 101 + scenes * 16 + 49 * 101 * lines);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace scannav::test
