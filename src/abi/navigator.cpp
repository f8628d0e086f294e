// Navigator: the C++ API over one working storage (see scannav/navigator.h).
//
// A Navigator built by its public constructor owns a Workspace of its own;
// the process-wide navigator of the C entries works on process_workspace(),
// the storage every other C entry shares. Each call hands the stages the
// pieces of the storage they use. Each call routes its messages to the
// navigator's sink (when set), starts its outputs in their "nothing done"
// state, asks the host's progress callback whether to go on, and catches
// what escapes the stages (one message).
//
// Settings of its own: each navigator owns a Settings and passes it down
// to the routines that use it (the earth-orientation file, the catalogue
// number, the lock wait, the banner texts); the directories of the file
// names ("$NAVCTL/navctl.dat") travel in a ScopedDirectories of the calling
// thread for the duration of a call, so navigators on other threads are not
// affected. The process-wide navigator of the C entries reads its settings
// from the environment at every call (read_environment: the strings keep
// their storage, so a call allocates nothing once the values have fitted).
// Called: initnav, zelnav, getorbit, guarded, message, read_environment,
//         Workspace()
// orbit_fit_quality copies the record orbcomp keeps (src/orbit) into the
// public OrbitFitQuality, field by field.
#include "scannav/navigator.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "base/message.h"
#include "base/paths.h"
#include "src/abi/entry.h"
#include "src/driver/driver.h"
#include "src/orbit/orbit_tle.h"
#include "src/workspace.h"

namespace scannav {

namespace {

// dirs's non-empty directories in place of those of s.
void replace_directories(Directories& s, const Directories& dirs) {
  for (const DirectoryVariable& d : kDirectoryVariables) {
    if (!(dirs.*d.member).empty()) s.*d.member = dirs.*d.member;
  }
}

// The 1-sigma of every line set to NaN: what a scene leaves where the
// smoother does not estimate (the described filter, the spacecraft path, a
// failed or stopped scene).
void reset_attitude_sigma(smoother_storage& st) {
  for (float& v : st.sigma.v) v = std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

struct Navigator::Impl {
  std::unique_ptr<Workspace> owned;  // null for the process-wide navigator
  Workspace& ws;
  MessageSink sink;  // fn null: the process-wide route
  Progress progress;  // the host's progress callback, may be empty
  Settings settings;  // the settings of the calls
  int32_t estimator = SCANNAV_ATTITUDE_DESCRIBED;  // attitude estimator of the sensor path
  bool environment_each_call = false;  // the C entries' navigator: settings from the environment at each call

  // The settings of the call about to run (read_environment for the C
  // entries' navigator).
  const Settings& call_settings() {
    if (environment_each_call) read_environment(settings);
    return settings;
  }

  // Reports the fraction done of stage; false when the host cancels (a
  // callback that throws cancels too: nothing leaves the navigator).
  bool report(double fraction, const char* stage) const {
    try {
      return !progress || progress(fraction, stage);
    } catch (...) {
      return false;
    }
  }

  explicit Impl(Settings s) : owned(std::make_unique<Workspace>()), ws(*owned), settings(std::move(s)) {}
  explicit Impl(Workspace& shared) : ws(shared), environment_each_call(true) {}

  // The scene stages ask the host's callback between them (zelnav's fraction
  // of the call: 0.1 time, 0.2 orbit, 0.3 attitude).
  static bool stage_report(void* self, double fraction, const char* stage) {
    return static_cast<const Impl*>(self)->report(fraction, stage);
  }

  zelnav_pieces scene_pieces() {
    return {ws.constants, ws.telemetry, ws.tilt_state, ws.proctim, ws.scene, ws.smoothing, ws.tilt_fit,
            {ws.attitude, ws.sun_sensors, ws.earth_sensors, ws.tilt_fit, ws.smoothing, ws.attdet, ws.calcom,
             ws.constants, ws.earth, &ws.smoother, estimator},
            ws.eop,          ws.earth, {progress ? &stage_report : nullptr, this}, settings};
  }
};

Navigator::Navigator() : impl_(std::make_unique<Impl>(settings_from_environment())) {}
Navigator::Navigator(const Directories& dirs) : Navigator() { replace_directories(impl_->settings.directories, dirs); }
Navigator::Navigator(const Settings& settings) : impl_(std::make_unique<Impl>(settings)) {}
Navigator::Navigator(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Navigator::~Navigator() = default;
Navigator::Navigator(Navigator&&) noexcept = default;
Navigator& Navigator::operator=(Navigator&&) noexcept = default;

void Navigator::set_message_sink(scannav_message_sink sink, void* user) noexcept { impl_->sink = {sink, user}; }

// reset_pass_state neither frees nor allocates: the workspace owns no heap
// storage.
static_assert(std::is_trivially_destructible_v<Workspace>);

void Navigator::reset_pass_state() noexcept {
  // The workspace holds fixed-size arrays only: destroyed and constructed
  // again in the same storage it is exactly the workspace of a new
  // navigator (constants loaded, every other member value-initialised).
  std::destroy_at(&impl_->ws);
  std::construct_at(&impl_->ws);
}

void Navigator::set_progress(Progress progress) { impl_->progress = std::move(progress); }

void Navigator::initnav(const nav_frame* frames, int32_t nframes, navctl& ctl, navqc& qc, orbit_table& table,
                        int32_t& status) noexcept {
  const ScopedMessageSink route(impl_->sink);
  status = -1;
  if (!impl_->report(0.0, "initnav")) {
    message(" INITNAV: cancelled by the host; nothing done");
    return;
  }
  const bool done = guarded("initnav", [&] {
    const Settings& settings = impl_->call_settings();
    const ScopedDirectories files(settings.directories);
    scannav::initnav(frames, nframes, ctl, qc, table, status, impl_->ws.constants, impl_->ws.orbit_determination,
                     impl_->ws.eop, impl_->ws.earth, settings);
  });
  if (!done) {
    status = SCANNAV_INITNAV_INTERNAL_ERROR;
    table.nvec = 0;
  }
  impl_->report(1.0, "initnav");
}

void Navigator::zelnav(const navqc& qc, const navctl& ctl, const nav_frame* frames, int32_t nframes,
                       const orbit_table& table, int32_t& nlines, navblk* blocks, tiltblk& tilt, float& xlon_node,
                       int32_t& tnode_ms) noexcept {
  const ScopedMessageSink route(impl_->sink);
  nlines = 0;
  if (!impl_->report(0.0, "zelnav")) {
    message(" ZELNAV: cancelled by the host; nothing done");
    return;
  }
  reset_attitude_sigma(impl_->ws.smoother);
  const bool done = guarded("zelnav", [&] {
    const ScopedDirectories files(impl_->call_settings().directories);  // hs_cal.dat, read by the sensor path's first scene
    scannav::zelnav(impl_->scene_pieces(), qc, ctl, frames, nframes, table, nlines, blocks, tilt, xlon_node,
                    tnode_ms);
  });
  if (!done) nlines = 0;
  impl_->report(1.0, "zelnav");
}

void Navigator::getorbit(int32_t year, int32_t day, int32_t msec, int32_t& orbit, int32_t& status, char line1[69],
                         char line2[69]) noexcept {
  const ScopedMessageSink route(impl_->sink);
  orbit = 0;
  status = SCANNAV_GETORBIT_INTERNAL_ERROR;
  std::memset(line1, ' ', kTleLineWidth);
  std::memset(line2, ' ', kTleLineWidth);
  const bool done = guarded("getorbit", [&] {
    const Settings& settings = impl_->call_settings();
    const ScopedDirectories files(settings.directories);
    scannav::getorbit(year, day, msec, settings.norad_id, orbit, status, line1, line2);
  });
  if (!done) {
    orbit = 0;
    status = SCANNAV_GETORBIT_INTERNAL_ERROR;
  }
}

OrbitFitQuality Navigator::orbit_fit_quality() const noexcept {
  const auto& f = impl_->ws.orbit_determination.quality;  // orbit_fit_quality (src/orbit)
  OrbitFitQuality q;
  q.fitted = f.fitted;
  q.vectors_read = f.vectors_read;
  q.vectors_used = f.vectors_used;
  q.vectors_rejected = f.vectors_rejected;
  q.iterations = f.iterations;
  q.position_rms_m = f.position_rms_m;
  q.velocity_rms_m_s = f.velocity_rms_m_s;
  std::copy(std::begin(f.sigma), std::end(f.sigma), q.sigma);
  q.prior_used = f.prior_used;
  q.prior_dropped = f.prior_dropped;
  q.prior_element = f.prior_element;
  q.prior_sigma = f.prior_sigma;
  std::copy(std::begin(f.covariance), std::end(f.covariance), q.covariance);
  q.state_time = f.state_time;
  std::copy(std::begin(f.state_covariance), std::end(f.state_covariance), q.state_covariance);
  return q;
}

void Navigator::line_times(double* time, int32_t n, double timref[3]) const noexcept {
  const zelnav_storage& sc = impl_->ws.scene;
  for (int32_t l = 1; l <= n && l <= kMaxLines; ++l) time[l - 1] = sc.time(l);
  for (int k = 0; k < 3; ++k) timref[k] = sc.timref[k];
}

void Navigator::set_directories(const Directories& dirs) {
  Directories d = settings_from_environment().directories;
  replace_directories(d, dirs);
  impl_->settings.directories = std::move(d);
}

void Navigator::set_settings(const Settings& settings) { impl_->settings = settings; }

const Settings& Navigator::settings() const noexcept { return impl_->settings; }

int32_t Navigator::set_attitude_estimator(int32_t estimator) noexcept {
  if (estimator != SCANNAV_ATTITUDE_DESCRIBED && estimator != SCANNAV_ATTITUDE_SMOOTHER) return -1;
  const int32_t previous = impl_->estimator;
  impl_->estimator = estimator;
  return previous;
}

int32_t Navigator::attitude_estimator() const noexcept { return impl_->estimator; }

void Navigator::attitude_sigma(float* sigma, int32_t n) const noexcept {
  const smoother_storage& st = impl_->ws.smoother;
  for (int32_t l = 1; l <= n && l <= kMaxLines; ++l) {
    for (int k = 1; k <= 3; ++k) sigma[3 * (l - 1) + k - 1] = st.sigma(k, l);
  }
}

Navigator& process_navigator() {
  // Created on first use and never destroyed, like the workspace it uses, so
  // that it outlives every call a host may make during process shutdown.
  static Navigator* const nav = new Navigator(std::make_unique<Navigator::Impl>(process_workspace()));
  return *nav;
}

}  // namespace scannav
