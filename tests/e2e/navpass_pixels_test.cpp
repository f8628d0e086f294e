// End to end: navpass --pixels on a simulated pass. The centre pixel and the
// line ends of pixels.dat are the points the report's line-based figures
// take from the scan-ellipse coefficients, so both sets of errors agree
// (within the coefficients' single-precision rounding, a few metres at the
// ends); navpass's reconstruction of the truth matches the truth file's own
// points; pixels.dat has its documented size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace scannav::test {
namespace {

namespace fs = std::filesystem;

// The figures of a report.txt ("name = value" lines).
std::map<std::string, double> read_report(const fs::path& file) {
  std::map<std::string, double> r;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string key, eq;
    double v = 0.0;
    if (s >> key >> eq >> v) r[key] = v;
  }
  return r;
}

// A simulated LAC pass in a fresh temporary directory and the navpass
// command on it (the directory variables cleared; options to be added).
struct Pass {
  fs::path dir;
  std::string navpass;
  bool made = false;
};
Pass simulate(const std::string& name, int lines, int seed) {
  const fs::path tools = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools";
  Pass p;
  p.dir = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  fs::remove_all(p.dir);
  const std::string sim = (tools / "navsim" / "navsim").string() + " --lac --lines " + std::to_string(lines) +
                          " --seed " + std::to_string(seed) + " --out " + p.dir.string() + " > /dev/null";
  p.made = std::system(sim.c_str()) == 0;
  p.navpass = "env -u NAVCTL -u NAVQC -u ORBCTL -u ELEMENTS -u NORAD " + (tools / "navpass" / "navpass").string() +
              " " + p.dir.string();
  return p;
}

TEST(NavpassPixels, ErrorsAgreeWithTheLineFiguresAndTheFileHasItsSize) {
  const Pass pass = simulate("scannav-pixels", 300, 5);
  ASSERT_TRUE(pass.made);
  const fs::path& dir = pass.dir;
  ASSERT_EQ(std::system((pass.navpass + " --pixels 101 > /dev/null").c_str()), 0);
  std::map<std::string, double> r = read_report(dir / "navpass" / "report.txt");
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

// --surface geoid: the header records the surface (0 ellipsoid, 1 geoid);
// the errors against the truth (taken on the same surface) stay those of
// the ellipsoid run, while the ground points move (by N tan(zenith), tens
// of metres at the scan ends); a surface of another name is a usage error.
TEST(NavpassPixels, SurfaceGeoidIsRecordedAndMovesThePixels) {
  const Pass pass = simulate("scannav-surface", 100, 3);
  ASSERT_TRUE(pass.made);
  const fs::path& dir = pass.dir;
  const std::string nav = pass.navpass + " --pixels 21";
  struct Run {
    int32_t surface = -1;
    std::vector<double> lat;
    std::map<std::string, double> report;
  };
  auto run = [&](const std::string& surface, const std::string& out) {
    Run r;
    EXPECT_EQ(std::system((nav + " --surface " + surface + " --out " + out + " > /dev/null").c_str()), 0);
    std::ifstream f(out + "/pixels.dat", std::ios::binary);
    char head[64];
    f.read(head, sizeof head);
    std::memcpy(&r.surface, head + 28, 4);
    int32_t rec[4];
    f.seekg(64 + 8 * 21);
    f.read(reinterpret_cast<char*>(rec), sizeof rec);
    r.lat.resize(static_cast<size_t>(rec[1]) * 21);
    f.read(reinterpret_cast<char*>(r.lat.data()), static_cast<std::streamsize>(r.lat.size() * 8));
    r.report = read_report(out + "/report.txt");
    return r;
  };
  const Run e = run("ellipsoid", (dir / "e").string()), g = run("geoid", (dir / "g").string());
  EXPECT_EQ(e.surface, 0);
  EXPECT_EQ(g.surface, 1);
  EXPECT_NEAR(g.report.at("pixel_geolocation_swath_p95_m"), e.report.at("pixel_geolocation_swath_p95_m"), 2.0);
  ASSERT_EQ(e.lat.size(), g.lat.size());
  double moved = 0.0;
  for (size_t i = 0; i < e.lat.size(); ++i) moved = std::fmax(moved, std::fabs(e.lat[i] - g.lat[i]) * 111195.0);
  EXPECT_GT(moved, 1.0);
  EXPECT_LT(moved, 500.0);
  EXPECT_NE(std::system((nav + " --surface sea --out " + (dir / "x").string() + " 2> /dev/null").c_str()), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace scannav::test
