// navpass: per-pixel geolocation of every scene through the library's
// scannav_geolocate, the pixels.dat output (docs/navpass-output.md) and the
// per-pixel errors against the truth.
//
// The true ground point of a pixel is made here, independently of the
// library, from the truth file's state of the line (position, velocity,
// yaw, roll, pitch, tilt) and the pass's mounting (sen_align, tilt_axis of
// navctl), as the simulator makes its truth (docs/truth-file.md): the
// sensor matrix eaxis(tilt_axis, tilt) . sen_align . euler(yaw, roll,
// pitch) . orbital frame, the look direction cos(a) row 1 + sin(a) row 3,
// intersected with the ellipsoid (navsim's geometry, double precision). As
// a check of that reconstruction, the truth file's own centre and end
// points are compared with it (truth_check: a few millimetres, the
// rounding of the file's columns). With --surface geoid the library's rays
// meet the geoid (SCANNAV_GEO_GEOID) and the true ground point is the true
// ray's intersection with the same surface (the geoid heights of
// scannav_geoid_height), found here by another method: the ray against the
// ellipsoid raised by the height (semi-axes re + N, b + N, which stands
// within 0.2 mm of the surface at height N up to 110 m), N taken again at
// the point found, five times.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "scannav/geolocate.h"
#include "scannav/vocabulary.h"
#include "tools/navpass/navpass.h"
#include "tools/navsim/geometry.h"
#include "tools/navsim/say.h"
#include "tools/navsim/truth_orbit.h"

namespace navpass {

using navsim::say;

namespace {

// The truth's earth model (docs/truth-file.md): the library's ellipsoid
// (its numbers, not its routines), km, and the mean radius of its
// geodetic-nadir scale, km.
constexpr double kRe = scannav::vocabulary::kEllipsoid.semi_major_axis_km;
constexpr double kFlat = 1.0 / scannav::vocabulary::kEllipsoid.inverse_flattening;
constexpr double kOmfsq = (1.0 - kFlat) * (1.0 - kFlat);
constexpr double kRmean = 6371.0;
constexpr double kMissM = 1e9;   // error given to a pixel that misses the earth, m
constexpr double kKmToM = 1000.0;

// pixels.dat layout.
constexpr char kMagic[17] = "SCANNAV PIXELS  ";
constexpr int32_t kVersion = 1;
constexpr int kHeaderBytes = 64;
constexpr int32_t kSurfaceEllipsoid = 0;  // header bytes 28-31: the surface the rays met
constexpr int32_t kSurfaceGeoid = 1;

using navsim::Mat;
using navsim::operator*;
using navsim::operator+;
using navsim::operator-;
using navsim::Vec;

// Earth-fixed point (km) of a geodetic latitude and longitude (degrees) on
// the ellipsoid.
Vec ellipsoid_point(double lat, double lon) {
  const double e2 = kFlat * (2.0 - kFlat), p = lat * navsim::kDegree, l = lon * navsim::kDegree;
  const double n = kRe / std::sqrt(1.0 - e2 * std::sin(p) * std::sin(p));
  return {n * std::cos(p) * std::cos(l), n * std::cos(p) * std::sin(l), n * (1.0 - e2) * std::sin(p)};
}

// The true sensor matrix of a truth line.
Mat truth_sensor(const TruthLine& t, const navctl& ctl) {
  const Vec pos{t.pos[0], t.pos[1], t.pos[2]}, vel{t.vel[0], t.vel[1], t.vel[2]};
  const Mat body = navsim::mul(navsim::attitude_matrix(t.yaw, t.roll, t.pitch),
                               navsim::orbital_frame(pos, vel, kRmean, kOmfsq, navsim::kEarthRate));
  const Vec axis{ctl.tilt_axis[0], ctl.tilt_axis[1], ctl.tilt_axis[2]};
  return navsim::mul(navsim::axis_frame_rotation(axis, t.tilt), navsim::mul(navsim::from_column_major(ctl.sen_align), body));
}

constexpr int kGeoidRounds = 5;  // the geoid height taken again at the point found

// True ground point of scan angle a (degrees), on the ellipsoid or the
// geoid; false when it misses.
bool truth_ground(const TruthLine& t, const Mat& s, double a, bool geoid, Vec& g) {
  const Vec d = std::cos(a * navsim::kDegree) * s[0] + std::sin(a * navsim::kDegree) * s[2];
  const Vec p{t.pos[0], t.pos[1], t.pos[2]};
  if (!navsim::ray_ellipsoid(p, d, kRe, kOmfsq, g)) return false;
  const double b = kRe * (1.0 - kFlat);
  for (int i = 0; geoid && i < kGeoidRounds; ++i) {
    double lat = 0.0, lon = 0.0;
    navsim::geodetic(g, kOmfsq, lat, lon);
    const double n = scannav_geoid_height(lat, lon) / kKmToM;  // lat, lon in degrees
    const double q = (b + n) / (kRe + n);
    if (!navsim::ray_ellipsoid(p, d, kRe + n, q * q, g)) return false;
  }
  return true;
}

// The library's ground point: latitude, longitude (degrees) on the ellipsoid
// or at the geoid height above it, km.
Vec library_ground(double lat, double lon, bool geoid) {
  const Vec e = ellipsoid_point(lat, lon);
  if (!geoid) return e;
  const double p = lat * navsim::kDegree, l = lon * navsim::kDegree;
  const double n = scannav_geoid_height(lat, lon) / kKmToM;
  return e + n * Vec{std::cos(p) * std::cos(l), std::cos(p) * std::sin(l), std::sin(p)};
}

double distance_m(const Vec& a, const Vec& b) { return navsim::norm(a - b) * kKmToM; }

bool put(std::FILE* f, const void* p, size_t n) { return std::fwrite(p, 1, n, f) == n; }

// The errors of one scene's pixels against the truth.
void scene_errors(const PassResult& r, const Scene& s, const std::vector<double>& scan, const Truth& truth, bool geoid,
                  const std::vector<double>& lat, const std::vector<double>& lon, PixelErrors& e) {
  const size_t npix = scan.size();
  size_t centre = 0;
  for (size_t k = 0; k < npix; ++k)
    if (std::fabs(scan[k]) < std::fabs(scan[centre])) centre = k;
  for (int l = 0; l < s.nlines; ++l) {
    const navblk& b = s.blocks[static_cast<size_t>(l)];
    TruthLine t;
    if (b.flag_nav != 0 || b.flag_att != 0 || !truth_at_line(r, s, l, truth, t)) continue;
    const Mat sm = truth_sensor(t, r.ctl);
    Vec g;
    const Vec file_points[3] = {{t.centre[0], t.centre[1], t.centre[2]},
                                {t.first[0], t.first[1], t.first[2]},
                                {t.last[0], t.last[1], t.last[2]}};
    const double file_angles[3] = {0.0, -truth.scan_angle, truth.scan_angle};
    for (int j = 0; j < 3; ++j)
      if (truth_ground(t, sm, file_angles[j], false, g)) e.truth_check.add(distance_m(g, file_points[j]));
    for (size_t k = 0; k < npix; ++k) {
      const size_t i = static_cast<size_t>(l) * npix + k;
      const bool both = truth_ground(t, sm, scan[k], geoid, g) && std::isfinite(lat[i]);
      const double err = both ? distance_m(library_ground(lat[i], lon[i], geoid), g) : kMissM;
      e.swath.add(err);
      if (k == centre) e.centre.add(err);
      if (k == 0 || k + 1 == npix) e.ends.add(err);
    }
  }
}

}  // namespace

bool pixel_scan_angles(int npix, const std::string& file, std::vector<double>& scan, std::string& why) {
  scan.clear();
  if (file.empty()) {
    for (int k = 0; k < npix; ++k)
      scan.push_back(npix == 1 ? 0.0 : -kDefaultHalfScan + 2.0 * kDefaultHalfScan * k / (npix - 1));
    return true;
  }
  std::ifstream in(file);
  if (!in) {
    why = "cannot open " + file + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  int row = 0;
  while (std::getline(in, text)) {
    ++row;
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos || text[first] == '#') continue;
    char* end = nullptr;
    const double a = std::strtod(text.c_str() + first, &end);
    if (end == text.c_str() + first || text.find_first_not_of(" \t\r", static_cast<size_t>(end - text.c_str())) !=
                                           std::string::npos || !std::isfinite(a)) {
      why = file + ": line " + std::to_string(row) + " is not a scan angle";
      return false;
    }
    scan.push_back(a);
  }
  if (scan.empty() || scan.size() > SCANNAV_MAX_PIXELS) {
    why = file + ": " + std::to_string(scan.size()) + " scan angles (1 to 8192 wanted)";
    return false;
  }
  return true;
}

bool write_pixels(const std::string& dir, const PassResult& r, const std::vector<double>& scan, const Truth& truth,
                  bool geoid, PixelErrors& errors, std::string& why) {
  const std::string name = dir + "/pixels.dat";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(name.c_str(), "wb"), std::fclose);
  if (!f) {
    why = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  const int32_t npix = static_cast<int32_t>(scan.size());
  char header[kHeaderBytes] = {};
  const int32_t head[4] = {kVersion, static_cast<int32_t>(r.scenes.size()), npix, geoid ? kSurfaceGeoid : kSurfaceEllipsoid};
  std::memcpy(header, kMagic, 16);
  std::memcpy(header + 16, head, sizeof head);
  bool ok = put(f.get(), header, sizeof header) && put(f.get(), scan.data(), scan.size() * sizeof(double));
  for (size_t s = 0; s < r.scenes.size() && ok; ++s) {
    const Scene& sc = r.scenes[s];
    const size_t n = static_cast<size_t>(std::max(sc.nlines, 0)) * scan.size();
    std::vector<double> out[6];
    for (auto& o : out) o.assign(n, std::numeric_limits<double>::quiet_NaN());
    std::vector<uint8_t> flags(n, SCANNAV_PIX_LINE_UNUSABLE);
    int32_t flagged = static_cast<int32_t>(n);
    if (sc.nlines > 0) {
      const scannav::GeolocateOutputs o{out[0], out[1], out[2], out[3], out[4], out[5], flags};
      flagged = scannav::geolocate_threads(sc.blocks, scan, {}, geoid ? SCANNAV_GEO_GEOID : 0, o);
      if (flagged < 0) {
        why = "scene " + std::to_string(s + 1) + ": scannav_geolocate status " + std::to_string(flagged);
        return false;
      }
    }
    const int32_t rec[4] = {static_cast<int32_t>(s + 1), sc.nlines, flagged, 0};
    ok = put(f.get(), rec, sizeof rec);
    for (const auto& o : out) ok = ok && put(f.get(), o.data(), n * sizeof(double));
    ok = ok && put(f.get(), flags.data(), n);
    if (!truth.lines.empty()) scene_errors(r, sc, scan, truth, geoid, out[0], out[1], errors);
  }
  if (!ok || std::fclose(f.release()) != 0) {
    why = "cannot write " + name;
    return false;
  }
  return true;
}

void report_pixel_errors(PixelErrors& e, std::vector<ReportItem>& items) {
  if (e.swath.v.empty()) {
    say("  no usable lines: no per-pixel geolocation errors");
    return;
  }
  struct Row {
    const char* name;
    Stats* s;
  };
  for (const Row& g : {Row{"centre", &e.centre}, Row{"ends", &e.ends}, Row{"swath", &e.swath}}) {
    const double med = g.s->percentile(50.0), p95 = g.s->percentile(95.0), mx = g.s->max();
    say("  pixels %-6s           median %8.1f m  95%% %8.1f m  max %8.1f m", g.name, med, p95, mx);
    items.push_back({std::string("pixel_geolocation_") + g.name + "_median_m", med});
    items.push_back({std::string("pixel_geolocation_") + g.name + "_p95_m", p95});
    items.push_back({std::string("pixel_geolocation_") + g.name + "_max_m", mx});
  }
  items.push_back({"pixel_truth_check_max_m", e.truth_check.max()});
}

}  // namespace navpass
