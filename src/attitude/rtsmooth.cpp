// rtsmooth: backward pass of the attitude smoother (Rauch-Tung-Striebel),
// with the sums of the noise estimation.
//
// Given:    s         SmootherScene (nlines)
//           blk       navblk(nlines): flag_orb (1: the line was not estimated)
//           st.xp, st.pp, st.step  predictions and steps of the forward pass
//           st.xl, st.y, st.h, st.used    its measurement rows
//           st.noise  rate intensities (the transition does not depend on
//                     them; kept for the model's call)
// Given and returned:
//           st.xs, st.ps  filtered states and covariances in, smoothed out
// Returned: st.sums   noise sums of the pass (attnoise)
// Notes: 1. From the last estimated line back, each line l before an
//           estimated line n: C = P(l) F' Pp(n)^-1, x(l) += C (xs(n) -
//           xp(n)), P(l) += C (Ps(n) - Pp(n)) C' (Rauch, Tung and Striebel,
//           AIAA J. 3 (1965) 1445). Pp(n) is factored by Cholesky; a factor
//           that fails (not positive definite, or not finite) leaves line l
//           at its filtered values.
//        2. Noise sums (the expectation step of Shumway and Stoffer, J.
//           Time Ser. Anal. 3 (1982) 253): for each row that entered the
//           filter, e^2 + h Ps h' with e the row's residual at the smoothed
//           state, with e^2 and e times the row's residual at the next
//           line where it entered (the lag-one sums of attnoise); for each
//           step, (du)^2 + Ps_uu(n) + Ps_uu(l) - 2
//           [Ps(n) C']_uu of each rate u, and the step length.
// Called: bias_model, bias_times
#include <cmath>

#include "src/attitude/smoother.h"

namespace scannav {

namespace {

constexpr int N = kSmoothStates;

// Lower Cholesky factor of a (in l) and the reciprocals of its diagonal
// (in inv); false when a is not positive definite.
bool cholesky(const double* a, double* l, double* inv) {
  for (int j = 0; j < N; ++j) {
    double d = a[j + N * j];
    for (int k = 0; k < j; ++k) d -= l[j + N * k] * l[j + N * k];
    if (!(d > 0.0)) return false;
    const double ljj = std::sqrt(d);
    l[j + N * j] = ljj;
    inv[j] = 1.0 / ljj;
    for (int i = j + 1; i < N; ++i) {
      double v = a[i + N * j];
      for (int k = 0; k < j; ++k) v -= l[i + N * k] * l[j + N * k];
      l[i + N * j] = v * inv[j];
    }
  }
  return true;
}

// Solves (L L') X = B in place for the N columns of b (column-major); the
// columns are carried side by side (the inner loops run over them).
void cholesky_solve(const double* l, const double* inv, double* b) {
  for (int i = 0; i < N; ++i) {
    for (int k = 0; k < i; ++k) {
      const double lik = l[i + N * k];
      for (int j = 0; j < N; ++j) b[i + N * j] -= lik * b[k + N * j];
    }
    for (int j = 0; j < N; ++j) b[i + N * j] *= inv[i];
  }
  for (int i = N - 1; i >= 0; --i) {
    for (int k = i + 1; k < N; ++k) {
      const double lki = l[k + N * i];
      for (int j = 0; j < N; ++j) b[i + N * j] -= lki * b[k + N * j];
    }
    for (int j = 0; j < N; ++j) b[i + N * j] *= inv[i];
  }
}

// Gain c = P(l) F' Pp(n)^-1; false when Pp(n) does not factor.
bool smoother_gain(const double* pl, const double* f, const double* ppn, double* c) {
  double lf[kSmoothCov];
  double inv[N];
  if (!cholesky(ppn, lf, inv)) return false;
  // c' = Pp(n)^-1 F P(l) (Pp and P(l) symmetric).
  double ct[kSmoothCov];
  bias_times(f, pl, ct);
  cholesky_solve(lf, inv, ct);
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) c[i + N * j] = ct[j + N * i];
  return true;
}

// a b (6 x 6, column-major) into out; out must not overlap a or b.
void times(const double* a, const double* b, double* out) {
  for (int j = 0; j < N; ++j) {
    double* o = out + N * j;
    for (int i = 0; i < N; ++i) o[i] = 0.0;
    for (int k = 0; k < N; ++k) {
      const double bkj = b[k + N * j];
      for (int i = 0; i < N; ++i) o[i] += a[i + N * k] * bkj;
    }
  }
}

// x(l) += c (xs(n) - xp(n)); P(l) += c (Ps(n) - Pp(n)) c'.
void smooth_line(const double* c, const double* xsn, const double* xpn, const double* psn, const double* ppn,
                 double* x, double* p) {
  double dx[N];
  for (int k = 0; k < N; ++k) dx[k] = xsn[k] - xpn[k];
  for (int k = 0; k < N; ++k)
    for (int i = 0; i < N; ++i) x[i] += c[i + N * k] * dx[k];
  double dp[kSmoothCov];
  double ct[kSmoothCov];
  double cd[kSmoothCov];
  double dd[kSmoothCov];
  for (int k = 0; k < kSmoothCov; ++k) dp[k] = psn[k] - ppn[k];
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) ct[i + N * j] = c[j + N * i];
  times(c, dp, cd);
  times(cd, ct, dd);
  for (int j = 0; j < N; ++j) {
    for (int i = j; i < N; ++i) {
      const double v = 0.5 * (dd[i + N * j] + dd[j + N * i]);  // kept symmetric
      p[i + N * j] += v;
      if (i != j) p[j + N * i] = p[i + N * j];
    }
  }
}

// Rate-noise sums of the step from l to n (note 2).
void step_sums(const double* c, const smoother_storage& st, int l, int n, SmoothNoiseSums& sums) {
  const double* psn = st.ps.col(n);
  const double* psl = st.ps.col(l);
  for (int k = 0; k < 3; ++k) {
    const int u = 3 + k;
    double cross = 0.0;  // [Ps(n) C']_uu: the lag-one covariance of u
    for (int j = 0; j < N; ++j) cross += psn[u + N * j] * c[u + N * j];
    const double du = st.xs(u + 1, n) - st.xs(u + 1, l);
    sums.q[k] += du * du + psn[u + N * u] + psl[u + N * u] - 2.0 * cross;
  }
  sums.tq += std::fabs(st.step(n));
}

// Measurement-noise sums of line l at its smoothed state (note 2); last
// holds each row's residual at the estimated line after l (0 before any).
void row_sums(const smoother_storage& st, int l, double last[kSmoothChannels], SmoothNoiseSums& sums) {
  const double* x = st.xs.col(l);
  const double* xl = st.xl.col(l);
  const double* p = st.ps.col(l);
  for (int c = 0; c < kSmoothChannels; ++c) {
    if (st.used(c + 1, l) == 0) continue;
    double h[3];
    double e = st.y(c + 1, l);
    for (int k = 0; k < 3; ++k) {
      h[k] = st.h(3 * c + k + 1, l);
      e -= h[k] * (x[k] - xl[k]);
    }
    double hph = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) hph += h[i] * p[i + N * j] * h[j];
    const int k = kChannelNoise[c];
    sums.r[k] += e * e + hph;
    sums.nr[k] += 1;
    sums.e2[k] += e * e;
    sums.e1[k] += e * last[c];
    last[c] = e;
  }
}

}  // namespace

void rtsmooth(const SmootherScene& s, const navblk* blk, smoother_storage& st) {
  st.sums = SmoothNoiseSums{};
  double last[kSmoothChannels] = {};
  int n = 0;  // the next estimated line
  for (int l = s.nlines; l >= 1; --l) {
    if (blk[l - 1].flag_orb != 0) continue;
    if (n != 0) {
      double f[kSmoothCov];
      double q[kSmoothCov];
      double c[kSmoothCov];
      bias_model(st.step(n), st.noise.q, f, q);
      if (smoother_gain(st.ps.col(l), f, st.pp.col(n), c)) {
        smooth_line(c, st.xs.col(n), st.xp.col(n), st.ps.col(n), st.pp.col(n), st.xs.col(l), st.ps.col(l));
        step_sums(c, st, l, n, st.sums);
      }
    }
    row_sums(st, l, last, st.sums);
    n = l;
  }
}

}  // namespace scannav
