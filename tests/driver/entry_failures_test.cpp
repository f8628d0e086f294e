// The entries at the host boundary: a host's message sink receives the
// library's lines (process-wide for the C entries, per navigator for
// scannav::Navigator), every entry starts its outputs in their "nothing
// done" state, and an exception inside a call gives one message and that
// state instead of escaping or leaving an earlier call's results behind.
// The exception is raised by a host sink that throws (a C++ host may have
// one), the one way in from outside; it stands for any internal error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "scannav/navigator.h"
#include "scannav/scannav.h"
#include "tests/support/scene_builder.h"

namespace scannav::test {
namespace {

// The lines a sink received; throws on the first line when armed.
struct Received {
  std::vector<std::string> lines;
  bool throw_first = false;
};

void collect(const char* text, void* user) {
  auto& r = *static_cast<Received*>(user);
  if (r.throw_first) {
    r.throw_first = false;
    throw std::runtime_error("sink refused the line");
  }
  r.lines.emplace_back(text);
}

// Restores standard output for the next test.
struct ProcessSink {
  explicit ProcessSink(Received& r) { scannav_set_message_sink(collect, &r); }
  ~ProcessSink() { scannav_set_message_sink(nullptr, nullptr); }
};

int count_containing(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

struct LacScene {
  std::vector<nav_frame> frames;
  int32_t nframes = 40;
  std::unique_ptr<orbit_table> table = make_table(TruthOrbit{}, 42900.0, 43800.0);
  navctl ctl = scene_ctl();
  navqc qc = scene_qc();
  LacScene() {
    SceneBuilder s;
    s.nframes = nframes;
    frames = s.frames();
  }
};

TEST(MessageSink, ProcessSinkGetsTheEntriesLinesAndANavigatorSinkItsOwn) {
  LacScene sc;
  Received process, own;
  ProcessSink route(process);
  HostOutputs out;
  ::zelnav(&sc.qc, &sc.ctl, sc.frames.data(), &sc.nframes, sc.table.get(), &out.nlines, out.blk.get(),
           out.tb.get(), &out.xlon_node, &out.tnode_ms);
  ASSERT_EQ(out.nlines, sc.nframes);
  EXPECT_EQ(count_containing(process.lines, "ZELNAV: using S/C provided attitude"), 1);
  for (const std::string& l : process.lines) EXPECT_EQ(l.find('\n'), std::string::npos) << l;

  Navigator nav;
  nav.set_message_sink(collect, &own);
  const std::size_t before = process.lines.size();
  nav.zelnav(sc.qc, sc.ctl, sc.frames.data(), sc.nframes, *sc.table, out.nlines, out.blk.get(), *out.tb,
             out.xlon_node, out.tnode_ms);
  EXPECT_EQ(count_containing(own.lines, "ZELNAV: using S/C provided attitude"), 1);
  EXPECT_EQ(process.lines.size(), before);  // nothing of the navigator's call on the process route

  nav.set_message_sink(nullptr, nullptr);  // back to the process route
  nav.zelnav(sc.qc, sc.ctl, sc.frames.data(), sc.nframes, *sc.table, out.nlines, out.blk.get(), *out.tb,
             out.xlon_node, out.tnode_ms);
  EXPECT_GT(process.lines.size(), before);
}

// Regression: zelnav used to leave nlines as the caller (or the previous
// scene) had it when the call failed inside, and said nothing.
TEST(EntryFailure, ZelnavGivesNoLinesAndOneMessage) {
  LacScene sc;
  Received r;
  ProcessSink route(r);
  HostOutputs out;
  out.nlines = 1234;  // an earlier scene's count
  r.throw_first = true;
  ::zelnav(&sc.qc, &sc.ctl, sc.frames.data(), &sc.nframes, sc.table.get(), &out.nlines, out.blk.get(),
           out.tb.get(), &out.xlon_node, &out.tnode_ms);
  EXPECT_EQ(out.nlines, 0);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], " ZELNAV: internal error (sink refused the line); outputs left in their reset state");

  Navigator nav;  // the C++ API alike
  nav.set_message_sink(collect, &r);
  out.nlines = 1234;
  r.throw_first = true;
  nav.zelnav(sc.qc, sc.ctl, sc.frames.data(), sc.nframes, *sc.table, out.nlines, out.blk.get(), *out.tb,
             out.xlon_node, out.tnode_ms);
  EXPECT_EQ(out.nlines, 0);
  EXPECT_EQ(count_containing(r.lines, "ZELNAV: internal error"), 2);
}

TEST(EntryFailure, InitnavAndGetorbitReportThroughTheirStatus) {
  Received r;
  ProcessSink route(r);
  ::setenv("NAVCTL", "/nonexistent-scannav-dir", 1);  // initnav prints before it fails
  LacScene sc;
  navctl ctl{};
  navqc qc{};
  orbit_table table{};
  table.nvec = 5;
  int32_t status = 99;
  r.throw_first = true;
  ::initnav(sc.frames.data(), &sc.nframes, &ctl, &qc, &table, &status);
  EXPECT_EQ(status, SCANNAV_INITNAV_INTERNAL_ERROR);
  EXPECT_EQ(table.nvec, 0);
  EXPECT_EQ(count_containing(r.lines, "INITNAV: internal error"), 1);

  ::setenv("NORAD", "/nonexistent-scannav-dir", 1);  // getorbit prints before it fails
  int32_t year = 2005, day = 100, msec = 0, orbit = 77;
  char l1[69], l2[69];
  std::fill(l1, l1 + 69, 'x');
  std::fill(l2, l2 + 69, 'x');
  r.throw_first = true;
  ::getorbit(&year, &day, &msec, &orbit, &status, l1, l2);
  EXPECT_EQ(status, SCANNAV_GETORBIT_INTERNAL_ERROR);
  EXPECT_EQ(orbit, 0);
  EXPECT_EQ(std::string(l1, 69), std::string(69, ' '));
  EXPECT_EQ(std::string(l2, 69), std::string(69, ' '));
  EXPECT_EQ(count_containing(r.lines, "GETORBIT: internal error"), 1);
}

// Outputs the entries write start as NaN reals and 0 integers: a value the
// conversion does not set cannot carry an earlier call's result.
TEST(EntryReset, OutputsOfTheConversionsAreAllWrittenAndAliasingStillWorks) {
  double state[6] = {7000.0, 0.0, 0.0, 0.0, 7.5, 0.0};
  const double jd = 2451545.5;
  double separate[6];
  ::eci2ecef(&jd, state, separate);
  ::eci2ecef(&jd, state, state);  // ecef the same array as eci
  for (int k = 0; k < 6; ++k) EXPECT_EQ(state[k], separate[k]) << k;

  const float p0[3] = {7000.0f, 0.0f, 0.0f}, v0[3] = {0.0f, 7.5f, 0.0f};
  const float p1[3] = {6999.0f, 75.0f, 0.0f}, v1[3] = {-0.08f, 7.5f, 0.0f};
  float p[3] = {p0[0], p0[1], p0[2]}, v[3] = {v0[0], v0[1], v0[2]};
  float pos[3], vel[3];
  const double t0 = 0.0, t1 = 10.0, t = 4.0;
  ::intpos(&t0, p0, v0, &t1, p1, v1, &t, pos, vel);
  ::intpos(&t0, p, v, &t1, p1, v1, &t, p, v);  // outputs the first state's arrays
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(p[k], pos[k]) << k;
    EXPECT_EQ(v[k], vel[k]) << k;
  }

  uint8_t block[632] = {};
  float values[40];
  int8_t states[40];
  std::fill(values, values + 40, 123.0f);
  std::fill(states, states + 40, int8_t{9});
  ::conv_soh(block, values, states);
  for (int k = 0; k < 38; ++k) EXPECT_TRUE(std::isfinite(values[k])) << k;
  EXPECT_EQ(values[38], 123.0f);  // channels 39 and 40 have no reader
  for (int k = 0; k < 40; ++k) EXPECT_NE(states[k], 9) << k;
}

}  // namespace
}  // namespace scannav::test
