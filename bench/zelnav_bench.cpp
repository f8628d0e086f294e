// zelnav on full scenes of 16000 scan lines: LAC (16000 frames) and GAC
// (3200 frames of 5 lines), on the spacecraft-attitude path (attsrc 0) and
// on the sensor path (attsrc 1) with either attitude estimator (the
// described filter, the attitude smoother). Items are scan lines, so items_per_second
// is lines per second. A scene must get through the time and orbit stages
// (no line with flag_time or flag_orb) before it is timed; the counters
// flag_nav and flag_att give the lines the scene's own data leave flagged.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/support/bench_scene.h"
#include "base/message.h"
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

  SceneRun(bool gac, int attsrc, int32_t estimator) {
    nav.set_attitude_estimator(estimator);
    if (!scannav::bench::load_parameters(SCANNAV_DATA_DIR, attsrc, ctl, qc)) {
      std::fprintf(stderr, "zelnav_bench: navctl.dat or navqc.dat of %s did not read\n", SCANNAV_DATA_DIR);
      std::exit(1);
    }
    scannav::Directories dirs;  // hs_cal.dat of the sensor path
    dirs.navctl = dirs.navqc = SCANNAV_DATA_DIR;
    nav.set_directories(dirs);
    const FullScene s{gac};
    frames = s.frames(ctl);
    table = s.table();
  }
  void run() {
    // The scene's messages (header and path notice) are kept off the report.
    scannav::MessageCapture quiet;
    nav.zelnav(qc, ctl, frames.data(), static_cast<int32_t>(frames.size()), *table, nlines, blk.get(), *tb,
               xlon_node, tnode_ms);
  }
};

void BM_Zelnav(benchmark::State& state, bool gac, int attsrc, int32_t estimator) {
  SceneRun scene(gac, attsrc, estimator);
  scene.run();
  int stopped = 0, flag_nav = 0, flag_att = 0;
  for (int l = 0; l < scene.nlines; ++l) {
    const navblk& b = scene.blk[l];
    stopped += b.flag_time != 0 || b.flag_orb != 0 ? 1 : 0;
    flag_nav += b.flag_nav != 0 ? 1 : 0;
    flag_att += b.flag_att != 0 ? 1 : 0;
  }
  if (scene.nlines != SCANNAV_MAX_LINES || stopped > 0) {
    state.SkipWithError("the scene stopped at the time or orbit stage");
    return;
  }
  state.counters["flag_nav"] = flag_nav;
  state.counters["flag_att"] = flag_att;
  for (auto _ : state) {
    scene.run();
    benchmark::DoNotOptimize(scene.blk.get());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * scene.nlines);
}

constexpr int32_t kDescribed = SCANNAV_ATTITUDE_DESCRIBED;
constexpr int32_t kSmoother = SCANNAV_ATTITUDE_SMOOTHER;
BENCHMARK_CAPTURE(BM_Zelnav, LAC_spacecraft, false, 0, kDescribed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zelnav, GAC_spacecraft, true, 0, kDescribed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zelnav, LAC_sensor, false, 1, kDescribed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zelnav, GAC_sensor, true, 1, kDescribed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zelnav, LAC_sensor_smoother, false, 1, kSmoother)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Zelnav, GAC_sensor_smoother, true, 1, kSmoother)->Unit(benchmark::kMillisecond);

}  // namespace
