// scannav C++ API: a navigator owning its own working storage.
//
// A Navigator holds everything the library keeps between calls (the
// processed telemetry, the per-line arrays of every stage, the constants),
// allocated once when it is constructed (several megabytes) and never
// reallocated: its calls allocate no memory. Navigators are independent of
// each other and of the C entries (which share one process-wide navigator),
// so a host may navigate scenes on several threads, one navigator per
// thread. One navigator must not be used by two threads at the same time.
//
// The records are those of scannav/records.h; their layouts are binding.
// Messages go, one line each, to the navigator's sink when one is set
// (set_message_sink), else where the C entries' messages go (the
// process-wide sink of scannav_set_message_sink, or standard output).
// Nothing here throws, apart from the constructors, set_directories and
// set_settings when the storage cannot be allocated (std::bad_alloc): an internal error
// inside a call prints one message and leaves the outputs in their
// "nothing done" state (initnav: status SCANNAV_INITNAV_INTERNAL_ERROR,
// nvec = 0; zelnav: nlines = 0).
#ifndef SCANNAV_NAVIGATOR_H
#define SCANNAV_NAVIGATOR_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "scannav/records.h"
#include "scannav/scannav.h"
#include "scannav/settings.h"

namespace scannav {

// The quality of a pass's orbit determination (Navigator::orbit_fit_quality):
// what the fit used and rejected, how closely it follows the GPS vectors,
// the formal uncertainty of its elements, and whether the stored elements
// weighed in as a prior.
struct OrbitFitQuality {
  bool fitted = false;            // the orbit table comes from a converged fit
  int32_t vectors_read = 0;       // GPS vectors of the pass
  int32_t vectors_used = 0;       // vectors that weighed in the final fit
  int32_t vectors_rejected = 0;   // vectors rejected as outliers (beyond 5 robust sigma)
  int32_t iterations = 0;         // fit iterations, summed over the refits
  double position_rms_m = 0.0;    // m: RMS |GPS - fitted| position over the used vectors
  double velocity_rms_m_s = 0.0;  // m/s: the same of the velocities
  double sigma[6] = {};           // 1 sigma of the fitted mean elements from the normal matrix:
                                  // a km, e, i, RAAN, argp (u held), u = argp + M deg
  bool prior_used = false;        // the stored elements weighed in the final fit as a prior
  bool prior_dropped = false;     // they were inconsistent with the data, and the fit was made without them
  int32_t prior_element = 0;      // 1..6: the element of the largest normalised departure (0 none)
  double prior_sigma = 0.0;       // that departure in its standard deviations
  double covariance[36] = {};     // (6, 6) covariance of the elements, column-major (units of sigma squared)
  double state_time = 0.0;        // s from 00:00 of the table's orbyear/orbday
  double state_covariance[36] = {};  // (6, 6) earth-fixed position, velocity covariance at state_time
                                     // (km^2, km^2/s, km^2/s^2), column-major; zero without a fit
};

class SCANNAV_API Navigator {
 public:
  // Directories of the files a navigator reads (scannav/settings.h), one
  // per environment variable of the C entries.
  using Directories = scannav::Directories;

  // A navigator with fresh storage and the constants loaded, with the
  // settings of the environment when it is constructed
  // (settings_from_environment).
  Navigator();
  // The same, with the directories of dirs in place of the environment's:
  // an empty member of dirs leaves that directory to its environment
  // variable, read when the navigator is constructed.
  explicit Navigator(const Directories& dirs);
  // The same, with exactly these settings: nothing is taken from the
  // environment (an empty directory is one not set).
  explicit Navigator(const Settings& settings);
  ~Navigator();
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;
  // A moved-from navigator may only be destroyed or assigned to.
  Navigator(Navigator&&) noexcept;
  Navigator& operator=(Navigator&&) noexcept;

  // Routes the messages of this navigator's calls to sink(text, user) (see
  // scannav_set_message_sink for the form of the lines); a null sink: the
  // process-wide route. The sink is called on the thread of the call.
  void set_message_sink(scannav_message_sink sink, void* user) noexcept;

  // Progress of the long calls. When set, initnav and zelnav call it with
  // the fraction done and the stage: 0 and the call's name ("initnav",
  // "zelnav") when the call starts, 1 and the name when it ends, and zelnav
  // also between its stages (0.1 "time", 0.2 "orbit", 0.3 "attitude", the
  // stage about to start). Returning false when the call starts cancels it
  // cleanly: nothing is computed, a message says so, and the outputs are in
  // their "nothing done" state (initnav: status -1, ctl, qc and table
  // untouched; zelnav: nlines 0, nothing else written). Returning false
  // between zelnav's stages stops the scene there with nlines 0 and a
  // message (blocks the earlier stages wrote are not to be read). A
  // callback that throws cancels likewise. What it returns when the call
  // ends is ignored. The callback runs on the calling thread and must not
  // call this navigator. An empty function removes it.
  using Progress = std::function<bool(double fraction, const char* stage)>;
  void set_progress(Progress progress);

  // Prepares a pass: the constants, navctl from "$NAVCTL/navctl.dat",
  // navqc from "$NAVQC/navqc.dat" and the orbit of the pass from the GPS
  // vectors of the frames into table, with the earth orientation of the
  // settings' eop_file. status 0 on success, non-zero on failure (-1 from
  // the start of the call until the pass is prepared). Arguments as for the
  // C entry initnav; the directories are the settings' (Directories).
  void initnav(const nav_frame* frames, int32_t nframes, navctl& ctl, navqc& qc, orbit_table& table,
               int32_t& status) noexcept;

  // Navigates one scene. Arguments as for the C entry zelnav (scannav.h):
  //   qc, ctl    the pass's parameters (initnav)
  //   frames     the scene's nframes minor frames
  //   table      the pass's orbit table (initnav)
  //   nlines     out: scan lines, nframes x 5 (GAC) or nframes (LAC); 0
  //              from the start of the call until the scene is navigated
  //   blocks     out: navigation blocks; an array of 16000 blocks, of which
  //              at most min(nframes x lines per frame, 16000) are written
  //   tilt       out: tilt of every line and the tilt ranges
  //   xlon_node  out: longitude of the descending node, degrees
  //   tnode_ms   out: node time, ms from 00:00 of the reference day
  void zelnav(const navqc& qc, const navctl& ctl, const nav_frame* frames, int32_t nframes, const orbit_table& table,
              int32_t& nlines, navblk* blocks, tiltblk& tilt, float& xlon_node, int32_t& tnode_ms) noexcept;

  // Orbit number from two-line elements, as the C entry getorbit (line1 and
  // line2 are 69 characters, blank padded, no NUL), with this navigator's
  // NORAD directory and catalogue number (norad_id) (status
  // SCANNAV_GETORBIT_INTERNAL_ERROR after an internal error).
  void getorbit(int32_t year, int32_t day, int32_t msec, int32_t& orbit, int32_t& status, char line1[69],
                char line2[69]) noexcept;

  // The quality of the orbit determination of this navigator's last
  // initnav (a navigator without one: all zero, fitted false).
  OrbitFitQuality orbit_fit_quality() const noexcept;

  // Times of the scan lines of the last zelnav call: time[l-1] = seconds of
  // line l after the reference time timref (year, day of year, seconds of
  // day; the first line's time is 0). n values are copied, n at most 16000.
  // They are the times the scene was navigated with when its time stage
  // succeeded; after a time failure (every line flag_time) they are stale.
  void line_times(double* time, int32_t n, double timref[3]) const noexcept;

  // Returns the navigator's working storage to the state of a new
  // navigator, in place (no allocation): everything carried from earlier
  // passes and scenes is dropped (the orbit control values and their
  // aging, read again from orbctl.nml by the next initnav; the fit switch;
  // the horizon-scanner calibration table, loaded again by the next scene;
  // the attitude filter covariance; the first-call switches), so that the
  // next pass gives what it gives in a new navigator. The settings, the
  // message sink, the progress callback and the attitude estimator are
  // kept. For a host that
  // navigates unrelated passes one after another with one navigator.
  void reset_pass_state() noexcept;

  // The attitude estimator of this navigator's sensor-path scenes (navctl
  // attsrc != 0): SCANNAV_ATTITUDE_DESCRIBED (the forward-backward filter,
  // the default) or SCANNAV_ATTITUDE_SMOOTHER (the attitude smoother; see
  // scannav_set_attitude_estimator). Returns the previous choice, or -1
  // for an unknown value (nothing changed). Independent of the C entries'
  // process-wide choice.
  int32_t set_attitude_estimator(int32_t estimator) noexcept;
  int32_t attitude_estimator() const noexcept;

  // The smoothed 1-sigma of yaw, roll and pitch (degrees) of the lines of
  // the last zelnav call: sigma[3(l-1) + k-1], k = 1 yaw, 2 roll, 3 pitch,
  // for lines l = 1..n (n at most 16000). NaN where the attitude smoother
  // did not estimate the line: under the described filter, on the
  // spacecraft-attitude path, on lines without orbit, after a failed scene.
  void attitude_sigma(float* sigma, int32_t n) const noexcept;

  // Directories of the files read by later calls, as for the constructor
  // from Directories (an empty member: that directory of the environment,
  // read now); the other settings are kept. A navigator's settings serve
  // only its own calls: other navigators, the C entries and the process's
  // environment are not affected, so navigators with different settings
  // (directories, earth-orientation files) run side by side, also on
  // different threads.
  void set_directories(const Directories& dirs);

  // The settings of later calls, all of them (nothing from the
  // environment), and those in use. The earth-orientation file is read by
  // the next initnav (or the first scene of a navigator without one).
  void set_settings(const Settings& settings);
  const Settings& settings() const noexcept;

 private:
  struct Impl;
  explicit Navigator(std::unique_ptr<Impl> impl);
  friend Navigator& process_navigator();
  std::unique_ptr<Impl> impl_;
};

// The settings of the environment variables named in scannav/settings.h,
// read now: an unset variable gives the empty (default) member; a lock
// timeout that is not a number of seconds >= 0 gives NaN, reported when
// the lock is taken. Throws std::bad_alloc only.
SCANNAV_API Settings settings_from_environment();

// The coastline assessment (scannav_assess_navigation) with its shoreline
// database opened once and its working storage kept: the database's bin
// rasters, made as scenes first touch their bins, serve every later scene,
// and the chip tables keep their room. For a host that assesses many
// scenes; one object must not be used by two threads at the same time
// (objects are independent of each other). Nothing here throws but the
// constructor (std::bad_alloc).
class SCANNAV_API CoastlineAssessment {
 public:
  // database: the binned shoreline file; empty: $SCANNAV_GSHHG, else
  // SCANNAV_GSHHG_DEFAULT. Opened by the first assess.
  explicit CoastlineAssessment(std::string database = {});
  ~CoastlineAssessment();
  CoastlineAssessment(const CoastlineAssessment&) = delete;
  CoastlineAssessment& operator=(const CoastlineAssessment&) = delete;

  // As scannav_assess_navigation: blocks (nlines), scan angles and pixel
  // times (npix; pixel_dt may be null), image (image_lines x image_pixels);
  // up to max_chips chips into chips (may be null), their count in nchips
  // (may be null). Returns result.status.
  int32_t assess(const navblk* blocks, int32_t nlines, const double* scan_deg, const double* pixel_dt, int32_t npix,
                 const float* image, int32_t image_lines, int32_t image_pixels, scannav_assessment& result,
                 scannav_chip* chips = nullptr, int32_t max_chips = 0, int32_t* nchips = nullptr) noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace scannav

#endif  // SCANNAV_NAVIGATOR_H
