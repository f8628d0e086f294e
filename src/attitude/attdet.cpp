// attdet: attitude of one scan line by one step of an extended Kalman filter
// whose state is yaw, roll and pitch; the double-precision matrix helpers
// dxpose and dmatmp that it uses share this file.
//
// attdet
//   Given:    blk.sun_unit  float[3], geocentric unit sun vector,
//                           earth-fixed: its third component is the
//                           season value of the horizon model (earth)
//             sun_ref       float[3], unit vector toward the sun seen from
//                           the spacecraft, earth-fixed (sun_from_spacecraft)
//             ctl           navctl: nyawmax (int32, yaw re-computations
//                           allowed), yawtol (float, degrees), prtlvl, and
//                           es_mat, es_cone, es_bias for earth
//             attxfm        float[9], 3 x 3 column-major, earth-fixed to
//                           orbital frame of the line
//             pos, vel      float[3], earth-fixed position (km), velocity
//                           (km/s)
//             wp1, flg1     float[2] width and phase (degrees), int32 flag of
//                           horizon scanner 1 (0 usable); wp2, flg2 scanner 2
//             sun_bod       float[3], measured unit sun vector, body frame;
//             sunbodfl      int32, its flag (0 usable)
//             att_prev      float[3], previous estimate of the pass (yaw,
//                           roll, pitch, degrees); may alias blk.att_ang
//             delta_t       float, seconds since the previous line (negative
//                           in a backward pass); 0 restarts the filter
//             c             gconst: radeg (and what earth uses)
//   Returned: blk.att_ang   float[3], yaw, roll, pitch (degrees)
//             nad_bod       float[3], nadir measured by earth, body frame
//             covar         float[3], diagonal of the covariance (rad^2)
//   Given and returned:
//             st.p          double 3 x 3, attitude error covariance (rad^2);
//             st.nadbodfl   int32, flag of nad_bod (0 measured, 1 none)
//             cal           calibration table of earth (loaded on first use)
//   Notes:  1. Process model over tau = delta_t: D = [1 -k 0; k 1 0; 0 0 1],
//              k = 0.00106 rad/s x tau (double): yaw and roll exchange at
//              the orbital rate; noise q = tau^2 4e-9 rad^2 on the diagonal
//              (float product). Prediction att_ap = D att_prev (double,
//              stored as float), p = D p D' + q. tau = 0: att_ap = 0,
//              attitude matrix identity, p = identity, whatever att_prev.
//           2. Measurements, body-frame unit-vector components against
//              apm tv, apm = euler(att_ap): the sun (tv = attxfm sun_ref:
//              the sun as the sensors see it, up to 0.004 degrees from the
//              geocentric direction) when sunbodfl = 0, noise 1e-6 (1.0001 - sr^2) per component
//              (never 0, even for a component of +-1); the geocentric nadir
//              (tv = -attxfm pos / |pos|) when earth measured it, noise
//              3e-6. Vector work in float (matvec), innovations and partial
//              derivatives widened to double; gain and covariance products
//              in double (dmatmp). A missing measurement has zero rows and
//              unit noise, so it contributes nothing; with none at all the
//              estimate is the prediction and p the predicted covariance.
//           3. The horizon model depends on yaw: the update is repeated
//              from the same prediction, partial derivatives and p with the
//              new yaw given to earth while the yaw moves by more than
//              yawtol, at most nyawmax + 1 passes (one when nyawmax <= 0).
//           4. Covariance in Joseph form with the last pass's gain K, matrix
//              G and noise R: p = (I - K G) p (I - K G)' + K R K'.
//           5. S = G p G' + R is positive definite by construction (every
//              diagonal noise > 0), so the status of invert_matrix is not
//              used. Inputs are not checked: non-finite values propagate.
//           6. prtlvl > 2: four free-format lines: att_ap - att_prev;
//              att_ang - att_ap; the six innovations; G t3 (t3 the state
//              correction, radians).
//   Called: euler, attitude_partials, matvec, vmag, dmatmp, dxpose, earth,
//           invert_matrix, Line
//
// dxpose: transpose.
//   Given:    a  double[n * m], n x m column-major
//             n, m  int, dimensions of a
//   Returned: b  double[m * n], m x n column-major, b(j, i) = a(i, j)
//   Notes:    nothing is written when n <= 0 or m <= 0. b must not overlap a.
//
// dmatmp: matrix product.
//   Given:    a  double[l * m], l x m column-major
//             b  double[m * n], m x n column-major
//             l, m, n  int
//   Returned: c  double[l * n], l x n column-major, c = a . b
//   Notes:    c(i, j) starts at 0 and adds a(i,k) b(k,j) for k = 1..m in
//             ascending order, in double: all zeros when m <= 0; nothing is
//             written when l <= 0 or n <= 0. c must not overlap a or b.
#include <cmath>
#include <cstdint>

#include "base/array.h"
#include "src/attitude/attitude.h"
#include "companion/companion.h"
#include "src/attitude/estimator.h"
#include "src/attitude/horizon.h"
#include "base/message.h"

namespace scannav {

void dxpose(const double* a, double* b, int n, int m) {
  if (n <= 0 || m <= 0) return;
  const View2<const double> A(a, n, m);
  const View2<double> B(b, m, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= m; ++j) B(j, i) = A(i, j);
  }
}

void dmatmp(const double* a, const double* b, double* c, int l, int m, int n) {
  if (l <= 0 || n <= 0) return;
  const View2<const double> A(a, l, m);
  const View2<const double> B(b, m, n);
  const View2<double> C(c, l, n);
  for (int i = 1; i <= l; ++i) {
    for (int j = 1; j <= n; ++j) {
      C(i, j) = 0.0;
      for (int k = 1; k <= m; ++k) C(i, j) += A(i, k) * B(k, j);
    }
  }
}

namespace {

constexpr float kRateNoise = 4e-9f;      // rad^2 / s^2: process noise per squared second
constexpr float kSunNoise = 1e-6f;       // sun component noise scale (dimensionless^2)
constexpr float kSunNoiseFloor = 1.0001f;  // 1e-6 (1.0001 - sr^2) > 0 even for |sr| = 1
constexpr float kNadirNoise = 3e-6f;     // nadir component noise (dimensionless^2)
constexpr int kMeas = 6;                 // sun components 1..3, nadir components 4..6

// Working values of one measurement pass; reset at its start.
struct Pass {
  double yg[kMeas];          // innovations
  double g[kMeas * 3];       // measurement matrix (6 x 3), per radian
  double r[kMeas * kMeas];   // measurement noise, diagonal
  double xk[3 * kMeas];      // gain (3 x 6)
  double t3[3] = {0, 0, 0};  // state correction, radians (kept 0 without a measurement)
};

template <class T>
void set_identity(T* a, int n) {
  const View2<T> m(a, n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) m(i, j) = i == j ? T{1} : T{0};
}

// Prediction from the previous estimate over delta_t (note 1).
void predict(float delta_t, const float att_prev[3], float att_ap[3], float apm[9], double* p) {
  if (delta_t == 0.0f) {
    for (int k = 0; k < 3; ++k) att_ap[k] = 0.0f;
    set_identity(apm, 3);
    set_identity(p, 3);
    return;
  }
  double d[9];
  set_identity(d, 3);
  const double k = kOrbitRate * static_cast<double>(delta_t);
  const View2<double> dm(d, 3, 3);
  dm(2, 1) = k;
  dm(1, 2) = -k;
  const double prev[3] = {att_prev[0], att_prev[1], att_prev[2]};
  double ap[3];
  dmatmp(d, prev, ap, 3, 3, 1);
  for (int i = 0; i < 3; ++i) att_ap[i] = static_cast<float>(ap[i]);
  euler(att_ap, apm);
  double dt[9];
  double t33[9];
  dxpose(d, dt, 3, 3);
  dmatmp(d, p, t33, 3, 3, 3);
  dmatmp(t33, dt, p, 3, 3, 3);
  const double q = static_cast<double>(delta_t * delta_t * kRateNoise);  // float product
  const View2<double> pm(p, 3, 3);
  for (int i = 1; i <= 3; ++i) pm(i, i) += q;
}

// Innovations measured - apm tv into yg(first..first+2) and the partial
// derivatives of apm tv into rows first..first+2 of g; returns apm tv.
void vector_measurement(const float tv[3], const float measured[3], const float apm[9], const float dmda[27],
                        int first, Pass& w, float pred[3]) {
  const View3<const float> dm(dmda, 3, 3, 3);
  const View2<double> g(w.g, kMeas, 3);
  float dvda[9];
  const auto dv = mat3(dvda);
  for (int k = 1; k <= 3; ++k) matvec(dm.slice(k), tv, dv.col(k));
  matvec(apm, tv, pred);
  for (int j = 1; j <= 3; ++j) {
    w.yg[first + j - 2] = static_cast<double>(measured[j - 1] - pred[j - 1]);
    for (int k = 1; k <= 3; ++k) g(first + j - 1, k) = static_cast<double>(dv(j, k));
  }
}

// Gain xk = p G' S^-1, S = G p G' + R, and correction t3 = xk yg.
void gain_update(const double* p, Pass& w) {
  double gt[3 * kMeas];
  double xx[kMeas * 3];
  double t66[kMeas * kMeas];
  double t36[3 * kMeas];
  double t6[kMeas];
  dxpose(w.g, gt, kMeas, 3);
  dmatmp(w.g, p, xx, kMeas, 3, 3);
  dmatmp(xx, gt, t66, kMeas, 3, kMeas);
  for (int k = 0; k < kMeas * kMeas; ++k) t66[k] += w.r[k];
  int ier = 0;
  invert_matrix(t66, w.yg, kMeas, kMeas, t6, ier);  // S positive definite: status not needed (note 5)
  dmatmp(p, gt, t36, 3, 3, kMeas);
  dmatmp(t36, t66, w.xk, 3, kMeas, kMeas);
  dmatmp(w.xk, w.yg, w.t3, 3, kMeas, 1);
}

// Joseph form: p = (I - xk g) p (I - xk g)' + xk r xk'.
void joseph_update(const Pass& w, double* p) {
  double kg[9];
  double t33[9];
  double s33[9];
  double r33[9];
  double dt[9];
  double t36[3 * kMeas];
  double xx[kMeas * 3];
  dmatmp(w.xk, w.g, kg, 3, kMeas, 3);
  set_identity(t33, 3);
  for (int k = 0; k < 9; ++k) t33[k] -= kg[k];
  dmatmp(t33, p, s33, 3, 3, 3);
  dxpose(t33, dt, 3, 3);
  dmatmp(s33, dt, r33, 3, 3, 3);
  dmatmp(w.xk, w.r, t36, 3, kMeas, kMeas);
  dxpose(w.xk, xx, 3, kMeas);
  dmatmp(t36, xx, s33, 3, kMeas, 3);
  for (int k = 0; k < 9; ++k) p[k] = r33[k] + s33[k];
}

// What stays fixed through the passes of one call: the prediction, its
// attitude matrix and partial derivatives, and the reference vectors of the
// sun and the geocentric nadir in the orbital frame.
struct Prediction {
  float att_ap[3];  // degrees
  float apm[9];
  float dmda[27];
  float sun_ref[3];
  float nad_ref[3];
};

// One measurement pass: the sun and nadir rows that are available, then the
// estimate (the prediction when neither is).
void measurement_pass(const Prediction& pr, const float sun_bod[3], bool use_sun, const float nad_bod[3],
                      bool use_nadir, const double* p, double radeg, Pass& w, float att_ang[3]) {
  for (double& v : w.yg) v = 0.0;
  for (double& v : w.g) v = 0.0;
  for (double& v : w.xk) v = 0.0;
  set_identity(w.r, kMeas);
  const View2<double> r(w.r, kMeas, kMeas);
  float pred[3];
  if (use_sun) {
    vector_measurement(pr.sun_ref, sun_bod, pr.apm, pr.dmda, 1, w, pred);
    for (int j = 1; j <= 3; ++j) r(j, j) = static_cast<double>(kSunNoise * (kSunNoiseFloor - pred[j - 1] * pred[j - 1]));
  }
  if (use_nadir) {
    vector_measurement(pr.nad_ref, nad_bod, pr.apm, pr.dmda, 4, w, pred);
    for (int j = 4; j <= 6; ++j) r(j, j) = static_cast<double>(kNadirNoise);
  }
  if (!use_sun && !use_nadir) {
    for (int i = 0; i < 3; ++i) att_ang[i] = pr.att_ap[i];
    return;
  }
  gain_update(p, w);
  for (int i = 0; i < 3; ++i) att_ang[i] = static_cast<float>(static_cast<double>(pr.att_ap[i]) + w.t3[i] * radeg);
}

void debug_lines(const float att_prev[3], const float att_ap[3], const float att_ang[3], const Pass& w) {
  Line a;
  Line b;
  for (int i = 0; i < 3; ++i) {
    a.item(att_ap[i] - att_prev[i]);
    b.item(att_ang[i] - att_ap[i]);
  }
  a.put();
  b.put();
  double gt3[kMeas];
  dmatmp(w.g, w.t3, gt3, kMeas, 3, 1);
  Line y;
  Line e;
  for (int j = 0; j < kMeas; ++j) {
    y.item(w.yg[j]);
    e.item(gt3[j]);
  }
  y.put();
  e.put();
}

}  // namespace

void attdet(navblk& blk, const float sun_ref[3], const navctl& ctl, float nad_bod[3], const float attxfm[9], const float pos[3],
            const float vel[3], const float wp1[2], int32_t flg1, const float wp2[2], int32_t flg2,
            const float sun_bod[3], int32_t sunbodfl, const float att_prev[3], float delta_t, float covar[3],
            attdet_storage& st, const gconst& c, calcom_storage& cal) {
  const float prev[3] = {att_prev[0], att_prev[1], att_prev[2]};  // att_prev may alias blk.att_ang
  double* p = st.p.data();
  Prediction pr;
  predict(delta_t, prev, pr.att_ap, pr.apm, p);
  attitude_partials(pr.att_ap, pr.apm, c.radeg, pr.dmda);
  matvec(attxfm, sun_ref, pr.sun_ref);
  matvec(attxfm, pos, pr.nad_ref);
  const float pmag = vmag(pos);
  for (float& v : pr.nad_ref) v = -v / pmag;

  Pass w;
  float yawest = pr.att_ap[0];
  for (int64_t nyaw = 1;; ++nyaw) {  // at most nyawmax + 1 passes (note 3)
    earth(pos, vel, wp1, flg1, wp2, flg2, yawest, ctl, nad_bod, st.nadbodfl, blk.sun_unit[2], c, cal);
    measurement_pass(pr, sun_bod, sunbodfl == 0, nad_bod, st.nadbodfl == 0, p, c.radeg, w, blk.att_ang);
    if (nyaw > ctl.nyawmax) break;
    if (!(std::fabs(blk.att_ang[0] - yawest) > ctl.yawtol)) break;
    yawest = blk.att_ang[0];
  }

  joseph_update(w, p);
  if (ctl.prtlvl > 2) debug_lines(prev, pr.att_ap, blk.att_ang, w);
  const View2<const double> pm(p, 3, 3);
  for (int i = 1; i <= 3; ++i) covar[i - 1] = static_cast<float>(pm(i, i));
}

}  // namespace scannav
