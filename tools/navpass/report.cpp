// navpass: the pass summary, the orbit fit's quality and the error report
// against the truth file.
//
// Orbit fit (the library's record, Navigator::orbit_fit_quality): GPS
//   vectors used and rejected, RMS of the position (m) and velocity (m/s)
//   residuals, iterations, the 1 sigma of the six mean elements (a in m, e,
//   the angles in degrees) and the stored elements as the prior (used,
//   dropped as inconsistent with the data, or none).
//
// Errors, over the lines of every scene, against the truth at the
// library's time of each line (truth_at_line):
//   orbit position: |orb_pos - truth position| over the lines with an orbit
//     (flag_orb and flag_time 0), RMS and maximum, m;
//   sun vector: angle between sun_unit and the truth's apparent sun (when
//     the truth file has it) over the same lines, RMS and maximum, degrees;
//   attitude: navigation minus truth yaw, roll, pitch over the usable lines
//     (flag_nav and flag_att 0), RMS and maximum of the magnitude, degrees;
//   geolocation: distance between the ground point of the centre pixel (scan
//     angle 0) and of the scan-line ends (the truth file's scan angle, both
//     sides), intersected from sensor_mat and ell_coef, and the truth's, over
//     the usable lines: median, 95th percentile and maximum, m;
//   usable share of the sunlit lines; host-flagged lines and how many of
//     them carry flag_nav; the descending node against the truth's.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "tools/navpass/flag_definitions.h"
#include "tools/navpass/navpass.h"
#include "tools/navsim/say.h"

namespace navpass {

using navsim::say;

namespace {

// Positions in the navigation blocks and the truth file are in km, while the reported distances
// are in m.
constexpr double kKmToM = 1000.0;

// Angle (degrees) between the library's float unit vector and the truth's.
double angle_deg(const float a[3], const double b[3]) {
  // The float components are widened first, so the products below are formed in double.
  const double x[3] = {a[0], a[1], a[2]};
  const double c[3] = {x[1] * b[2] - x[2] * b[1], x[2] * b[0] - x[0] * b[2], x[0] * b[1] - x[1] * b[0]};
  const double s = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  // The arctangent of |a x b| over a . b keeps its digits at very small angles, where an arccosine
  // of a value near 1 loses them. A common scale factor cancels, so a float vector slightly off
  // unit length does no harm.
  return std::atan2(s, x[0] * b[0] + x[1] * b[1] + x[2] * b[2]) * 180.0 / std::numbers::pi;
}

// Straight-line distance, so between two ground points it is the chord and not the arc along the
// surface.
double distance_m(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2])) *
         kKmToM;
}

void add(std::vector<ReportItem>& items, const std::string& name, double value) { items.push_back({name, value}); }


std::string clock_text(double seconds) {
  // floor, not truncation, keeps the remainder in 0 to 86400 for negative times too: -10 s gives
  // day -1 and s = 86390, printed as "-1d 23:59:50.000".
  const double day = std::floor(seconds / 86400.0);
  double s = seconds - 86400.0 * day;
  const int h = static_cast<int>(s / 3600.0);
  s -= 3600.0 * h;
  const int m = static_cast<int>(s / 60.0);
  s -= 60.0 * m;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%02d:%02d:%06.3f", day != 0.0 ? (day > 0 ? "+1d " : "-1d ") : "", h, m, s);
  return buf;
}

}  // namespace

// Taken about zero, not about the mean, so a constant bias counts in full. No samples give 0, as
// in max() and percentile().
double Stats::rms() const {
  double s = 0.0;
  for (double x : v) s += x * x;
  return v.empty() ? 0.0 : std::sqrt(s / static_cast<double>(v.size()));
}

double Stats::max() const {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// Nearest-rank percentile of the magnitudes.
double Stats::percentile(double p) const {
  // Must come before the clamp below, whose upper bound would be 0 for an empty list.
  if (v.empty()) return 0.0;
  std::vector<double> a;
  for (double x : v) a.push_back(std::fabs(x));
  std::sort(a.begin(), a.end());
  // The rank counts from 1: for 10 samples the 95th percentile is ceil(9.5) = 10, the largest, and
  // for 4 samples the median is rank 2, the lower of the middle two. There is no interpolation.
  size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(a.size())));
  // p = 0 would give rank 0 and an index before the array.
  rank = std::clamp<size_t>(rank, 1, a.size());
  return a[rank - 1];
}

// Ground point g (km) seen at scan angle scan (degrees): the look direction is built from the
// sensor matrix, its distance t to the ellipsoid is solved from ell_coef, and g is the orbit
// position plus t times the direction. On false, g is left unset, so callers must test the result
// first.
bool block_ground_point(const navblk& b, double scan, double g[3]) {
  const double ca = std::cos(scan * M_PI / 180.0), sa = std::sin(scan * M_PI / 180.0);
  const float* s = b.sensor_mat;  // element (i, j) at [i + 3 j]
  // cos(scan) times row 0 plus sin(scan) times row 2 of the matrix; with this storage a row is
  // every third element.
  const double d[3] = {ca * s[0] + sa * s[2], ca * s[3] + sa * s[5], ca * s[6] + sa * s[8]};
  const float* c = b.ell_coef;
  // The six coefficients give qa t^2 + qb t + qc = 0 along the ray: three for the squared term,
  // two for the linear one and one constant. The scan angle enters only through ca and sa, so one
  // block serves every pixel of the line.
  const double qa = c[0] * ca * ca + c[1] * ca * sa + c[2] * sa * sa;
  const double qb = c[3] * ca + c[4] * sa;
  const double qc = c[5];
  const double disc = qb * qb - 4.0 * qa * qc;
  // Put as a negated "all hold" so that a NaN in the block also counts as a miss. qb < 0 means the
  // ray heads toward the earth and not away from it.
  if (!(disc >= 0.0 && qb < 0.0 && qa > 0.0)) return false;
  // Both terms of the denominator are positive here, so no digits cancel. With qa = 1, qb = -5, qc
  // = 4: disc = 9 and t = 8 / (5 + 3) = 1, the other root being 4.
  const double t = 2.0 * qc / (-qb + std::sqrt(disc));  // the nearer root
  for (int i = 0; i < 3; ++i) g[i] = b.orb_pos[i] + t * d[i];
  return true;
}

// Reads the comma-separated truth file: lines starting with # carry the magic and the scan angle,
// the first other line names the columns, and the rest are data. Columns are found by name, so
// their order is free. truth must come in without lines, since numbering is checked against its
// size; on false it may hold the rows read so far.
bool read_truth(const std::string& name, Truth& truth, std::string& why) {
  std::ifstream in(name);
  if (!in) {
    why = "cannot open " + name + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  std::map<std::string, int> col;
  bool magic = false;
  int row = 0;
  while (std::getline(in, text)) {
    // Counts comment and header lines too, so the row in a message is the line number in the file.
    ++row;
    if (!text.empty() && text[0] == '#') {
      if (text.rfind("# scannav truth 1", 0) == 0) magic = true;
      // 17 is the length of the prefix with its trailing blank, so the conversion starts at the
      // number.
      if (text.rfind("# scan_angle_deg ", 0) == 0) truth.scan_angle = std::atof(text.c_str() + 17);
      continue;
    }
    std::vector<std::string> f;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) f.push_back(item);
    // An empty col means that the header has not been seen yet.
    if (col.empty()) {
      for (size_t k = 0; k < f.size(); ++k) col[f[k]] = static_cast<int>(k);
      // The velocity and sun columns are not in this list: they are optional and tested where they
      // are used.
      for (const char* need : {"line", "year", "day", "seconds", "x", "y", "z", "yaw", "roll", "pitch", "tilt",
                               "sunlit", "gx", "gy", "gz", "fx", "fy", "fz", "lx", "ly", "lz", "faults"})
        if (!col.count(need)) {
          why = name + ": no column " + need;
          return false;
        }
      continue;
    }
    // Guards the lookups below, which index f by column without a check. A blank line after the
    // header has 0 fields and is refused here.
    if (f.size() != col.size()) {
      why = name + ": row " + std::to_string(row) + " has " + std::to_string(f.size()) + " fields";
      return false;
    }
    // col[c] would insert a name it does not hold, giving column 0 and a larger col.size() that
    // fails the next row. Optional columns must therefore be tested with count() before num is
    // called.
    auto num = [&](const char* c) { return std::strtod(f[static_cast<size_t>(col[c])].c_str(), nullptr); };
    TruthLine l;
    l.line = static_cast<int>(num("line"));
    l.year = static_cast<int32_t>(num("year"));
    l.day = static_cast<int32_t>(num("day"));
    l.seconds = num("seconds");
    const char* p[3] = {"x", "y", "z"};
    const char* pv[3] = {"vx", "vy", "vz"};
    const char* gc[3] = {"gx", "gy", "gz"};
    const char* gf[3] = {"fx", "fy", "fz"};
    const char* gl[3] = {"lx", "ly", "lz"};
    for (int i = 0; i < 3; ++i) {
      l.pos[i] = num(p[i]);
      // With zero velocity truth_at_line leaves the position as it stands in the file.
      l.vel[i] = col.count(pv[i]) ? num(pv[i]) : 0.0;
      l.centre[i] = num(gc[i]);
      l.first[i] = num(gf[i]);
      l.last[i] = num(gl[i]);
    }
    l.yaw = num("yaw");
    l.roll = num("roll");
    l.pitch = num("pitch");
    l.tilt = num("tilt");
    l.sunlit = static_cast<int>(num("sunlit"));
    l.faults = static_cast<int>(num("faults"));
    // The sun is used only when all three components are there.
    l.have_sun = col.count("sx") && col.count("sy") && col.count("sz");
    if (l.have_sun) {
      l.sun[0] = num("sx");
      l.sun[1] = num("sy");
      l.sun[2] = num("sz");
    }
    // truth_at_line finds a line by its index, so line n must be stored at n - 1; a gap or a
    // repeated line would shift all that follow.
    if (l.line != static_cast<int>(truth.lines.size()) + 1) {
      why = name + ": lines are not numbered 1, 2, ... (row " + std::to_string(row) + ")";
      return false;
    }
    truth.lines.push_back(l);
  }
  // Checked after the loop because the magic may stand in any comment line.
  if (!magic) {
    why = name + ": not a truth file";
    return false;
  }
  return true;
}

void summarize(const PassResult& r, std::vector<ReportItem>& items) {
  long lines = 0;
  long flagged[kFlagWords.size()] = {};
  for (const Scene& s : r.scenes) {
    lines += s.nlines;
    // Any nonzero value counts as one. A line with several flag words set is counted under each of
    // them, so the counts do not add up to the number of flagged lines.
    for (const navblk& b : s.blocks)
      for (size_t w = 0; w < kFlagWords.size(); ++w) flagged[w] += b.*kFlagWords[w].member != 0;
  }
  say("navpass: %zu scenes, %ld lines", r.scenes.size(), lines);
  add(items, "scenes", static_cast<double>(r.scenes.size()));
  add(items, "lines", static_cast<double>(lines));
  say("  lines flagged per flag word:");
  for (size_t w = 0; w < kFlagWords.size(); ++w) {
    say("    %-10s %8ld", kFlagWords[w].field, flagged[w]);
    add(items, std::string("flagged_") + kFlagWords[w].field, static_cast<double>(flagged[w]));
  }
  say("  descending node per scene (longitude deg, time of the reference day):");
  long extrapolated = 0;
  for (size_t s = 0; s < r.scenes.size(); ++s) {
    const int outside = node_outside_scene(r.scenes[s]);
    extrapolated += outside != 0;
    say("    scene %3zu  %10.4f  %s%s", s + 1, static_cast<double>(r.scenes[s].xlon_node),
        clock_text(r.scenes[s].tnode_ms / 1000.0).c_str(),
        outside < 0 ? "  extrapolated: before the scene's first line"
                    : outside > 0 ? "  extrapolated: after the scene's last line" : "");
  }
  add(items, "node_extrapolated_scenes", static_cast<double>(extrapolated));
}

// Returns -1 when the node time lies before the scene's first line, 1 when after its last, and 0
// when inside or when the scene has no line times. Relies on s.time being in ascending order.
int node_outside_scene(const Scene& s) {
  constexpr double kMsPerS = 1000.0;
  constexpr double kTolerance = 0.5;  // ms: the node time is whole milliseconds
  if (s.time.empty()) return 0;
  // Line times count from timref[2]; adding it puts them on the scale of tnode_ms, milliseconds of
  // the reference day. A first line at 43200000.4 ms with a node of 43200000 is within the
  // tolerance and counts as inside.
  const double first = (s.timref[2] + s.time.front()) * kMsPerS, last = (s.timref[2] + s.time.back()) * kMsPerS;
  const double node = s.tnode_ms;
  if (node < first - kTolerance) return -1;
  if (node > last + kTolerance) return 1;
  return 0;
}

const char* orbit_prior_text(const scannav::OrbitFitQuality& q) {
  return q.prior_used ? "used" : (q.prior_dropped ? "dropped" : "none");
}

void report_orbit_fit(const OrbitFit& fit, std::vector<ReportItem>& items) {
  const scannav::OrbitFitQuality& q = fit.quality;
  if (!q.fitted) {
    say("navpass: no orbit fit (%d GPS vectors; the stored elements propagated)", q.vectors_read);
    // Without a fit this is the only fit item written, so users of the list must allow for the
    // others being absent.
    add(items, "fit_converged", 0.0);
    return;
  }
  say("navpass: orbit fit of %d GPS vectors (%d rejected), RMS residuals %.2f m and %.4f m/s, %d iterations, "
      "a-priori elements %s",
      q.vectors_used, q.vectors_rejected, q.position_rms_m, q.velocity_rms_m_s, q.iterations, orbit_prior_text(q));
  // sigma[0] is in km: the text shows it in m, while the item fit_sigma_a_km below keeps km. 0.012
  // is printed as 12.000 m.
  say("  element 1 sigma: a %.3f m, e %.3g, i %.3g deg, RAAN %.3g deg, argp %.3g deg, u %.3g deg",
      q.sigma[0] * 1e3, q.sigma[1], q.sigma[2], q.sigma[3], q.sigma[4], q.sigma[5]);
  add(items, "fit_converged", 1.0);
  add(items, "fit_vectors_used", q.vectors_used);
  add(items, "fit_vectors_rejected", q.vectors_rejected);
  add(items, "fit_position_rms_m", q.position_rms_m);
  add(items, "fit_velocity_rms_m_s", q.velocity_rms_m_s);
  add(items, "fit_iterations", q.iterations);
  add(items, "fit_prior_used", q.prior_used ? 1.0 : 0.0);
  add(items, "fit_prior_dropped", q.prior_dropped ? 1.0 : 0.0);
  static const char* const kNames[6] = {"a_km", "e", "i_deg", "raan_deg", "argp_deg", "u_deg"};
  for (int j = 0; j < 6; ++j) add(items, std::string("fit_sigma_") + kNames[j], q.sigma[j]);
}

// Makes one pass over the lines to gather samples and counts, then prints them and appends the
// items. Orbit and sun errors need only good orbit and time flags, so they include lines whose
// attitude is unusable.
void report_errors(const PassResult& r, const Truth& truth, std::vector<ReportItem>& items) {
  Stats pos, sun, yaw, roll, pitch, centre, ends, shadow_yaw;
  long shadow = 0, shadow_usable = 0;
  long sunlit = 0, sunlit_usable = 0, usable = 0, host = 0, host_nav = 0, lines = 0;
  for (const Scene& s : r.scenes) {
    for (int l = 0; l < s.nlines; ++l) {
      TruthLine t;
      // A line without truth is left out of every count, so the shares below refer to compared
      // lines only. t is a copy already carried to the library's time of the line.
      if (!truth_at_line(r, s, l, truth, t)) continue;
      const navblk& b = s.blocks[static_cast<size_t>(l)];
      ++lines;
      // Only the lowest bit of faults marks a host-flagged line; 3 counts, 2 does not.
      if (t.faults & 1) {
        ++host;
        host_nav += b.flag_nav != 0;
      }
      if (b.flag_orb == 0 && b.flag_time == 0) {
        const double p[3] = {b.orb_pos[0], b.orb_pos[1], b.orb_pos[2]};
        pos.add(distance_m(p, t.pos));
        if (t.have_sun) sun.add(angle_deg(b.sun_unit, t.sun));
      }
      const bool ok = b.flag_nav == 0 && b.flag_att == 0;
      // Summed as a number, so the truth file must hold 0 or 1 here.
      sunlit += t.sunlit;
      shadow += t.sunlit == 0;
      if (!ok) continue;
      ++usable;
      sunlit_usable += t.sunlit;
      shadow_usable += t.sunlit == 0;
      yaw.add(b.att_ang[0] - t.yaw);
      if (t.sunlit == 0) shadow_yaw.add(b.att_ang[0] - t.yaw);
      roll.add(b.att_ang[1] - t.roll);
      pitch.add(b.att_ang[2] - t.pitch);
      double g[3];
      // A look direction that misses the earth enters as 1e9 m instead of being dropped, so
      // failures show in the statistics. One miss in 100 lines sets the maximum but leaves the
      // 95th percentile, rank 95, alone.
      centre.add(block_ground_point(b, 0.0, g) ? distance_m(g, t.centre) : 1e9);
      // The negative scan angle belongs to the truth's first point and the positive to its last.
      // Both go into ends, which thus has two samples per usable line.
      ends.add(block_ground_point(b, -truth.scan_angle, g) ? distance_m(g, t.first) : 1e9);
      ends.add(block_ground_point(b, truth.scan_angle, g) ? distance_m(g, t.last) : 1e9);
    }
  }
  const double share = sunlit > 0 ? 100.0 * static_cast<double>(sunlit_usable) / static_cast<double>(sunlit) : 0.0;
  say("navpass: errors against the truth (%ld lines, %ld usable, %ld sunlit, %.1f%% of the sunlit usable)", lines,
      usable, sunlit, share);
  add(items, "truth_lines", static_cast<double>(lines));
  add(items, "usable_lines", static_cast<double>(usable));
  add(items, "sunlit_lines", static_cast<double>(sunlit));
  add(items, "sunlit_usable_percent", share);
  say("  orbit position          RMS %9.2f m    max %9.2f m", pos.rms(), pos.max());
  add(items, "position_rms_m", pos.rms());
  add(items, "position_max_m", pos.max());
  if (!sun.v.empty()) {
    say("  sun vector              RMS %9.6f deg  max %9.6f deg", sun.rms(), sun.max());
    add(items, "sun_rms_deg", sun.rms());
    add(items, "sun_max_deg", sun.max());
  }
  // Returning here leaves out the attitude, geolocation, usable_percent and host items as well.
  if (usable == 0) {
    say("  no usable lines: no attitude or geolocation errors");
    return;
  }
  struct Axis {
    const char* name;
    const Stats* s;
  };
  for (const Axis& a : {Axis{"yaw", &yaw}, Axis{"roll", &roll}, Axis{"pitch", &pitch}}) {
    say("  %-5s                   RMS %9.5f deg  max %9.5f deg", a.name, a.s->rms(), a.s->max());
    add(items, std::string(a.name) + "_rms_deg", a.s->rms());
    add(items, std::string(a.name) + "_max_deg", a.s->max());
  }
  // At least one sample here means shadow is at least 1, so the division is defined. The line
  // count printed is of all shadow lines, while the yaw figures cover only the usable ones.
  if (!shadow_yaw.v.empty()) {
    const double share_shadow = 100.0 * static_cast<double>(shadow_usable) / static_cast<double>(shadow);
    say("  yaw in the shadow       RMS %9.5f deg  max %9.5f deg  (%ld lines, %.1f%% usable)", shadow_yaw.rms(),
        shadow_yaw.max(), shadow, share_shadow);
    add(items, "shadow_yaw_rms_deg", shadow_yaw.rms());
    add(items, "shadow_usable_percent", share_shadow);
  }
  add(items, "usable_percent", lines > 0 ? 100.0 * static_cast<double>(usable) / static_cast<double>(lines) : 0.0);
  struct Geo {
    const char* name;
    Stats* s;
  };
  for (const Geo& g : {Geo{"centre", &centre}, Geo{"ends", &ends}}) {
    // Percentiles are given beside the maximum because a few misses at 1e9 m would swamp an RMS.
    const double med = g.s->percentile(50.0), p95 = g.s->percentile(95.0), mx = g.s->max();
    say("  geolocation %-6s      median %8.1f m  95%% %8.1f m  max %8.1f m", g.name, med, p95, mx);
    add(items, std::string("geolocation_") + g.name + "_median_m", med);
    add(items, std::string("geolocation_") + g.name + "_p95_m", p95);
    add(items, std::string("geolocation_") + g.name + "_max_m", mx);
  }
  say("  host-flagged lines %ld, with flag_nav %ld", host, host_nav);
  add(items, "host_flagged_lines", static_cast<double>(host));
  add(items, "host_flagged_lines_flag_nav", static_cast<double>(host_nav));
}

}  // namespace navpass
