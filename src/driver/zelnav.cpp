// zelnav: navigation of one scene, from the raw frames to one navigation
// block per scan line.
//
// Given:    ws         zelnav_pieces: constants (gconst) and the working
//                      storage of the stages (tlm, navtlm, proctim2, the
//                      driver's per-line arrays zelnav_storage, tiltcomp)
//           qc         navqc: yr_min, yr_max (proctim2), att_lim, att_rate
//                      (sc_att)
//           ctl        navctl: attsrc (0 spacecraft attitude, else sensor
//                      attitude), prtlvl (> 0: diagnostic files), tilt_ang1,
//                      tilt_ang2 (navtlm), sen_align, tilt_axis (ellxfm)
//           frames     nav_frame(nframes), the scene's minor frames
//           nframes    int32, number of frames
//           table      orbit_table of the pass
// Returned: nlines     int32, scan lines: nframes x nper (nper 5 GAC, 1 LAC)
//           blk        navblk(nlines): words 1-3 position (km), 4-27 from the
//                      attitude stage, 28-35 flags
//           tb         tiltblk: tilt (nlines), degrees; ntlts, range_flag,
//                      tilt_range (navtlm)
//           xlon_node  float, longitude of the descending node, degrees
//           tnode_ms   int32, node time, ms from 00:00 of the reference day
//                      (1000 x tnode truncated toward zero)
// Notes:  1. Order: navtlm; the eight nav_flags of every frame into words
//            28-35 of each of its lines (" Navfail flag set in input data"
//            once per call when a line's flag_nav is 1); proctim2; the scene
//            header; orb_interp; get_node, cmpaxm; the attitude stage; words
//            1-3 and tb.tilt; the diagnostic files.
//         2. Exits. Time failure (proctim2 status non-zero): flag_nav and
//            flag_time = 1 on every line, no header. Orbit failure (first
//            or last line without orbit): flag_nav and flag_orb = 1 on every
//            line, and one message with the time spans of the scene's lines
//            and of the orbit table (report_orbit_span). Either way xlon_node, tnode_ms, words 1-27 and tb.tilt
//            keep what the caller passed. A line inside the scene without
//            orbit (possible only with line times that are not increasing or
//            not finite) gets flag_nav and flag_orb = 1 itself: its zero
//            position must not pass for a navigated line.
//         3. Refused scenes, before anything else is read or written (with a
//            message): nframes < 1 gives nlines = 0; nframes x nper above
//            the 16000 lines of the arrays gives nlines = 16000, and lines
//            1..16000 take their frames' flags plus flag_nav and flag_time
//            = 1. No block beyond line min(nframes x nper, 16000) is ever
//            written. tb keeps the caller's content.
//         4. Spacecraft attitude (attsrc = 0): the attitude arrays start as
//            zero angles flagged unusable on every line, then sc_att,
//            tiltcomp and scpar. When sc_att fails (no usable frame, or a
//            single one) or leaves lines without a value, those lines
//            therefore carry zero angles with flag_att = 1 and flag_nav = 1,
//            never the angles of an earlier scene.
//         5. Sensor attitude (attsrc != 0): attcmp, which also determines
//            the tilt (" ZELNAV: determining attitude from sensor data").
//         6. prtlvl > 0: zelnav.out (header, line times, fitted attitude),
//            navblk.out and tilt.out in the working directory, created or
//            replaced, also after a failure or a refusal. A file that cannot
//            be opened is reported (" ZELNAV: unable to open the file NAME")
//            and skipped.
//         7. Earth orientation (the sun vectors of either path): a navigator
//            that never ran initnav reads the file of its settings
//            (eop_file) at its first scene (load_earth_orientation); a scene outside the
//            prepared window moves it to the scene's date (one day before
//            to two after); the nodes of the scene get the sun.
// Called: navtlm, proctim2, orb_interp, report_orbit_span, get_node, cmpaxm, attcmp, sc_att,
//         tiltcomp, scpar, load_earth_orientation, earth_orientation_covers,
//         prepare_earth_orientation, prepare_sun_nodes, message, Line
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/array.h"
#include "companion/earth_orientation.h"
#include "src/attitude/attitude.h"
#include "src/attitude/attitude_driver.h"
#include "src/driver/driver.h"
#include "base/message.h"
#include "src/orbit/orbit.h"

namespace scannav {

namespace {

constexpr int kFlagWords = 8;
// Words 28-35 of a block, in word order.
constexpr int32_t navblk::*kFlagWord[kFlagWords] = {&navblk::flag_nav,  &navblk::flag_orb,  &navblk::flag_sun,
                                                    &navblk::flag_earth, &navblk::flag_att, &navblk::flag_time,
                                                    &navblk::flag_tilt, &navblk::flag_qual};
constexpr double kMsecPerSec = 1000.0;
constexpr int32_t kSceneDaysBefore = 1;  // window of the earth orientation around a scene
constexpr int32_t kSceneDaysAfter = 2;

// A diagnostic text file, created or replaced on open; writes to a file
// that could not be opened do nothing.
class DiagnosticFile {
 public:
  DiagnosticFile() = default;
  DiagnosticFile(const DiagnosticFile&) = delete;
  DiagnosticFile& operator=(const DiagnosticFile&) = delete;
  ~DiagnosticFile() { close(); }
  void open(const char* name) {
    close();
    f_ = std::fopen(name, "w");
    if (f_ == nullptr) Line().text(" ZELNAV: unable to open the file ").text(name).put();
  }
  void put(const Line& line) const {
    if (f_ != nullptr) line.write(f_);
  }
  bool is_open() const { return f_ != nullptr; }
  void close() {
    if (f_ != nullptr) std::fclose(f_);
    f_ = nullptr;
  }

 private:
  std::FILE* f_ = nullptr;
};

int lines_per_frame(const nav_frame& first) {
  return nav_frame_dtype(&first) == SCANNAV_DTYPE_GAC ? SCANNAV_GAC_LINES_PER_FRAME : 1;
}

// Words 28-35 of lines 1..nlines from the nav_flags of their frames, and the
// notice when the host flagged a line as failed.
void copy_frame_flags(const nav_frame* frames, int nlines, int nper, View1<navblk> b) {
  bool navfail = false;
  for (int l = 1; l <= nlines; ++l) {
    const nav_frame& f = frames[(l - 1) / nper];
    for (int m = 1; m <= kFlagWords; ++m) b(l).*kFlagWord[m - 1] = nav_frame_nav_flags(&f, m);
    navfail = navfail || b(l).flag_nav == 1;
  }
  if (navfail) message(" Navfail flag set in input data");
}

// flag_nav and the given flag word set to 1 on lines 1..nlines.
void flag_lines(View1<navblk> b, int nlines, int32_t navblk::*word) {
  for (int l = 1; l <= nlines; ++l) {
    b(l).flag_nav = 1;
    b(l).*word = 1;
  }
}

// Refuses a scene without frames or with more lines than the arrays hold
// (see note 3); true when the scene may be navigated.
bool scene_fits(const nav_frame* frames, int nframes, int& nlines, navblk* blk) {
  if (nframes < 1) {
    nlines = 0;
    Line().text(" ZELNAV: no frames in the scene, nframes =").item(nframes).put();
    return false;
  }
  const int nper = lines_per_frame(frames[0]);
  const long long lines = static_cast<long long>(nframes) * nper;
  if (lines <= kMaxLines) return true;
  Line()
      .text(" ZELNAV: scene of")
      .item(static_cast<long>(lines))
      .text(" lines exceeds the capacity of")
      .item(kMaxLines)
      .text(" lines; not processed")
      .put();
  nlines = kMaxLines;
  const View1<navblk> b(blk, kMaxLines);
  copy_frame_flags(frames, kMaxLines, nper, b);
  flag_lines(b, kMaxLines, &navblk::flag_time);
  return false;
}

// The scene header on standard output and, with the line times, in zelnav.out.
void scene_header(int gaclac, int ntim, int nlines, const zelnav_storage& sc, const DiagnosticFile& out) {
  const Line header[] = {
      Line().text(" zelnav: gaclac, ntim, nlines ="),
      Line().i(gaclac, 7).i(ntim, 7).i(nlines, 7),
      Line(),
      Line().text("  reference time (year, day, sec)="),
      Line().f(sc.timref[0], 12, 4).f(sc.timref[1], 12, 4).f(sc.timref[2], 12, 4),
      Line(),
  };
  for (const Line& line : header) {
    line.put();
    out.put(line);
  }
  if (!out.is_open()) return;
  for (int l = 1; l <= nlines; ++l) out.put(Line().text("  ").i(l, 7).f(sc.time(l), 14, 4));
}

// 1000 x tnode truncated toward zero; a time whose milliseconds do not fit
// an int32 (more than 24 days from the reference day) is held at the limit.
int32_t node_milliseconds(double tnode) {
  const double ms = std::trunc(kMsecPerSec * tnode);
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (!(ms >= lo)) return std::numeric_limits<int32_t>::min();
  if (!(ms <= hi)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(ms);
}

// Attitude from the spacecraft's own solution (sc_att, tiltcomp, scpar).
void spacecraft_attitude(const zelnav_pieces& ws, const navqc& qc, const navctl& ctl, int gaclac, int nlines,
                         int& iret, View1<navblk> b, const DiagnosticFile& out) {
  zelnav_storage& sc = ws.scene;
  message(" ZELNAV: using S/C provided attitude");
  for (int l = 1; l <= nlines; ++l) {
    for (int c = 1; c <= 3; ++c) sc.att_ang(c, l) = 0.0f;
    sc.attangfl(l) = 1;
  }
  // The status is not acted on: lines sc_att leaves without attitude keep the
  // flagged zero angles set above.
  sc_att(gaclac, ws.telemetry, qc, sc.att_ang.data(), sc.attangfl.data(), iret);
  if (out.is_open()) {
    out.put(Line());
    out.put(Line());
    out.put(Line().text(" Fitted yaw, roll, pitch follows"));
    for (int l = 1; l <= nlines; ++l) {
      out.put(Line()
                  .i(sc.attangfl(l), 7)
                  .f(sc.att_ang(1, l), 12, 7)
                  .f(sc.att_ang(2, l), 12, 7)
                  .f(sc.att_ang(3, l), 12, 7));
    }
  }
  tiltcomp(nlines, ws.telemetry, sc.timref, sc.time.data(), gaclac, qc, sc.tiltpr.data(), sc.tiltfl.data(),
           ws.tilt_fit, ws.smoothing);
  scpar(nlines, sc.attxfm.data(), sc.att_ang.data(), sc.attangfl.data(), sc.timref, sc.time.data(), sc.pos.data(),
        sc.tiltpr.data(), sc.tiltfl.data(), ctl, ws.constants, ws.earth, b.data());
}

// Attitude from the earth and sun sensors: attcmp preprocesses the sensors,
// determines the tilt, runs the filter forwards and backwards and fills
// words 4-27 and the sensor and tilt flags of every line.
void sensor_attitude(const zelnav_pieces& ws, const navqc& qc, const navctl& ctl, int gaclac, int nlines,
                     View1<navblk> b) {
  zelnav_storage& sc = ws.scene;
  message(" ZELNAV: determining attitude from sensor data");
  attcmp(nlines, gaclac, ws.telemetry, sc.pos.data(), sc.vel.data(), sc.timref, sc.time.data(), ctl, qc,
         sc.attxfm.data(), b.data(), sc.tiltpr.data(), sc.tiltfl.data(), ws.attitude);
}

// The earth orientation of the scene (note 7).
void scene_earth_orientation(const zelnav_pieces& ws, int nlines) {
  const zelnav_storage& sc = ws.scene;
  if (!ws.earth.loaded) load_earth_orientation(ws.settings.eop_file, ws.eop, ws.earth);
  const int32_t year = static_cast<int32_t>(sc.timref[0]);  // truncation
  const int32_t day = static_cast<int32_t>(sc.timref[1]);
  const double first = sc.timref[2] + sc.time(1), last = sc.timref[2] + sc.time(nlines);
  if (!earth_orientation_covers(ws.earth, year, day, first, last))
    prepare_earth_orientation(ws.earth, year, day, kSceneDaysBefore, kSceneDaysAfter);
  prepare_sun_nodes(ws.earth, year, day, first, last);
}

// True when the host's hook lets the scene go on past stage (fraction done);
// else nlines = 0 and one message.
bool go_on(const zelnav_pieces& ws, double fraction, const char* stage, int& nlines) {
  if (ws.progress.go_on(fraction, stage)) return true;
  Line().text(" ZELNAV: stopped by the host before the ").text(stage).text(" stage; no lines").put();
  nlines = 0;
  return false;
}

// Steps 2-11 of a scene; returns early on the refusal, time and orbit exits
// and when the host's progress hook stops it.
void navigate(const zelnav_pieces& ws, const navqc& qc, const navctl& ctl, const nav_frame* frames, int nframes,
              const orbit_table& table, int& nlines, navblk* blk, tiltblk& tb, float& xlon_node, int32_t& tnode_ms,
              const DiagnosticFile& out) {
  if (!scene_fits(frames, nframes, nlines, blk)) return;
  zelnav_storage& sc = ws.scene;
  int gaclac = 0;
  navtlm(frames, nframes, ctl, ws.constants, ws.tilt_state, gaclac, ws.telemetry, tb);
  const int nper = gaclac == 1 ? SCANNAV_GAC_LINES_PER_FRAME : 1;
  const View1<navblk> b(blk, nframes * nper);
  copy_frame_flags(frames, nframes * nper, nper, b);
  const int ntim = ws.telemetry.ntlm;

  int iret = 0;
  if (!go_on(ws, 0.1, "time", nlines)) return;
  proctim2(frames, nframes, qc, ws.proctim, sc.time.data(), sc.timref, nlines, iret);
  if (iret != 0) {
    flag_lines(b, nlines, &navblk::flag_time);
    return;
  }
  scene_header(gaclac, ntim, nlines, sc, out);
  if (!go_on(ws, 0.2, "orbit", nlines)) return;

  orb_interp(table, nlines, sc.timref, sc.time.data(), sc.pos.data(), sc.vel.data(), sc.orbfl.data());
  if (sc.orbfl(1) != 0 || sc.orbfl(nlines) != 0) {
    report_orbit_span(sc.timref, sc.time(1), sc.time(nlines), table);
    flag_lines(b, nlines, &navblk::flag_orb);
    return;
  }
  for (int l = 2; l < nlines; ++l) {
    if (sc.orbfl(l) == 0) continue;
    b(l).flag_nav = 1;
    b(l).flag_orb = 1;
  }

  double tnode = 0.0;
  get_node(ws.constants, nlines, sc.timref, sc.time.data(), sc.pos.data(), sc.vel.data(), xlon_node, tnode);
  tnode_ms = node_milliseconds(tnode);
  cmpaxm(ws.constants, nlines, sc.pos.data(), sc.vel.data(), sc.attxfm.data());

  scene_earth_orientation(ws, nlines);
  if (!go_on(ws, 0.3, "attitude", nlines)) return;
  if (ctl.attsrc != 0) {
    sensor_attitude(ws, qc, ctl, gaclac, nlines, b);
  } else {
    spacecraft_attitude(ws, qc, ctl, gaclac, nlines, iret, b, out);
  }
  for (int l = 1; l <= nlines; ++l) {
    tb.tilt[l - 1] = sc.tiltpr(l);
    for (int c = 1; c <= 3; ++c) b(l).orb_pos[c - 1] = sc.pos(c, l);
  }
}

void write_navblk_out(int nlines, const navblk* blk) {
  DiagnosticFile f;
  f.open("navblk.out");
  if (!f.is_open()) return;
  const View1<const navblk> b(blk, nlines);
  for (int l = 1; l <= nlines; ++l) {
    const navblk& bl = b(l);
    f.put(Line()
              .text("  ")
              .f(bl.orb_pos[0], 13, 4)
              .f(bl.orb_pos[1], 13, 4)
              .f(bl.orb_pos[2], 13, 4)
              .f(bl.att_ang[0], 13, 7)
              .f(bl.att_ang[1], 13, 7)
              .f(bl.att_ang[2], 13, 7));
  }
}

void write_tilt_out(int nlines, const tiltblk& tb) {
  DiagnosticFile f;
  f.open("tilt.out");
  for (int l = 1; l <= nlines; ++l) f.put(Line().item(l).item(tb.tilt[l - 1]));
}

}  // namespace

void zelnav(const zelnav_pieces& ws, const navqc& qc, const navctl& ctl, const nav_frame* frames, int nframes,
            const orbit_table& table, int& nlines, navblk* blk, tiltblk& tb, float& xlon_node, int32_t& tnode_ms) {
  const bool diagnostics = ctl.prtlvl > 0;
  DiagnosticFile out;
  if (diagnostics) out.open("zelnav.out");
  navigate(ws, qc, ctl, frames, nframes, table, nlines, blk, tb, xlon_node, tnode_ms, out);
  out.close();
  if (!diagnostics) return;
  write_navblk_out(nlines, blk);
  write_tilt_out(nlines, tb);
}

}  // namespace scannav
