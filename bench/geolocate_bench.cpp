// Per-pixel geolocation of a full scene: 16000 lines of 2048 pixels
// (scan angles evenly over +-55.4 deg), latitude and longitude alone and
// with the four angles, on one thread and on every processor, on the
// ellipsoid, on the geoid (options bit SCANNAV_GEO_GEOID) and on heights of
// the host above the geoid (a smooth terrain of hills up to 3 km, in the
// batch form and in the per-point form). Counters: pixels per second
// (items). BM_GeoidStep: the geoid kernel alone (geoid_surface) on chunks of
// ellipsoid points of the scene's rays, the time a pixel that the geoid
// option adds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "scannav/geolocate.h"
#include "src/geoloc/geoloc.h"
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

// Ellipsoid points and look directions of every 1000th line of the scene,
// chunk by chunk in the kernel's layout (x, y, z rows of kGeoChunk): the
// ray's nearer root on the ellipsoid scaled to the sphere of radius re.
struct StepInput {
  std::vector<double> g, d;
  int chunks = 0;
};

StepInput step_input() {
  namespace sg = scannav::test::geoloc;
  constexpr int kChunk = scannav::kGeoChunk;
  const scannav::GeoEllipsoid e = scannav::geoloc_ellipsoid();
  const std::vector<double> scan = sg::scan_angles(kPixels);
  StepInput in;
  for (int l = 0; l < kLines; l += 1000) {
    const sg::State st = sg::state_at(l * sg::kLineSpacing);
    for (int k0 = 0; k0 < kPixels; k0 += kChunk, ++in.chunks) {
      in.g.resize(in.g.size() + 3 * kChunk);
      in.d.resize(in.d.size() + 3 * kChunk);
      double* g = in.g.data() + in.g.size() - 3 * kChunk;
      double* d = in.d.data() + in.d.size() - 3 * kChunk;
      for (int k = 0; k < kChunk; ++k) {
        const double a = scan[k0 + k] * M_PI / 180.0;
        double u[3];
        for (int c = 0; c < 3; ++c) u[c] = std::cos(a) * st.r1[c] + std::sin(a) * st.r3[c];
        const double pz = st.p[2] * e.zs, uz = u[2] * e.zs;
        const double qa = u[0] * u[0] + u[1] * u[1] + uz * uz, qb = st.p[0] * u[0] + st.p[1] * u[1] + pz * uz;
        const double qc = st.p[0] * st.p[0] + st.p[1] * st.p[1] + pz * pz - e.re * e.re;
        const double t = qc / (-qb + std::sqrt(qb * qb - qa * qc));
        for (int c = 0; c < 3; ++c) {
          g[c * kChunk + k] = st.p[c] + t * u[c];
          d[c * kChunk + k] = u[c];
        }
      }
    }
  }
  return in;
}

void BM_GeoidStep(benchmark::State& state) {
  static const StepInput in = step_input();
  constexpr int kChunk = scannav::kGeoChunk;
  const scannav::GeoEllipsoid e = scannav::geoloc_ellipsoid();
  const scannav::GeoIsa isa = scannav::geo_isa();
  double g[3 * kChunk];
  for (auto _ : state) {
    for (int c = 0; c < in.chunks; ++c) {
      std::memcpy(g, in.g.data() + size_t{3} * kChunk * c, sizeof g);
      scannav::geoid_surface(isa, e, g, in.d.data() + size_t{3} * kChunk * c, kChunk);
      benchmark::DoNotOptimize(g);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * in.chunks * kChunk);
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
BENCHMARK(BM_GeoidStep)->Unit(benchmark::kMicrosecond);

}  // namespace
