// navpass --image (image_assessment.h).
#include "tools/navpass/image_assessment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "companion/companion.h"
#include "scannav/geolocate.h"
#include "tools/navpass/atomic_file.h"
#include "tools/navsim/say.h"
#ifdef NAVPASS_HAVE_ASSESS
#include "src/assess/assess.h"
#endif

namespace navpass {

namespace {

constexpr char kMagic[8] = {'S', 'N', 'I', 'M', 'A', 'G', 'E', '1'};
// The values follow the 16 header bytes: 8 of magic, then the line count at byte 8 and the pixel
// count at byte 12, 4 bytes each. A change to one of these offsets moves the others.
constexpr size_t kHeaderBytes = 16;   // magic, lines, pixels
constexpr size_t kLinesAt = 8, kPixelsAt = 12;
// Capacity of the chip buffer that assess_image hands to the library; it is cut to the returned
// count afterwards.
constexpr int32_t kMaxChips = 20000;
constexpr double kEarthRadiusM = 6371008.8;  // mean radius, m (great-circle distances)
constexpr double kRadian = 0.017453292519943295769;

// Great-circle distance (m) by the haversine formula, which keeps its precision for the small
// separations compared here: one degree of latitude gives about 111195 m.
double distance_m(double lat1, double lon1, double lat2, double lon2) {
  const double a = std::sin(0.5 * (lat2 - lat1) * kRadian), b = std::sin(0.5 * (lon2 - lon1) * kRadian);
  const double h = a * a + std::cos(lat1 * kRadian) * std::cos(lat2 * kRadian) * b * b;
  // Rounding can lift h just above 1 near antipodal points, where asin would give NaN. Because
  // fmin drops a NaN argument, a NaN position comes out as half the circumference (about 20015 km)
  // and not as NaN, so a geolocated position has to be tested for finiteness before the call.
  return 2.0 * kEarthRadiusM * std::asin(std::sqrt(std::fmin(1.0, h)));
}

// East and north offsets (m) from (lat0, lon0) to (lat, lon), locally.
void east_north(double lat0, double lon0, double lat, double lon, double en[2]) {
  double dl = lon - lon0;
  // Takes the short way across the date line: from 179.99 to -179.99 the raw difference -359.98
  // becomes 0.02 degrees. One turn is enough for longitudes within -180 to 180. A NaN fails both
  // comparisons and reaches en, where best_correction looks for it.
  if (dl > 180.0) dl -= 360.0;
  if (dl < -180.0) dl += 360.0;
  // Meridians converge, so the east offset shrinks with the cosine of the reference latitude: 0.01
  // degree of longitude is about 1112 m at the equator and 556 m at 60 degrees.
  en[0] = dl * kRadian * kEarthRadiusM * std::cos(lat0 * kRadian);
  en[1] = (lat - lat0) * kRadian * kEarthRadiusM;
}

// The correction that fits the truth points best: one Gauss-Newton step
// from the assessment's correction c (a least-squares fit of the four
// parameters to the truth points' offsets, the design by differences of
// the corrected geolocation). The reference the assessment's 1 sigma is
// judged against: the misalignment plus what the navigation's own
// attitude and time errors add on average over the scene.
bool best_correction(const Scene& sc, const std::vector<double>& scan, const std::vector<size_t>& at,
                     const std::vector<ImageTruth::Point>& pts, const scannav_correction& c, double best[4]) {
  const size_t npix = scan.size(), n = static_cast<size_t>(sc.nlines) * npix;
  // Difference steps in the order yaw, roll, pitch (degrees), time (seconds). The pointers f,
  // base, best and the rows of j use the same order and must change together.
  constexpr double kSteps[4] = {0.01, 0.01, 0.01, 0.1};
  std::vector<double> lat[5], lon[5];
  // Run 0 geolocates the whole scene with c itself; run k moves parameter k - 1 alone by its step.
  // The copy ck is made anew in each run, so the steps do not add up.
  for (int k = 0; k < 5; ++k) {
    scannav_correction ck = c;
    double* f[4] = {&ck.yaw_deg, &ck.roll_deg, &ck.pitch_deg, &ck.time_offset_s};
    if (k > 0) *f[k - 1] += kSteps[k - 1];
    lat[k].resize(n);
    lon[k].resize(n);
    scannav_geolocate_corrected(sc.blocks.data(), sc.nlines, scan.data(), nullptr, static_cast<int32_t>(npix), 0, &ck,
                                lat[k].data(), lon[k].data(), nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  // Normal equations of the fit, summed over the points: nm = J^T J and rhs = J^T d, with east and
  // north offsets in metres weighted equally.
  double nm[4][4] = {}, rhs[4] = {};
  for (size_t q = 0; q < at.size(); ++q) {
    const size_t i = at[q];
    double d[2], j[4][2];
    // The residual d points from the pixel's position under c to its true position, so the
    // solution is a change to be added to c.
    east_north(lat[0][i], lon[0][i], pts[q].lat, pts[q].lon, d);
    bool ok = std::isfinite(d[0]) && std::isfinite(d[1]);
    for (int k = 0; k < 4; ++k) {
      // Column k of the design: how far the pixel moves on the ground for a unit change of
      // parameter k. A move of 120 m for the 0.01 degree roll step gives 12000 m per degree.
      east_north(lat[0][i], lon[0][i], lat[k + 1][i], lon[k + 1][i], j[k]);
      j[k][0] /= kSteps[k];
      j[k][1] /= kSteps[k];
      ok = ok && std::isfinite(j[k][0]) && std::isfinite(j[k][1]);
    }
    // One non-finite position among the five runs drops the point completely; a single NaN added
    // to the sums would spoil the whole solution.
    if (!ok) continue;
    for (int a = 0; a < 4; ++a) {
      for (int e = 0; e < 2; ++e) rhs[a] += j[a][e] * d[e];
      for (int b = 0; b < 4; ++b) nm[a][b] += j[a][0] * j[b][0] + j[a][1] * j[b][1];
    }
  }
  double a[16], x[4];
  // Repacked column by column as a flat array; nm is symmetric, so row order would give the same
  // values.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) a[i + 4 * j] = nm[i][j];
  int status = 0;
  scannav::invert_matrix(a, rhs, 4, 4, x, status);
  // On a failed solution best keeps what it held; the caller may read it only after a true return.
  if (status != 0) return false;
  const double base[4] = {c.yaw_deg, c.roll_deg, c.pitch_deg, c.time_offset_s};
  for (int k = 0; k < 4; ++k) best[k] = base[k] + x[k];
  return true;
}

// The errors of the truth points of lines [l0, l0 + n) of the image with
// and without the correction.
void truth_errors(const Scene& sc, const std::vector<double>& scan, const ImageTruth& t, SceneAssessment& a) {
  const size_t npix = scan.size(), n = static_cast<size_t>(sc.nlines) * npix;
  std::vector<double> lat(n), lon(n), clat(n), clon(n);
  scannav_geolocate(sc.blocks.data(), sc.nlines, scan.data(), nullptr, static_cast<int32_t>(npix), 0, lat.data(),
                    lon.data(), nullptr, nullptr, nullptr, nullptr, nullptr);
  // Without an accepted correction clat and clon stay zero, which is finite and would pass as a
  // position, so the uses below depend on this flag.
  const bool corrected = a.result.status == SCANNAV_ASSESS_OK;
  if (corrected)
    scannav_geolocate_corrected(sc.blocks.data(), sc.nlines, scan.data(), nullptr, static_cast<int32_t>(npix), 0,
                                &a.result.correction, clat.data(), clon.data(), nullptr, nullptr, nullptr, nullptr,
                                nullptr);
  std::vector<size_t> at;
  std::vector<ImageTruth::Point> pts;
  for (const ImageTruth::Point& p : t.points) {
    const int32_t l = p.line - a.first_line;
    if (l < 0 || l >= sc.nlines || p.pixel < 0 || static_cast<size_t>(p.pixel) >= npix) continue;
    const size_t i = static_cast<size_t>(l) * npix + static_cast<size_t>(p.pixel);
    if (!std::isfinite(lat[i])) continue;
    a.before.add(distance_m(lat[i], lon[i], p.lat, p.lon));
    // A pixel can have a position before the correction and none after it, so after may hold fewer
    // errors than before.
    if (corrected && std::isfinite(clat[i])) a.after.add(distance_m(clat[i], clon[i], p.lat, p.lon));
    // at and pts grow together: pts[q] is the truth of grid element at[q], as best_correction and
    // the loop for the floor expect.
    at.push_back(i);
    pts.push_back(p);
  }
  if (corrected) a.have_best = best_correction(sc, scan, at, pts, a.result.correction, a.best);
  if (!a.have_best) return;
  // The floor: the errors with the best correction (what the navigation's
  // own errors leave to any constant correction).
  const scannav_correction best{a.best[0], a.best[1], a.best[2], a.best[3]};
  // Overwrites clat and clon, which is possible because the errors after the assessment's
  // correction have already been collected.
  scannav_geolocate_corrected(sc.blocks.data(), sc.nlines, scan.data(), nullptr, static_cast<int32_t>(npix), 0, &best,
                              clat.data(), clon.data(), nullptr, nullptr, nullptr, nullptr, nullptr);
  for (size_t q = 0; q < at.size(); ++q)
    if (std::isfinite(clat[at[q]])) a.floor.add(distance_m(clat[at[q]], clon[at[q]], pts[q].lat, pts[q].lon));
}

}  // namespace

bool parse_image(const unsigned char* data, size_t size, ImageChannel& im, std::string& why) {
  // The size is tested first, so that the comparison and the two header reads below stay inside
  // the buffer.
  if (size < kHeaderBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
    why = "not an image file (no SNIMAGE1 header)";
    return false;
  }
  const int32_t lines = get_le32(data + kLinesAt), pixels = get_le32(data + kPixelsAt);
  // The range test precedes the conversion to size_t, where a negative count would turn into a
  // huge one, and it bounds the product and the allocation below.
  if (lines < 1 || lines > SCANNAV_MAX_LINES || pixels < 1 || pixels > SCANNAV_MAX_PIXELS) {
    why = "image of " + std::to_string(lines) + " x " + std::to_string(pixels) + " (1..16000 lines, 1..8192 pixels)";
    return false;
  }
  const size_t count = static_cast<size_t>(lines) * static_cast<size_t>(pixels);
  // The length must match exactly, so both a truncated file and trailing bytes are refused. A 2 x
  // 3 image has 24 bytes of values and 40 bytes in all.
  if (size - kHeaderBytes != count * sizeof(float)) {
    why = "image of " + std::to_string(lines) + " x " + std::to_string(pixels) + " with " +
          std::to_string(size - kHeaderBytes) + " bytes of values (" + std::to_string(count * sizeof(float)) +
          " wanted)";
    return false;
  }
  // im is changed from here on, after the last check, so a refused file leaves it as it was.
  im.lines = lines;
  im.pixels = pixels;
  im.value.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t u = static_cast<uint32_t>(get_le32(data + kHeaderBytes + 4 * i));
    // Copies the bit pattern into the float; an assignment would convert the integer's value
    // instead.
    std::memcpy(&im.value[i], &u, sizeof u);
  }
  return true;
}

bool read_image(const std::string& file, ImageChannel& im, std::string& why) {
  std::string bytes;
  if (!read_file_bytes(file, bytes, why)) return false;
  if (!parse_image(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), im, why)) {
    why = file + ": " + why;
    return false;
  }
  return true;
}

bool read_image_truth(const std::string& file, ImageTruth& t, std::string& why) {
  std::ifstream in(file);
  if (!in) {
    why = "cannot read " + file;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# misalign_deg", 0) == 0 &&
        std::sscanf(line.c_str(), "# misalign_deg %lf %lf %lf", &t.misalign[0], &t.misalign[1], &t.misalign[2]) != 3)
      break;
    if (line.rfind("# clock_error_s", 0) == 0 && std::sscanf(line.c_str(), "# clock_error_s %lf", &t.clock_error) != 1)
      break;
    // Skips blank lines, comment lines (the two parameter lines above included, once read) and the
    // column heading, recognised by its first letter.
    if (line.empty() || line[0] == '#' || line[0] == 'l') continue;
    ImageTruth::Point p{};
    if (std::sscanf(line.c_str(), "%d,%d,%lf,%lf", &p.line, &p.pixel, &p.lat, &p.lon) != 4) {
      why = file + ": a line is not line,pixel,lat,lon: " + line;
      return false;
    }
    // Points are appended, so the caller passes a fresh ImageTruth.
    t.points.push_back(p);
  }
  return true;
}

bool assess_image(const PassResult& r, const std::vector<double>& scan, const ImageChannel& im,
                  const std::string& database, const ImageTruth* truth, std::vector<SceneAssessment>& out,
                  std::string& why) {
  if (static_cast<size_t>(im.pixels) != scan.size()) {
    why = "the image has " + std::to_string(im.pixels) + " pixels a line, the geolocation " +
          std::to_string(scan.size());
    return false;
  }
  for (size_t s = 0; s < r.scenes.size(); ++s) {
    const Scene& sc = r.scenes[s];
    SceneAssessment a;
    a.scene = static_cast<int>(s) + 1;
    a.first_line = (sc.first_frame - 1) * r.lines_per_frame;
    // A scene that is empty or runs past the end of the image gets no entry, so out can be shorter
    // than r.scenes. An entry is matched to its scene by a.scene, not by its position in out.
    if (sc.nlines < 1 || a.first_line + sc.nlines > im.lines) continue;
    a.chips.resize(kMaxChips);
    int32_t nchips = 0;
    const float* rows = im.value.data() + static_cast<size_t>(a.first_line) * static_cast<size_t>(im.pixels);
    scannav_assess_navigation(database.c_str(), sc.blocks.data(), sc.nlines, scan.data(), nullptr, im.pixels, rows,
                              sc.nlines, im.pixels, &a.result, a.chips.data(), kMaxChips, &nchips);
    a.chips.resize(static_cast<size_t>(nchips));
    // Comes after the assessment because it reads a.first_line, the status and the fitted
    // correction from a. The entry is kept whatever the status, so failures reach the report.
    if (truth != nullptr) truth_errors(sc, scan, *truth, a);
    out.push_back(std::move(a));
  }
  return true;
}

bool write_coast_masks(const std::string& dir, const PassResult& r, const std::vector<double>& scan,
                       const ImageChannel& im, const std::vector<SceneAssessment>& all, const std::string& database,
                       std::string& why) {
#ifdef NAVPASS_HAVE_ASSESS
  // Fill value for pixels outside the assessed scenes or without a land answer; it differs from
  // the codes 0 to 3 written below.
  constexpr uint8_t kNoPosition = 255;
  const char* env = std::getenv("SCANNAV_GSHHG");
  // Order of choice: the database given by the caller, then a non-empty SCANNAV_GSHHG, then the
  // built-in default.
  const std::string path = !database.empty() ? database : (env != nullptr && *env != '\0' ? env : SCANNAV_GSHHG_DEFAULT);
  scannav::ShoreDatabase db;
  if (!scannav::shore_open(path.c_str(), db, why)) return false;
  const size_t npix = scan.size();
  std::vector<uint8_t> mask(static_cast<size_t>(im.lines) * npix, kNoPosition);
  for (const SceneAssessment& a : all) {
    // a.scene counts from 1.
    const Scene& sc = r.scenes[static_cast<size_t>(a.scene - 1)];
    const size_t n = static_cast<size_t>(sc.nlines) * npix;
    std::vector<double> lat(n), lon(n), clat(n), clon(n);
    scannav_geolocate(sc.blocks.data(), sc.nlines, scan.data(), nullptr, static_cast<int32_t>(npix), 0, lat.data(),
                      lon.data(), nullptr, nullptr, nullptr, nullptr, nullptr);
    const bool corrected = a.result.status == SCANNAV_ASSESS_OK;
    scannav_geolocate_corrected(sc.blocks.data(), sc.nlines, scan.data(), nullptr, static_cast<int32_t>(npix), 0,
                                corrected ? &a.result.correction : nullptr, clat.data(), clon.data(), nullptr, nullptr,
                                nullptr, nullptr, nullptr);
    for (size_t i = 0; i < n; ++i) {
      const int before = scannav::shore_land(db, lat[i], lon[i], why), after = scannav::shore_land(db, clat[i], clon[i], why);
      if (before < 0 || after < 0) continue;
      // Bit 0 is land without the correction, bit 1 land with it: a pixel that the correction
      // moves from sea to land gets 2, one that is land in both gets 3.
      mask[static_cast<size_t>(a.first_line) * npix + i] = static_cast<uint8_t>(before | after << 1);
    }
  }
  AtomicFile f;
  if (!f.open(dir + "/image_coast.dat", why)) return false;
  const char magic[8] = {'S', 'N', 'C', 'O', 'A', 'S', 'T', '1'};
  // The file holds the magic, the two dimensions and one byte per pixel, line by line for the
  // whole image and not just its scenes.
  const int32_t dims[2] = {im.lines, static_cast<int32_t>(npix)};
  std::fwrite(magic, 1, sizeof magic, f.get());
  std::fwrite(dims, sizeof dims, 1, f.get());
  std::fwrite(mask.data(), 1, mask.size(), f.get());
  return f.commit(why);
#else
  (void)dir, (void)r, (void)scan, (void)im, (void)all, (void)database;
  why = "navpass was built without the coastline assessment";
  return false;
#endif
}

// False for report items that depend on the simulated truth, found by parts of their names:
// assess_roll_deg_best is held back, assess_roll_deg_sigma passes. A new truth-based item in
// report_assessment needs a name that matches one of these parts.
bool assessment_attribute(const std::string& name) {
  for (const char* truth_only : {"image_error", "_best", "_simulated", "_error_sigmas"})
    if (name.find(truth_only) != std::string::npos) return false;
  return true;
}

void report_assessment(const std::vector<SceneAssessment>& all, const ImageTruth* truth,
                       std::vector<ReportItem>& items) {
  static const char* const kNames[4] = {"yaw_deg", "roll_deg", "pitch_deg", "time_offset_s"};
  for (const SceneAssessment& a : all) {
    const scannav_assessment& r = a.result;
    // The scene number enters the names only when several scenes were assessed: assess_status for
    // one, scene2_assess_status for the second of two.
    const std::string p = all.size() > 1 ? "scene" + std::to_string(a.scene) + "_assess_" : "assess_";
    items.push_back({p + "status", static_cast<double>(r.status)});
    if (r.status != SCANNAV_ASSESS_OK) {
      navsim::say("navpass: scene %d: assessment: %s (status %d, %d chips found, %d used)", a.scene, r.message,
                  r.status, r.chips_found, r.chips_used);
    } else {
      navsim::say("navpass: scene %d: assessment: yaw %.4f +- %.4f, roll %.4f +- %.4f, pitch %.4f +- %.4f deg, "
                  "time %.3f +- %.3f s; %d chips used, %d rejected, residual %.0f m",
                  a.scene, r.correction.yaw_deg, r.sigma[0], r.correction.roll_deg, r.sigma[1],
                  r.correction.pitch_deg, r.sigma[2], r.correction.time_offset_s, r.sigma[3], r.chips_used,
                  r.chips_rejected, r.residual_m);
      // The matrix is 4 x 4 in the parameter order, so element 11 is pitch (2) against time (3).
      // Both shift the image along the track, which makes them hard to tell apart.
      navsim::say("navpass: scene %d: correlation of pitch and time %.3f", a.scene, r.correlation[2 * 4 + 3]);
    }
    const double fit[4] = {r.correction.yaw_deg, r.correction.roll_deg, r.correction.pitch_deg,
                           r.correction.time_offset_s};
    // The values are listed for a failed assessment too, so a reader of the report must look at
    // the status item first.
    for (int k = 0; k < 4; ++k) {
      items.push_back({p + kNames[k], fit[k]});
      items.push_back({p + kNames[k] + std::string("_sigma"), r.sigma[k]});
    }
    items.push_back({p + "pitch_time_correlation", r.correlation[2 * 4 + 3]});
    items.push_back({p + "chips_used", static_cast<double>(r.chips_used)});
    items.push_back({p + "chips_rejected", static_cast<double>(r.chips_rejected)});
    items.push_back({p + "residual_m", r.residual_m});
    // Without truth points in the scene there are no errors to take percentiles of.
    if (truth == nullptr || a.before.v.empty()) continue;
    // Correction that would undo the simulated errors: the misalignment keeps its sign, the clock
    // error changes it, so a clock error of 0.25 s is expected as a time offset of -0.25 s.
    const double want[4] = {truth->misalign[0], truth->misalign[1], truth->misalign[2], -truth->clock_error};
    for (int k = 0; k < 4; ++k) {
      items.push_back({p + kNames[k] + std::string("_simulated"), want[k]});
      if (a.have_best) {
        items.push_back({p + kNames[k] + std::string("_best"), a.best[k]});
        // Distance from the best fit in units of the stated sigma: 0.012 against 0.010 with sigma
        // 0.001 gives 2. have_best implies an accepted assessment, since truth_errors sets it only
        // then.
        items.push_back({p + kNames[k] + std::string("_error_sigmas"), (fit[k] - a.best[k]) / r.sigma[k]});
      }
    }
    if (a.have_best)
      navsim::say("navpass: scene %d: best fit to the truth: yaw %.4f, roll %.4f, pitch %.4f deg, time %.3f s; "
                  "assessment minus best in sigmas: %.1f %.1f %.1f %.1f",
                  a.scene, a.best[0], a.best[1], a.best[2], a.best[3], (fit[0] - a.best[0]) / r.sigma[0],
                  (fit[1] - a.best[1]) / r.sigma[1], (fit[2] - a.best[2]) / r.sigma[2],
                  (fit[3] - a.best[3]) / r.sigma[3]);
    const double b50 = a.before.percentile(50.0), b95 = a.before.percentile(95.0);
    items.push_back({p + "image_error_median_before_m", b50});
    items.push_back({p + "image_error_p95_before_m", b95});
    // Empty when the scene has no accepted correction, or when no truth pixel has a position with
    // it.
    if (a.after.v.empty()) {
      navsim::say("navpass: scene %d: image pixels against their truth: median %.0f m, p95 %.0f m (uncorrected)",
                  a.scene, b50, b95);
      continue;
    }
    const double a50 = a.after.percentile(50.0), a95 = a.after.percentile(95.0);
    items.push_back({p + "image_error_median_after_m", a50});
    items.push_back({p + "image_error_p95_after_m", a95});
    if (!a.floor.v.empty()) items.push_back({p + "image_error_p95_best_m", a.floor.percentile(95.0)});
    navsim::say("navpass: scene %d: image pixels against their truth: median %.0f m, p95 %.0f m before; "
                "median %.0f m, p95 %.0f m after the correction",
                a.scene, b50, b95, a50, a95);
  }
}

bool run_image_assessment(const std::string& image_file, const std::string& database, const std::string& out_dir,
                          const PassResult& r, const std::vector<double>& scan, const ImageChannel& im,
                          PassInfo& info, std::vector<ReportItem>& items, std::string& why) {
  ImageTruth truth;
  // The truth is looked for beside the image under a fixed name. Its absence is normal and leaves
  // out the comparison; a file that exists but cannot be read ends the run.
  const std::string truth_file = (std::filesystem::path(image_file).parent_path() / "image_truth.csv").string();
  const bool have_truth = std::filesystem::exists(truth_file);
  if (have_truth && !read_image_truth(truth_file, truth, why)) return false;
  std::vector<SceneAssessment> all;
  if (!assess_image(r, scan, im, database, have_truth ? &truth : nullptr, all, why)) return false;
  // With no scene assessed, or negative statuses throughout, the masks are not attempted.
  const bool assessed =
      std::any_of(all.begin(), all.end(), [](const SceneAssessment& a) { return a.result.status >= 0; });
  std::string masks_why;
  // The masks are an extra for the quick-looks: a failure is reported with its own reason and
  // leaves why and the result of the run untouched.
  if (assessed && !write_coast_masks(out_dir, r, scan, im, all, database, masks_why))
    navsim::say("navpass: no coastline masks for the quick-looks: %s", masks_why.c_str());
  report_assessment(all, have_truth ? &truth : nullptr, items);
  // Follows report_assessment, which fills items; the truth-based ones stay in the report and are
  // kept out of info.
  for (const ReportItem& it : items)
    if (assessment_attribute(it.name)) info.assessment.emplace_back(it.name, it.value);
  return true;
}

}  // namespace navpass
