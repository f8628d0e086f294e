// Per-pixel geolocation of a full scene: 16000 lines of 2048 pixels
// (scan angles evenly over +-55.4 deg), latitude and longitude alone and
// with the four angles, on one thread and on every processor, on the
// ellipsoid, on the geoid (options bit SCANNAV_GEO_GEOID) and on heights of
// the host above the geoid (a smooth terrain of hills up to 3 km, in the
// batch form and in the per-point form). Counters: pixels per second
// (items).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <span>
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

// Hills 3 km high, 1.5 degrees across: m at degrees.
double hills(double lat, double lon) {
  constexpr double kRadian = 0.017453292519943295769;
  return 1500.0 + 1500.0 * std::sin(lat * 40.0 * kRadian) * std::cos(lon * 30.0 * kRadian);
}

const scannav::SurfaceHeightsBatch kBatch = [](std::span<const double> lat, std::span<const double> lon,
                                               std::span<double> h) {
  for (size_t i = 0; i < h.size(); ++i) h[i] = hills(lat[i], lon[i]);
};
const scannav::SurfaceHeights kPoint = hills;

enum class Heights { kNone, kBatch, kPoint };

void run(benchmark::State& state, bool with_angles, int threads, int32_t options = 0, Heights heights = Heights::kNone) {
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
    switch (heights) {
      case Heights::kNone:
        flagged = threads == 1 ? scannav::geolocate(s.blocks, s.scan, {}, options, out)
                               : scannav::geolocate_threads(s.blocks, s.scan, {}, options, out, threads);
        break;
      case Heights::kBatch:
        flagged = threads == 1 ? scannav::geolocate(s.blocks, s.scan, {}, options, kBatch, out)
                               : scannav::geolocate_threads(s.blocks, s.scan, {}, options, kBatch, out, threads);
        break;
      case Heights::kPoint:
        flagged = scannav::geolocate(s.blocks, s.scan, {}, options, kPoint, out);
        break;
    }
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
void BM_GeolocateGeoidLatLon(benchmark::State& state) { run(state, false, 1, SCANNAV_GEO_GEOID); }
void BM_GeolocateGeoidAngles(benchmark::State& state) { run(state, true, 1, SCANNAV_GEO_GEOID); }
void BM_GeolocateGeoidLatLonThreads(benchmark::State& state) { run(state, false, 0, SCANNAV_GEO_GEOID); }
void BM_GeolocateHeightsLatLon(benchmark::State& state) { run(state, false, 1, SCANNAV_GEO_GEOID, Heights::kBatch); }
void BM_GeolocateHeightsPointLatLon(benchmark::State& state) {
  run(state, false, 1, SCANNAV_GEO_GEOID, Heights::kPoint);
}
void BM_GeolocateHeightsLatLonThreads(benchmark::State& state) {
  run(state, false, 0, SCANNAV_GEO_GEOID, Heights::kBatch);
}

BENCHMARK(BM_GeolocateLatLon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeolocateAngles)->Unit(benchmark::kMillisecond);
// Several threads: wall time is what counts.
BENCHMARK(BM_GeolocateLatLonThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeolocateAnglesThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeolocateGeoidLatLon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeolocateGeoidAngles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeolocateGeoidLatLonThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeolocateHeightsLatLon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeolocateHeightsPointLatLon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeolocateHeightsLatLonThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
