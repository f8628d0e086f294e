// Navigator and the C entry zelnav: navigators are independent of each
// other (scenes on two threads), and the C entry and its gfortran alias run
// the process-wide navigator with the same results as a navigator of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scene_builder.h"
#include "base/message.h"
#include "scannav/navigator.h"
#include "scannav/scannav.h"

extern "C" void zelnav_(const navqc* navqc, const navctl* navctl, const nav_frame* frames, const int32_t* nframes,
                        const orbit_table* table, int32_t* nlines, navblk* navblk, tiltblk* tiltblk,
                        float* xlon_node, int32_t* tnode_ms);

namespace scannav::test {
namespace {

struct Scene {
  std::vector<nav_frame> frames;
  int32_t nframes;
};

Scene scene(bool gac) {
  SceneBuilder s;
  s.gac = gac;
  s.nframes = gac ? 60 : 300;
  return {s.frames(), s.nframes};
}

void navigate(Navigator& nav, const Scene& sc, const orbit_table& table, HostOutputs& out) {
  const navctl ctl = scene_ctl();
  const navqc qc = scene_qc();
  nav.zelnav(qc, ctl, sc.frames.data(), sc.nframes, table, out.nlines, out.blk.get(), *out.tb, out.xlon_node,
             out.tnode_ms);
}

// Byte-for-byte equality of everything a scene returns.
void expect_same(const HostOutputs& a, const HostOutputs& b) {
  ASSERT_EQ(a.nlines, b.nlines);
  ASSERT_GT(a.nlines, 0);
  EXPECT_EQ(std::memcmp(a.blk.get(), b.blk.get(), sizeof(navblk) * static_cast<size_t>(a.nlines)), 0);
  EXPECT_EQ(std::memcmp(a.tb.get(), b.tb.get(), sizeof(tiltblk)), 0);
  EXPECT_EQ(a.xlon_node, b.xlon_node);
  EXPECT_EQ(a.tnode_ms, b.tnode_ms);
}

TEST(Navigator, TwoNavigatorsOnTwoThreadsGiveIdenticalBlocks) {
  const auto table = make_table(TruthOrbit{}, 42900.0, 43800.0);
  const Scene lac = scene(false), gac = scene(true);
  HostOutputs want;
  {
    Navigator nav;
    MessageCapture quiet;
    navigate(nav, gac, *table, want);
  }
  // Each thread alternates the two scenes, starting with a different one, so
  // that shared storage would mix them; both end on the GAC scene.
  HostOutputs got[2];
  auto work = [&](int t) {
    Navigator nav;
    MessageCapture quiet;  // per thread
    for (int k = 0; k < 4; ++k) navigate(nav, (k + t) % 2 == 0 ? lac : gac, *table, got[t]);
    navigate(nav, gac, *table, got[t]);
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  expect_same(got[0], want);
  expect_same(got[1], want);
}

TEST(ZelnavEntry, ProcessWideNavigatorMatchesANavigatorOfItsOwn) {
  const auto table = make_table(TruthOrbit{}, 42900.0, 43800.0);
  const Scene lac = scene(false);
  const navctl ctl = scene_ctl();
  const navqc qc = scene_qc();
  HostOutputs want;
  Navigator nav;
  MessageCapture quiet;
  navigate(nav, lac, *table, want);

  HostOutputs got;
  ::zelnav(&qc, &ctl, lac.frames.data(), &lac.nframes, table.get(), &got.nlines, got.blk.get(), got.tb.get(),
           &got.xlon_node, &got.tnode_ms);
  expect_same(got, want);

  HostOutputs alias;
  ::zelnav_(&qc, &ctl, lac.frames.data(), &lac.nframes, table.get(), &alias.nlines, alias.blk.get(), alias.tb.get(),
            &alias.xlon_node, &alias.tnode_ms);
  expect_same(alias, want);

  HostOutputs none;
  ::zelnav(&qc, &ctl, lac.frames.data(), &lac.nframes, nullptr, &none.nlines, none.blk.get(), none.tb.get(),
           &none.xlon_node, &none.tnode_ms);
  EXPECT_EQ(none.nlines, -1);  // a null pointer: nothing written
  EXPECT_EQ(none.line(1).flag_nav, -7);
}

// The progress callback sees zelnav's stages in order, and a scene it stops
// between two stages ends with no lines and one message; going on gives the
// scene of a navigator without a callback.
TEST(Navigator, ProgressBetweenSceneStagesAndAStopThere) {
  const auto table = make_table(TruthOrbit{}, 42900.0, 43800.0);
  const Scene lac = scene(false);
  HostOutputs plain;
  {
    Navigator nav;
    MessageCapture quiet;
    navigate(nav, lac, *table, plain);
  }
  Navigator nav;
  std::vector<std::string> seen;
  nav.set_progress([&](double f, const char* stage) {
    seen.push_back(std::to_string(f).substr(0, 3) + " " + stage);
    return true;
  });
  HostOutputs out;
  {
    MessageCapture quiet;
    navigate(nav, lac, *table, out);
  }
  const std::vector<std::string> want = {"0.0 zelnav", "0.1 time", "0.2 orbit", "0.3 attitude", "1.0 zelnav"};
  EXPECT_EQ(seen, want);
  expect_same(out, plain);

  for (const char* stop : {"time", "orbit", "attitude"}) {
    nav.set_progress([stop](double, const char* stage) { return std::string(stage) != stop; });
    HostOutputs stopped;
    MessageCapture capture;
    navigate(nav, lac, *table, stopped);
    EXPECT_EQ(stopped.nlines, 0) << stop;
    const std::string line = std::string(" ZELNAV: stopped by the host before the ") + stop + " stage; no lines\n";
    const std::string text = capture.text();
    EXPECT_TRUE(text.size() >= line.size() && text.compare(text.size() - line.size(), line.size(), line) == 0)
        << text;  // the last message (the scene header may come before it)
  }
}

// A navigator's settings: Navigator() the environment's when it is made
// (a later change of the environment does not reach it), Navigator(dirs)
// the environment's with dirs' directories in place, Navigator(settings)
// exactly those (an empty directory is not set, whatever the environment
// says), and the C entries the environment's at each call.
TEST(Navigator, SettingsAreTheNavigatorsOwn) {
  ::setenv("NAVCTL", "/env/ctl", 1);
  ::setenv("NAVQC", "/env/qc", 1);
  ::setenv("SCANNAV_EOP", "/env/finals.txt", 1);
  ::setenv("SCANNAV_ELEMENTS_LOCK_TIMEOUT", "2.5", 1);
  Navigator plain;
  Directories dirs;
  dirs.navctl = "/own/ctl";
  Navigator own_dirs(dirs);
  Settings exact;
  exact.eop_file = "/exact/finals.txt";
  Navigator own(exact);
  ::setenv("NAVCTL", "/changed", 1);
  EXPECT_EQ(plain.settings().directories.navctl, "/env/ctl");
  EXPECT_EQ(plain.settings().eop_file, "/env/finals.txt");
  EXPECT_EQ(plain.settings().elements_lock_timeout, 2.5);
  EXPECT_EQ(own_dirs.settings().directories.navctl, "/own/ctl");
  EXPECT_EQ(own_dirs.settings().directories.navqc, "/env/qc");
  EXPECT_EQ(own.settings().directories.navctl, "");
  EXPECT_EQ(own.settings().elements_lock_timeout, kElementsLockTimeoutDefault);
  own_dirs.set_directories(Directories{"", "/later/qc", "", "", ""});
  EXPECT_EQ(own_dirs.settings().directories.navctl, "/changed");  // the environment's, read now
  EXPECT_EQ(own_dirs.settings().directories.navqc, "/later/qc");
  ::setenv("SCANNAV_ELEMENTS_LOCK_TIMEOUT", "soon", 1);
  EXPECT_TRUE(std::isnan(settings_from_environment().elements_lock_timeout));

  navctl ctl{};
  navqc qc{};
  auto table = std::make_unique<orbit_table>();
  int32_t status = 0;
  {
    MessageCapture capture;
    own.initnav(nullptr, 0, ctl, qc, *table, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(capture.text(), "EXPAND_ENV_PATH: environment variable NAVCTL is not set or is empty\n"
                              " READCTL: unable to open the file navctl.dat\n");
  }
  {
    MessageCapture capture;
    const nav_frame frame{};
    const int32_t none = 0;
    ::initnav(&frame, &none, &ctl, &qc, table.get(), &status);  // the environment now: NAVCTL=/changed
    EXPECT_EQ(status, -1);
    EXPECT_EQ(capture.text(), " READCTL: unable to open the file navctl.dat\n");
  }
  for (const char* v : {"NAVCTL", "NAVQC", "SCANNAV_EOP", "SCANNAV_ELEMENTS_LOCK_TIMEOUT"}) ::unsetenv(v);
}

}  // namespace
}  // namespace scannav::test
