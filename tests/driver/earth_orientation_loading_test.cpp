// The earth-orientation data through the scene driver: a navigator that
// never ran initnav reads the file of SCANNAV_EOP at its first scene, once;
// the data turn the sun vector by the earth's rotation in UT1 - UTC; a bad
// file gives one message and the scenes come out as without data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "base/message.h"
#include "scannav/navigator.h"
#include "tests/support/bench_scene.h"
#include "tests/support/eop_files.h"

namespace scannav::test {
namespace {

std::string data_dir() {
  const char* src = std::getenv("SCANNAV_SOURCE_DIR");
  return std::string(src == nullptr ? "." : src) + "/data";
}

// Daily values around the bench scene's date (2021 day 100, MJD 59314):
// UT1 - UTC dut1 s (default -0.2 s), pole 0.1", 0.3".
std::string finals_around_2021_day_100(double dut1 = -0.2) {
  std::string text;
  char l[96];
  for (int mjd = 59300; mjd <= 59330; ++mjd) {
    std::snprintf(l, sizeof l, "       %5d.00 I  0.100000 0.000010  0.300000 0.000010  I%10.7f 0.0000050\n", mjd,
                  dut1);
    text += l;
  }
  return text;
}

// Angle (arcsec) from the sun vector of block b to that of block a, positive
// when a lies east of b (about the earth's axis).
double east_of(const navblk& a, const navblk& b) {
  const double z = double{b.sun_unit[0]} * a.sun_unit[1] - double{b.sun_unit[1]} * a.sun_unit[0];
  return std::asin(z / (1.0 - double{b.sun_unit[2]} * b.sun_unit[2])) * 206264.806;
}

class SceneEarthOrientation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bench::load_parameters(data_dir(), 0, ctl, qc));
    blk = std::make_unique<navblk[]>(SCANNAV_MAX_LINES);
    tb = std::make_unique<tiltblk>();
  }
  void TearDown() override { ::unsetenv("SCANNAV_EOP"); }
  // One scene through nav; the messages about the earth-orientation file.
  std::string scene(Navigator& nav) {
    int32_t nlines = 0, tnode_ms = 0;
    float xlon = 0.0f;
    MessageCapture capture;
    nav.zelnav(qc, ctl, frames.data(), static_cast<int32_t>(frames.size()), *table, nlines, blk.get(), *tb, xlon,
               tnode_ms);
    EXPECT_EQ(nlines, SCANNAV_MAX_LINES);
    std::string eop;
    const std::string& all = capture.text();
    for (size_t at = all.find(" SCANNAV_EOP"); at != std::string::npos; at = all.find(" SCANNAV_EOP", at + 1))
      eop += all.substr(at, all.find('\n', at) - at + 1);
    return eop;
  }
  navctl ctl{};
  navqc qc{};
  const bench::FullScene full{false, false};
  const std::vector<nav_frame> frames = full.frames(ctl);
  const std::unique_ptr<orbit_table> table = full.table();
  std::unique_ptr<navblk[]> blk;
  std::unique_ptr<tiltblk> tb;
};

TEST_F(SceneEarthOrientation, FirstSceneReadsTheFileOnceAndTheSunTurnsWithUt1) {
  ::unsetenv("SCANNAV_EOP");
  Navigator plain;
  EXPECT_EQ(scene(plain), "");
  const navblk without = blk[8000];
  EopScratchFile f(finals_around_2021_day_100());
  ::setenv("SCANNAV_EOP", f.path().c_str(), 1);
  Navigator nav;
  EXPECT_EQ(scene(nav), "");
  // UT1 0.2 s behind UTC: the earth has turned 0.2 s less, so the sun lies
  // 0.2 s x 7.292e-5 rad/s = 2.99 arcsec further east in the earth-fixed
  // frame (the pole moves it by less than 0.3 arcsec more).
  const navblk& with = blk[8000];
  EXPECT_NEAR(east_of(with, without), 2.99, 0.4);
  // The file is not read again by the next scene.
  ::setenv("SCANNAV_EOP", "/nonexistent/finals.txt", 1);
  EXPECT_EQ(scene(nav), "");
  EXPECT_EQ(blk[8000].sun_unit[0], with.sun_unit[0]);
}

TEST_F(SceneEarthOrientation, BadFileGivesOneMessageAndTheScenesOfNoData) {
  ::unsetenv("SCANNAV_EOP");
  Navigator plain;
  scene(plain);
  const navblk without = blk[8000];
  ::setenv("SCANNAV_EOP", "/nonexistent/finals.txt", 1);
  Navigator nav;
  EXPECT_EQ(scene(nav), " SCANNAV_EOP: cannot open /nonexistent/finals.txt; using UT1 = UTC and no polar motion\n");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(blk[8000].sun_unit[i], without.sun_unit[i]);
  EXPECT_EQ(scene(nav), "");
}

// Two navigators of one process with different earth-orientation files
// (their settings, nothing in the environment), navigating at the same
// time on two threads: each turns the sun by its own UT1 - UTC (-0.2 s:
// 2.99 arcsec east; +0.4 s: 5.98 arcsec west, 7.292e-5 rad/s x 0.4 s), and
// each gives the bits of a navigator alone with the same file.
TEST_F(SceneEarthOrientation, TwoNavigatorsUseTheirOwnFilesAtOnce) {
  ::setenv("SCANNAV_EOP", "/nonexistent/finals.txt", 1);  // would give a message if it were read
  Settings none;
  Navigator plain(none);
  EXPECT_EQ(scene(plain), "");
  const navblk without = blk[8000];
  EopScratchFile behind(finals_around_2021_day_100(-0.2), "behind.txt"), ahead(finals_around_2021_day_100(0.4), "ahead.txt");
  Settings sb, sa;
  sb.eop_file = behind.path();
  sa.eop_file = ahead.path();
  Navigator alone(sa);
  EXPECT_EQ(scene(alone), "");
  const navblk ahead_alone = blk[8000];

  struct Run {
    Navigator nav;
    std::unique_ptr<navblk[]> blocks = std::make_unique<navblk[]>(SCANNAV_MAX_LINES);
    std::unique_ptr<tiltblk> tilt = std::make_unique<tiltblk>();
    int32_t nlines = 0;
  };
  Run b{Navigator(sb)}, a{Navigator(sa)};
  const auto go = [this](Run& r) {
    float xlon = 0.0f;
    int32_t tnode = 0;
    r.nav.zelnav(qc, ctl, frames.data(), static_cast<int32_t>(frames.size()), *table, r.nlines, r.blocks.get(),
                 *r.tilt, xlon, tnode);
  };
  std::thread tb([&] { go(b); });
  std::thread ta([&] { go(a); });
  tb.join();
  ta.join();
  ASSERT_EQ(b.nlines, SCANNAV_MAX_LINES);
  ASSERT_EQ(a.nlines, SCANNAV_MAX_LINES);
  EXPECT_NEAR(east_of(b.blocks[8000], without), 2.99, 0.4);
  EXPECT_NEAR(east_of(a.blocks[8000], without), -5.98, 0.4);
  EXPECT_EQ(std::memcmp(&a.blocks[8000], &ahead_alone, sizeof(navblk)), 0);
  EXPECT_EQ(a.nav.settings().eop_file, ahead.path());
}

}  // namespace
}  // namespace scannav::test
