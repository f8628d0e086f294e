// attsmooth_filter: forward pass of the attitude smoother, an extended
// Kalman filter over the estimated lines of a scene.
//
// Given:    s          SmootherScene: line times (s), positions (km),
//                      velocities (km/s), orbital frames, the sun seen from
//                      the spacecraft, the measured sun (body) with its
//                      flags, the smoothed horizon widths and phases with
//                      their flags, the horizon parameters (ctl), constants
//           blk        navblk(nlines): flag_orb (1: the line is skipped),
//                      sun_unit (its polar component is the season value of
//                      the horizon model)
//           new_nadir  bool: true to measure the nadir of every line
//                      (earth) at the filter's predicted yaw; false to use
//                      nad_bod and nadbodfl as they are
//           st.board   frame of each line's usable on-board attitude (0 none)
//           st.noise   measurement variances and rate intensities
// Returned: st.xp, st.pp  predicted state and covariance of each line
//           st.xs, st.ps  filtered state and covariance
//           st.step       s from the previous estimated line (0 at the first)
//           st.xl         angles the rows of the line were linearised at
//           st.y, st.h    innovation at st.xl (rad) and derivative (per
//                         rad) of each measurement row
//           st.used       1 for the rows that entered the filter
// Given and returned:
//           nad_bod, nadbodfl  float(3, kMaxLines), int32(kMaxLines): the
//                      nadir measured by earth (body frame) and its flag
//           cal        horizon calibration table (earth)
// Notes: 1. First estimated line: state 0, covariance diag(1 rad^2 for the
//           angles, (1e-4 rad/s)^2 for the rates): no information. A step
//           that is not finite is taken as 0.
//        2. Rows, linearised at the prediction (note 4; attitude matrix
//           euler and its partials, float; innovations and gains in
//           double): the sun (when sunbodfl = 0) as its two components
//           across the predicted sun direction (the two axes of the body frame's tangent plane
//           at it, the component along it carrying no first-order
//           information); the nadir (when earth measured it) as its second
//           and third body components (the first, along the nadir, likewise
//           second order); the on-board yaw, roll, pitch at the first line
//           of their frame.
//        3. Rows are applied one at a time (diagonal noise); a row whose
//           innovation exceeds 5 sigma of its predicted spread is left out.
//        4. Iterated update (Jazwinski 1970, section 8.3): when the update
//           moves an angle by more than 1e-5 rad (0.0006 degrees) from the
//           point the rows were linearised at, the rows are formed again at
//           the updated angles and applied again to the prediction, at most
//           four times. This matters where the prediction is far off (the
//           first line, after a gap): a single update there leaves an error
//           of the order of the squared angles, beyond the rows' spread,
//           and the gate would then refuse every following row.
// Called: bias_model, bias_times, euler, attitude_partials, matvec, vmag,
//         earth
#include <cmath>

#include "src/attitude/attitude.h"
#include "src/attitude/horizon.h"
#include "src/attitude/smoother.h"

namespace scannav {

namespace {

constexpr double kPriorAngle = 1.0;     // rad^2: prior variance of an angle
constexpr double kPriorRate = 1e-8;     // (rad/s)^2: prior variance of a rate
constexpr double kGateSigmas = 5.0;     // rows beyond this many sigma are left out
constexpr double kRelinearise = 1e-5;   // rad: an update moving an angle further is iterated
constexpr int kIterations = 4;          // updates of a line at most

// One measurement row: innovation y at the linearisation point, derivative
// h on the three angles.
struct Row {
  double y;
  double h[3];
};

// x = f x0, p = f p0 f' + q (f p0 f' = f (f p0)', p0 symmetric).
void predict(const double* f, const double* q, const double* x0, const double* p0, double* x, double* p) {
  const View2<const double> F(f, kSmoothStates, kSmoothStates);
  for (int i = 1; i <= kSmoothStates; ++i) {
    double v = 0.0;
    for (int k = 1; k <= kSmoothStates; ++k) v += F(i, k) * x0[k - 1];
    x[i - 1] = v;
  }
  double fp[kSmoothCov];
  double fpt[kSmoothCov];
  bias_times(f, p0, fp);
  for (int i = 0; i < kSmoothStates; ++i)
    for (int j = 0; j < kSmoothStates; ++j) fpt[i + kSmoothStates * j] = fp[j + kSmoothStates * i];
  bias_times(f, fpt, p);
  for (int k = 0; k < kSmoothCov; ++k) p[k] += q[k];
}

// Applies one row with variance r to x, p (linearised at xl); false when
// the row is gated out.
bool update(const Row& row, double r, const double* xl, double* x, double* p) {
  const View2<double> P(p, kSmoothStates, kSmoothStates);
  double nu = row.y;
  for (int k = 0; k < 3; ++k) nu -= row.h[k] * (x[k] - xl[k]);
  double ph[kSmoothStates];
  for (int i = 1; i <= kSmoothStates; ++i) ph[i - 1] = P(i, 1) * row.h[0] + P(i, 2) * row.h[1] + P(i, 3) * row.h[2];
  const double sv = row.h[0] * ph[0] + row.h[1] * ph[1] + row.h[2] * ph[2] + r;
  if (!(nu * nu <= kGateSigmas * kGateSigmas * sv)) return false;
  for (int i = 1; i <= kSmoothStates; ++i) x[i - 1] += ph[i - 1] * nu / sv;
  for (int j = 1; j <= kSmoothStates; ++j) {
    for (int i = j; i <= kSmoothStates; ++i) {
      P(i, j) -= ph[i - 1] * ph[j - 1] / sv;
      P(j, i) = P(i, j);
    }
  }
  return true;
}

// Predicted body vector pred = m tv and its derivatives dv(., k) = dm_k tv.
void body_vector(const float m[9], const float dmda[27], const float tv[3], float pred[3], float dv[9]) {
  matvec(m, tv, pred);
  for (int k = 0; k < 3; ++k) matvec(dmda + 9 * k, tv, dv + 3 * k);
}

// The two sun rows: measured minus predicted across the predicted
// direction, on two unit axes of its tangent plane.
void sun_rows(const float pred[3], const float dv[9], const float meas[3], Row rows[2]) {
  int j = 0;  // the body axis least aligned with the prediction
  for (int k = 1; k < 3; ++k) {
    if (std::fabs(pred[k]) < std::fabs(pred[j])) j = k;
  }
  const double p[3] = {pred[0], pred[1], pred[2]};
  double e[3] = {0.0, 0.0, 0.0};
  e[j] = 1.0;
  double a[3] = {p[1] * e[2] - p[2] * e[1], p[2] * e[0] - p[0] * e[2], p[0] * e[1] - p[1] * e[0]};
  const double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  for (double& v : a) v /= na;
  const double np = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  const double b[3] = {(p[1] * a[2] - p[2] * a[1]) / np, (p[2] * a[0] - p[0] * a[2]) / np,
                       (p[0] * a[1] - p[1] * a[0]) / np};
  const double* axes[2] = {a, b};
  for (int m = 0; m < 2; ++m) {
    const double* u = axes[m];
    rows[m].y = 0.0;
    for (int i = 0; i < 3; ++i) rows[m].y += u[i] * (static_cast<double>(meas[i]) - p[i]);
    for (int k = 0; k < 3; ++k) {
      rows[m].h[k] = 0.0;
      for (int i = 0; i < 3; ++i) rows[m].h[k] += u[i] * static_cast<double>(dv[3 * k + i]);
    }
  }
}

// The rows of line l into st.y, st.h (st.used 1 where a row exists).
void line_rows(const SmootherScene& s, int l, const float nad_bod[3], int32_t nadfl, smoother_storage& st) {
  const double* xl = st.xl.col(l);
  float att[3];
  for (int k = 0; k < 3; ++k) att[k] = static_cast<float>(xl[k] * s.c.radeg);
  float m[9];
  float dmda[27];
  euler(att, m);
  attitude_partials(att, m, s.c.radeg, dmda);
  const float* attxfm = s.attxfm + 9 * (l - 1);
  Row rows[kSmoothChannels];
  for (int c = 0; c < kSmoothChannels; ++c) st.used(c + 1, l) = 0;
  float pred[3];
  float dv[9];
  if (s.sunbodfl[l - 1] == 0) {
    float tv[3];
    matvec(attxfm, s.sun_seen + 3 * (l - 1), tv);
    body_vector(m, dmda, tv, pred, dv);
    sun_rows(pred, dv, s.sun_bod + 3 * (l - 1), rows);
    st.used(kSunA + 1, l) = 1;
    st.used(kSunB + 1, l) = 1;
  }
  if (nadfl == 0) {
    const float* pos = s.pos + 3 * (l - 1);
    float tv[3];
    matvec(attxfm, pos, tv);
    const float pmag = vmag(pos);
    for (float& v : tv) v = -v / pmag;
    body_vector(m, dmda, tv, pred, dv);
    for (int j = 1; j <= 2; ++j) {
      Row& r = rows[kNadir2 + j - 1];
      r.y = static_cast<double>(nad_bod[j]) - static_cast<double>(pred[j]);
      for (int k = 0; k < 3; ++k) r.h[k] = static_cast<double>(dv[3 * k + j]);
      st.used(kNadir2 + j, l) = 1;
    }
  }
  const int32_t frame = st.board(l);
  if (frame != 0) {
    for (int k = 0; k < 3; ++k) {
      Row& r = rows[kBoardYaw + k];
      r.y = static_cast<double>(s.board.val(k + 1, frame)) / s.c.radeg - xl[k];
      for (int i = 0; i < 3; ++i) r.h[i] = i == k ? 1.0 : 0.0;
      st.used(kBoardYaw + k + 1, l) = 1;
    }
  }
  for (int c = 0; c < kSmoothChannels; ++c) {
    st.y(c + 1, l) = rows[c].y;
    for (int k = 0; k < 3; ++k) st.h(3 * c + k + 1, l) = rows[c].h[k];
  }
}

// The rows of line l applied to its filtered state (copied from the
// prediction); st.used cleared for the rows gated out.
void apply_rows(int l, smoother_storage& st) {
  double* x = st.xs.col(l);
  double* p = st.ps.col(l);
  const double* xl = st.xl.col(l);
  for (int i = 0; i < kSmoothStates; ++i) x[i] = st.xp(i + 1, l);
  for (int i = 0; i < kSmoothCov; ++i) p[i] = st.pp(i + 1, l);
  for (int c = 0; c < kSmoothChannels; ++c) {
    if (st.used(c + 1, l) == 0) continue;
    Row r{st.y(c + 1, l), {st.h(3 * c + 1, l), st.h(3 * c + 2, l), st.h(3 * c + 3, l)}};
    if (!update(r, st.noise.r[kChannelNoise[c]], xl, x, p)) st.used(c + 1, l) = 0;
  }
}

void prior(double* x, double* p) {
  const View2<double> P(p, kSmoothStates, kSmoothStates);
  for (int j = 1; j <= kSmoothStates; ++j) {
    x[j - 1] = 0.0;
    for (int i = 1; i <= kSmoothStates; ++i) P(i, j) = i != j ? 0.0 : (i <= 3 ? kPriorAngle : kPriorRate);
  }
}

}  // namespace

void attsmooth_filter(const SmootherScene& s, const navblk* blk, bool new_nadir, float* nad_bod, int32_t* nadbodfl,
                      smoother_storage& st, calcom_storage& cal) {
  int prev = 0;
  for (int l = 1; l <= s.nlines; ++l) {
    const navblk& b = blk[l - 1];
    if (b.flag_orb != 0) continue;
    if (prev == 0) {
      st.step(l) = 0.0;
      prior(st.xp.col(l), st.pp.col(l));
    } else {
      const double tau = s.time[l - 1] - s.time[prev - 1];
      st.step(l) = std::isfinite(tau) ? tau : 0.0;
      double f[kSmoothCov];
      double q[kSmoothCov];
      bias_model(st.step(l), st.noise.q, f, q);
      predict(f, q, st.xs.col(prev), st.ps.col(prev), st.xp.col(l), st.pp.col(l));
    }
    float* nad = nad_bod + 3 * (l - 1);
    if (new_nadir) {
      const float yawest = static_cast<float>(st.xp(1, l) * s.c.radeg);
      const int wp = 2 * (l - 1);
      earth(s.pos + 3 * (l - 1), s.vel + 3 * (l - 1), s.widphse + wp, s.widphfl[l - 1], s.widphse + 2 * kMaxLines + wp,
            s.widphfl[kMaxLines + l - 1], yawest, s.ctl, nad, nadbodfl[l - 1], b.sun_unit[2], s.c, cal);
    }
    for (int k = 1; k <= 3; ++k) st.xl(k, l) = st.xp(k, l);
    for (int it = 1;; ++it) {  // note 4
      line_rows(s, l, nad, nadbodfl[l - 1], st);
      apply_rows(l, st);
      double moved = 0.0;
      for (int k = 1; k <= 3; ++k) moved = std::fmax(moved, std::fabs(st.xs(k, l) - st.xl(k, l)));
      if (!(moved > kRelinearise) || it == kIterations) break;
      for (int k = 1; k <= 3; ++k) st.xl(k, l) = st.xs(k, l);
    }
    prev = l;
  }
}

}  // namespace scannav
