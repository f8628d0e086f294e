// initnav on a 100-minute GAC pass (1800 frames, 9000 lines) from the pass
// simulator, with 100 GPS vectors (one a minute: the solution of every
// sixth frame that carries one) and the stored elements six hours old and
// off the truth, so that the fit runs and converges. Every iteration starts
// from the same elements file (initnav rewrites it with the refined
// elements) and a fresh navigator; both are set up outside the timing.
// Counters: the GPS vectors read and the fit iterations of the last call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/message.h"
#include "tools/navsim/pass.h"
#include "scannav/navigator.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGpsEvery = 6;  // of the frames with a GPS solution, one in six keeps it

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lines of text that contain what.
int count_lines(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

struct PassRun {
  fs::path dir;
  navsim::Pass pass;
  std::string elements;  // the elements file as simulated
  int gps = 0;

  PassRun() {
    dir = fs::temp_directory_path() / ("scannav_initnav_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    pass.opt.gac = true;
    pass.opt.lines = 9000;  // 1800 frames of 10/3 s: 100 minutes
    pass.opt.lines_given = true;
    pass.opt.params = SCANNAV_DATA_DIR;
    pass.opt.out = dir.string();
    navsim::simulate(pass);
    int with_gps = 0;
    for (nav_frame& f : pass.frames) {
      if (nav_frame_gps_nsv(&f) <= 3) continue;
      if (with_gps++ % kGpsEvery == 0) {
        ++gps;
      } else {
        f.raw[NAV_FRAME_GPS_NSV] = 0;  // too few satellites: not a solution
      }
    }
    navsim::write_pass(pass);
    elements = read_file(dir / "elements.dat");
    for (const char* v : {"NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS"}) ::setenv(v, dir.c_str(), 1);
  }
  ~PassRun() { fs::remove_all(dir); }
};

void BM_Initnav(benchmark::State& state) {
  PassRun run;
  auto table = std::make_unique<orbit_table>();
  navctl ctl{};
  navqc qc{};
  int32_t status = -1;
  std::string log;
  for (auto _ : state) {
    state.PauseTiming();
    write_file(run.dir / "elements.dat", run.elements);
    auto nav = std::make_unique<scannav::Navigator>();
    scannav::MessageCapture capture;
    state.ResumeTiming();
    status = 0;
    nav->initnav(run.pass.frames.data(), static_cast<int32_t>(run.pass.frames.size()), ctl, qc, *table, status);
    benchmark::DoNotOptimize(table.get());
    state.PauseTiming();
    log = capture.text();
    state.ResumeTiming();
  }
  if (status != 0 || table->nvec < 1 || count_lines(log, "MAX ITERATIONS") > 0) {
    std::fputs(log.c_str(), stderr);
    state.SkipWithError("initnav did not determine the orbit");
    return;
  }
  state.counters["gps_vectors"] = run.gps;
  state.counters["table_entries"] = table->nvec;
}
BENCHMARK(BM_Initnav)->Unit(benchmark::kMillisecond);

}  // namespace
