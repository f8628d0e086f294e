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
// navigation blocks of all eight scenes, and navblk.out and nad_bod.out of
// the sensor scene, were taken again when the sun vector became the
// apparent sun of a rigorous reduction (ERFA: IAU 2000B precession-
// nutation, apparent sidereal time, light time and aberration) in place of
// the low-precision series turned by the mean sidereal angle: a change of
// behaviour (0.0024 deg in the sun vector), not of speed; the scenes run
// without earth-orientation data (SCANNAV_EOP cleared). They
// hold for x86-64 with glibc's libm; a different maths library may
// legitimately round a transcendental function otherwise.
#include <gtest/gtest.h>

#include <cstdint>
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

// Runs one scene through a fresh navigator from zeroed outputs.
Digests run_scene(const SceneCase& c, int prtlvl = 0) {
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
     {0x16e96c7a2df204c5, 0x023ad9e485f844aa, 0x6205e74f546e4449, 0xee4907f4cbb626ee}},
    {"GAC_sensor", true, false, 1,
     {0xc743a987e7c3d40b, 0xca239fad159c52c1, 0x49acd9f8c498f064, 0x91d318ee1d1e180d}},
    {"LAC_sensor_rough", false, true, 1,
     {0x61d9e5da11931bed, 0x023ad9e485f844aa, 0x6205e74f546e4449, 0x9c73fa8513a8251c}},
    {"GAC_sensor_rough", true, true, 1,
     {0x58cbb4b5bc1f3914, 0xca239fad159c52c1, 0x49acd9f8c498f064, 0xe94d63d84ef3cd57}},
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
        {"navblk.out", 0xe27896377ac8cd15},
        {"tilt.out", 0xdd732f7cf8575e94},
        {"sun_bod.out", 0x3d53b1cda25cc7a9},
        {"nad_bod.out", 0x090eaeafc18b42cd}}},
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
