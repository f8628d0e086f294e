// The coastline assessment of a LAC scene of 1800 lines x 2048 pixels
// (the goal: 3 s on one core): a pass of the Gulf of Guinea's coast from
// the pass simulator with its image channel (misalignment 0.04, -0.05,
// 0.03 deg, line times 0.35 s late, a quarter under cloud), navigated by a
// Navigator; the assessment (database opened, chips found, matched and
// fitted, pass after pass) timed on the calling thread. Skipped without the
// shoreline database. Counters: chips used and rejected.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "scannav/navigator.h"
#include "scannav/scannav.h"
#include "src/assess/assess.h"
#include "tools/navsim/pass.h"

namespace {

namespace fs = std::filesystem;

std::string database() {
  const char* e = std::getenv("SCANNAV_GSHHG");
  return e != nullptr && *e != '\0' ? e : SCANNAV_GSHHG_DEFAULT;
}

struct Scene {
  fs::path dir;
  navsim::Pass pass;
  std::vector<navblk> blocks;
  std::vector<double> scan;

  Scene() {
    dir = fs::temp_directory_path() / ("scannav_assess_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    pass.opt.lines = 1800;
    pass.opt.lines_given = true;
    pass.opt.seed = 3;
    pass.opt.params = SCANNAV_DATA_DIR;
    pass.opt.out = dir.string();
    pass.opt.image = true;
    pass.opt.image_opt = {2048, 55.4, {0.04, -0.05, 0.03}, 0.35, 0.3, 0.25, database()};
    navsim::simulate(pass);
    navsim::write_pass(pass);
    for (const char* v : {"NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD"}) ::setenv(v, dir.c_str(), 1);
    auto nav = std::make_unique<scannav::Navigator>();
    navctl ctl{};
    navqc qc{};
    auto table = std::make_unique<orbit_table>();
    int32_t status = 0;
    nav->initnav(pass.frames.data(), static_cast<int32_t>(pass.frames.size()), ctl, qc, *table, status);
    blocks.resize(SCANNAV_MAX_LINES);
    auto tilt = std::make_unique<tiltblk>();
    int32_t nlines = 0, tnode = 0;
    float xlon = 0.0f;
    nav->zelnav(qc, ctl, pass.frames.data(), static_cast<int32_t>(pass.frames.size()), *table, nlines, blocks.data(),
                *tilt, xlon, tnode);
    blocks.resize(static_cast<size_t>(nlines));
    for (int k = 0; k < 2048; ++k) scan.push_back(-55.4 + 110.8 * k / 2047.0);
  }
  ~Scene() { fs::remove_all(dir); }
};

void BM_AssessLac1800x2048(benchmark::State& state) {
  if (!fs::exists(database())) {
    state.SkipWithError(("shoreline database " + database() + " not installed").c_str());
    return;
  }
  Scene s;
  scannav::AssessResult r;
  for (auto _ : state) {
    scannav::ShoreDatabase db;
    std::string why;
    if (!scannav::shore_open(database().c_str(), db, why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    scannav::assess_navigation(db, s.blocks.data(), static_cast<int32_t>(s.blocks.size()), s.scan.data(), nullptr,
                               static_cast<int32_t>(s.scan.size()), s.pass.image.value.data(), scannav::AssessSettings{},
                               r);
  }
  state.counters["chips_used"] = r.chips_used;
  state.counters["chips_rejected"] = r.chips_rejected;
  state.counters["status"] = r.status;
}
BENCHMARK(BM_AssessLac1800x2048)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
