// zelnav on full scenes of 16000 scan lines: LAC (16000 frames) and GAC
// (3200 frames of 5 lines), on the spacecraft-attitude path. Items are scan
// lines, so items_per_second is lines per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_scene.h"
#include "message.h"
#include "scannav/navigator.h"

namespace {

using scannav::bench::FullScene;

// One scene, its parameters, a navigator and the host's outputs.
struct SceneRun {
  navctl ctl{};
  navqc qc{};
  std::vector<nav_frame> frames;
  std::unique_ptr<orbit_table> table;
  scannav::Navigator nav;
  std::unique_ptr<navblk[]> blk = std::make_unique<navblk[]>(SCANNAV_MAX_LINES);
  std::unique_ptr<tiltblk> tb = std::make_unique<tiltblk>();
  int32_t nlines = 0, tnode_ms = 0;
  float xlon_node = 0.0f;

  SceneRun(bool gac, int attsrc) {
    const FullScene s{gac};
    frames = s.frames();
    table = s.table();
    if (!scannav::bench::load_parameters(SCANNAV_DATA_DIR, attsrc, ctl, qc)) {
      std::fprintf(stderr, "zelnav_bench: navctl.dat or navqc.dat of %s did not read\n", SCANNAV_DATA_DIR);
      std::exit(1);
    }
  }
  void run() {
    // The scene's messages (header and path notice) are kept off the report.
    scannav::MessageCapture quiet;
    nav.zelnav(qc, ctl, frames.data(), static_cast<int32_t>(frames.size()), *table, nlines, blk.get(), *tb,
               xlon_node, tnode_ms);
  }
};

void BM_Zelnav(benchmark::State& state, bool gac, int attsrc) {
  SceneRun scene(gac, attsrc);
  scene.run();
  int flagged = 0;
  for (int l = 0; l < scene.nlines; ++l) flagged += scene.blk[l].flag_nav != 0 ? 1 : 0;
  if (scene.nlines != SCANNAV_MAX_LINES || flagged > 0) {
    state.SkipWithError("the scene did not navigate cleanly");
    return;
  }
  for (auto _ : state) {
    scene.run();
    benchmark::DoNotOptimize(scene.blk.get());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * scene.nlines);
}

BENCHMARK_CAPTURE(BM_Zelnav, LAC_spacecraft, false, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zelnav, GAC_spacecraft, true, 0)->Unit(benchmark::kMillisecond);

}  // namespace
