// chip_match: the displacement between an image chip and the land fraction
// rendered at the navigated positions, by normalised cross-correlation.
//
// Given:    image   float[.. x npix]  the host's image channel, NaN no data
//           npix    int32_t           pixels a line of the image
//           l0, k0  int32_t           the chip's first line and pixel
//           chip    int32_t           chip side, pixels
//           search  int32_t           largest shift tried, pixels each way
//           sign    int               +1: land brighter than water in the
//                                     image, -1: darker, 0: either (the
//                                     larger peak of the two)
// Given and returned:
//           w       ChipWindow        frac: the land fraction of the window
//                                     (side chip + 2 search + 2, first pixel
//                                     (l0 - search - 1, k0 - search - 1));
//                                     ncc used as scratch
// Returned: ChipMatch  dl, dk: the shift (lines, pixels) at which the land
//                      fraction matches the image best, i.e. the image's
//                      pixel p shows the ground that the navigation puts at
//                      p + (dl, dk); peak: sign x correlation there;
//                      sign: the sign taken; reason kChipNoData (a NaN in the chip),
//                      kChipLowContrast (a constant chip), kChipAtEdge (the
//                      peak on the search's edge), else kChipUsed
//
// Notes:
// 1. The correlation at each integer shift is exact (sums in double);
//    the sub-pixel peak is the vertex of the parabola through the peak and
//    its two neighbours in each direction (limited to half a pixel). Its
//    bias depends on the fractional shift (peak locking, a few hundredths
//    of a pixel); the assessment's second pass, matching near zero shift,
//    keeps it small.
//    Reference: J. P. Lewis, Fast normalized cross-correlation, Vision
//    Interface 1995 (the normalised correlation); the parabolic peak is
//    the usual three-point vertex.
// 2. A shift whose land fraction is constant over the chip has
//    correlation 0.
//
// Called: std::sqrt, std::isfinite.
#include <cmath>

#include "src/assess/assess.h"

namespace scannav {

namespace {

// Vertex offset of the parabola through (-1, a), (0, b), (1, c), |.| <= 0.5.
double vertex(double a, double b, double c) {
  const double den = a - 2.0 * b + c;
  if (!(den < 0.0)) return 0.0;
  const double d = 0.5 * (a - c) / den;
  return d > 0.5 ? 0.5 : (d < -0.5 ? -0.5 : d);
}

}  // namespace

ChipMatch chip_match(const float* image, int32_t npix, int32_t l0, int32_t k0, int32_t chip, int32_t search,
                     int sign, ChipWindow& w) {
  ChipMatch m;
  double si = 0.0, sii = 0.0;
  for (int32_t i = 0; i < chip; ++i)
    for (int32_t k = 0; k < chip; ++k) {
      const double v = image[static_cast<int64_t>(l0 + i) * npix + (k0 + k)];
      if (!std::isfinite(v)) {
        m.reason = kChipNoData;
        return m;
      }
      si += v;
      sii += v * v;
    }
  const double count = static_cast<double>(chip) * chip;
  const double mean_i = si / count;
  const double var_i = sii - si * mean_i;
  if (!(var_i > 1e-12 * count * (mean_i * mean_i + 1.0))) {
    m.reason = kChipLowContrast;
    return m;
  }
  const int32_t span = 2 * search + 1, side = w.side;
  for (int32_t a = -search; a <= search; ++a)
    for (int32_t b = -search; b <= search; ++b) {
      double sf = 0.0, sff = 0.0, sif = 0.0;
      for (int32_t i = 0; i < chip; ++i) {
        const double* f = w.frac.data() + static_cast<int64_t>(i + search + 1 + a) * side + (search + 1 + b);
        const float* im = image + static_cast<int64_t>(l0 + i) * npix + k0;
        for (int32_t k = 0; k < chip; ++k) {
          sf += f[k];
          sff += f[k] * f[k];
          sif += static_cast<double>(im[k]) * f[k];
        }
      }
      const double var_f = sff - sf * sf / count;
      const double cov = sif - si * sf / count;
      w.ncc[static_cast<size_t>((a + search) * span + (b + search))] =
          var_f > 1e-9 ? cov / std::sqrt(var_i * var_f) : 0.0;
    }
  const auto best = [&](int s, int32_t& at) {
    double peak = -2.0;
    for (int32_t j = 0; j < span * span; ++j)
      if (s * w.ncc[static_cast<size_t>(j)] > peak) {
        peak = s * w.ncc[static_cast<size_t>(j)];
        at = j;
      }
    return peak;
  };
  int32_t at_plus = 0, at_minus = 0;
  const double plus = best(1, at_plus), minus = best(-1, at_minus);
  const int s = sign != 0 ? sign : (plus >= minus ? 1 : -1);
  const int32_t at = s > 0 ? at_plus : at_minus;
  m.peak = s > 0 ? plus : minus;
  m.sign = s;
  const int32_t ia = at / span, ib = at % span;
  if (ia == 0 || ib == 0 || ia == span - 1 || ib == span - 1) {
    m.reason = kChipAtEdge;
    return m;
  }
  const auto c = [&](int32_t i, int32_t j) { return s * w.ncc[static_cast<size_t>(i * span + j)]; };
  m.dl = ia - search + vertex(c(ia - 1, ib), c(ia, ib), c(ia + 1, ib));
  m.dk = ib - search + vertex(c(ia, ib - 1), c(ia, ib), c(ia, ib + 1));
  return m;
}

}  // namespace scannav
