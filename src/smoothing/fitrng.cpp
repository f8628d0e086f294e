// fitrng: straight-line segments between usable records, spread over the samples.
//
// Given:    meas    float(nquant, nrec), values per record
//           nrec    int32, number of records
//           nquant  int32, quantities per record
//           flag    int32(nrec), record flags: 0 usable, 1 flagged (other values: flagged)
//           nper    int32, samples per record (5 GAC, 1 LAC)
// Returned: fitout  float(nquant, nrec*nper), value of every quantity at every sample
//           fitflg  int32(nrec*nper), 0 where fitout holds an interpolated, extrapolated or
//                   copied usable value; non-zero otherwise
// Notes:
//   1. Record r covers samples (r-1)*nper+1 .. r*nper; its first sample p(r) is its anchor and
//      receives the record's value and flag. The interpolation variable is the sample index:
//      slope = (difference of values) / ((i2 - i1)*nper), all in single precision.
//   2. Samples between the anchors of consecutive usable records lie on the segment joining
//      them (flagged anchors in between are overwritten). Before the first usable record the
//      first segment is extrapolated backwards when record 1 has flag 1; after the last one
//      the last segment is extrapolated forwards when record nrec has flag 1 or nper != 1.
//      Other samples keep fitflg 1 and the caller's fitout.
//   3. With fewer than two usable records there is no segment: only the anchors are written
//      (a single usable record keeps its own value with flag 0 on its anchor), nothing is
//      extrapolated. nrec < 1 or nper < 1: nothing is written.
// Called:   fndflg
#include "base/array.h"
#include "src/smoothing/smoothing.h"

namespace scannav {

namespace {

// Writes, at the samples s = first..last, the line through record base's value with the slope
// of the segment from record ia to ib: fitout(q, s) = meas(q, base) + del(q)*(s - p(base)).
void segment(View2<const float> meas, int nquant, int nper, int base, int ia, int ib, int first,
             int last, View2<float> fitout, View1<int32_t> fitflg) {
  const int pb = (base - 1) * nper + 1;
  const float steps = static_cast<float>((ib - ia) * nper);
  for (int q = 1; q <= nquant; ++q) {
    const float del = (meas(q, ib) - meas(q, ia)) / steps;
    for (int s = first; s <= last; ++s) {
      fitout(q, s) = s >= pb ? meas(q, base) + del * static_cast<float>(s - pb)
                             : meas(q, base) - del * static_cast<float>(pb - s);
    }
  }
  for (int s = first; s <= last; ++s) fitflg(s) = 0;
}

}  // namespace

void fitrng(const float* meas, int nrec, int nquant, const int32_t* flag, int nper, float* fitout,
            int32_t* fitflg) {
  if (nrec < 1 || nper < 1) return;
  const int nsamp = nrec * nper;
  const View2<const float> m(meas, nquant, nrec);
  const View1<const int32_t> f(flag, nrec);
  const View2<float> fo(fitout, nquant, nsamp);
  const View1<int32_t> ff(fitflg, nsamp);
  auto anchor = [nper](int r) { return (r - 1) * nper + 1; };

  for (int s = 1; s <= nsamp; ++s) ff(s) = 1;
  for (int r = 1; r <= nrec; ++r) {
    ff(anchor(r)) = f(r);
    for (int q = 1; q <= nquant; ++q) fo(q, anchor(r)) = m(q, r);
  }

  int i1 = -1, i2 = -1;
  fndflg(flag, nrec, 1, i1);
  if (i1 < 1) return;
  fndflg(flag, nrec, i1 + 1, i2);
  if (i2 < 1) return;  // a single usable record: no segment to spread it along

  if (f(1) == 1) segment(m, nquant, nper, i1, i1, i2, 1, anchor(i1) - 1, fo, ff);
  int prev = i1;  // the last segment drawn runs from prev to i1
  while (i2 >= 1) {
    segment(m, nquant, nper, i1, i1, i2, anchor(i1) + 1, anchor(i2) - 1, fo, ff);
    prev = i1;
    i1 = i2;
    fndflg(flag, nrec, i1 + 1, i2);
  }
  if (f(nrec) == 1 || nper != 1)
    segment(m, nquant, nper, i1, prev, i1, anchor(i1) + 1, nsamp, fo, ff);
}

}  // namespace scannav
