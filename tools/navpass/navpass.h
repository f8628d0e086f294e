// navpass: the reference host. Shared declarations of its parts: the
// navigated pass, its output files (docs/navpass-output.md) and the error
// report against a truth file (docs/truth-file.md).
#ifndef NAVPASS_NAVPASS_H
#define NAVPASS_NAVPASS_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scannav/navigator.h"
#include "scannav/records.h"

namespace navpass {

// One navigated scene.
struct Scene {
  int first_frame = 0;   // 1-based index in the pass
  int nframes = 0;
  int32_t nlines = 0;
  float xlon_node = 0.0f;
  int32_t tnode_ms = 0;
  std::vector<navblk> blocks;  // nlines blocks
  tiltblk tilt{};
  double timref[3] = {};       // the library's reference time of the scene (year, day, s of day)
  std::vector<double> time;    // nlines: the library's line times, s after timref (Navigator::line_times)
  std::vector<float> sigma;    // (3, nlines): smoothed 1-sigma of yaw, roll, pitch, degrees (NaN: none)
};

struct PassResult {
  int lines_per_frame = 1;
  navctl ctl{};  // the pass's control parameters (initnav)
  orbit_table* table = nullptr;
  std::vector<Scene> scenes;
};

// One line of the truth file.
struct TruthLine {
  int line = 0;
  int32_t year = 0, day = 0;
  double seconds = 0.0;
  double pos[3] = {}, vel[3] = {}, yaw = 0, roll = 0, pitch = 0, tilt = 0;
  int sunlit = 0;
  double centre[3] = {}, first[3] = {}, last[3] = {};
  int faults = 0;
  bool have_sun = false;  // the truth file has the sun columns (sx, sy, sz)
  double sun[3] = {};     // apparent geocentric sun, earth-fixed unit vector
};

struct Truth {
  double scan_angle = 55.4;  // deg
  std::vector<TruthLine> lines;
};

// What the standard outputs (netCDF, orbit and attitude messages) say of
// the pass besides its blocks.
struct OrbitFit {
  int32_t status = 0;         // initnav status
  int iterations = -1;        // fit iterations (from initnav's messages), -1 unknown
  int gps_vectors = -1;       // GPS vectors read (from initnav's messages), -1 unknown
  int residual_vectors = 0;   // GPS vectors in the residuals
  double residual_rms_m = 0;  // RMS of |GPS position - orbit table| at the GPS times, m (NaN unknown)
  scannav::OrbitFitQuality quality;  // the library's record of the fit (Navigator::orbit_fit_quality)
};

// "used", "dropped" or "none": the stored elements as the fit's prior.
const char* orbit_prior_text(const scannav::OrbitFitQuality& q);

struct PassInfo {
  std::string platform = "spacecraft", sensor = "radiometer";
  int32_t orbit_number = -1;  // -1 unknown
  std::string library_version;
  std::vector<std::pair<std::string, std::string>> parameter_files;  // (file, path)
  int64_t start_us = 0;          // first line, microseconds since 1970 (UTC)
  std::vector<int64_t> line_us;  // per pass line, microseconds after start_us
  OrbitFit fit;
  // navpass --image: the assessment's figures (assess_*: corrections,
  // sigmas, chips, residual), the netCDF file's global attributes.
  std::vector<std::pair<std::string, double>> assessment;
};

// The outcome of initnav's orbit fit: its status, the iterations and GPS
// vectors its messages report, and the residuals of the GPS positions of
// the frames against the orbit table.
OrbitFit orbit_fit_outcome(const std::vector<nav_frame>& frames, const orbit_table& table, int32_t status,
                           const std::string& initnav_messages);

// Per-pixel geolocation of every line of the pass (arrays of lines x npix,
// pixel fastest; NaN where a pixel has no ground point).
struct PixelGrid {
  int npix = 0;
  bool geoid = false;            // the rays met the geoid (SCANNAV_GEO_GEOID), else the ellipsoid
  std::vector<double> scan_deg;  // npix, degrees
  std::vector<double> lat, lon, sat_zen, sat_azi, sun_zen, sun_azi;
  std::vector<uint8_t> flags;
};

// initnav's outputs for a pass, as the initnav file keeps them
// (initnav_file.cpp): navctl, navqc, the orbit table, the status, the frames
// of the pass and the messages initnav printed (lines ending in '\n').
struct InitnavResult {
  navctl ctl{};
  navqc qc{};
  std::unique_ptr<orbit_table> table = std::make_unique<orbit_table>();
  scannav::OrbitFitQuality fit{};  // the navigator's record of the orbit fit
  int32_t status = 0;
  int32_t nframes = 0;
  std::string messages;
};
bool write_initnav_file(const std::string& name, const InitnavResult& r, std::string& why);
bool parse_initnav_file(const std::string& bytes, const std::string& name, InitnavResult& r, std::string& why);
bool read_initnav_file(const std::string& name, InitnavResult& r, std::string& why);

// The whole content of the binary file name; false with "cannot read NAME"
// in why (read_file_bytes.cpp).
bool read_file_bytes(const std::string& name, std::string& bytes, std::string& why);

// The little-endian int32 at p (the binary files' integers).
inline int32_t get_le32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// "{platform}-{sensor}-{start:%Y%m%d%H%M%S}-{end:%Y%m%d%H%M%S}": the stem of
// the standard output files.
std::string output_stem(const PassInfo& info);

// The truth of line l (0-based) of scene s at the library's own time of the
// line (truth_at_line.cpp); false when the truth has no such line.
bool truth_at_line(const PassResult& r, const Scene& s, int l, const Truth& truth, TruthLine& out);

// Reads the truth file; false with the reason in why.
bool read_truth(const std::string& name, Truth& truth, std::string& why);

// Writes navigation.dat, navigation.csv and scenes.csv into dir; false with
// the reason in why.
bool write_outputs(const std::string& dir, const PassResult& r, std::string& why);

// A named value of the report (report.txt: "name = value" lines).
struct ReportItem {
  std::string name;
  double value;
};

// Values whose RMS, maximum magnitude and nearest-rank percentiles are
// reported.
struct Stats {
  std::vector<double> v;
  void add(double x) { v.push_back(x); }
  double rms() const;
  double max() const;
  double percentile(double p) const;
};

// ---- Per-pixel geolocation (pixels.cpp) -------------------------------------

// The scan angles of the pixels, degrees: --pixels N (evenly over
// +-kDefaultHalfScan) or --scan-angles FILE (one angle a line).
constexpr double kDefaultHalfScan = 55.4;  // deg
bool pixel_scan_angles(int npix, const std::string& file, std::vector<double>& scan, std::string& why);

// Per-pixel errors against the truth, over the usable lines, m.
struct PixelErrors {
  Stats centre, ends, swath;
  Stats truth_check;  // the truth's own centre and end points against their reconstruction
};

// Geolocates every pixel of every scene (scannav_geolocate, no pixel
// times; on the geoid when geoid is true), writes pixels.dat into dir and,
// with a truth (non-empty), the errors of every pixel of the usable lines
// into errors. False with the reason in why.
bool write_pixels(const std::string& dir, const PassResult& r, const std::vector<double>& scan, const Truth& truth,
                  bool geoid, PixelErrors& errors, std::string& why);

// The per-pixel errors, printed and added to items.
void report_pixel_errors(PixelErrors& errors, std::vector<ReportItem>& items);

// Where the scene's descending node lies against its lines: -1 before the
// first line, +1 after the last (the library extrapolated the orbit to
// it), 0 within them or unknown (no line times).
int node_outside_scene(const Scene& s);

// The summary of the pass (scenes, lines, flagged lines per flag word,
// nodes, an extrapolated node said so), printed and added to items.
void summarize(const PassResult& r, std::vector<ReportItem>& items);

// The orbit fit's quality (the library's record), printed and added to items.
void report_orbit_fit(const OrbitFit& fit, std::vector<ReportItem>& items);

// The errors against the truth, printed and added to items.
void report_errors(const PassResult& r, const Truth& truth, std::vector<ReportItem>& items);

// Ground point (km, earth-fixed) of the look direction at scan angle
// (degrees) of a navigation block, from sensor_mat and ell_coef; false when
// the direction misses the earth.
bool block_ground_point(const navblk& b, double scan, double g[3]);

}  // namespace navpass

#endif  // NAVPASS_NAVPASS_H
