// Fuzz target: the frames of a scene through the scene stages, in the order
// of the scene driver: navtlm, proctim2, orb_interp, get_node and cmpaxm,
// tiltcomp. A stage is reached only when the earlier ones succeeded, as in
// the driver (time failure, or no orbit at the first or last line, ends the
// scene).
//
// Input: a 20-byte header, then whole 1208-byte frames (a partial last frame
// is ignored).
//   uint8  options: bit 0 the orbit table's date is the first frame's tag
//          date (so that the tags fall inside the table), else 2005 day 100;
//          bit 1 the table holds only the next byte's count of entries;
//          bit 2 the scene is the input's frames repeated in turn up to the
//          count below, else the input's frames once (large scenes are slow
//          to fuzz, so they are an option rather than the rule)
//   uint8  that count of entries
//   uint16 the count of frames for bit 2, at most 16001 (one over the
//          capacity; larger counts are taken as 16001)
//   int32  navqc yr_min, int32 yr_max
//   float  navctl tilt_ang1, float tilt_ang2, degrees
// The orbit table is the circular orbit of frame_input.h.
// Properties: every output a stage promises is checked (flags within their
// values, tilt ranges covering the scene, finite times; finite vectors where
// a line is not flagged, zero vectors where it is; node and tilt in range),
// and a scene's outputs and messages do not depend on the scene before it
// (the working storage is reused from scene to scene): the stages run twice
// and must give the same digest.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fuzz/frame_input.h"
#include "fuzz/fuzz_support.h"
#include "base/message.h"
#include "src/orbit/orbit.h"
#include "src/tilt/tilt.h"
#include "src/workspace.h"

namespace {

using scannav::fuzz::require;

constexpr int kHeaderBytes = 20;
constexpr int kMaxLines = SCANNAV_MAX_LINES;

// The driver's per-line storage and the host's records.
struct Scene {
  scannav::Workspace ws;
  orbit_table table{};
  tiltblk tb{};
  double time[kMaxLines];
  float pos[3 * kMaxLines], vel[3 * kMaxLines], attxfm[9 * kMaxLines], tiltpr[kMaxLines];
  int32_t orbfl[kMaxLines], tiltfl[kMaxLines];
  scannav::fuzz::FrameBuffer frames;
  Scene() { scannav::fuzz::fill_circular_orbit(table); }
};

Scene& scene() {
  static Scene* s = new Scene;  // kept for the whole process, as the driver's storage is
  return *s;
}

bool finite_all(const float* v, int n) {
  return std::all_of(v, v + n, [](float x) { return std::isfinite(x); });
}

void check_tilt_ranges(const tiltblk& tb, int nlines) {
  if (nlines == 0) {
    require(tb.ntlts == 0, "no tilt range for an empty scene");
    return;
  }
  require(tb.ntlts >= 1 && tb.ntlts <= SCANNAV_MAX_TILT_RANGES, "1 to 20 tilt ranges");
  int next = 1;
  for (int r = 0; r < tb.ntlts; ++r) {
    require(tb.tilt_range[r][0] == next && tb.tilt_range[r][1] >= next, "tilt ranges follow each other");
    require(tb.range_flag[r] >= -1 && tb.range_flag[r] <= 3, "tilt range state -1..3");
    next = tb.tilt_range[r][1] + 1;
  }
  require(next == nlines + 1, "tilt ranges cover the scene");
}

void check_orbit(const Scene& s, int nlines) {
  for (int l = 0; l < nlines; ++l) {
    require(s.orbfl[l] == 0 || s.orbfl[l] == 1, "orbit flag 0 or 1");
    const float* p = s.pos + 3 * l;
    const float* v = s.vel + 3 * l;
    if (s.orbfl[l] == 0) {
      require(finite_all(p, 3) && finite_all(v, 3), "interpolated vectors are finite");
    } else {
      require(p[0] == 0 && p[1] == 0 && p[2] == 0 && v[0] == 0 && v[1] == 0 && v[2] == 0,
              "a line without orbit has zero vectors");
    }
  }
}

// FNV-1a digest of what a scene produced, to compare two runs.
class Digest {
 public:
  void add(const void* p, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) h_ = (h_ ^ static_cast<const uint8_t*>(p)[k]) * 1099511628211u;
  }
  template <class T>
  void add(const T& v) {
    add(&v, sizeof v);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037u;
};

struct SceneInput {
  const nav_frame* frames;
  int nframes;
  navctl ctl;
  navqc qc;
};

// The stages in the driver's order, checking what each promises; returns
// the digest of every output of the stages reached and of their messages.
uint64_t run_scene(Scene& s, const SceneInput& in) {
  Digest digest;
  scannav::MessageCapture capture;
  const auto done = [&] {
    digest.add(capture.text().data(), capture.text().size());
    return digest.value();
  };
  int gaclac = -1;
  scannav::navtlm(in.frames, in.nframes, in.ctl, s.ws.constants, s.ws.tilt_state, gaclac, s.ws.telemetry, s.tb);
  require(gaclac == 0 || gaclac == 1, "gaclac is 0 or 1");
  const int nper = gaclac == 1 ? SCANNAV_GAC_LINES_PER_FRAME : 1;
  const bool over = in.nframes * nper > kMaxLines;
  check_tilt_ranges(s.tb, over ? kMaxLines / nper * nper : in.nframes * nper);
  digest.add(s.tb.ntlts);
  digest.add(s.tb.range_flag);
  digest.add(s.tb.tilt_range);

  double timref[3] = {0.0, 0.0, 0.0};
  int nlines = -1;
  int iret = 1;
  scannav::proctim2(in.frames, in.nframes, in.qc, s.ws.proctim, s.time, timref, nlines, iret);
  require(iret == 0 || iret == -1, "proctim2 status 0 or -1");
  require(nlines == (over ? kMaxLines : in.nframes * nper), "nlines is the scene's lines, at most the capacity");
  if (iret != 0) return done();
  require(std::all_of(s.time, s.time + nlines, [](double t) { return std::isfinite(t); }) &&
              std::isfinite(timref[0]) && std::isfinite(timref[1]) && std::isfinite(timref[2]),
          "line times and reference time are finite");
  digest.add(timref);
  digest.add(s.time, sizeof s.time[0] * nlines);

  scannav::orb_interp(s.table, nlines, timref, s.time, s.pos, s.vel, s.orbfl);
  check_orbit(s, nlines);
  digest.add(s.pos, sizeof s.pos[0] * 3 * nlines);
  digest.add(s.vel, sizeof s.vel[0] * 3 * nlines);
  digest.add(s.orbfl, sizeof s.orbfl[0] * nlines);
  if (s.orbfl[0] != 0 || s.orbfl[nlines - 1] != 0) return done();

  float xlon_node = NAN;
  double tnode = NAN;
  scannav::get_node(s.ws.constants, nlines, timref, s.time, s.pos, s.vel, xlon_node, tnode);
  require(xlon_node > -180.0f && xlon_node <= 180.0f && std::isfinite(tnode), "node longitude and time");
  scannav::cmpaxm(s.ws.constants, nlines, s.pos, s.vel, s.attxfm);
  require(finite_all(s.attxfm, 9 * nlines), "orbital frames are finite");
  digest.add(xlon_node);
  digest.add(tnode);
  digest.add(s.attxfm, sizeof s.attxfm[0] * 9 * nlines);

  scannav::tiltcomp(nlines, s.ws.telemetry, timref, s.time, gaclac, in.qc, s.tiltpr, s.tiltfl, s.ws.tilt_fit,
                    s.ws.smoothing);
  for (int l = 0; l < nlines; ++l) {
    require(s.tiltfl[l] >= 0 && s.tiltfl[l] <= 2, "tilt flag 0, 1 or 2");
    require(s.tiltpr[l] >= -20.0f && s.tiltpr[l] <= 20.0f, "tilt angle within -20..20 degrees");
  }
  digest.add(s.tiltpr, sizeof s.tiltpr[0] * nlines);
  digest.add(s.tiltfl, sizeof s.tiltfl[0] * nlines);
  return done();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < static_cast<std::size_t>(kHeaderBytes)) return 0;
  scannav::fuzz::InputReader in(data, size);
  const uint8_t options = in.u8();
  const uint8_t short_table = in.u8();
  const int count = in.u16();
  SceneInput scene_in{};
  scene_in.qc.yr_min = in.i32();
  scene_in.qc.yr_max = in.i32();
  scene_in.ctl.tilt_ang1 = in.f32();
  scene_in.ctl.tilt_ang2 = in.f32();

  Scene& s = scene();
  int nframes = 0;
  const nav_frame* const frames = s.frames.place(in.rest(), in.rest_size(), (options & 4) != 0 ? count : -1, nframes);
  scene_in.frames = frames;
  scene_in.nframes = nframes;

  const bool tag_date = (options & 1) != 0 && nframes > 0;
  s.table.nvec = (options & 2) != 0 ? short_table : scannav::fuzz::kOrbitEntries;
  s.table.orbyear = tag_date ? nav_frame_tag_year(&frames[0]) : scannav::fuzz::kOrbitYear;
  s.table.orbday = tag_date ? nav_frame_tag_day(&frames[0]) : scannav::fuzz::kOrbitDay;

  // A scene does not depend on the one before it: run after the previous
  // input's scene and again after itself, it gives the same outputs.
  const uint64_t first = run_scene(s, scene_in);
  require(run_scene(s, scene_in) == first, "a scene's outputs do not depend on the scene before it");
  return 0;
}
