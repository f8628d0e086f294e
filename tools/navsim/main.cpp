// navsim: simulates a pass of the spacecraft and writes a pass directory
// that the reference host navpass (or any host) navigates.
//
//   navsim --out DIR [options]        (navsim --help lists the options)
//
// Exit status: 0 done, 1 failure (a message on standard error), 2 usage.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "scannav/geolocate.h"
#include "scannav/scannav.h"
#include "tools/navsim/pass.h"
#include "tools/navsim/say.h"

#ifndef NAVSIM_DEFAULT_PARAMS
// Stands in only when the build sets no folder; being relative, it is looked up from the directory
// navsim is started in.
#define NAVSIM_DEFAULT_PARAMS "data"
#endif

namespace navsim {

namespace {

// The folder of the default parameter files and IERS file when they are
// installed beside the program (NAVSIM_INSTALLED_DATA, relative to the
// program's folder, holding navctl.dat), else "": then those of the
// source tree the program was built from are the defaults.
std::string installed_data() {
#ifdef NAVSIM_INSTALLED_DATA
  std::error_code ec;
  // The error_code overload keeps a failed link read from throwing. On failure exe is empty and
  // dir would be a bare relative path that might happen to exist under the current directory, so
  // ec has to be tested before exists() reuses it.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path dir = exe.parent_path() / NAVSIM_INSTALLED_DATA;
  if (!ec && std::filesystem::exists(dir / "navctl.dat", ec)) return dir.lexically_normal().string();
#endif
  // Reached when no installed folder was configured and also when it lacks navctl.dat; callers
  // take the empty string as the signal to use the compiled-in defaults.
  return "";
}

std::string default_params() {
  const std::string dir = installed_data();
  return dir.empty() ? NAVSIM_DEFAULT_PARAMS : dir;
}

// The presence of navctl.dat decides here too, so the parameters and the earth orientation file
// default to the same installation or both to the compiled-in paths.
std::string default_eop() {
  const std::string dir = installed_data();
  return dir.empty() ? NAVSIM_DEFAULT_EOP : dir + "/" + NAVSIM_EOP_NAME;
}

// The whole string must be one number: "12x" stops short of the terminator and an empty string
// leaves end at s. errno is cleared first because strtod sets it only on a range error, and
// isfinite refuses "inf" and "nan", which strtod accepts. v is overwritten even when the result is
// false.
bool real_arg(const char* s, double& v) {
  char* end = nullptr;
  errno = 0;
  v = std::strtod(s, &end);
  return end != s && *end == '\0' && errno == 0 && std::isfinite(v);
}

// Works as real_arg does, in base 10 and with both limits included, so "010" reads as 10. A number
// too large for long is caught through errno.
bool int_arg(const char* s, long lo, long hi, long& v) {
  char* end = nullptr;
  errno = 0;
  v = std::strtol(s, &end, 10);
  return end != s && *end == '\0' && errno == 0 && v >= lo && v <= hi;
}

// YYYY-MM-DDTHH:MM:SS[.fff]
bool start_arg(const char* s, Options& o) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double sec = 0.0;
  int used = 0;
  // %n stores the characters consumed but does not add to the count of 6, and it is reached only
  // after all six fields convert, so s[used] is tested only then. "2003-06-15T10:00:00" gives used
  // = 19, the terminator; a trailing "Z" would be refused.
  if (std::sscanf(s, "%4d-%2d-%2dT%2d:%2d:%lf%n", &y, &mo, &d, &h, &mi, &sec, &used) != 6 || s[used] != '\0')
    return false;
  // The seconds test is written as a negated range because %lf can read "nan", which fails every
  // comparison and is thus refused. A leap second, 60, is refused too.
  if (y < 1997 || y > 2050 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || !(sec >= 0 && sec < 60))
    return false;
  o.year = y;
  o.month = mo;
  o.day = d;
  // For example 10:30:15.5 gives 36000 + 1800 + 15.5 = 37815.5 s of day.
  o.start_seconds = 3600.0 * h + 60.0 * mi + sec;
  return true;
}

// Returns 0 so that a bool function can report and fail in one statement, "return bad(...)".
int bad(const char* opt, const char* why) {
  std::fprintf(stderr, "navsim: %s: %s\n", opt, why);
  return 0;
}

}  // namespace

void print_usage() {
  static const char* const kUsage[] = {
      "usage: navsim --out DIR [options]",
      "  --lac | --gac            data form (default LAC)",
      "  --lines N                scan lines (default LAC 4000, GAC one orbit)",
      "  --seed N                 random seed (default 1)",
      "  --start YYYY-MM-DDTHH:MM:SS  true time of the first line, UTC (default 2003-06-15T10:00:00)",
      "  --node-local-time H      mean local solar time of the descending node, hours (default 10.5)",
      "  --node-offset S          seconds from the start to the descending node (default: mid-pass)",
      "  --elements-age H         hours from the stored elements' epoch to the start (default 6)",
      "  --element-offsets DA,DE,DI,DRAAN,DU  stored elements minus truth: km, -, deg, deg, deg",
      "                           (default 0.05,5e-5,0.002,-0.002,0.008)",
      "  --element-error M,MS     stored elements from the truth's state at their epoch moved by M metres",
      "                           and MS m/s, each in a random direction (offsets 0 unless given)",
      "  --gps-bad F,MIN,MAX      a fraction F of the GPS solutions off by MIN..MAX metres, random direction",
      "  --gps-pos-noise M        GPS position noise, m per component (default 10)",
      "  --gps-vel-noise MS       GPS velocity noise, m/s per component (default 0.01)",
      "  --horizon-noise DEG      noise of each horizon crossing angle (default 0.02)",
      "  --sun-noise DEG          noise of each sun angle (default 0.005)",
      "  --acs-noise DEG          noise of the spacecraft-provided angles (default 0.002)",
      "  --nutation DEG           nutation amplitude on yaw, half of it on roll (default: drawn from 0.01..0.02)",
      "  --nutation-periods MIN,MAX  range the nutation period is drawn from, s (default 400,800)",
      "  --drop-frames N          frames left out of the stream",
      "  --corrupt-tags N         frames whose time tag is out of range",
      "  --outliers N             sensor samples with gross errors",
      "  --host-flagged N         consecutive frames with the host's flag_nav set",
      "  --faults                 all four faults: 5 dropped, 5 corrupt tags, 10 outliers, 20 host-flagged",
      "  --attitude sensor|spacecraft  attitude source written into navctl.dat (default sensor)",
      "  --scan-angle DEG         scan angle of the line ends in the truth (default 55.4)",
      "  --image                  also render an image channel (image.f32, image_truth.csv) at the true",
      "                           lines of sight from the shoreline database",
      "  --image-pixels N         pixels a line of the image (default LAC 2048, GAC 409)",
      "  --misalign Y,R,P         the instrument's yaw, roll, pitch against the attitude, deg (default 0)",
      "  --clock-error S          the image's line times are S seconds late (default 0)",
      "  --image-noise K          noise of the image, K (default 0.3)",
      "  --clouds F               share of the image under cloud, 0..1 (default 0)",
      "  --gshhg FILE             shoreline database (default $SCANNAV_GSHHG, else " SCANNAV_GSHHG_DEFAULT ")",
  };
  // Printed through "%s" so that a percent sign in a text, such as one in the configured database
  // path, is not taken as a format.
  for (const char* l : kUsage) say("%s", l);
  // These two lines stay out of the static table because their defaults depend on the installed
  // folder found at run time.
  say("  --params DIR             navctl.dat, navqc.dat, hs_cal.dat to use (default %s)", default_params().c_str());
  say("  --eop FILE               IERS finals file (IAU 2000) of the earth orientation; \"\" none (default %s)",
      default_eop().c_str());
}

// Defaults are set first and the arguments then applied from left to right, so a later option
// wins: --faults --outliers 3 leaves 3 outliers with the other three fault counts, while the
// reverse order gives 10. Parsing stops at the first bad option, with the earlier ones already
// stored in o.
bool parse_options(int argc, char** argv, Options& o, bool& help) {
  o.params = default_params();
  o.eop = default_eop();
  const char* db = std::getenv("SCANNAV_GSHHG");
  // A SCANNAV_GSHHG that is set but empty counts as unset; --gshhg overrides either choice later.
  o.image_opt.gshhg = db != nullptr && *db != '\0' ? db : SCANNAV_GSHHG_DEFAULT;
  help = false;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const char* v = k + 1 < argc ? argv[k + 1] : nullptr;
    long n = 0;
    double x = 0.0;
    // Must run before k advances, while argv[k] is still the option's name; after the advance the
    // name is argv[k - 1].
    auto need = [&]() { return v != nullptr ? true : bad(argv[k], "needs a value"); };
    if (a == "--help" || a == "-h") {
      help = true;
      // Returns before the check for --out, so help works alone; arguments after it are not looked
      // at.
      return true;
    } else if (a == "--lac" || a == "--gac") {
      o.gac = a == "--gac";
      continue;
    } else if (a == "--image") {
#ifndef NAVSIM_HAVE_IMAGE
      return bad("--image", "not built (the image needs netCDF-C to read the shoreline database)");
#endif
      o.image = true;
      continue;
    } else if (a == "--faults") {
      o.drop_frames = 5;
      o.corrupt_tags = 5;
      o.outliers = 10;
      o.host_flagged = 20;
      continue;
    }
    // Everything from here on takes a value. The next argument is taken as it stands, even with a
    // leading dash, which is what lets --clock-error -2 work.
    if (!need()) return false;
    ++k;
    if (a == "--out") o.out = v;
    else if (a == "--params") o.params = v;
    else if (a == "--eop") o.eop = v;
    else if (a == "--lines") {
      if (!int_arg(v, 2, 16000, n)) return bad("--lines", "an integer 2..16000");
      o.lines = static_cast<int>(n);
      o.lines_given = true;
    } else if (a == "--seed") {
      if (!int_arg(v, 0, 0x7fffffffL, n)) return bad("--seed", "a non-negative integer");
      o.seed = static_cast<uint64_t>(n);
    } else if (a == "--start") {
      if (!start_arg(v, o)) return bad("--start", "YYYY-MM-DDTHH:MM:SS, years 1997-2050");
    } else if (a == "--node-local-time") {
      if (!real_arg(v, x) || x < 0 || x >= 24) return bad("--node-local-time", "hours in [0, 24)");
      o.node_local_time = x;
    } else if (a == "--node-offset") {
      // A negative value is accepted and, by the field's convention, selects the middle of the
      // pass as the default does.
      if (!real_arg(v, x)) return bad("--node-offset", "seconds");
      o.node_offset = x;
    } else if (a == "--elements-age") {
      if (!real_arg(v, x) || x < 0.1 || x > 160.0) return bad("--elements-age", "hours in [0.1, 160]");
      o.elements_age = x;
    } else if (a == "--element-offsets") {
      if (std::sscanf(v, "%lf,%lf,%lf,%lf,%lf", &o.da, &o.de, &o.di, &o.draan, &o.du) != 5)
        return bad("--element-offsets", "five numbers separated by commas");
      o.offsets_given = true;
    } else if (a == "--element-error") {
      int used = 0;
      // The negated ranges also refuse NaN, which %lf can read and which a plain "< 0 or > limit"
      // test would let through.
      if (std::sscanf(v, "%lf,%lf%n", &o.element_pos_error, &o.element_vel_error, &used) != 2 || v[used] != '\0' ||
          !(o.element_pos_error >= 0.0 && o.element_pos_error <= 1.0e6) ||
          !(o.element_vel_error >= 0.0 && o.element_vel_error <= 1.0e3))
        return bad("--element-error", "M,MS: metres 0..1e6 and m/s 0..1000");
    } else if (a == "--gps-bad") {
      int used = 0;
      // MIN may equal MAX, which fixes the distance; "0.1,500,200" is refused because the range
      // would be reversed.
      if (std::sscanf(v, "%lf,%lf,%lf%n", &o.gps_bad_fraction, &o.gps_bad_min, &o.gps_bad_max, &used) != 3 ||
          v[used] != '\0' || !(o.gps_bad_fraction >= 0.0 && o.gps_bad_fraction <= 1.0) ||
          !(o.gps_bad_min >= 0.0 && o.gps_bad_min <= o.gps_bad_max && o.gps_bad_max <= 1.0e5))
        return bad("--gps-bad", "F,MIN,MAX: a fraction 0..1 and metres 0 <= MIN <= MAX <= 1e5");
    } else if (a == "--gps-pos-noise" || a == "--gps-vel-noise" || a == "--horizon-noise" || a == "--sun-noise" ||
               a == "--acs-noise" || a == "--scan-angle") {
      // The conditional chain yields the field itself, so x is assigned to whichever one matches.
      // Its last branch catches all remaining names: an option added to the test above needs its
      // own branch here, or its value lands in scan_angle.
      if (!real_arg(v, x) || x < 0) return bad(argv[k - 1], "a non-negative number");
      (a == "--gps-pos-noise"   ? o.gps_pos_noise
       : a == "--gps-vel-noise" ? o.gps_vel_noise
       : a == "--horizon-noise" ? o.horizon_noise
       : a == "--sun-noise"     ? o.sun_noise
       : a == "--acs-noise"     ? o.acs_noise
                                : o.scan_angle) = x;
    } else if (a == "--nutation") {
      // Zero is a real setting, no nutation; the negative default that asks for a drawn amplitude
      // cannot be given here.
      if (!real_arg(v, x) || x < 0 || x > 1) return bad("--nutation", "degrees in [0, 1]");
      o.nutation = x;
    } else if (a == "--nutation-periods") {
      double lo = 0.0, hi = 0.0;
      int used = 0;
      // Read into locals and stored only once both pass the checks.
      if (std::sscanf(v, "%lf,%lf%n", &lo, &hi, &used) != 2 || v[used] != '\0' || !(lo >= 10.0) || !(hi >= lo) ||
          !(hi <= 1e5))
        return bad("--nutation-periods", "MIN,MAX seconds, 10 <= MIN <= MAX <= 100000");
      o.nutation_period_min = lo;
      o.nutation_period_max = hi;
    } else if (a == "--drop-frames" || a == "--corrupt-tags" || a == "--outliers" || a == "--host-flagged") {
      // The limit of 1000 makes the narrowing from long to int lossless. As above, the last branch
      // takes the remaining name.
      if (!int_arg(v, 0, 1000, n)) return bad(argv[k - 1], "an integer 0..1000");
      (a == "--drop-frames" ? o.drop_frames : a == "--corrupt-tags" ? o.corrupt_tags
                                            : a == "--outliers"      ? o.outliers
                                                                     : o.host_flagged) = static_cast<int>(n);
    } else if (a == "--image-pixels") {
      // The message spells the upper limit out, so it must change together with
      // SCANNAV_MAX_PIXELS.
      if (!int_arg(v, 2, SCANNAV_MAX_PIXELS, n)) return bad("--image-pixels", "an integer 2..8192");
      o.image_opt.pixels = static_cast<int>(n);
    } else if (a == "--misalign") {
      double* m = o.image_opt.misalign;
      // The limit is on the sum of the magnitudes, not on each angle: 4,-3,2 sums to 9 and passes,
      // 4,-4,2 sums to 10 and is refused.
      if (std::sscanf(v, "%lf,%lf,%lf", &m[0], &m[1], &m[2]) != 3 || !(std::fabs(m[0]) + std::fabs(m[1]) + std::fabs(m[2]) < 10.0))
        return bad("--misalign", "three angles in degrees separated by commas");
    } else if (a == "--clock-error") {
      if (!real_arg(v, x) || !(std::fabs(x) <= 10.0)) return bad("--clock-error", "seconds in [-10, 10]");
      o.image_opt.clock_error = x;
    } else if (a == "--image-noise") {
      if (!real_arg(v, x) || !(x >= 0.0 && x <= 100.0)) return bad("--image-noise", "kelvin in [0, 100]");
      o.image_opt.noise = x;
    } else if (a == "--clouds") {
      if (!real_arg(v, x) || !(x >= 0.0 && x <= 1.0)) return bad("--clouds", "a share in [0, 1]");
      o.image_opt.cloud_fraction = x;
    } else if (a == "--gshhg") {
      o.image_opt.gshhg = v;
    } else if (a == "--attitude") {
      const std::string s = v;
      if (s != "sensor" && s != "spacecraft") return bad("--attitude", "sensor or spacecraft");
      o.attsrc = s == "sensor" ? 1 : 0;
    } else {
      return bad(argv[k - 1], "unknown option");
    }
  }
  if (o.out.empty()) return bad("--out", "the pass directory is required");
  // Done after the loop so that the order of the two options does not matter. --element-error
  // 100,0.1 alone clears the default offsets, leaving the state error as the only one; with
  // --element-offsets both stay, and 0,0 keeps the defaults.
  if ((o.element_pos_error > 0.0 || o.element_vel_error > 0.0) && !o.offsets_given)
    o.da = o.de = o.di = o.draan = o.du = 0.0;
  return true;
}

}  // namespace navsim

int main(int argc, char** argv) {
  navsim::Options opt;
  bool help = false;
  // The message has already been printed by bad().
  if (!navsim::parse_options(argc, argv, opt, help)) return 2;
  if (help) {
    navsim::print_usage();
    return 0;
  }
  try {
    navsim::Pass pass;
    pass.opt = opt;
    // Has to precede write_pass, which takes the pass as const and writes what was built here; if
    // this throws, write_pass is not reached.
    navsim::simulate(pass);
    navsim::write_pass(pass);
    // The two counts differ for GAC, where a frame holds five lines. The seed is cast because
    // uint64_t need not be the type %llu expects.
    navsim::say("navsim: %s pass of %zu frames, %zu lines, seed %llu, into %s", opt.gac ? "GAC" : "LAC",
                pass.frames.size(), pass.truth.size(), static_cast<unsigned long long>(opt.seed), opt.out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "navsim: %s\n", e.what());
    return 1;
  }
  return 0;
}
