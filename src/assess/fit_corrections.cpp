// fit_corrections: the weighted least-squares fit of the four corrections
// (yaw, roll, pitch, time) to the chips' displacements, with outliers
// rejected and the covariance from the residuals.
//
// Given:    rows         ChipRow[n]   per chip: the change of its position
//                                     along and across the track (metres)
//                                     per degree of yaw, roll, pitch and per
//                                     second of time, and its measured
//                                     displacement (metres)
//           chip_of_row  int32_t[n]   the chip of each row
//           min_chips    int32_t      fewest chips for a fit (>= 4)
// Given and returned:
//           chips        AssessChip   reason kChipOutlier where rejected
// Returned: r            AssessResult status, correction (the increment to
//                                     the correction the rows were formed
//                                     at), sigma, correlation, chips_used,
//                                     residual_m; the correction NaN when
//                                     fewer than min_chips remain
//
// Notes:
// 1. The fit is made in pixels: each component of a row is divided by the
//    chip's pixel spacing in that direction (a chip's matching error is a
//    share of a pixel, and pixels grow threefold towards the scan's ends).
//    Along and across components carry weights 1 / s^2 of their own, s
//    the robust scatter (1.4826 times the median absolute residual, pixels)
//    of the component; a chip is rejected when a residual exceeds 4 s. The
//    fit is repeated until the chips kept do not change (at most 10
//    times).
// 2. Covariance: (J^T W J)^-1 with each component's s then taken as the
//    RMS of the kept residuals with 2n / (2n - 4) for the four parameters:
//    the 1 sigma of independent chip errors of that scatter. Chip errors
//    are not independent, though: chips of one stretch of coast share its
//    rendering and the navigation's slowly varying attitude errors. So the
//    1 sigma stated for each parameter is the larger of that formal one and
//    a delete-one-group jackknife over kGroups groups of kept chips taken
//    in line order (each refitted without one group): it grows with the
//    errors that stay alike along a stretch of the scene. The correlations
//    are those of the formal covariance (the geometry's). Added to that in
//    quadrature, a floor for what no chip statistic shows: kSystematicPixels
//    of a pixel common to the chips (the shoreline's placement in the
//    database's rasters, the footprint model and the navigation's own
//    errors that the chips' coasts sample unevenly: the bias of the fit
//    found on simulated scenes, 10 to 30 m with LAC pixels of 1.1 km), as
//    the covariance of a fit to one chip of that error whose design is the
//    chips' mean. Pitch and time
//    both move pixels along the track; pitch by the slant range (growing
//    towards the scan's ends), time by the ground speed (nearly constant):
//    their separation rests on the chips' spread across the scan, and
//    their correlation says how well it does.
// 3. Reference: Å. Björck, Numerical methods for least squares problems,
//    SIAM 1996, ch. 1 (weighted normal equations, covariance).
//
// Called: invert_matrix, std::nth_element, std::stable_sort, std::sqrt.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "companion/companion.h"
#include "src/assess/assess.h"

namespace scannav {

namespace {

constexpr int kParams = 4;
constexpr int kMaxIterations = 10;
constexpr double kRejectSigmas = 4.0;
constexpr double kMadToSigma = 1.4826;
constexpr double kFloorPixels = 1e-3;  // smallest scatter used as a weight, pixels
constexpr int kGroups = 8;       // jackknife groups (note 2)
constexpr double kSystematicPixels = 0.02;  // the floor of note 2, pixels

// The rows in pixels (note 1).
std::vector<ChipRow> in_pixels(const std::vector<ChipRow>& rows) {
  std::vector<ChipRow> out = rows;
  for (ChipRow& r : out)
    for (int c = 0; c < 2; ++c) {
      r.d[c] /= r.pixel_m[c];
      for (double& j : r.j[c]) j /= r.pixel_m[c];
    }
  return out;
}

double median_abs(std::vector<double>& v) {
  if (v.empty()) return 0.0;
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

// Solves the weighted normal equations over the kept rows; false when
// singular. cov: the inverse normal matrix (column-major).
bool solve(const std::vector<ChipRow>& rows, const std::vector<char>& keep, const double s[2], double x[kParams],
           double cov[kParams * kParams]) {
  double b[kParams] = {};
  std::fill(cov, cov + kParams * kParams, 0.0);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!keep[i]) continue;
    for (int c = 0; c < 2; ++c) {
      const double w = 1.0 / (s[c] * s[c]);
      for (int p = 0; p < kParams; ++p) {
        b[p] += w * rows[i].j[c][p] * rows[i].d[c];
        for (int q = 0; q < kParams; ++q) cov[p + kParams * q] += w * rows[i].j[c][p] * rows[i].j[c][q];
      }
    }
  }
  int status = 0;
  invert_matrix(cov, b, kParams, kParams, x, status);
  return status == 0;
}

void residual(const ChipRow& row, const double x[kParams], double r[2]) {
  for (int c = 0; c < 2; ++c) {
    double m = 0.0;
    for (int p = 0; p < kParams; ++p) m += row.j[c][p] * x[p];
    r[c] = row.d[c] - m;
  }
}

void no_fit(AssessResult& r, int32_t used, const char* why) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  r.status = kAssessTooFewChips;
  r.correction = {nan, nan, nan, nan};
  std::fill(r.sigma, r.sigma + kParams, nan);
  for (auto& row : r.correlation) std::fill(row, row + kParams, nan);
  r.residual_m = nan;
  r.chips_used = used;
  r.message = why;
}

// The jackknife variance of each parameter over kGroups groups of the kept
// rows in line order (note 2); false when a refit fails.
bool jackknife(const std::vector<ChipRow>& rows, const std::vector<char>& keep, const std::vector<AssessChip>& chips,
               const std::vector<int32_t>& chip_of_row, const double s[2], double var[kParams]) {
  std::vector<size_t> order;
  for (size_t i = 0; i < rows.size(); ++i)
    if (keep[i]) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return chips[static_cast<size_t>(chip_of_row[a])].line < chips[static_cast<size_t>(chip_of_row[b])].line;
  });
  double x[kGroups][kParams], mean[kParams] = {}, cov[kParams * kParams];
  for (int g = 0; g < kGroups; ++g) {
    std::vector<char> k = keep;
    for (size_t q = order.size() * g / kGroups; q < order.size() * (g + 1) / kGroups; ++q) k[order[q]] = 0;
    if (!solve(rows, k, s, x[g], cov)) return false;
    for (int p = 0; p < kParams; ++p) mean[p] += x[g][p] / kGroups;
  }
  for (int p = 0; p < kParams; ++p) {
    var[p] = 0.0;
    for (int g = 0; g < kGroups; ++g) var[p] += (x[g][p] - mean[p]) * (x[g][p] - mean[p]);
    var[p] *= (kGroups - 1.0) / kGroups;
  }
  return true;
}

}  // namespace

void fit_corrections(const std::vector<ChipRow>& metres, std::vector<AssessChip>& chips,
                     const std::vector<int32_t>& chip_of_row, int32_t min_chips, AssessResult& r) {
  const std::vector<ChipRow> rows = in_pixels(metres);
  const size_t n = rows.size();
  std::vector<char> keep(n, 1);
  double s[2] = {1.0, 1.0}, x[kParams] = {}, cov[kParams * kParams] = {};
  std::vector<double> ra, rc;
  int32_t used = static_cast<int32_t>(n);
  for (int it = 0; it < kMaxIterations; ++it) {
    if (used < std::max(min_chips, kParams)) return no_fit(r, used, "too few chips along coastlines for a fit");
    if (!solve(rows, keep, s, x, cov)) return no_fit(r, used, "the chips do not determine the four corrections");
    ra.clear();
    rc.clear();
    for (size_t i = 0; i < n; ++i) {
      double e[2];
      residual(rows[i], x, e);
      if (!keep[i]) continue;
      ra.push_back(std::fabs(e[0]));
      rc.push_back(std::fabs(e[1]));
    }
    s[0] = std::max(kFloorPixels, kMadToSigma * median_abs(ra));
    s[1] = std::max(kFloorPixels, kMadToSigma * median_abs(rc));
    bool changed = false;
    used = 0;
    for (size_t i = 0; i < n; ++i) {
      double e[2];
      residual(rows[i], x, e);
      const char k = std::fabs(e[0]) <= kRejectSigmas * s[0] && std::fabs(e[1]) <= kRejectSigmas * s[1];
      changed = changed || k != keep[i];
      keep[i] = k;
      used += k;
    }
    if (!changed && it > 0) break;
  }
  if (used < std::max(min_chips, kParams)) return no_fit(r, used, "too few chips along coastlines for a fit");
  // Final scatter: RMS of the kept residuals, for the covariance (note 2).
  double sum[2] = {}, sum_m = 0.0;
  for (size_t i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    double e[2], em[2];
    residual(rows[i], x, e);
    residual(metres[i], x, em);
    sum[0] += e[0] * e[0];
    sum[1] += e[1] * e[1];
    sum_m += em[0] * em[0] + em[1] * em[1];
  }
  const double dof = static_cast<double>(used) / (used - kParams / 2.0);
  for (int c = 0; c < 2; ++c) s[c] = std::max(kFloorPixels, std::sqrt(sum[c] / used * dof));
  const double total = std::sqrt(sum_m / used);
  if (!solve(rows, keep, s, x, cov)) return no_fit(r, used, "the chips do not determine the four corrections");
  // The systematic floor (note 2): kSystematicPixels on both components
  // of a chip of the mean design.
  double sys[kParams * kParams], unused[kParams];
  const double s_sys[2] = {kSystematicPixels * std::sqrt(static_cast<double>(used)),
                           kSystematicPixels * std::sqrt(static_cast<double>(used))};
  if (!solve(rows, keep, s_sys, unused, sys)) return no_fit(r, used, "the chips do not determine the four corrections");
  double var[kParams];
  if (!jackknife(rows, keep, chips, chip_of_row, s, var))
    return no_fit(r, used, "the chips do not determine the four corrections");
  r.status = kAssessOk;
  r.correction = {x[0], x[1], x[2], x[3]};
  double formal[kParams];
  for (int p = 0; p < kParams; ++p) formal[p] = std::sqrt(cov[p + kParams * p]);
  for (int p = 0; p < kParams; ++p)
    r.sigma[p] = std::sqrt(std::max(formal[p] * formal[p], var[p]) + sys[p + kParams * p]);
  for (int p = 0; p < kParams; ++p)
    for (int q = 0; q < kParams; ++q) r.correlation[p][q] = cov[p + kParams * q] / (formal[p] * formal[q]);
  r.chips_used = used;
  r.residual_m = total;
  r.message.clear();
  for (size_t i = 0; i < n; ++i)
    if (!keep[i]) chips[static_cast<size_t>(chip_of_row[i])].reason = kChipOutlier;
}

}  // namespace scannav
