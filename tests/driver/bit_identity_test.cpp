// Regression guard for speed work on the scene stages: full scenes of 16000
// lines (LAC and GAC, clean and with faults) must give exactly the same
// navigation blocks, tilt record, node, messages and diagnostic files, bit
// for bit, as before the stages were tuned.
//
// The expected digests below are the one place where values computed by the
// library itself are pinned: they were taken from the code as it stood before
// any speed change, and they guard against a tuning that changes an output
// bit (an operation reordered, a conversion moved, a branch skipped). They
// say nothing about correctness, which the stages' own tests check against
// independent values. The navigation blocks of the two GAC sensor-path
// scenes were taken again when sun-sensor frames without a valid reading
// stopped counting as sun measurements (a change of behaviour, not of
// speed: the GAC scene's eclipse lies inside the sun sensors' span; the
// accuracy of such a pass against its truth is checked end to end). The
// sensor-path digests (blocks, navblk.out, nad_bod.out) were taken again
// when the scenes' sun-sensor and horizon-scanner readings came to be made
// by navsim's sensor models in place of a third model of the test support
// (other inputs, not other code: the spacecraft-path scenes, the tilt, the
// node and the messages kept their digests). The navigation blocks of all
// eight scenes, and navblk.out and nad_bod.out of the sensor scene, were
// taken again when the sun vector became the apparent sun of a rigorous
// reduction (ERFA: IAU 2000B precession-nutation, apparent sidereal time,
// light time and aberration) in place of the low-precision series turned
// by the mean sidereal angle: a change of behaviour (0.0024 deg in the sun
// vector), not of speed; the scenes run without earth-orientation data
// (SCANNAV_EOP cleared). The navigation blocks of the four sensor-path
// scenes, and navblk.out and nad_bod.out of the sensor scene, were taken
// again when the filter's sun reference became the sun as the sensors see
// it in place of the geocentric sun_unit (from the spacecraft, up to
// 0.0027 deg of solar parallax, and aberrated by the spacecraft's velocity,
// up to 0.0014 deg); a change of behaviour, not of speed. They hold for x86-64 with glibc's libm; a
// different maths library may
// legitimately round a transcendental function otherwise.
//
// Beside the digests, tests/driver/golden/<scene>.txt holds every 500th
// line's navigation block (words 1-27 in %.9g, exact for a float, and the
// eight flags) and the node, as text, compared with a tolerance of 0: a
// failure names the scene, the line and the word that changed. The files
// are regenerated, when outputs change on purpose (a better sun or orbit
// model), by running this test with SCANNAV_WRITE_GOLDEN=1 in the
// environment: it then writes the files into the source tree (and fails, so
// that a run with the switch left on cannot pass unnoticed); retake the
// digests in the same change and say why here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/bench_scene.h"
#include "base/message.h"
#include "scannav/navigator.h"

namespace scannav::test {
namespace {

// 64-bit FNV-1a of a byte range, continued from h.
uint64_t fnv1a(const void* data, std::size_t n, uint64_t h = 0xcbf29ce484222325ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t k = 0; k < n; ++k) h = (h ^ p[k]) * 0x100000001b3ull;
  return h;
}

std::string hex(uint64_t h) {
  std::ostringstream s;
  s << std::hex << h;
  return s.str();
}

struct Digests {
  uint64_t blocks, tilt, node, messages;
};

// The readable golden text of a scene: the sampled blocks and the node.
constexpr int kGoldenStride = 500;  // lines between sampled blocks (32 of 16000)

struct SceneCase {
  const char* name;
  bool gac, rough;
  int attsrc;
  Digests want;
};

std::string data_dir() {
  const char* src = std::getenv("SCANNAV_SOURCE_DIR");
  return std::string(src == nullptr ? "." : src) + "/data";
}

// One text line per sampled block: "line L", words 1-27, flags 28-35.
std::string golden_text(const navblk* blk, int nlines, float xlon_node, int32_t tnode_ms) {
  std::ostringstream out;
  char buf[32];
  for (int l = 1; l <= nlines; l += kGoldenStride) {
    const navblk& b = blk[l - 1];
    out << "line " << l;
    const float* words = b.orb_pos;  // words 1-27 are consecutive floats
    for (int w = 0; w < 27; ++w) {
      std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(words[w]));
      out << buf;
    }
    for (int32_t f : {b.flag_nav, b.flag_orb, b.flag_sun, b.flag_earth, b.flag_att, b.flag_time, b.flag_tilt,
                      b.flag_qual})
      out << ' ' << f;
    out << '\n';
  }
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(xlon_node));
  out << "nlines " << nlines << " xlon_node " << buf << " tnode_ms " << tnode_ms << '\n';
  return out.str();
}

std::string golden_path(const SceneCase& c) {
  const char* src = std::getenv("SCANNAV_SOURCE_DIR");
  return std::string(src == nullptr ? "." : src) + "/tests/driver/golden/" + c.name + ".txt";
}

// Runs one scene through a fresh navigator from zeroed outputs; the golden
// text of its outputs into golden when not null.
Digests run_scene(const SceneCase& c, int prtlvl = 0, std::string* golden = nullptr) {
  ::unsetenv("SCANNAV_EOP");
  navctl ctl{};
  navqc qc{};
  EXPECT_TRUE(bench::load_parameters(data_dir(), c.attsrc, ctl, qc));
  ctl.prtlvl = prtlvl;
  const bench::FullScene scene{c.gac, c.rough};
  const auto frames = scene.frames(ctl);
  const auto table = scene.table();
  auto blk = std::make_unique<navblk[]>(SCANNAV_MAX_LINES);
  auto tb = std::make_unique<tiltblk>();
  std::memset(blk.get(), 0, sizeof(navblk) * SCANNAV_MAX_LINES);
  std::memset(tb.get(), 0, sizeof(tiltblk));
  int32_t nlines = 0, tnode_ms = 0;
  float xlon_node = 0.0f;
  Navigator nav;
  MessageCapture capture;
  nav.zelnav(qc, ctl, frames.data(), static_cast<int32_t>(frames.size()), *table, nlines, blk.get(), *tb, xlon_node,
             tnode_ms);
  EXPECT_EQ(nlines, SCANNAV_MAX_LINES);
  if (golden != nullptr) *golden = golden_text(blk.get(), nlines, xlon_node, tnode_ms);
  uint64_t node = fnv1a(&nlines, sizeof nlines);
  node = fnv1a(&xlon_node, sizeof xlon_node, node);
  node = fnv1a(&tnode_ms, sizeof tnode_ms, node);
  return {fnv1a(blk.get(), sizeof(navblk) * SCANNAV_MAX_LINES), fnv1a(tb.get(), sizeof(tiltblk)), node,
          fnv1a(capture.text().data(), capture.text().size())};
}

// Digests from the code before tuning (see the header comment).
const SceneCase kScenes[] = {
    {"LAC_spacecraft", false, false, 0,
     {0x0611bc49557047b5, 0x023ad9e485f844aa, 0x6205e74f546e4449, 0xa45dfbb652121120}},
    {"GAC_spacecraft", true, false, 0,
     {0x53502257f8d8c095, 0xca239fad159c52c1, 0x49acd9f8c498f064, 0xb94074be99c37be7}},
    {"LAC_spacecraft_rough", false, true, 0,
     {0x0d20e24f931cb9b8, 0x023ad9e485f844aa, 0x6205e74f546e4449, 0x85d5e09073207a6a}},
    {"GAC_spacecraft_rough", true, true, 0,
     {0xb44dff19306bb5f8, 0xca239fad159c52c1, 0x49acd9f8c498f064, 0xdad5304f84efbc75}},
    {"LAC_sensor", false, false, 1,
     {0xb6aace633a3073ba, 0x023ad9e485f844aa, 0x6205e74f546e4449, 0xee4907f4cbb626ee}},
    {"GAC_sensor", true, false, 1,
     {0x266f1a47cad3cf7f, 0xca239fad159c52c1, 0x49acd9f8c498f064, 0x91d318ee1d1e180d}},
    {"LAC_sensor_rough", false, true, 1,
     {0xe3f288b667d9d123, 0x023ad9e485f844aa, 0x6205e74f546e4449, 0x9c73fa8513a8251c}},
    {"GAC_sensor_rough", true, true, 1,
     {0x800e3cd0dff4947c, 0xca239fad159c52c1, 0x49acd9f8c498f064, 0xe94d63d84ef3cd57}},
};

TEST(BitIdentity, FullScenesGiveThePinnedOutputs) {
  for (const SceneCase& c : kScenes) {
    const Digests got = run_scene(c);
    EXPECT_EQ(hex(got.blocks), hex(c.want.blocks)) << c.name << ": navigation blocks";
    EXPECT_EQ(hex(got.tilt), hex(c.want.tilt)) << c.name << ": tilt record";
    EXPECT_EQ(hex(got.node), hex(c.want.node)) << c.name << ": nlines and node";
    EXPECT_EQ(hex(got.messages), hex(c.want.messages)) << c.name << ": messages";
  }
}

// Compares the golden text line by line: the first changed line is shown
// whole, want and got, with its word number.
void expect_golden(const SceneCase& c, const std::string& got) {
  std::ifstream in(golden_path(c));
  ASSERT_TRUE(in.good()) << golden_path(c) << " missing (SCANNAV_WRITE_GOLDEN=1 writes it)";
  std::istringstream g(got);
  std::string want_line, got_line;
  for (int n = 1; std::getline(in, want_line); ++n) {
    ASSERT_TRUE(std::getline(g, got_line)) << c.name << ": output ends before golden line " << n;
    if (want_line == got_line) continue;
    std::istringstream wi(want_line), gi(got_line);
    std::string wv, gv;
    int word = -1;  // "line" and its number come first
    while (wi >> wv && gi >> gv && wv == gv) ++word;
    ADD_FAILURE() << c.name << ": golden line " << n << ", word " << word << " changed\n want: " << want_line
                  << "\n got:  " << got_line;
    return;
  }
  EXPECT_FALSE(std::getline(g, got_line)) << c.name << ": more output than golden lines";
}

TEST(BitIdentity, FullScenesMatchTheGoldenText) {
  const bool write = std::getenv("SCANNAV_WRITE_GOLDEN") != nullptr;
  for (const SceneCase& c : kScenes) {
    std::string got;
    run_scene(c, 0, &got);
    if (write) {
      std::ofstream(golden_path(c)) << got;
      ADD_FAILURE() << "SCANNAV_WRITE_GOLDEN: wrote " << golden_path(c);
      continue;
    }
    expect_golden(c, got);
  }
}

struct FileCase {
  const SceneCase& scene;
  int prtlvl;
  std::vector<std::pair<std::string, uint64_t>> files;
};

// The diagnostic files of rough LAC scenes on both paths (prtlvl 1 and 2),
// written in a directory of the test's own.
TEST(BitIdentity, DiagnosticFilesGiveThePinnedText) {
  const FileCase cases[] = {
      {kScenes[2], 1,
       {{"zelnav.out", 0x6776d9f18f9dae18}, {"navblk.out", 0xf82c166d0f33cd8c}, {"tilt.out", 0xdd732f7cf8575e94}}},
      {kScenes[6], 2,
       {{"zelnav.out", 0x6f544e0494c69310},
        {"navblk.out", 0xb483cd9e2cc54d28},
        {"tilt.out", 0xdd732f7cf8575e94},
        {"sun_bod.out", 0x3d53b1cda25cc7a9},
        {"nad_bod.out", 0x3d564f77b43f0c0e}}},
  };
  const auto here = std::filesystem::current_path();
  for (const FileCase& c : cases) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("scannav_bit_identity_" + std::to_string(::getpid()) + "_" + c.scene.name);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    run_scene(c.scene, c.prtlvl);
    std::filesystem::current_path(here);
    for (const auto& [name, want] : c.files) {
      std::ifstream in(dir / name, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_FALSE(text.empty()) << c.scene.name << ": " << name;
      EXPECT_EQ(hex(fnv1a(text.data(), text.size())), hex(want)) << c.scene.name << ": " << name;
    }
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace scannav::test
