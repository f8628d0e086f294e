// Flag scanning and smoothing: searches of flag arrays (0 = usable, any
// other value = flagged), the running cubic time fit, the segment fit.
#ifndef SCANNAV_SMOOTHING_H
#define SCANNAV_SMOOTHING_H

#include <cstdint>

#include "base/array.h"

namespace scannav {

// Smallest index i with istart <= i <= n and flag(i) = 0; -1 when there is
// none. flag holds entries 1..n (flag[0] is entry 1).
void fndflg(const int32_t* flag, int n, int istart, int& ifound);

// range(1), range(2) = first and last index in 1..n with flag 0; both -1
// when there is none (also for n <= 0).
void actrng(int n, const int32_t* flag, int range[2]);

// ---- Running cubic time fit -------------------------------------------

// Capacities of one window of the running fit: records (fit3t's newtim),
// samples (flglcl) and quantities.
constexpr int kFitMaxRecords = 16000;
constexpr int kFitMaxSamples = 16000;
constexpr int kFitMaxQuantities = 20;

// Working arrays of runfit3t and fit3t; nothing in them is carried from one
// call to the next.
struct runfit3t_storage {
  Array1<double, kFitMaxRecords> newtim;   // measurement times from the window's first sample, s
  Array1<int32_t, kFitMaxSamples> flglcl;  // 0 for every window sample fit3t evaluated
};

// Running least-squares cubic fit in time of nquant quantities over windows
// of nfpts records, stepped by nskip records, blended across overlaps, onto
// the nper samples of every record. Arrays are column-major with the
// quantity first: meas(nquant, nrec), fitval(nquant, nfp*nper) (work, with
// nfp = min(nfpts, nrec)), fitout(nquant, nrec*nper) (in/out); flag(nrec),
// toff(nrec) (s), time(nrec*nper) (s, increasing), fitflg(nrec*nper) out
// (0 where fitout holds a smoothed value). iret = -1 when the call is
// refused (window under 4 records, nskip or nper < 1, window or nquant over
// capacity), with a message and the outputs untouched; 0 otherwise.
void runfit3t(int nfpts, int nskip, float* fitval, const float* meas, int nrec, int nquant,
              const int32_t* flag, int nper, const double* time, const float* toff, float* fitout,
              int32_t* fitflg, int& iret, runfit3t_storage& work);

// ---- Segment fit ------------------------------------------------------

// Straight-line segments between consecutive usable records (flag 0), on the
// sample index: meas(nquant, nrec) in, fitout(nquant, nrec*nper) out,
// fitflg(nrec*nper) out (0 where fitout holds an interpolated, extrapolated
// or copied usable value). With fewer than two usable records only the
// records' own anchor samples are written.
void fitrng(const float* meas, int nrec, int nquant, const int32_t* flag, int nper, float* fitout,
            int32_t* fitflg);

}  // namespace scannav

#endif  // SCANNAV_SMOOTHING_H
