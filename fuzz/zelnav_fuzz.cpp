// Fuzz target: the frames of a scene through the scene driver zelnav, by
// way of scannav::Navigator, on the sensor-attitude and the
// spacecraft-attitude path, with the parameters of data/navctl.dat and
// data/navqc.dat, the calibration table of data/hs_cal.dat and a fixed
// valid orbit table.
//
// Input: an 8-byte header, then whole 1208-byte frames (a partial last
// frame is ignored).
//   uint8  options: bit 0 sensor attitude (attsrc 1), else the
//          spacecraft's; bit 1 the orbit table's date is the first frame's
//          tag date (so that the tags can fall inside it), else 2021 day
//          100; bit 2 the scene is the input's frames repeated in turn up
//          to the count of frames below; bit 3 the host's flag words of
//          every frame are cleared, so that every flag word of a block is
//          the library's; bit 4 the attitude smoother as the sensor path's
//          estimator, else the described filter
//   uint8  not used
//   uint16 the count of frames for bit 2: below 60000 the count modulo
//          1200, else one of the edges of the capacity, 16000 and 16001
//          (LAC), 3200 and 3201 frames (GAC), by the count modulo 4 (large
//          scenes are slow to fuzz, so only their edges are kept)
//   int32  not used
// The orbit table is a circular orbit (radius 7083 km, inclination 98.2
// deg) in the earth-fixed frame at one-minute steps over two days from
// 00:00 of its date.
// Properties: nlines is min(nframes x lines per frame, 16000) (0 without
// frames); no block past nlines is written; with the host's flags cleared
// every flag word is 0 or 1 (flag_tilt 0, 1 or 2); a line whose flag_nav
// is 0 holds finite values in words 1-27; tilt angles of lines that are
// not flagged are finite; the node longitude, when set, is finite; the
// smoother's 1-sigma of a line without flag_nav, flag_att, flag_orb is within
// (0, 0.02] degrees, and NaN on every line under the described filter or
// on the spacecraft path.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fuzz/frame_input.h"
#include "fuzz/fuzz_support.h"
#include "base/message.h"
#include "fuzz/pass_files.h"
#include "scannav/navigator.h"

namespace {

using scannav::fuzz::require;

constexpr std::size_t kHeaderBytes = 8;
constexpr int kMaxLines = SCANNAV_MAX_LINES;
constexpr int kMaxFramesPassed = SCANNAV_MAX_FRAMES + 1;
constexpr int kSpareBlocks = 8;  // blocks past the host's array checked untouched
constexpr float kSentinel = -777.0f;

// The synthetic orbit.
constexpr double kRadius = 7083.137;         // km
constexpr double kInclination = 98.2;        // degrees
constexpr int32_t kTableYear = 2021, kTableDay = 100;

void fill_orbit(orbit_table& t) { scannav::fuzz::fill_circular_orbit(t, kRadius, kInclination, kTableYear, kTableDay); }

// The host's storage, kept for the process. The frames of a scene of n
// frames are the last n entries of the frame array, and the blocks past the
// 16000 of the host's array are spares, so that reads and writes past
// either end are seen.
struct Host {
  scannav::Navigator nav;
  orbit_table table{};
  nav_frame frame_buffer[kMaxFramesPassed];
  navblk blk[kMaxLines + kSpareBlocks];
  tiltblk tb{};
  float sigma[3 * kMaxLines];
  const std::string hs_cal = scannav::fuzz::data_file("hs_cal.dat");
  Host() { fill_orbit(table); }
  nav_frame* frames(int n) { return frame_buffer + (kMaxFramesPassed - n); }
};

Host& host() {
  static Host* h = new Host;
  return *h;
}

void fill_block(navblk& b) {
  for (float* words : {b.orb_pos, b.nadir, b.sun_unit, b.att_ang}) std::fill(words, words + 3, kSentinel);
  std::fill(std::begin(b.sensor_mat), std::end(b.sensor_mat), kSentinel);
  std::fill(std::begin(b.ell_coef), std::end(b.ell_coef), kSentinel);
  b.flag_nav = b.flag_orb = b.flag_sun = b.flag_earth = -7;
  b.flag_att = b.flag_time = b.flag_tilt = b.flag_qual = -7;
}

bool untouched(const navblk& b) {
  navblk want;
  fill_block(want);
  return std::memcmp(&b, &want, sizeof b) == 0;
}

bool finite_words(const navblk& b) {
  const float* w = reinterpret_cast<const float*>(&b);
  return std::all_of(w, w + 27, [](float x) { return std::isfinite(x); });
}

// The words and flags of a line on standard error, for the report of a fault.
void describe(const navblk& b, int line, int attsrc) {
  const float* w = reinterpret_cast<const float*>(&b);
  std::fprintf(stderr, "line %d (attsrc %d):", line, attsrc);
  for (int k = 0; k < 27; ++k) std::fprintf(stderr, " %g", w[k]);
  std::fprintf(stderr, "\nflags %d %d %d %d %d %d %d %d\n", b.flag_nav, b.flag_orb, b.flag_sun, b.flag_earth,
               b.flag_att, b.flag_time, b.flag_tilt, b.flag_qual);
}

int repeat_count(int raw) {
  constexpr int kEdges[4] = {kMaxLines, kMaxLines + 1, kMaxLines / SCANNAV_GAC_LINES_PER_FRAME,
                             kMaxLines / SCANNAV_GAC_LINES_PER_FRAME + 1};
  return raw < 60000 ? raw % 1200 : kEdges[raw % 4];
}

bool zero_one(int32_t v) { return v == 0 || v == 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  Host& h = host();
  scannav::fuzz::InputReader in(data, size);
  const uint8_t options = in.u8();
  in.u8();
  const int count = repeat_count(in.u16());
  in.i32();
  const int given = static_cast<int>(in.rest_size() / NAV_FRAME_BYTES);
  const int nframes = given == 0 ? 0 : (options & 4) != 0 ? std::min(count, kMaxFramesPassed) : given;
  nav_frame* const frames = h.frames(nframes);
  for (int i = 0; i < nframes; ++i) {
    std::memcpy(frames[i].raw, in.rest() + static_cast<std::size_t>(i % given) * NAV_FRAME_BYTES, NAV_FRAME_BYTES);
    if ((options & 8) != 0) std::memset(frames[i].raw + NAV_FRAME_NAV_FLAGS(1), 0, 8 * 4);
  }
  h.table.orbyear = (options & 2) != 0 && nframes > 0 ? nav_frame_tag_year(&frames[0]) : kTableYear;
  h.table.orbday = (options & 2) != 0 && nframes > 0 ? nav_frame_tag_day(&frames[0]) : kTableDay;

  navctl ctl = scannav::fuzz::pass_parameters().ctl;
  const navqc qc = scannav::fuzz::pass_parameters().qc;
  ctl.attsrc = (options & 1) != 0 ? 1 : 0;

  const int nper = nframes > 0 && nav_frame_dtype(&frames[0]) == SCANNAV_DTYPE_GAC ? SCANNAV_GAC_LINES_PER_FRAME : 1;
  const int want_lines = static_cast<int>(std::min<long long>(static_cast<long long>(nframes) * nper, kMaxLines));
  for (int l = 0; l < std::min(want_lines + kSpareBlocks, kMaxLines + kSpareBlocks); ++l) fill_block(h.blk[l]);
  std::fill(std::begin(h.tb.tilt), std::end(h.tb.tilt), kSentinel);

  const scannav::fuzz::DataFile cal("hs_cal.dat", h.hs_cal);
  scannav::MessageCapture capture;
  int32_t nlines = -1, tnode_ms = -7;
  float xlon_node = kSentinel;
  const bool smoother = (options & 16) != 0;
  h.nav.set_attitude_estimator(smoother ? SCANNAV_ATTITUDE_SMOOTHER : SCANNAV_ATTITUDE_DESCRIBED);
  h.nav.zelnav(qc, ctl, frames, nframes, h.table, nlines, h.blk, h.tb, xlon_node, tnode_ms);
  h.nav.attitude_sigma(h.sigma, nlines);

  require(nlines == want_lines, "nlines is the scene's lines, at most the capacity");
  for (int l = nlines; l < nlines + kSpareBlocks; ++l) require(untouched(h.blk[l]), "no block past nlines is written");
  for (int l = 0; l < nlines; ++l) {
    const navblk& b = h.blk[l];
    if ((options & 8) != 0) {
      require(zero_one(b.flag_nav) && zero_one(b.flag_orb) && zero_one(b.flag_sun) && zero_one(b.flag_earth) &&
                  zero_one(b.flag_att) && zero_one(b.flag_time) && zero_one(b.flag_qual),
              "the library's flag words are 0 or 1");
      require(b.flag_tilt >= 0 && b.flag_tilt <= 2, "flag_tilt is 0, 1 or 2");
    }
    if (b.flag_nav == 0) {
      if (!finite_words(b)) describe(b, l + 1, ctl.attsrc);
      require(finite_words(b), "a line not flagged holds finite words 1-27");
      require(std::isfinite(h.tb.tilt[l]), "a line not flagged has a finite tilt");
    }
    for (int k = 0; k < 3; ++k) {
      const float sg = h.sigma[3 * l + k];
      if (smoother && ctl.attsrc != 0 && b.flag_nav == 0 && b.flag_att == 0 && b.flag_orb == 0)
        require(sg > 0.0f && sg <= 0.02f, "the smoother's 1-sigma of a line it trusts is within (0, 0.02] deg");
      if (!smoother || ctl.attsrc == 0) require(std::isnan(sg), "no 1-sigma without the smoother");
    }
  }
  require(std::isfinite(xlon_node), "the node longitude is finite");
  return 0;
}
