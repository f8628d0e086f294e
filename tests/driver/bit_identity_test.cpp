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
// independent values. They hold for x86-64 with glibc's libm; a different
// maths library may legitimately round a transcendental function otherwise.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../bench/bench_scene.h"
#include "message.h"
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
  const bench::FullScene scene{c.gac, c.rough};
  const auto frames = scene.frames();
  const auto table = scene.table();
  navctl ctl{};
  navqc qc{};
  EXPECT_TRUE(bench::load_parameters(data_dir(), c.attsrc, ctl, qc));
  ctl.prtlvl = prtlvl;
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
     {0x83d6bce010849a75, 0x0ee70e5809c927ee, 0xe0b8a054c9caf885, 0xa45dfbb652121120}},
    {"GAC_spacecraft", true, false, 0,
     {0x4e1c5f398dad7420, 0x52efee0ab4e2d518, 0x61326bf2625dfff3, 0xb94074be99c37be7}},
    {"LAC_spacecraft_rough", false, true, 0,
     {0xe87c3dc90f0cbf26, 0x0ee70e5809c927ee, 0xe0b8a054c9caf885, 0x85d5e09073207a6a}},
    {"GAC_spacecraft_rough", true, true, 0,
     {0xd470860e03ad4cb5, 0x52efee0ab4e2d518, 0x61326bf2625dfff3, 0xdad5304f84efbc75}},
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

// The diagnostic files of a rough LAC scene (prtlvl 1), written in a
// directory of the test's own.
TEST(BitIdentity, DiagnosticFilesGiveThePinnedText) {
  const auto dir = std::filesystem::temp_directory_path() / ("scannav_bit_identity_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  run_scene(kScenes[2], 1);
  std::filesystem::current_path(here);
  const std::pair<const char*, uint64_t> files[] = {
      {"zelnav.out", 0x88156b030b2b4658}, {"navblk.out", 0x6da8e4705fe06b81}, {"tilt.out", 0x29188a5cee88e18f}};
  for (const auto& [name, want] : files) {
    std::ifstream in(dir / name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << name;
    EXPECT_EQ(hex(fnv1a(text.data(), text.size())), hex(want)) << name;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace scannav::test
