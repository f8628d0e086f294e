// Internal to the companion propagator: one Gragg-Bulirsch-Stoer step of a
// system of N first-order equations dy/dt = f(t, y).
//
// Gragg's modified midpoint rule with n = 2, 4, 6, ... substeps (the first
// `levels` even numbers) of h / n, each ended by the smoothing step, has an
// error expansion in even powers of the substep; Aitken-Neville
// extrapolation of the results to substep 0 gives order 2 levels. A step
// costs 1 + levels (levels + 1) evaluations of f (the first one shared).
// Fixed local storage; f(t, y, dy) writes dy[N].
// References: Hairer, Norsett and Wanner, Solving Ordinary Differential
//   Equations I (1993), II.9; Montenbruck and Gill (2000), 4.4.
#ifndef SCANNAV_COMPANION_GBS_STEP_H
#define SCANNAV_COMPANION_GBS_STEP_H

namespace scannav {

template <int N, int Levels, class F>
void gbs_step(F&& f, double t, double y[N], double h) {
  double f0[N];
  f(t, y, f0);
  double table[Levels][N];  // row j: level j, extrapolated j times in place
  for (int j = 0; j < Levels; ++j) {
    const int n = 2 * (j + 1);
    const double hs = h / n;
    double zm[N], z[N], d[N];
    for (int c = 0; c < N; ++c) {
      zm[c] = y[c];
      z[c] = y[c] + hs * f0[c];
    }
    for (int m = 1; m < n; ++m) {
      f(t + m * hs, z, d);
      for (int c = 0; c < N; ++c) {
        const double next = zm[c] + 2.0 * hs * d[c];
        zm[c] = z[c];
        z[c] = next;
      }
    }
    f(t + h, z, d);
    double cur[N];
    for (int c = 0; c < N; ++c) cur[c] = 0.5 * (z[c] + zm[c] + hs * d[c]);
    // Neville: table[k] holds level j - 1 extrapolated k times; replace it by
    // level j extrapolated k times as the new row is built.
    for (int k = 0; k < j; ++k) {
      const double ratio = static_cast<double>(n) / (2 * (j - k));
      const double denom = ratio * ratio - 1.0;
      for (int c = 0; c < N; ++c) {
        const double next = cur[c] + (cur[c] - table[k][c]) / denom;
        table[k][c] = cur[c];
        cur[c] = next;
      }
    }
    for (int c = 0; c < N; ++c) table[j][c] = cur[c];
  }
  for (int c = 0; c < N; ++c) y[c] = table[Levels - 1][c];
}

}  // namespace scannav

#endif  // SCANNAV_COMPANION_GBS_STEP_H
