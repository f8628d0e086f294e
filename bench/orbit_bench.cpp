// Orbit interpolation and orbital frames of a full scene of 16000 lines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "companion/companion.h"
#include "src/orbit/orbit.h"

namespace {

// A circular 7080 km orbit tabulated at one-minute steps, earth-fixed.
std::unique_ptr<orbit_table> make_table() {
  auto t = std::make_unique<orbit_table>();
  // Mean motion n follows from Kepler's third law, in km and seconds: about 0.00106 rad/s at 7080
  // km, a period near 5929 s.
  const double r = 7080.0, n = std::sqrt(398600.5 / (r * r * r)), inc = 98.2 * M_PI / 180.0;
  const double we = 7.29211585e-5;
  t->nvec = 200;
  t->orbyear = 2009;
  t->orbday = 100;
  for (int k = 0; k < t->nvec; ++k) {
    // u is the angle along the orbit from the ascending node; g is the earth's rotation since the
    // first entry, so both frames coincide at k = 0.
    const double tt = 60.0 * k, u = n * tt, g = we * tt;
    const double x = r * std::cos(u), y = r * std::sin(u) * std::cos(inc), z = r * std::sin(u) * std::sin(inc);
    const double vx = -r * n * std::sin(u), vy = r * n * std::cos(u) * std::cos(inc), vz = r * n * std::cos(u) * std::sin(inc);
    t->orbtime[k] = tt;
    t->orbpos[k][0] = std::cos(g) * x + std::sin(g) * y;
    t->orbpos[k][1] = -std::sin(g) * x + std::cos(g) * y;
    t->orbpos[k][2] = z;
    // Velocity relative to the rotating earth: the rotated inertial velocity less the
    // earth-rotation term, which reads the orbpos values stored just above.
    t->orbvel[k][0] = std::cos(g) * vx + std::sin(g) * vy + we * t->orbpos[k][1];
    t->orbvel[k][1] = -std::sin(g) * vx + std::cos(g) * vy - we * t->orbpos[k][0];
    t->orbvel[k][2] = vz;
  }
  return t;
}

void BM_OrbInterpAndFrames(benchmark::State& state) {
  const int nlines = 16000;
  const auto table = make_table();
  gconst c;
  scannav::init_constants(c);
  const double timref[3] = {2009, 100, 120.0};
  std::vector<double> time(nlines);
  // Six lines a second: the last is at 15999 / 6 = 2666.5 s, well inside the table's 199 * 60 =
  // 11940 s even with the 120 s of timref added.
  for (int l = 0; l < nlines; ++l) time[l] = l / 6.0;
  std::vector<float> pos(3 * nlines), vel(3 * nlines), attxfm(9 * nlines);
  std::vector<int32_t> orbfl(nlines);
  for (auto _ : state) {
    scannav::orb_interp(*table, nlines, timref, time.data(), pos.data(), vel.data(), orbfl.data());
    // Reads the pos and vel that orb_interp has just filled, so the order matters.
    scannav::cmpaxm(c, nlines, pos.data(), vel.data(), attxfm.data());
    benchmark::DoNotOptimize(attxfm.data());
  }
  state.SetItemsProcessed(state.iterations() * nlines);
}
BENCHMARK(BM_OrbInterpAndFrames)->Unit(benchmark::kMillisecond);

}  // namespace
