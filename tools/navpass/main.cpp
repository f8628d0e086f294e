// navpass: the reference host. Navigates a pass as a ground processing
// program does: reads the frames file, calls initnav once and zelnav per
// scene, writes the navigation of every scene (docs/navpass-output.md) and,
// when a truth file is present, reports the errors against it.
//
//   navpass PASS_DIR [--frames FILE] [--truth FILE | --no-truth]
//                    [--scene-lines N] [--out DIR] [--log FILE]
//
// The parameter and orbit files are found through NAVCTL, NAVQC, ORBCTL,
// ELEMENTS and NORAD; each that is not set is set to PASS_DIR, and
// SCANNAV_EOP, when not set, to PASS_DIR/eop.txt if there is one. initnav
// rewrites $ELEMENTS/elements.dat with the refined elements. The library's
// own messages go to the log file (default OUT/library.log), the summary,
// progress and errors to standard output; report.txt in OUT holds every
// figure as "name = value".
//
// Exit status: 0 done; 1 a file cannot be read or written, or the pass has
// no orbit; 2 usage.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/navsim/frames_file.h"
#include "tools/navpass/navpass.h"
#include "tools/navsim/say.h"
#include "scannav/navigator.h"
#include "scannav/scannav.h"

namespace {

using navsim::say;

struct Options {
  std::string dir, frames, truth, out, log;
  bool no_truth = false;
  int scene_lines = SCANNAV_MAX_LINES;
};

int usage() {
  std::fprintf(stderr,
               "usage: navpass PASS_DIR [--frames FILE] [--truth FILE | --no-truth] [--scene-lines N]\n"
               "                        [--out DIR] [--log FILE]\n");
  return 2;
}

int failure(const std::string& why) {
  std::fprintf(stderr, "navpass: %s\n", why.c_str());
  return 1;
}

bool parse(int argc, char** argv, Options& o) {
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--no-truth") {
      o.no_truth = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      if (!o.dir.empty()) return false;
      o.dir = a;
      continue;
    }
    if (k + 1 >= argc) return false;
    const char* v = argv[++k];
    if (a == "--frames") o.frames = v;
    else if (a == "--truth") o.truth = v;
    else if (a == "--out") o.out = v;
    else if (a == "--log") o.log = v;
    else if (a == "--scene-lines") {
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      if (end == v || *end != '\0' || n < 5 || n > SCANNAV_MAX_LINES) return false;
      o.scene_lines = static_cast<int>(n);
    } else {
      return false;
    }
  }
  if (o.dir.empty()) return false;
  if (o.frames.empty()) o.frames = o.dir + "/frames.dat";
  if (o.truth.empty() && !o.no_truth && std::filesystem::exists(o.dir + "/truth.csv")) o.truth = o.dir + "/truth.csv";
  if (o.out.empty()) o.out = o.dir + "/navpass";
  if (o.log.empty()) o.log = o.out + "/library.log";
  return true;
}

// The log of the library's messages: the sink of the navigator and of the
// C entries, one line each.
class Log {
 public:
  explicit Log(const std::string& name) : f_(std::fopen(name.c_str(), "w")) {}
  ~Log() {
    if (f_ != nullptr) std::fclose(f_);
  }
  bool ok() const { return f_ != nullptr; }
  static void sink(const char* text, void* user) {
    std::FILE* f = static_cast<Log*>(user)->f_;
    std::fputs(text, f);
    std::fputc('\n', f);
    std::fflush(f);
  }

 private:
  std::FILE* f_;
};

void set_unset(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 0); }

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) return usage();
  std::vector<nav_frame> frames;
  navpass::PassResult result;
  std::string why;
  if (!navsim::read_frames_file(opt.frames, frames, result.lines_per_frame, why)) return failure(why);
  if (frames.empty()) return failure(opt.frames + ": no frames");
  if (frames.size() > SCANNAV_MAX_FRAMES)
    return failure(opt.frames + ": " + std::to_string(frames.size()) + " frames, more than a pass may have (16000)");
  navpass::Truth truth;
  if (!opt.truth.empty() && !navpass::read_truth(opt.truth, truth, why)) return failure(why);
  std::error_code ec;
  std::filesystem::create_directories(opt.out, ec);
  if (ec) return failure("cannot create " + opt.out + ": " + ec.message());
  Log log(opt.log);
  if (!log.ok()) return failure("cannot write " + opt.log);
  const std::string abs = std::filesystem::absolute(opt.dir).string();
  for (const char* v : {"NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD"}) set_unset(v, abs);
  if (std::filesystem::exists(abs + "/eop.txt")) set_unset("SCANNAV_EOP", abs + "/eop.txt");

  // Pass initialisation.
  auto nav = std::make_unique<scannav::Navigator>();
  nav->set_message_sink(Log::sink, &log);
  scannav_set_message_sink(Log::sink, &log);  // getorbit, a C entry
  navctl ctl{};
  navqc qc{};
  auto table = std::make_unique<orbit_table>();
  int32_t status = 0;
  nav->initnav(frames.data(), static_cast<int32_t>(frames.size()), ctl, qc, *table, status);
  if (status == -1) return failure("initnav: the parameter files cannot be read (see " + opt.log + ")");
  if (table->nvec == 0) return failure("initnav: no orbit for the pass (status " + std::to_string(status) + ", see " +
                                       opt.log + ")");
  if (status != 0) say("navpass: initnav status %d (see %s); navigating with its orbit table", status, opt.log.c_str());
  say("navpass: %zu frames, orbit table of %d entries, attitude from %s", frames.size(), table->nvec,
      ctl.attsrc != 0 ? "the sensors" : "the spacecraft");
  {
    // Orbit number at the first frame, when two-line elements are at hand.
    int32_t y = nav_frame_tag_year(&frames[0]), d = nav_frame_tag_day(&frames[0]), ms = nav_frame_tag_msec(&frames[0]);
    int32_t orbit = 0, st = 0;
    char l1[69], l2[69];
    getorbit(&y, &d, &ms, &orbit, &st, l1, l2);
    if (st == 0) say("navpass: orbit number %d at the first frame", orbit);
  }

  // Scenes.
  const int per_scene = std::max(1, opt.scene_lines / result.lines_per_frame);
  const int nframes = static_cast<int>(frames.size());
  const int nscenes = (nframes + per_scene - 1) / per_scene;
  auto blocks = std::make_unique<navblk[]>(SCANNAV_MAX_LINES);
  auto tilt = std::make_unique<tiltblk>();
  for (int s = 0; s < nscenes; ++s) {
    navpass::Scene sc;
    sc.first_frame = s * per_scene + 1;
    sc.nframes = std::min(per_scene, nframes - s * per_scene);
    nav->zelnav(qc, ctl, frames.data() + (sc.first_frame - 1), sc.nframes, *table, sc.nlines, blocks.get(), *tilt,
                sc.xlon_node, sc.tnode_ms);
    sc.blocks.assign(blocks.get(), blocks.get() + std::clamp(sc.nlines, 0, SCANNAV_MAX_LINES));
    sc.tilt = *tilt;
    if (nscenes > 1) {
      long usable = 0;
      for (const navblk& b : sc.blocks) usable += b.flag_nav == 0 && b.flag_att == 0;
      say("navpass: scene %d/%d: frames %d-%d, %d lines, %ld usable", s + 1, nscenes, sc.first_frame,
          sc.first_frame + sc.nframes - 1, sc.nlines, usable);
    }
    result.scenes.push_back(std::move(sc));
  }
  result.table = table.get();
  if (!navpass::write_outputs(opt.out, result, why)) return failure(why);

  std::vector<navpass::ReportItem> items;
  navpass::summarize(result, items);
  if (!truth.lines.empty()) navpass::report_errors(result, truth, items);
  const std::string report = opt.out + "/report.txt";
  std::FILE* f = std::fopen(report.c_str(), "w");
  if (f == nullptr) return failure("cannot write " + report + ": " + std::strerror(errno));
  for (const navpass::ReportItem& it : items) std::fprintf(f, "%s = %.9g\n", it.name.c_str(), it.value);
  if (std::fclose(f) != 0) return failure("cannot write " + report);
  return 0;
}
