// navpass: the reference host. Navigates a pass as a ground processing
// program does: reads the frames file, calls initnav once and zelnav per
// scene, writes the navigation of every scene (docs/navpass-output.md) and,
// when a truth file is present, reports the errors against it.
//
//   navpass PASS_DIR [--frames FILE] [--truth FILE | --no-truth]
//                    [--scene-lines N] [--out DIR] [--log FILE]
//                    [--netcdf | --no-netcdf] [--platform NAME] [--sensor NAME]
//                    [--object-id ID] [--quiet] [--no-sync]
//                    [--pixels N | --scan-angles FILE] [--surface ellipsoid|geoid]
//
// The parameter and orbit files are found through NAVCTL, NAVQC, ORBCTL,
// ELEMENTS and NORAD; each that is not set is set to PASS_DIR, and
// SCANNAV_EOP, when not set, to PASS_DIR/eop.txt if there is one. initnav
// rewrites $ELEMENTS/elements.dat with the refined elements. The library's
// own messages go to the log file (default OUT/library.log), the summary,
// and errors to standard output, progress to standard error (--quiet: none);
// report.txt in OUT holds every figure as "name = value". With --pixels or
// --scan-angles every pixel is geolocated into OUT/pixels.dat, and its errors
// against the truth reported; --surface geoid puts the pixels on the geoid
// instead of the ellipsoid. The standard outputs (a CF netCDF file when
// built with netCDF, the orbit and attitude messages) are named
// {platform}-{sensor}-{start}-{end}. Every output file is written under a
// temporary name, synced and renamed; --no-sync leaves out the syncs (for a
// caller that makes the whole output directory durable itself).
//
// Exit status: 0 done; 1 a file cannot be read or written, or the pass has
// no orbit; 2 usage.
#include <sys/stat.h>

#include <csignal>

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
#include "tools/navpass/atomic_file.h"
#include "tools/navpass/ccsds_messages.h"
#include "tools/navpass/navpass.h"
#include "tools/navpass/image_assessment.h"
#include "tools/navpass/pass_times.h"
#include "tools/navpass/progress.h"
#ifdef NAVPASS_HAVE_NETCDF
#include "tools/navpass/netcdf_writer.h"
#endif
#include "tools/navsim/say.h"
#include "scannav/navigator.h"
#include "scannav/geolocate.h"
#include "scannav/scannav.h"

namespace {

using navsim::say;

#ifdef NAVPASS_HAVE_NETCDF
constexpr bool kHaveNetcdf = true;
#else
constexpr bool kHaveNetcdf = false;
#endif

// A platform or sensor name: part of the output file names, which split
// their fields at '-': letters, digits and '_'.
bool valid_name(const std::string& v) {
  return !v.empty() && v.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                           std::string::npos;
}

struct Options {
  std::string dir, frames, truth, out, log;
  bool no_truth = false;
  int scene_lines = SCANNAV_MAX_LINES;
  bool netcdf = kHaveNetcdf, quiet = false, sync = true;
  std::string platform = "spacecraft", sensor = "radiometer", object_id;
  int pixels = 0;          // --pixels N
  std::string scan_file;   // --scan-angles FILE
  bool geoid = false;      // --surface geoid
  std::string image;       // --image FILE
  std::string gshhg;       // --gshhg FILE
};

int usage() {
  std::fprintf(stderr,
               "usage: navpass PASS_DIR [--frames FILE] [--truth FILE | --no-truth] [--scene-lines N]\n"
               "                        [--out DIR] [--log FILE] [--pixels N | --scan-angles FILE]\n"
               "                        [--surface ellipsoid|geoid] [--netcdf | --no-netcdf] [--platform NAME]\n"
               "                        [--sensor NAME] [--object-id ID] [--quiet] [--no-sync]\n"
               "                        [--image FILE [--gshhg FILE]]\n%s",
               kHaveNetcdf ? "" : "navpass: built without netCDF (libnetcdf-dev not found): no --netcdf\n");
  return 2;
}

int failure(const std::string& why) {
  std::fprintf(stderr, "navpass: %s\n", why.c_str());
  return 1;
}

bool parse(int argc, char** argv, Options& o) {
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--no-truth" || a == "--netcdf" || a == "--no-netcdf" || a == "--quiet" || a == "--no-sync") {
      if (a == "--netcdf" && !kHaveNetcdf) return false;
      o.no_truth = o.no_truth || a == "--no-truth";
      o.netcdf = a == "--netcdf" || (o.netcdf && a != "--no-netcdf");
      o.quiet = o.quiet || a == "--quiet";
      o.sync = o.sync && a != "--no-sync";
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
    else if (a == "--platform" && valid_name(v)) o.platform = v;
    else if (a == "--sensor" && valid_name(v)) o.sensor = v;
    else if (a == "--object-id") o.object_id = v;
    else if (a == "--scan-angles") o.scan_file = v;
    else if (a == "--image") o.image = v;
    else if (a == "--gshhg") o.gshhg = v;
    else if (a == "--surface") {
      const std::string surface = v;
      if (surface != "ellipsoid" && surface != "geoid") return false;
      o.geoid = surface == "geoid";
    }
    else if (a == "--pixels") {
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      if (end == v || *end != '\0' || n < 1 || n > SCANNAV_MAX_PIXELS) return false;
      o.pixels = static_cast<int>(n);
    }
    else if (a == "--scene-lines") {
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      if (end == v || *end != '\0' || n < 5 || n > SCANNAV_MAX_LINES) return false;
      o.scene_lines = static_cast<int>(n);
    } else {
      return false;
    }
  }
  if (o.dir.empty() || (o.pixels > 0 && !o.scan_file.empty())) return false;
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
    Log* log = static_cast<Log*>(user);
    std::fputs(text, log->f_);
    std::fputc('\n', log->f_);
    std::fflush(log->f_);
    if (log->record_ != nullptr) *log->record_ += std::string(text) + "\n";
  }
  // Keeps a copy of the lines in *record while it is not null.
  void record(std::string* record) { record_ = record; }

 private:
  std::FILE* f_;
  std::string* record_ = nullptr;
};

void set_unset(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 0); }

// The pass's description in the standard outputs (orbit_number is set by
// the caller).
navpass::PassInfo pass_info(const Options& opt, const std::vector<nav_frame>& frames, const orbit_table& table,
                            int32_t status, const std::string& initnav_messages) {
  navpass::PassInfo info;
  info.platform = opt.platform;
  info.sensor = opt.sensor;
  info.library_version = NAVPASS_LIBRARY_VERSION;
  const auto dir = [](const char* v) { return std::string(std::getenv(v) != nullptr ? std::getenv(v) : "."); };
  info.parameter_files = {{"navctl.dat", dir("NAVCTL") + "/navctl.dat"},
                          {"hs_cal.dat", dir("NAVCTL") + "/hs_cal.dat"},
                          {"navqc.dat", dir("NAVQC") + "/navqc.dat"},
                          {"orbctl.nml", dir("ORBCTL") + "/orbctl.nml"},
                          {"elements.dat", dir("ELEMENTS") + "/elements.dat"},
                          {"two-line elements", dir("NORAD")}};
  info.fit = navpass::orbit_fit_outcome(frames, table, status, initnav_messages);
  return info;
}

// The netCDF file (when asked for) and the orbit and attitude messages.
// The pixels of the netCDF file are those of --pixels or --scan-angles
// (scan, when not null), else kNetcdfDefaultPixels over the default range.
bool write_standard_outputs(const Options& opt, const std::vector<nav_frame>& frames,
                            const navpass::PassResult& result, const navqc& qc, const std::vector<double>* scan,
                            navpass::PassInfo& info, std::string& why) {
  navpass::PassTimes times;
  if (!navpass::pass_times(frames, result.lines_per_frame, qc, times)) {
    why = "no frame has a plausible time tag: no netCDF or CCSDS output";
    return false;
  }
  info.start_us = times.start_us;
  info.line_us = std::move(times.line_us);
  const std::string stem = opt.out + "/" + navpass::output_stem(info);
#ifdef NAVPASS_HAVE_NETCDF
  if (opt.netcdf) {
    std::vector<double> angles;
    if (scan == nullptr && !navpass::pixel_scan_angles(navpass::kNetcdfDefaultPixels, "", angles, why)) return false;
    navpass::PixelGrid grid;
    if (!navpass::pixel_grid(result, scan != nullptr ? *scan : angles, opt.geoid, grid, why)) return false;
    std::string name;
    if (!navpass::write_netcdf(opt.out, result, info, &grid, name, why)) return false;
    say("navpass: wrote %s", name.c_str());
  }
#else
  (void)scan;
#endif
  navpass::CcsdsObject object{info.platform, opt.object_id};
  if (object.id.empty()) object.id = std::getenv("SCANNAV_NORAD_ID") != nullptr ? std::getenv("SCANNAV_NORAD_ID") : "UNKNOWN";
  if (!navpass::write_oem(stem + ".oem", *result.table, object, why)) return false;
  if (!navpass::write_aem(stem + ".aem", result, info, object, why)) return false;
  say("navpass: wrote %s.oem and %s.aem", stem.c_str(), stem.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) return usage();
  // A file-size limit makes writes fail (EFBIG) instead of killing the
  // program, so that its message is printed and no partial file is left.
  std::signal(SIGXFSZ, SIG_IGN);
  navpass::set_sync_files(opt.sync);
  navpass::Progress progress = navpass::Progress::for_stderr(opt.quiet);
  std::vector<nav_frame> frames;
  navpass::PassResult result;
  std::string why;
  if (!navsim::read_frames_file(opt.frames, frames, result.lines_per_frame, why)) return failure(why);
  if (frames.empty()) return failure(opt.frames + ": no frames");
  if (frames.size() > SCANNAV_MAX_FRAMES)
    return failure(opt.frames + ": " + std::to_string(frames.size()) + " frames, more than a pass may have (16000)");
  navpass::Truth truth;
  if (!opt.truth.empty() && !navpass::read_truth(opt.truth, truth, why)) return failure(why);
  std::vector<double> scan;
  navpass::ImageChannel image;
  if (!opt.image.empty() && !navpass::read_image(opt.image, image, why)) return failure(why);
  const bool pixels = opt.pixels > 0 || !opt.scan_file.empty();
  if (pixels && !navpass::pixel_scan_angles(opt.pixels, opt.scan_file, scan, why)) return failure(why);
  // The image's scan angles: those of --pixels or --scan-angles, else the
  // default range over its width.
  std::vector<double> image_scan = scan;
  if (!opt.image.empty() && !pixels && !navpass::pixel_scan_angles(image.pixels, "", image_scan, why))
    return failure(why);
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
  navctl ctl{};
  navqc qc{};
  auto table = std::make_unique<orbit_table>();
  int32_t status = 0;
  std::string initnav_messages;
  progress.stage("initnav");
  log.record(&initnav_messages);
  nav->initnav(frames.data(), static_cast<int32_t>(frames.size()), ctl, qc, *table, status);
  log.record(nullptr);
  progress.finish();
  if (status == -1) return failure("initnav: the parameter files cannot be read (see " + opt.log + ")");
  if (table->nvec == 0) return failure("initnav: no orbit for the pass (status " + std::to_string(status) + ", see " +
                                       opt.log + ")");
  navpass::PassInfo info = pass_info(opt, frames, *table, status, initnav_messages);
  if (status != 0) say("navpass: initnav status %d (see %s); navigating with its orbit table", status, opt.log.c_str());
  say("navpass: %zu frames, orbit table of %d entries, attitude from %s", frames.size(), table->nvec,
      ctl.attsrc != 0 ? "the sensors" : "the spacecraft");
  {
    // Orbit number at the first frame, when two-line elements are at hand.
    int32_t y = nav_frame_tag_year(&frames[0]), d = nav_frame_tag_day(&frames[0]), ms = nav_frame_tag_msec(&frames[0]);
    int32_t orbit = 0, st = 0;
    char l1[69], l2[69];
    // getorbit is a C entry: its messages reach the log through the
    // process-wide sink, set for this call only, so that navpass's own lines
    // (which go through the same message route) stay on standard output.
    scannav_set_message_sink(Log::sink, &log);
    getorbit(&y, &d, &ms, &orbit, &st, l1, l2);
    scannav_set_message_sink(nullptr, nullptr);
    if (st == 0) say("navpass: orbit number %d at the first frame", orbit);
    info.orbit_number = st == 0 ? orbit : -1;
  }

  // Scenes.
  const int per_scene = std::max(1, opt.scene_lines / result.lines_per_frame);
  const int nframes = static_cast<int>(frames.size());
  const int nscenes = (nframes + per_scene - 1) / per_scene;
  auto blocks = std::make_unique<navblk[]>(SCANNAV_MAX_LINES);
  long lines_done = 0;
  auto tilt = std::make_unique<tiltblk>();
  for (int s = 0; s < nscenes; ++s) {
    navpass::Scene sc;
    sc.first_frame = s * per_scene + 1;
    sc.nframes = std::min(per_scene, nframes - s * per_scene);
    nav->zelnav(qc, ctl, frames.data() + (sc.first_frame - 1), sc.nframes, *table, sc.nlines, blocks.get(), *tilt,
                sc.xlon_node, sc.tnode_ms);
    sc.blocks.assign(blocks.get(), blocks.get() + std::clamp(sc.nlines, 0, SCANNAV_MAX_LINES));
    sc.tilt = *tilt;
    lines_done += sc.nlines;
    progress.scenes_done(s + 1, nscenes, lines_done);
    if (nscenes > 1) {
      long usable = 0;
      for (const navblk& b : sc.blocks) usable += b.flag_nav == 0 && b.flag_att == 0;
      say("navpass: scene %d/%d: frames %d-%d, %d lines, %ld usable", s + 1, nscenes, sc.first_frame,
          sc.first_frame + sc.nframes - 1, sc.nlines, usable);
    }
    result.scenes.push_back(std::move(sc));
  }
  progress.finish();
  result.table = table.get();
  result.ctl = ctl;
  if (!navpass::write_outputs(opt.out, result, why)) return failure(why);
  navpass::PixelErrors pixel_errors;
  if (pixels && !navpass::write_pixels(opt.out, result, scan, truth, opt.geoid, pixel_errors, why)) return failure(why);
  std::vector<navpass::ReportItem> assessment_items;
  if (!opt.image.empty() && !navpass::run_image_assessment(opt.image, opt.gshhg, opt.out, result, image_scan, image,
                                                           info, assessment_items, why))
    return failure(why);
  if (!write_standard_outputs(opt, frames, result, qc, pixels ? &scan : nullptr, info, why)) return failure(why);

  std::vector<navpass::ReportItem> items;
  navpass::summarize(result, items);
  if (!truth.lines.empty()) navpass::report_errors(result, truth, items);
  if (!truth.lines.empty() && pixels) navpass::report_pixel_errors(pixel_errors, items);
  items.insert(items.end(), assessment_items.begin(), assessment_items.end());
  const std::string report = opt.out + "/report.txt";
  navpass::AtomicFile out;
  if (!out.open(report, why)) return failure(why);
  for (const navpass::ReportItem& it : items) std::fprintf(out.get(), "%s = %.9g\n", it.name.c_str(), it.value);
  if (!out.commit(why)) return failure(why);
  return 0;
}
