// Per-pixel geolocation of a full scene: 16000 lines of 2048 pixels
// (scan angles evenly over +-55.4 deg), latitude and longitude alone and
// with the four angles, on one thread and on every processor. Counters:
// pixels per second (items).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "scannav/geolocate.h"
#include "tests/support/geoloc_scene.h"

namespace {

constexpr int kLines = 16000;
constexpr int kPixels = 2048;

struct Scene {
  std::vector<navblk> blocks = scannav::test::geoloc::scene(kLines);
  std::vector<double> scan = scannav::test::geoloc::scan_angles(kPixels);
  std::vector<double> lat, lon, sz, sa, uz, ua;
  std::vector<uint8_t> flags;
  Scene()
      : lat(size_t{kLines} * kPixels), lon(lat.size()), sz(lat.size()), sa(lat.size()), uz(lat.size()),
        ua(lat.size()), flags(lat.size()) {}
};

Scene& scene() {
  static Scene s;
  return s;
}

void run(benchmark::State& state, bool with_angles, int threads) {
  Scene& s = scene();
  scannav::GeolocateOutputs out{s.lat, s.lon, {}, {}, {}, {}, s.flags};
  if (with_angles) {
    out.sat_zen = s.sz;
    out.sat_azi = s.sa;
    out.sun_zen = s.uz;
    out.sun_azi = s.ua;
  }
  int32_t flagged = 0;
  for (auto _ : state) {
    flagged = threads == 1 ? scannav::geolocate(s.blocks, s.scan, {}, 0, out)
                           : scannav::geolocate_threads(s.blocks, s.scan, {}, 0, out, threads);
    benchmark::DoNotOptimize(s.lat.data());
    benchmark::ClobberMemory();
  }
  if (flagged != 0) state.SkipWithError("flagged pixels in a clean scene");
  state.SetItemsProcessed(state.iterations() * int64_t{kLines} * kPixels);
}

void BM_GeolocateLatLon(benchmark::State& state) { run(state, false, 1); }
void BM_GeolocateAngles(benchmark::State& state) { run(state, true, 1); }
void BM_GeolocateLatLonThreads(benchmark::State& state) { run(state, false, 0); }
void BM_GeolocateAnglesThreads(benchmark::State& state) { run(state, true, 0); }

BENCHMARK(BM_GeolocateLatLon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeolocateAngles)->Unit(benchmark::kMillisecond);
// Several threads: wall time is what counts.
BENCHMARK(BM_GeolocateLatLonThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeolocateAnglesThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
