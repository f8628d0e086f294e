// The progress callback of scannav::Navigator: the calls it sees, and a
// cancelled initnav or zelnav returning with nothing done.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/message.h"
#include "scannav/navigator.h"

namespace {

// Runs initnav and then zelnav under a progress callback and checks both what the callback is told
// and what the outputs hold afterwards. The callback's return value steers the call: true lets it
// go on, while false or an exception stops it. Outputs are preset to odd values before a call, so
// a value still in place shows that the call left it alone. A MessageCapture lives across the
// calls and collects their message lines for the checks.
TEST(NavigatorProgress, SeesTheStartAndEndOfEachCall) {
  scannav::Navigator nav;
  std::vector<std::pair<double, std::string>> seen;
  nav.set_progress([&](double f, const char* stage) {
    seen.emplace_back(f, stage);
    return true;
  });
  navctl ctl{};
  navqc qc{};
  auto table = std::make_unique<orbit_table>();
  int32_t status = 0;
  scannav::MessageCapture capture;  // the parameter files are not found here
  nav.initnav(nullptr, 0, ctl, qc, *table, status);
  int32_t nlines = -1, tnode = 0;
  float node = 0;
  auto blocks = std::make_unique<navblk[]>(SCANNAV_MAX_LINES);
  auto tilt = std::make_unique<tiltblk>();
  nav.zelnav(qc, ctl, nullptr, 0, *table, nlines, blocks.get(), *tilt, node, tnode);
  const std::vector<std::pair<double, std::string>> want = {
      {0.0, "initnav"}, {1.0, "initnav"}, {0.0, "zelnav"}, {1.0, "zelnav"}};
  // Both calls run without frames and report their two ends only. The closing 1.0 of initnav comes
  // even though it returns status -1.
  EXPECT_EQ(seen, want);
  EXPECT_EQ(status, -1);  // the parameter files are not found here
}

TEST(NavigatorProgress, CancelledCallsDoNothing) {
  // false and an exception both cancel.
  for (int form = 0; form < 2; ++form) {
    scannav::Navigator nav;
    // With form 1 the exception has to be stopped inside the navigator; if it escaped initnav or
    // zelnav, the test would end there.
    nav.set_progress([form](double, const char*) -> bool {
      if (form == 1) throw std::runtime_error("host gives up");
      return false;
    });
    navctl ctl{};
    ctl.attsrc = 77;
    navqc qc{};
    auto table = std::make_unique<orbit_table>();
    table->nvec = 12345;
    int32_t status = 0;
    scannav::MessageCapture capture;
    nav.initnav(nullptr, 0, ctl, qc, *table, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(table->nvec, 12345);
    EXPECT_EQ(ctl.attsrc, 77);
    int32_t nlines = -1, tnode = 99;
    float node = 5.0f;
    auto blocks = std::make_unique<navblk[]>(SCANNAV_MAX_LINES);
    blocks[0].flag_nav = 42;
    auto tilt = std::make_unique<tiltblk>();
    nav_frame frame{};
    nav.zelnav(qc, ctl, &frame, 1, *table, nlines, blocks.get(), *tilt, node, tnode);
    // The line count is the one output that does change: it goes from -1 to 0, although a frame
    // was passed, so a caller finds no lines to read.
    EXPECT_EQ(nlines, 0);
    EXPECT_EQ(blocks[0].flag_nav, 42);
    EXPECT_EQ(tnode, 99);
    EXPECT_NE(capture.text().find("INITNAV: cancelled"), std::string::npos) << capture.text();
    EXPECT_NE(capture.text().find("ZELNAV: cancelled"), std::string::npos) << capture.text();
  }
  // An empty callback removes it.
  scannav::Navigator nav;
  nav.set_progress([](double, const char*) { return false; });
  nav.set_progress({});
  navctl ctl{};
  navqc qc{};
  auto table = std::make_unique<orbit_table>();
  int32_t status = 0;
  scannav::MessageCapture capture;
  nav.initnav(nullptr, 0, ctl, qc, *table, status);
  // The status cannot tell the cases apart, since missing parameter files also give -1. The
  // absence of the message shows that the callback returning false is no longer asked.
  EXPECT_EQ(capture.text().find("cancelled"), std::string::npos) << capture.text();
}

}  // namespace
