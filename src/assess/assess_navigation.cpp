// assess_navigation: the navigation of a scene checked against the
// coastlines of the host's image, and the corrections that fit it.
//
// Given and returned:
//           db        ShoreDatabase   opened (shore_open); its rasters
// Given:    blocks    navblk[nlines]  the navigated scene, in time order
//           nlines    int32_t         1..16000
//           scan_deg  double[npix]    the host's scan angles, degrees
//           pixel_dt  double[npix]    pixel times, s from the line time, or
//                                     null
//           npix      int32_t         1..8192
//           image     float[nlines x npix]  one image channel, pixel
//                                     fastest, any unit in which land and
//                                     water differ; NaN no data
//           s         AssessSettings
// Returned: r         AssessResult    (see notes)
//           int32_t                   r.status: kAssessOk, kAssessTooFewChips
//                                     or a negative argument status
//
// Notes:
// 1. Chips: squares of s.chip pixels on a grid of step s.step (by default
//    the chip's side; half of it, overlapping chips, on a scene too small
//    for kAssessDenseGrid windows: a GAC scene, whose coasts cross a
//    fifth as many pixels), each with a
//    window of s.search pixels more on every side (and one more for the
//    footprints). A chip counts as found when the land fraction rendered
//    at its navigated positions (chip_land_fraction) varies over it (its
//    standard deviation at least s.min_land_contrast): a coastline runs
//    through it. Its displacement is measured by chip_match; a chip is
//    rejected when its image has no data or no contrast, when the peak is
//    at the search's edge or below s.min_correlation, or when it matched
//    with the sign (land brighter or darker) that most chips did not: a
//    cloud over a coast spoils the match and so drops the chip, no cloud
//    mask being needed.
// 2. Displacement: the ground from the navigated position of the chip's
//    centre to that of centre + (dl, dk), in metres along the track (the
//    direction of increasing line) and across it (perpendicular, towards
//    increasing pixel). Design: the change of the centre's position per
//    degree of yaw, roll, pitch and per second of time, by differences of
//    geoloc_line_corrected's positions (steps 0.01 degree, 0.1 s).
// 3. Passes: the first pass matches at the telemetry's navigation; each
//    further pass matches again at the navigation corrected so far and
//    fits the increment (the design at that correction), so the last
//    displacements are small and the linear model exact to the metre; the
//    matches' own bias, which grows with the shift (the parabola's peak
//    locking, the footprints' distortion across a shift), fades as the
//    shifts do. The passes stop after s.passes, or after the second once
//    every increment is below s.converged of its sigma (on simulated LAC
//    and GAC scenes three to six passes; from two to four passes the GAC
//    scenes' p95 error fell by a third).
// 4. Result: the correction with its 1 sigma and correlations from the
//    last pass (fit_corrections), the chips of the last pass (centres,
//    positions, displacements, correlation, reason), chips_found,
//    chips_used, chips_rejected, residual_m. With kAssessTooFewChips every
//    correction, sigma and the residual are NaN and message says why.
// 5. Argument checks are those of the geolocation (geolocate_check) and the
//    image (null: kAssessErrNull); nothing else is written on an error.
//
// Called: geolocate_check, chip_geolocate, chip_land_fraction, chip_match,
//         fit_corrections, geoloc_ellipsoid, geo_isa,
//         geoloc_line_corrected, geoloc_pixels.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "src/assess/assess.h"

namespace scannav {

namespace {

constexpr double kKmToM = 1000.0;
constexpr double kStep[4] = {0.01, 0.01, 0.01, 0.1};  // design steps: deg, deg, deg, s

struct Vec3 {
  double x, y, z;
};

Vec3 minus(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 unit(const Vec3& a) {
  const double n = std::sqrt(dot(a, a));
  return {a.x / n, a.y / n, a.z / n};
}

// Earth-fixed point (km) of geodetic lat, lon (degrees) on the ellipsoid.
Vec3 earth_point(const GeoEllipsoid& e, double lat, double lon) {
  const double f = 1.0 - std::sqrt(e.omfsq), e2 = f * (2.0 - f);
  const double sl = std::sin(lat * kRadian), cl = std::cos(lat * kRadian);
  const double nu = e.re / std::sqrt(1.0 - e2 * sl * sl);
  return {nu * cl * std::cos(lon * kRadian), nu * cl * std::sin(lon * kRadian), nu * (1.0 - e2) * sl};
}

// The window's position at fractional index (fi, fk), bilinear in latitude
// and longitude (longitudes taken near that of the first corner).
Vec3 window_point(const GeoEllipsoid& e, const ChipWindow& w, double fi, double fk) {
  const int i = std::clamp(static_cast<int>(std::floor(fi)), 0, w.side - 2);
  const int k = std::clamp(static_cast<int>(std::floor(fk)), 0, w.side - 2);
  const double u = fi - i, v = fk - k;
  const auto at = [&](int a, int b) { return static_cast<size_t>(a) * static_cast<size_t>(w.side) + static_cast<size_t>(b); };
  const double lon0 = w.lon[at(i, k)];
  const auto lon = [&](int a, int b) {
    double d = w.lon[at(a, b)] - lon0;
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
  };
  const double la = (1 - u) * ((1 - v) * w.lat[at(i, k)] + v * w.lat[at(i, k + 1)]) +
                    u * ((1 - v) * w.lat[at(i + 1, k)] + v * w.lat[at(i + 1, k + 1)]);
  const double lo = lon0 + (1 - u) * ((1 - v) * lon(i, k) + v * lon(i, k + 1)) +
                    u * ((1 - v) * lon(i + 1, k) + v * lon(i + 1, k + 1));
  return earth_point(e, la, lo);
}

// Earth-fixed point (km) of pixel (l, k) with correction c; false when not
// geolocated.
bool pixel_point(const navblk* blocks, int32_t nlines, const double* scan_deg, const double* pixel_dt, int32_t l,
                 int32_t k, const GeoCorrection& c, Vec3& g) {
  const GeoEllipsoid e = geoloc_ellipsoid();
  const GeoLine line = geoloc_line_corrected(blocks, nlines, l, 0, e, c);
  if (!line.usable) return false;
  const double cs = std::cos(scan_deg[k] * kRadian), sn = std::sin(scan_deg[k] * kRadian);
  double lat = 0.0, lon = 0.0;
  const GeoOutputs out{&lat, &lon, nullptr, nullptr, nullptr, nullptr, nullptr};
  geoloc_pixels(geo_isa(), line, e, &cs, &sn, pixel_dt != nullptr ? pixel_dt + k : nullptr, 1, out, 0);
  if (!std::isfinite(lat)) return false;
  g = earth_point(e, lat, lon);
  return true;
}

struct Scene {
  const navblk* blocks;
  int32_t nlines;
  const double* scan_deg;
  const double* pixel_dt;
  int32_t npix;
  const float* image;
};

// True when a shoreline may cross the window from (l0, k0): a bin under
// the bounding box of its corners' positions (widened by a tenth of a
// degree) has segments, or its corner levels differ from the others'.
// False also when a corner is not geolocated.
bool near_shore(const ShoreDatabase& db, const Scene& sc, int32_t l0, int32_t k0, int32_t side,
                const GeoCorrection& c) {
  const GeoEllipsoid e = geoloc_ellipsoid();
  double la[4], lo[4];
  const int32_t ls[4] = {l0, l0, l0 + side - 1, l0 + side - 1}, ks[4] = {k0, k0 + side - 1, k0, k0 + side - 1};
  for (int q = 0; q < 4; ++q) {
    Vec3 g{};
    if (!pixel_point(sc.blocks, sc.nlines, sc.scan_deg, sc.pixel_dt, ls[q], ks[q], c, g)) return false;
    la[q] = std::atan2(g.z, std::sqrt(g.x * g.x + g.y * g.y) * e.omfsq) / kRadian;
    lo[q] = std::atan2(g.y, g.x) / kRadian;
    if (q > 0 && lo[q] - lo[0] > 180.0) lo[q] -= 360.0;
    if (q > 0 && lo[q] - lo[0] < -180.0) lo[q] += 360.0;
  }
  constexpr double kMargin = 0.1;  // deg
  const double south = std::max(-90.0, *std::min_element(la, la + 4) - kMargin);
  const double north = std::min(90.0, *std::max_element(la, la + 4) + kMargin);
  const double west = *std::min_element(lo, lo + 4) - kMargin, east = *std::max_element(lo, lo + 4) + kMargin;
  const int32_t r0 = std::clamp(static_cast<int32_t>((90.0 - north) / db.bin_deg), 0, db.ny - 1);
  const int32_t r1 = std::clamp(static_cast<int32_t>((90.0 - south) / db.bin_deg), 0, db.ny - 1);
  const int32_t c0 = static_cast<int32_t>(std::floor(west / db.bin_deg)), c1 = static_cast<int32_t>(std::floor(east / db.bin_deg));
  int level = -1;
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t cc = c0; cc <= c1; ++cc) {
      const int32_t b = r * db.nx + ((cc % db.nx) + db.nx) % db.nx;
      if (db.bin_nseg[b] != 0) return true;
      const int lv = (static_cast<uint16_t>(db.bin_levels[b]) >> 9) & 7;
      if (level >= 0 && lv != level) return true;
      level = lv;
    }
  return false;
}

// Standard deviation of the land fraction over the chip at zero shift.
double land_contrast(const ChipWindow& w, int32_t chip, int32_t search) {
  double s = 0.0, ss = 0.0;
  for (int32_t i = 0; i < chip; ++i)
    for (int32_t k = 0; k < chip; ++k) {
      const double f = w.frac[static_cast<size_t>((i + search + 1) * w.side + (k + search + 1))];
      s += f;
      ss += f * f;
    }
  const double n = static_cast<double>(chip) * chip, m = s / n;
  return std::sqrt(std::max(0.0, ss / n - m * m));
}

// The design row of the chip centred at (l, k): metres along and across
// per unit of each correction, from the correction c.
bool design(const Scene& sc, int32_t l, int32_t k, const GeoCorrection& c, const Vec3& a, const Vec3& x,
            ChipRow& row) {
  Vec3 g0{};
  if (!pixel_point(sc.blocks, sc.nlines, sc.scan_deg, sc.pixel_dt, l, k, c, g0)) return false;
  for (int p = 0; p < 4; ++p) {
    GeoCorrection cp = c;
    double* field[4] = {&cp.yaw_deg, &cp.roll_deg, &cp.pitch_deg, &cp.time_s};
    *field[p] += kStep[p];
    Vec3 g{};
    if (!pixel_point(sc.blocks, sc.nlines, sc.scan_deg, sc.pixel_dt, l, k, cp, g)) return false;
    const Vec3 d = minus(g, g0);
    row.j[0][p] = dot(d, a) * kKmToM / kStep[p];
    row.j[1][p] = dot(d, x) * kKmToM / kStep[p];
  }
  return true;
}

// One pass over the chips at correction c (notes 1, 2): r.chips, and the
// rows, chips and signs of the matched ones. sign: the image's sign of
// land against water, 0 when not known yet. False when the database cannot
// be read.
struct Pass {
  std::vector<std::pair<int32_t, int32_t>> origins;  // first line and pixel of every chip found
  std::vector<ChipRow> rows;
  std::vector<int32_t> chip_of_row;
  std::vector<int> signs;
};

bool match_pass(ShoreDatabase& db, const Scene& sc, const AssessSettings& s, const GeoCorrection& c, int sign,
                const std::vector<std::pair<int32_t, int32_t>>& origins, ChipWindow& w, AssessResult& r, Pass& p,
                std::string& why) {
  const GeoEllipsoid e = geoloc_ellipsoid();
  const int32_t m = s.search + 1, half = s.chip / 2;
  r.chips.clear();
  p.origins.clear();
  p.rows.clear();
  p.chip_of_row.clear();
  p.signs.clear();
  for (const auto& [l0, k0] : origins) {
    if (!chip_geolocate(sc.blocks, sc.nlines, sc.scan_deg, sc.pixel_dt, l0 - m, k0 - m, c, w)) continue;
    if (!chip_land_fraction(db, w, why)) return false;
    if (land_contrast(w, s.chip, s.search) < s.min_land_contrast) continue;
    const int ci = m + half, ck = m + half;  // the centre in the window
    AssessChip chip;
    chip.line = l0 + half;
    chip.pixel = k0 + half;
    chip.lat = w.lat[static_cast<size_t>(ci * w.side + ck)];
    chip.lon = w.lon[static_cast<size_t>(ci * w.side + ck)];
    const ChipMatch mt = chip_match(sc.image, sc.npix, l0, k0, s.chip, s.search, sign, w);
    chip.correlation = mt.peak;
    chip.reason = mt.reason;
    if (chip.reason == kChipUsed && !(mt.peak >= s.min_correlation)) chip.reason = kChipPoorMatch;
    ChipRow row{};
    if (chip.reason == kChipUsed) {
      const Vec3 g0 = window_point(e, w, ci, ck);
      const Vec3 l1 = minus(window_point(e, w, ci + 1, ck), window_point(e, w, ci - 1, ck));
      const Vec3 a = unit(l1);
      const Vec3 k1 = minus(window_point(e, w, ci, ck + 1), window_point(e, w, ci, ck - 1));
      row.pixel_m[0] = 0.5 * std::sqrt(dot(l1, l1)) * kKmToM;
      row.pixel_m[1] = 0.5 * std::sqrt(dot(k1, k1)) * kKmToM;
      const double ka = dot(k1, a);
      const Vec3 x = unit({k1.x - ka * a.x, k1.y - ka * a.y, k1.z - ka * a.z});
      const Vec3 d = minus(window_point(e, w, ci + mt.dl, ck + mt.dk), g0);
      chip.along_m = dot(d, a) * kKmToM;
      chip.across_m = dot(d, x) * kKmToM;
      row.d[0] = chip.along_m;
      row.d[1] = chip.across_m;
      if (!design(sc, chip.line, chip.pixel, c, a, x, row)) chip.reason = kChipNoGeometry;
    }
    p.origins.emplace_back(l0, k0);
    if (chip.reason == kChipUsed) {
      p.rows.push_back(row);
      p.chip_of_row.push_back(static_cast<int32_t>(r.chips.size()));
      p.signs.push_back(mt.sign);
    }
    r.chips.push_back(chip);
  }
  return true;
}

// The sign most matched chips took; the others' rows dropped (their chips
// kChipPoorMatch). Returns the sign (+1 on a tie).
int keep_majority_sign(Pass& p, AssessResult& r) {
  int balance = 0;
  for (int v : p.signs) balance += v;
  const int sign = balance >= 0 ? 1 : -1;
  size_t kept = 0;
  for (size_t i = 0; i < p.rows.size(); ++i) {
    if (p.signs[i] != sign) {
      r.chips[static_cast<size_t>(p.chip_of_row[i])].reason = kChipPoorMatch;
      continue;
    }
    p.rows[kept] = p.rows[i];
    p.chip_of_row[kept] = p.chip_of_row[i];
    p.signs[kept] = p.signs[i];
    ++kept;
  }
  p.rows.resize(kept);
  p.chip_of_row.resize(kept);
  p.signs.resize(kept);
  return sign;
}

void window_storage(const AssessSettings& s, ChipWindow& w) {
  w.side = s.chip + 2 * s.search + 2;
  const auto n = static_cast<size_t>(w.side) * static_cast<size_t>(w.side);
  w.lat.assign(n, 0.0);
  w.lon.assign(n, 0.0);
  w.frac.assign(n, 0.0);
  w.cs.assign(static_cast<size_t>(w.side), 0.0);
  w.sn.assign(static_cast<size_t>(w.side), 0.0);
  const auto span = static_cast<size_t>(2 * s.search + 1);
  w.ncc.assign(span * span, 0.0);
}

}  // namespace

int32_t assess_navigation(ShoreDatabase& db, const navblk* blocks, int32_t nlines, const double* scan_deg,
                          const double* pixel_dt, int32_t npix, const float* image, const AssessSettings& s,
                          AssessResult& r) {
  double probe = 0.0;
  const GeoOutputs probe_out{&probe, &probe, nullptr, nullptr, nullptr, nullptr, nullptr};
  const int32_t status = geolocate_check(blocks, nlines, scan_deg, pixel_dt, npix, 0, probe_out);
  if (status != 0) return r.status = status;
  if (image == nullptr) return r.status = kAssessErrNull;
  const Scene sc{blocks, nlines, scan_deg, pixel_dt, npix, image};
  ChipWindow w;
  window_storage(s, w);
  Pass p;
  GeoCorrection c{};
  int sign = 0;
  std::string why;
  // The first pass's candidates: the grid's windows near a shoreline; a
  // later pass's: the chips found before.
  std::vector<std::pair<int32_t, int32_t>> origins;
  const int32_t m = s.search + 1;
  const int64_t windows = static_cast<int64_t>(nlines / s.chip) * (npix / s.chip);
  const int32_t step = s.step > 0 ? s.step : (windows < kAssessDenseGrid ? std::max(1, s.chip / 2) : s.chip);
  for (int32_t l0 = m; l0 + s.chip + m <= nlines; l0 += step)
    for (int32_t k0 = m; k0 + s.chip + m <= npix; k0 += step)
      if (near_shore(db, sc, l0 - m, k0 - m, w.side, c)) origins.emplace_back(l0, k0);
  for (int32_t pass = 0; pass < std::max(1, s.passes); ++pass) {
    if (pass > 0) origins = p.origins;
    if (!match_pass(db, sc, s, c, sign, origins, w, r, p, why)) {
      r.message = why;
      return r.status = kAssessErrDatabase;
    }
    if (sign == 0) sign = keep_majority_sign(p, r);
    fit_corrections(p.rows, r.chips, p.chip_of_row, s.min_chips, r);
    r.chips_found = static_cast<int32_t>(r.chips.size());
    r.chips_rejected = r.chips_found - r.chips_used;
    if (r.status != kAssessOk) return r.status;
    const GeoCorrection& d = r.correction;
    c = {c.yaw_deg + d.yaw_deg, c.roll_deg + d.roll_deg, c.pitch_deg + d.pitch_deg, c.time_s + d.time_s};
    const double step[4] = {d.yaw_deg, d.roll_deg, d.pitch_deg, d.time_s};
    bool small = pass > 0;
    for (int k = 0; k < 4; ++k) small = small && std::fabs(step[k]) < s.converged * r.sigma[k];
    if (small) break;
  }
  r.correction = c;
  return r.status;
}

}  // namespace scannav
