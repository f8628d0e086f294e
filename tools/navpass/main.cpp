// navpass: the reference host. Navigates a pass as a ground processing
// program does: reads the frames file, calls initnav once and zelnav per
// scene, writes the navigation of every scene (docs/navpass-output.md) and,
// when a truth file is present, reports the errors against it.
//
//   navpass PASS_DIR [--frames FILE] [--truth FILE | --no-truth]
//                    [--scene-lines N] [--out DIR] [--log FILE]
//                    [--netcdf | --no-netcdf] [--platform NAME] [--sensor NAME]
//                    [--object-id ID] [--aem-together] [--quiet] [--no-sync]
//                    [--pixels N | --scan-angles FILE] [--surface ellipsoid|geoid]
//                    [--elements-origin FILE] [--initnav-only FILE | --initnav-from FILE]
//                    [--attitude-estimator described|smoother]
//
// The navigator's settings are those of the environment (NAVCTL, NAVQC,
// ORBCTL, ELEMENTS, NORAD, SCANNAV_EOP, ...), with PASS_DIR for each
// directory that is not set, and PASS_DIR/eop.txt as the earth-orientation
// file when none is set and there is one (the environment is not changed). initnav
// rewrites $ELEMENTS/elements.dat with the refined elements. The library's
// own messages go to the log file (default OUT/library.log), the summary,
// and errors to standard output, progress to standard error (--quiet: none);
// report.txt in OUT holds every figure as "name = value". With --pixels or
// --scan-angles every pixel is geolocated into OUT/pixels.dat, and its errors
// against the truth reported; --surface geoid puts the pixels on the geoid
// instead of the ellipsoid. The standard outputs (a CF netCDF file when
// built with netCDF, the orbit and attitude messages) are named
// {platform}-{sensor}-{start}-{end}; the attitude message of the sensor
// ({stem}.aem) and that of the body ({stem}_body.aem) are two files unless
// --aem-together asks for one of two segments. Every output file is written under a
// temporary name, synced and renamed; --no-sync leaves out the syncs (for a
// caller that makes the whole output directory durable itself).
// --elements-origin FILE says that $ELEMENTS/elements.dat is a copy of FILE
// made for this run (the batch driver's): the outputs name FILE as the
// elements file read. --initnav-only FILE runs initnav alone and keeps its
// outputs in FILE (the log in OUT; exit status as for a whole run);
// --initnav-from FILE takes them from such a file instead of calling
// initnav, which then neither determines the orbit nor rewrites the
// elements file: the orbit of a pass determined once (initnav_file.cpp). An argument navpass refuses is named on standard
// error before the usage.
// --attitude-estimator chooses the estimator of the sensor-attitude path
// (default described: the forward-backward filter; smoother: the attitude
// smoother, whose per-line 1-sigma goes into the netCDF file).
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
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/paths.h"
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
  bool aem_together = false;  // --aem-together: one attitude message of two segments
  std::string platform = "spacecraft", sensor = "radiometer", object_id;
  int pixels = 0;          // --pixels N
  std::string scan_file;   // --scan-angles FILE
  std::string elements_origin;  // --elements-origin FILE: $ELEMENTS/elements.dat is a copy of FILE
  std::string initnav_only;     // --initnav-only FILE: initnav's outputs into FILE, nothing else
  std::string initnav_from;     // --initnav-from FILE: initnav's outputs from FILE instead of initnav
  bool geoid = false;      // --surface geoid
  int32_t estimator = SCANNAV_ATTITUDE_DESCRIBED;  // --attitude-estimator described|smoother
  std::string image;       // --image FILE
  std::string gshhg;       // --gshhg FILE
};

int usage() {
  std::fprintf(stderr,
               "usage: navpass PASS_DIR [--frames FILE] [--truth FILE | --no-truth] [--scene-lines N]\n"
               "                        [--out DIR] [--log FILE] [--pixels N | --scan-angles FILE]\n"
               "                        [--surface ellipsoid|geoid] [--netcdf | --no-netcdf] [--platform NAME]\n"
               "                        [--sensor NAME] [--object-id ID] [--aem-together] [--quiet] [--no-sync]\n"
               "                        [--elements-origin FILE] [--initnav-only FILE | --initnav-from FILE]\n%s",
               kHaveNetcdf ? "" : "navpass: built without netCDF (libnetcdf-dev not found): no --netcdf\n");
  return 2;
}

int failure(const std::string& why) {
  std::fprintf(stderr, "navpass: %s\n", why.c_str());
  return 1;
}

// Parses the command line; false with the refused argument and why in
// why ("" when the command line is only incomplete: the usage says all).
bool parse(int argc, char** argv, Options& o, std::string& why) {
  const auto refuse = [&why](const std::string& a, const char* v, const std::string& rule) {
    why = a + (v != nullptr ? " " + std::string(v) : std::string()) + ": " + rule;
    return false;
  };
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--aem-together") {
      o.aem_together = true;
      continue;
    }
    if (a == "--no-truth" || a == "--netcdf" || a == "--no-netcdf" || a == "--quiet" || a == "--no-sync") {
      if (a == "--netcdf" && !kHaveNetcdf) return refuse(a, nullptr, "navpass is built without netCDF");
      o.no_truth = o.no_truth || a == "--no-truth";
      o.netcdf = a == "--netcdf" || (o.netcdf && a != "--no-netcdf");
      o.quiet = o.quiet || a == "--quiet";
      o.sync = o.sync && a != "--no-sync";
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      if (!o.dir.empty()) return refuse(a, nullptr, "a second pass directory (" + o.dir + " is the first)");
      o.dir = a;
      continue;
    }
    static const char* const kValued[] = {"--frames", "--truth", "--out", "--log", "--platform", "--sensor",
                                          "--object-id", "--scan-angles", "--surface", "--pixels", "--scene-lines",
                                          "--elements-origin", "--initnav-only", "--initnav-from", "--attitude-estimator",
                                          "--image", "--gshhg"};
    if (std::find(std::begin(kValued), std::end(kValued), a) == std::end(kValued))
      return refuse(a, nullptr, "unknown option");
    if (k + 1 >= argc) return refuse(a, nullptr, "needs a value");
    const char* v = argv[++k];
    if (a == "--frames") o.frames = v;
    else if (a == "--truth") o.truth = v;
    else if (a == "--out") o.out = v;
    else if (a == "--log") o.log = v;
    else if (a == "--platform" || a == "--sensor") {
      if (!valid_name(v)) return refuse(a, v, "letters, digits and '_' only (part of the file names)");
      (a == "--platform" ? o.platform : o.sensor) = v;
    }
    else if (a == "--object-id") o.object_id = v;
    else if (a == "--scan-angles") o.scan_file = v;
    else if (a == "--elements-origin") o.elements_origin = v;
    else if (a == "--initnav-only") o.initnav_only = v;
    else if (a == "--initnav-from") o.initnav_from = v;
    else if (a == "--attitude-estimator") {
      const std::string e = v;
      if (e != "described" && e != "smoother") return refuse(a, v, "not described or smoother");
      o.estimator = e == "smoother" ? SCANNAV_ATTITUDE_SMOOTHER : SCANNAV_ATTITUDE_DESCRIBED;
    }
    else if (a == "--image") o.image = v;
    else if (a == "--gshhg") o.gshhg = v;
    else if (a == "--surface") {
      const std::string surface = v;
      if (surface != "ellipsoid" && surface != "geoid") return refuse(a, v, "not ellipsoid or geoid");
      o.geoid = surface == "geoid";
    }
    else if (a == "--pixels") {
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      if (end == v || *end != '\0' || n < 1 || n > SCANNAV_MAX_PIXELS)
        return refuse(a, v, "not an integer from 1 to " + std::to_string(SCANNAV_MAX_PIXELS));
      o.pixels = static_cast<int>(n);
    }
    else {  // --scene-lines
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      if (end == v || *end != '\0' || n < 5 || n > SCANNAV_MAX_LINES)
        return refuse(a, v, "not an integer from 5 to " + std::to_string(SCANNAV_MAX_LINES));
      o.scene_lines = static_cast<int>(n);
    }
  }
  if (o.dir.empty()) return false;
  if (o.pixels > 0 && !o.scan_file.empty()) return refuse("--pixels", nullptr, "not with --scan-angles");
  if (!o.initnav_only.empty() && !o.initnav_from.empty())
    return refuse("--initnav-only", nullptr, "not with --initnav-from");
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
  // Writes lines (each ending in '\n') as the sink would have.
  void write(const std::string& lines) {
    std::fputs(lines.c_str(), f_);
    std::fflush(f_);
  }

 private:
  std::FILE* f_;
  std::string* record_ = nullptr;
};

// The settings of the pass: the environment's, with the pass directory dir
// (absolute) for every directory the environment leaves unset, and
// dir/eop.txt as the earth-orientation file when the environment names
// none and that file exists.
scannav::Settings pass_settings(const std::string& dir) {
  scannav::Settings s = scannav::settings_from_environment();
  for (const scannav::DirectoryVariable& d : scannav::kDirectoryVariables) {
    if ((s.directories.*d.member).empty()) s.directories.*d.member = dir;
  }
  if (s.eop_file.empty() && std::filesystem::exists(dir + "/eop.txt")) s.eop_file = dir + "/eop.txt";
  return s;
}

// OBJECT_NAME and OBJECT_ID of the CCSDS messages: the platform and
// --object-id (default the settings' catalogue number, else UNKNOWN) as KVN values, in
// upper case (a note on standard error, also with --quiet, when the object
// id was raised); a value that cannot be one is refused.
bool ccsds_object(const Options& opt, const scannav::Settings& settings, navpass::CcsdsObject& object,
                  std::string& why) {
  std::string id = opt.object_id;
  const char* what = "--object-id";
  if (id.empty()) {
    id = !settings.norad_id.empty() ? settings.norad_id : "UNKNOWN";
    if (!settings.norad_id.empty()) what = "SCANNAV_NORAD_ID";
  }
  // The platform is a word of the file names, in any case; OBJECT_NAME is
  // its upper-case form without a note.
  std::string note;
  if (!navpass::ccsds_value(opt.platform, "--platform", object.name, note, why)) return false;
  if (!navpass::ccsds_value(id, what, object.id, note, why)) return false;
  if (!note.empty()) std::fprintf(stderr, "navpass: %s\n", note.c_str());
  return true;
}

// The pass's description in the standard outputs (orbit_number is set by
// the caller).
navpass::PassInfo pass_info(const Options& opt, const scannav::Directories& dirs, const std::vector<nav_frame>& frames,
                            const orbit_table& table, int32_t status, const std::string& initnav_messages) {
  navpass::PassInfo info;
  info.platform = opt.platform;
  info.sensor = opt.sensor;
  info.library_version = NAVPASS_LIBRARY_VERSION;
  info.parameter_files = {{"navctl.dat", dirs.navctl + "/navctl.dat"},
                          {"hs_cal.dat", dirs.navctl + "/hs_cal.dat"},
                          {"navqc.dat", dirs.navqc + "/navqc.dat"},
                          {"orbctl.nml", dirs.orbctl + "/orbctl.nml"},
                          {"elements.dat", opt.elements_origin.empty() ? dirs.elements + "/elements.dat" : opt.elements_origin},
                          {"two-line elements", dirs.norad}};
  info.fit = navpass::orbit_fit_outcome(frames, table, status, initnav_messages);
  return info;
}

// The netCDF file (when asked for) and the orbit and attitude messages.
// The pixels of the netCDF file are those of --pixels or --scan-angles
// (scan, when not null), else kNetcdfDefaultPixels over the default range.
bool write_standard_outputs(const Options& opt, const navpass::CcsdsObject& object,
                            const std::vector<nav_frame>& frames, const navpass::PassResult& result, const navqc& qc,
                            const std::vector<double>* scan,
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
  if (!navpass::write_oem(stem + ".oem", *result.table, info.fit.quality, object, why)) return false;
  if (opt.aem_together) {
    if (!navpass::write_aem(stem + ".aem", result, info, object, navpass::AemSegments::kBoth, why)) return false;
    say("navpass: wrote %s.oem and %s.aem", stem.c_str(), stem.c_str());
    return true;
  }
  if (!navpass::write_aem(stem + ".aem", result, info, object, navpass::AemSegments::kSensor, why) ||
      !navpass::write_aem(stem + "_body.aem", result, info, object, navpass::AemSegments::kBody, why))
    return false;
  say("navpass: wrote %s.oem, %s.aem and %s_body.aem", stem.c_str(), stem.c_str(), stem.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  std::string refused;
  if (!parse(argc, argv, opt, refused)) {
    if (!refused.empty()) std::fprintf(stderr, "navpass: %s\n", refused.c_str());
    return usage();
  }
  // A file-size limit makes writes fail (EFBIG) instead of killing the
  // program, so that its message is printed and no partial file is left.
  std::signal(SIGXFSZ, SIG_IGN);
  navpass::set_sync_files(opt.sync);
  navpass::Progress progress = navpass::Progress::for_stderr(opt.quiet);
  std::vector<nav_frame> frames;
  navpass::PassResult result;
  std::string why;
  const scannav::Settings settings = pass_settings(std::filesystem::absolute(opt.dir).string());
  navpass::CcsdsObject object;
  if (!ccsds_object(opt, settings, object, why)) return failure(why);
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

  // Pass initialisation: initnav, or its outputs kept by an earlier run
  // (--initnav-from), its messages then written to the log as it printed them.
  auto nav = std::make_unique<scannav::Navigator>(settings);
  nav->set_message_sink(Log::sink, &log);
  nav->set_attitude_estimator(opt.estimator);
  navpass::InitnavResult init;
  progress.stage("initnav");
  if (!opt.initnav_from.empty()) {
    if (!navpass::read_initnav_file(opt.initnav_from, init, why)) return failure(why);
    if (init.nframes != static_cast<int32_t>(frames.size()))
      return failure(opt.initnav_from + ": initnav of " + std::to_string(init.nframes) + " frames, not this pass's " +
                     std::to_string(frames.size()));
    log.write(init.messages);
  } else {
    init.nframes = static_cast<int32_t>(frames.size());
    log.record(&init.messages);
    nav->initnav(frames.data(), init.nframes, init.ctl, init.qc, *init.table, init.status);
    log.record(nullptr);
    init.fit = nav->orbit_fit_quality();
  }
  progress.finish();
  if (!opt.initnav_only.empty() && !navpass::write_initnav_file(opt.initnav_only, init, why)) return failure(why);
  navctl& ctl = init.ctl;
  navqc& qc = init.qc;
  orbit_table* const table = init.table.get();
  const int32_t status = init.status;
  const std::string& initnav_messages = init.messages;
  if (status == -1) return failure("initnav: the parameter files cannot be read (see " + opt.log + ")");
  if (table->nvec == 0) return failure("initnav: no orbit for the pass (status " + std::to_string(status) + ", see " +
                                       opt.log + ")");
  navpass::PassInfo info = pass_info(opt, settings.directories, frames, *table, status, initnav_messages);
  info.fit.quality = init.fit;
  if (status != 0) say("navpass: initnav status %d (see %s); navigating with its orbit table", status, opt.log.c_str());
  say("navpass: %zu frames, orbit table of %d entries, attitude from %s", frames.size(), table->nvec,
      ctl.attsrc != 0 ? "the sensors" : "the spacecraft");
  if (!opt.initnav_only.empty()) return 0;
  {
    // Orbit number at the first frame, when two-line elements are at hand.
    int32_t y = nav_frame_tag_year(&frames[0]), d = nav_frame_tag_day(&frames[0]), ms = nav_frame_tag_msec(&frames[0]);
    int32_t orbit = 0, st = 0;
    char l1[69], l2[69];
    nav->getorbit(y, d, ms, orbit, st, l1, l2);  // its messages to the log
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
    sc.time.resize(sc.blocks.size());  // the line times of the errors against the truth
    nav->line_times(sc.time.data(), static_cast<int32_t>(sc.time.size()), sc.timref);
    sc.sigma.resize(3 * static_cast<size_t>(std::clamp(sc.nlines, 0, SCANNAV_MAX_LINES)));
    nav->attitude_sigma(sc.sigma.data(), sc.nlines);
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
  result.table = table;
  result.ctl = ctl;
  if (!navpass::write_outputs(opt.out, result, why)) return failure(why);
  navpass::PixelErrors pixel_errors;
  if (pixels && !navpass::write_pixels(opt.out, result, scan, truth, opt.geoid, pixel_errors, why)) return failure(why);
  std::vector<navpass::ReportItem> assessment_items;
  if (!opt.image.empty() && !navpass::run_image_assessment(opt.image, opt.gshhg, opt.out, result, image_scan, image,
                                                           info, assessment_items, why))
    return failure(why);
  if (!write_standard_outputs(opt, object, frames, result, qc, pixels ? &scan : nullptr, info, why)) return failure(why);

  std::vector<navpass::ReportItem> items;
  navpass::summarize(result, items);
  navpass::report_orbit_fit(info.fit, items);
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
