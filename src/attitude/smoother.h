// Attitude smoother: the second attitude estimator. A six-state model of a
// momentum-biased spacecraft (yaw, roll, pitch and the rates of their
// disturbances, with yaw and roll exchanging at the orbital rate), a forward
// extended Kalman filter over the scene and a Rauch-Tung-Striebel backward
// pass, fed by the preprocessed sun and nadir measurements of every line and
// the spacecraft's on-board attitude of every frame, with noise levels
// estimated from the scene's own residuals.
//
// Conventions: states are radians (angles) and radians per second (rates),
// in the order yaw, roll, pitch, yaw rate, roll rate, pitch rate; 6 x 6
// matrices are column-major; per-line arrays have the line capacity
// kMaxLines as their line dimension.
#ifndef SCANNAV_SMOOTHER_H
#define SCANNAV_SMOOTHER_H

#include <cstdint>

#include "base/array.h"
#include "src/attitude/horizon.h"
#include "scannav/records.h"
#include "src/tlm.h"

namespace scannav {

constexpr int kSmoothStates = 6;                                // yaw, roll, pitch, and their disturbance rates
constexpr int kSmoothCov = kSmoothStates * kSmoothStates;       // elements of a covariance
constexpr int kSmoothChannels = 7;                              // measurement rows of a line (below)
constexpr int kSmoothNoises = 6;                                // noise levels (the sun's two rows share one)

// Measurement rows of a line: the sun's two tangential components, the
// nadir's second and third body components, the on-board yaw, roll, pitch.
enum SmoothChannel : int {
  kSunA = 0,
  kSunB = 1,
  kNadir2 = 2,
  kNadir3 = 3,
  kBoardYaw = 4,
  kBoardRoll = 5,
  kBoardPitch = 6
};

// Noise level of each channel (index into SmoothNoise::r).
constexpr int kChannelNoise[kSmoothChannels] = {0, 0, 1, 2, 3, 4, 5};

// The noise levels of a scene: measurement variances (rad^2) and the
// intensities of the disturbance-rate random walks (rad^2 / s^3).
struct SmoothNoise {
  double r[kSmoothNoises];
  double q[3];
};

// Sums of the noise estimation over one backward pass (attnoise).
struct SmoothNoiseSums {
  double r[kSmoothNoises];  // sum of squared smoothed residual plus its variance, rad^2
  int64_t nr[kSmoothNoises];  // rows summed
  double e2[kSmoothNoises];   // sum of the squared smoothed residuals, rad^2
  double e1[kSmoothNoises];   // sum of the products of successive residuals of a row, rad^2
  double q[3];              // sum of the squared rate increments and their variances, rad^2 / s^2
  double tq;                // sum of the time steps, s
};

// What the smoother keeps for a scene (fixed capacity, overwritten scene by
// scene).
struct smoother_storage {
  Array2<double, kSmoothStates, kMaxLines> xp{};   // predicted state of each line
  Array2<double, kSmoothStates, kMaxLines> xs{};   // filtered, then smoothed state
  Array2<double, kSmoothCov, kMaxLines> pp{};      // predicted covariance
  Array2<double, kSmoothCov, kMaxLines> ps{};      // filtered, then smoothed covariance
  Array1<double, kMaxLines> step{};                // s from the previous estimated line (0 at the first)
  Array2<double, 3, kMaxLines> xl{};               // angles the rows of each line are linearised at, rad
  Array2<double, kSmoothChannels, kMaxLines> y{};  // innovation at xl, rad
  Array2<double, 3 * kSmoothChannels, kMaxLines> h{};  // (angle k, row m): row m's derivative, per rad
  Array2<int8_t, kSmoothChannels, kMaxLines> used{};   // 1 when row m of the line entered the filter
  Array1<int32_t, kMaxLines> board{};              // frame of the line's on-board attitude, 0 none
  Array2<float, 3, kMaxLines> sigma{};             // smoothed 1-sigma of yaw, roll, pitch, degrees (NaN none)
  SmoothNoise noise{};                             // noise levels of the last pass
  double max_inflation[kSmoothNoises]{};           // largest factor (1 + rho) / (1 - rho) of each noise (attnoise)
  SmoothNoiseSums sums{};                          // noise sums of the last backward pass
};

// The scene as the smoother reads it (the attitude stage's arrays).
struct SmootherScene {
  int nlines;
  int gaclac;                // 1 GAC (5 lines per frame), else LAC
  const double* time;        // (nlines) s after the reference time
  const float* pos;          // (3, nlines) km, earth-fixed
  const float* vel;          // (3, nlines) km/s
  const float* attxfm;       // (3, 3, nlines) earth-fixed to orbital frame
  const float* sun_seen;     // (3, kMaxLines) sun seen from the spacecraft, earth-fixed unit vector
  const float* sun_bod;      // (3, kMaxLines) measured sun, body frame
  const int32_t* sunbodfl;   // (kMaxLines) 0 sun measured
  const float* widphse;      // (2, kMaxLines, 2) smoothed horizon width, phase, degrees
  const int32_t* widphfl;    // (kMaxLines, 2) 0 value available
  const tlm_att& board;      // on-board yaw, roll, pitch per frame, degrees, and their flags
  const float* att_lim;      // navqc att_lim (2, 3): lowest, highest yaw, roll, pitch, degrees
  const navctl& ctl;         // horizon-scanner parameters (earth)
  const gconst& c;           // radeg and the constants of earth
};

// Largest smoothed 1-sigma of yaw, roll or pitch of a usable line, degrees.
constexpr float kSmoothedSigmaLimit = 0.02f;

// The momentum-bias model over a step of tau seconds: transition f and
// process noise q (6 x 6, column-major) for the rate intensities qk.
void bias_model(double tau, const double qk[3], double f[kSmoothCov], double q[kSmoothCov]);

// b = f a for a transition f of bias_model (its nonzero elements only) and
// a 6 x 6 matrix a; b must not overlap a.
void bias_times(const double f[kSmoothCov], const double a[kSmoothCov], double b[kSmoothCov]);

// One forward filter pass over the lines with flag_orb = 0 (see
// attsmooth_filter.cpp); fills xp, pp, xl, xs, ps (filtered), y, h, used;
// new_nadir: the horizon model (earth) measures the nadir of every line at
// the predicted yaw, else nad_bod and nadbodfl are used as they are.
void attsmooth_filter(const SmootherScene& s, const navblk* blk, bool new_nadir, float* nad_bod, int32_t* nadbodfl,
                      smoother_storage& st, calcom_storage& cal);

// The backward pass (Rauch-Tung-Striebel) over the estimated lines: xs, ps
// become the smoothed states and covariances; st.sums the noise sums.
void rtsmooth(const SmootherScene& s, const navblk* blk, smoother_storage& st);

// Noise levels: the starting values (seed = true), or the estimate from the
// sums of the last backward pass, each kept where the scene gives too few
// rows to estimate it.
void attnoise(bool seed, smoother_storage& st);

// The smoother over a scene: fills att_ang of every line with flag_orb = 0,
// flag_att and flag_qual of the lines it cannot trust, nad_bod (body
// frame) with nadbodfl of every estimated line, and st.sigma.
void attsmooth(const SmootherScene& s, navblk* blk, float* nad_bod, int32_t* nadbodfl, smoother_storage& st,
               calcom_storage& cal);

}  // namespace scannav

#endif  // SCANNAV_SMOOTHER_H
