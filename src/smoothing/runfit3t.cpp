// runfit3t: running least-squares cubic fit in time; fit3t: one window of it.
//
// Given:    nfpts   int32, requested window length, records
//           nskip   int32, step between the first records of consecutive windows, records (>= 1)
//           meas    float(nquant, nrec), measurements per record
//           nrec    int32, number of records
//           nquant  int32, quantities per record, 1..20
//           flag    int32(nrec), record flags, 0 = usable
//           nper    int32, samples per record (>= 1)
//           time    double(nrec*nper), time of every sample, s, increasing
//           toff    float(nrec), measurement time of a record minus the time of its first sample, s
// Work:     fitval  float(nquant, nfp*nper), one window's fitted values (nfp = min(nfpts, nrec))
//           work    runfit3t_storage: newtim double(nfp), flglcl int32(nfp*nper)
// Given and returned:
//           fitout  float(nquant, nrec*nper), smoothed value of every quantity at every sample;
//                   samples that end with fitflg 1 keep the caller's content
// Returned: fitflg  int32(nrec*nper), 0 where fitout holds a smoothed value, 1 elsewhere
//           iret    int32, 0; -1 when the call is refused (outputs untouched)
// Notes:
//   1. Windows of nfp records start every nskip records; when the last regular window stops
//      short of the last record one more window is aligned to it. A window needs 4 usable
//      records, 2 in each half, or it is skipped; the window after a skipped one is not
//      blended. Over the overlap of consecutive fitted windows the new window's weight grows
//      linearly to 1 (single precision); after the overlap its values replace older ones.
//   2. Per window the cubic is fitted against measurement times (record's first sample time
//      plus toff), unweighted, with times from the window's first sample (double sums), using
//      records at least 0.1 s (the float constant, 0.10000000149 s) after the last record
//      used; it is evaluated, never extrapolated, at the samples between the first and last
//      record used. Ill-conditioning (span^3 * sqrt of the inverse's (4,4) element over 100,
//      or not a number) counts as an inversion failure.
//   3. Refusals, each with one message line: a window under 4 records (nfpts < 4 or
//      nrec < 4); nskip < 1 or nper < 1 (no window layout exists); nquant outside 1..20 or
//      nfp*nper over 16000 samples (the working storage).
//   4. Messages: " Insufficient samples for smoothing" (under 4 records after the spacing
//      test), " An error occured in the inversion process" (once per quantity of the window).
// Called:   invert_matrix, matrix_vector_multiply, message
#include <algorithm>
#include <cmath>

#include "base/array.h"
#include "companion/companion.h"
#include "base/message.h"
#include "src/smoothing/smoothing.h"

namespace scannav {

namespace {

constexpr int kMinFitPoints = 4;            // records a cubic needs
constexpr double kMinSpacing = 0.1f;        // s; the single-precision 0.1, compared in double
constexpr float kMaxConditioning = 100.0f;  // span^3 * sqrt(inverse(4,4)), dimensionless
constexpr int kOrder = 4;                   // cubic: 4 coefficients

// Power sums of the used record times and, per quantity, the moment sums.
struct FitSums {
  int nsum = 0;
  double sumt[7] = {};                          // sumt[k] = sum of t^k, k = 1..6 (sumt[0] unused)
  double summ[kFitMaxQuantities][kOrder] = {};  // [q][k] = sum of t^k * y, k = 0..3
  double t1 = 0.0, tp = 0.0;  // first and last used time, s from the window's first sample
};

// Accumulates the records of the window that pass the flag and 0.1 s spacing tests.
void accumulate(View2<const float> meas, View1<const int32_t> flag, View1<const double> newtim,
                int nfp, int nquant, FitSums& s) {
  double tdiff = 999.0;
  for (int r = 1; r <= nfp; ++r) {
    if (s.nsum > 0) tdiff = newtim(r) - s.tp;
    if (flag(r) != 0 || !(tdiff > kMinSpacing)) continue;
    const double t = newtim(r);
    double tk = 1.0;
    for (int k = 1; k <= 6; ++k) {
      tk *= t;
      s.sumt[k] += tk;
    }
    for (int q = 1; q <= nquant; ++q) {
      const double y = meas(q, r);
      s.summ[q - 1][0] += y;
      s.summ[q - 1][1] += t * y;
      s.summ[q - 1][2] += t * t * y;
      s.summ[q - 1][3] += t * t * t * y;
    }
    if (s.nsum == 0) s.t1 = t;
    ++s.nsum;
    s.tp = t;
  }
}

// Evaluates quantity q's cubic a at every window sample inside [t1, tp].
void evaluate(const double a[kOrder], int q, const FitSums& s, View1<const double> time, int nsamp,
              View2<float> fitval, View1<int32_t> flglcl) {
  for (int k = 1; k <= nsamp; ++k) {
    const double t = time(k) - time(1);
    if (!(s.t1 <= t && t <= s.tp)) continue;
    flglcl(k) = 0;
    fitval(q, k) = static_cast<float>(((a[1] * t + a[0]) + a[2] * t * t) + t * (a[3] * t * t));
  }
}

// One window: records 1..nfp, samples 1..nfp*nper of the arrays passed. Failures show only
// as flglcl left at 1 and a message.
void fit3t(View2<const float> meas, int nfp, int nquant, View1<const int32_t> flag, int nper,
           View1<const double> time, View1<const float> toff, View2<float> fitval,
           View1<int32_t> flglcl, View1<double> newtim) {
  const int nsamp = nfp * nper;
  for (int k = 1; k <= nsamp; ++k) flglcl(k) = 1;
  // Measurement time of record r from the window's first sample, double.
  for (int r = 1; r <= nfp; ++r) {
    newtim(r) = (time((r - 1) * nper + 1) + static_cast<double>(toff(r))) - time(1);
  }

  FitSums s;
  accumulate(meas, flag, View1<const double>(newtim.data(), nfp), nfp, nquant, s);
  if (s.nsum <= 3) {
    message(" Insufficient samples for smoothing");
    return;
  }

  // Normal matrix m(i, j) = sum of t^(i+j-2), column-major 4 x 4.
  double m[kOrder * kOrder];
  for (int j = 1; j <= kOrder; ++j) {
    for (int i = 1; i <= kOrder; ++i) {
      const int p = i + j - 2;
      m[(i - 1) + kOrder * (j - 1)] = p == 0 ? static_cast<double>(s.nsum) : s.sumt[p];
    }
  }
  int iret = 0;
  for (int q = 1; q <= nquant; ++q) {
    const double* x = s.summ[q - 1];
    double a[kOrder];
    if (q == 1) {
      invert_matrix(m, x, kOrder, kOrder, a, iret);
      const double span = s.tp - s.t1;
      const float c = static_cast<float>(span * span * span * std::sqrt(m[kOrder * kOrder - 1]));
      if (!(c <= kMaxConditioning)) iret = -1;  // also when c is not a number
    } else {
      matrix_vector_multiply(m, kOrder, x, a);
    }
    if (iret != 0) {
      message(" An error occured in the inversion process");
      continue;
    }
    evaluate(a, q, s, time, nsamp, fitval, flglcl);
  }
}

// Usable records in the window first..first+nfp-1: at least 4, and 2 in each half.
bool enough_good(View1<const int32_t> flag, int istfit, int nfp) {
  const int mid = istfit + (nfp - 1) / 2;
  int ngood1 = 0, ngood2 = 0;
  for (int r = istfit; r <= istfit + nfp - 1; ++r) {
    if (flag(r) != 0) continue;
    if (r <= mid)
      ++ngood1;
    else
      ++ngood2;
  }
  return ngood1 + ngood2 >= kMinFitPoints && ngood1 >= 2 && ngood2 >= 2;
}

// Blends the window's first h samples into the output; the weight of the new window is i/h.
void blend(int h, int isttim, int nquant, View2<const float> fitval, View1<const int32_t> flglcl,
           View2<float> fitout, View1<int32_t> fitflg) {
  const float w = 1.0f / static_cast<float>(h);
  for (int i = 1; i <= h; ++i) {
    if (flglcl(i) != 0) continue;
    const int s = isttim + i - 1;
    const float fi = static_cast<float>(i);
    for (int q = 1; q <= nquant; ++q) {
      fitout(q, s) =
          fitflg(s) == 0 ? fitout(q, s) * (1.0f - w * fi) + fitval(q, i) * w * fi : fitval(q, i);
    }
    fitflg(s) = 0;
  }
}

// Copies window samples istfill..nsamp that fit3t evaluated into the output.
void fill(int istfill, int nsamp, int isttim, int nquant, View2<const float> fitval,
          View1<const int32_t> flglcl, View2<float> fitout, View1<int32_t> fitflg) {
  for (int i = istfill; i <= nsamp; ++i) {
    if (flglcl(i) != 0) continue;
    const int s = isttim + i - 1;
    for (int q = 1; q <= nquant; ++q) fitout(q, s) = fitval(q, i);
    fitflg(s) = 0;
  }
}

// Checks the call; prints the message of a refusal and returns false.
bool setup_ok(int nfp, int nskip, int nquant, int nper) {
  if (nfp < kMinFitPoints) {
    message(" Error in setup of runfit3t: # fit points must be > 3");
    return false;
  }
  if (nskip < 1 || nper < 1) {
    message(" Error in setup of runfit3t: step and samples per record must be > 0");
    return false;
  }
  if (nquant < 1 || nquant > kFitMaxQuantities || nfp > kFitMaxSamples / nper) {
    message(" Error in setup of runfit3t: window exceeds the working storage");
    return false;
  }
  return true;
}

}  // namespace

void runfit3t(int nfpts, int nskip, float* fitval, const float* meas, int nrec, int nquant,
              const int32_t* flag, int nper, const double* time, const float* toff, float* fitout,
              int32_t* fitflg, int& iret, runfit3t_storage& work) {
  const int nfp = std::min(nfpts, nrec);
  const int nskp = nskip;
  iret = 0;
  if (!setup_ok(nfp, nskp, nquant, nper)) {
    iret = -1;
    return;
  }
  const int nsamp = nrec * nper;
  const int wsamp = nfp * nper;  // samples of one window
  const View2<const float> m(meas, nquant, nrec);
  const View1<const int32_t> f(flag, nrec);
  const View1<const double> tm(time, nsamp);
  const View1<const float> to(toff, nrec);
  const View2<float> fv(fitval, nquant, wsamp);
  const View2<const float> fvr(fitval, nquant, wsamp);
  const View2<float> fo(fitout, nquant, nsamp);
  const View1<int32_t> ff(fitflg, nsamp);
  const View1<int32_t> flglcl = work.flglcl.view().from(1, wsamp);
  const View1<const int32_t> flglclr(work.flglcl.data(), wsamp);
  const View1<double> newtim = work.newtim.view().from(1, nfp);
  for (int s = 1; s <= nsamp; ++s) ff(s) = 1;

  int nfits = (nrec - nfp) / nskp + 1;
  bool do_end = false;
  if ((nfits - 1) * nskp + nfp < nrec) {
    ++nfits;
    do_end = true;
  }
  bool lastdone = false;
  int ovrlap = nfp - nskp;
  for (int ifits = 1; ifits <= nfits; ++ifits) {
    int istfit = (ifits - 1) * nskp + 1;
    if (do_end && ifits == nfits) {
      // Aligned to the last record; its blend stops one record short of the overlap, so the
      // last shared record takes this window's values outright.
      istfit = nrec - nfp + 1;
      ovrlap = (ifits - 2) * nskp + nfp - istfit;
    }
    const int isttim = (istfit - 1) * nper + 1;
    if (!enough_good(f, istfit, nfp)) {
      lastdone = false;
      continue;
    }
    fit3t(View2<const float>(m.col(istfit), nquant, nfp), nfp, nquant, f.from(istfit, nfp), nper,
          tm.from(isttim, wsamp), to.from(istfit, nfp), fv, flglcl, newtim);
    int istfill = 1;
    if (lastdone && ovrlap > 0) {
      const int h = ovrlap * nper;
      blend(h, isttim, nquant, fvr, flglclr, fo, ff);
      istfill = h + 1;
    }
    fill(istfill, wsamp, isttim, nquant, fvr, flglclr, fo, ff);
    lastdone = true;  // also when fit3t produced no value
  }
}

}  // namespace scannav
