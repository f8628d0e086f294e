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
// Directories of its own: the library opens its files by environment
// variables ("$NAVCTL/navctl.dat"); a call that reads files names the
// navigator's directories in a ScopedDirectories of the calling thread,
// which the path expansion consults before the environment, so navigators
// on other threads and the process's environment are not affected.
// Called: initnav, zelnav, getorbit, guarded, message, Workspace()
#include "scannav/navigator.h"

#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "base/message.h"
#include "base/paths.h"
#include "src/abi/entry.h"
#include "src/driver/driver.h"
#include "src/workspace.h"

namespace scannav {

namespace {

constexpr int kDirectoryCount = 5;

// The navigator's directories in place of their environment variables on
// the calling thread, for the duration of a call.
class DirectoryScope {
 public:
  explicit DirectoryScope(const Navigator::Directories& d)
      : entries_{{"NAVCTL", d.navctl.c_str()},
                 {"NAVQC", d.navqc.c_str()},
                 {"ORBCTL", d.orbctl.c_str()},
                 {"ELEMENTS", d.elements.c_str()},
                 {"NORAD", d.norad.c_str()}},
        scope_(entries_, kDirectoryCount) {}

 private:
  const ScopedDirectories::Entry entries_[kDirectoryCount];
  const ScopedDirectories scope_;
};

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
  Directories dirs;   // empty members: the environment variables
  int32_t estimator = SCANNAV_ATTITUDE_DESCRIBED;  // attitude estimator of the sensor path

  // Reports the fraction done of stage; false when the host cancels (a
  // callback that throws cancels too: nothing leaves the navigator).
  bool report(double fraction, const char* stage) const {
    try {
      return !progress || progress(fraction, stage);
    } catch (...) {
      return false;
    }
  }

  Impl() : owned(std::make_unique<Workspace>()), ws(*owned) {}
  explicit Impl(Workspace& shared) : ws(shared) {}

  // The scene stages ask the host's callback between them (zelnav's fraction
  // of the call: 0.1 time, 0.2 orbit, 0.3 attitude).
  static bool stage_report(void* self, double fraction, const char* stage) {
    return static_cast<const Impl*>(self)->report(fraction, stage);
  }

  zelnav_pieces scene_pieces() {
    return {ws.constants, ws.telemetry, ws.tilt_state, ws.proctim, ws.scene, ws.smoothing, ws.tilt_fit,
            {ws.attitude, ws.sun_sensors, ws.earth_sensors, ws.tilt_fit, ws.smoothing, ws.attdet, ws.calcom,
             ws.constants, ws.earth, &ws.smoother, estimator},
            ws.eop,          ws.earth, {progress ? &stage_report : nullptr, this}};
  }
};

Navigator::Navigator() : impl_(std::make_unique<Impl>()) {}
Navigator::Navigator(const Directories& dirs) : impl_(std::make_unique<Impl>()) { impl_->dirs = dirs; }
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
    const DirectoryScope files(impl_->dirs);
    scannav::initnav(frames, nframes, ctl, qc, table, status, impl_->ws.constants, impl_->ws.orbit_determination,
                     impl_->ws.eop, impl_->ws.earth);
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
    const DirectoryScope files(impl_->dirs);  // hs_cal.dat, read by the sensor path's first scene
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
  guarded("getorbit", [&] {
    const DirectoryScope files(impl_->dirs);
    ::getorbit(&year, &day, &msec, &orbit, &status, line1, line2);
  });
}

void Navigator::line_times(double* time, int32_t n, double timref[3]) const noexcept {
  const zelnav_storage& sc = impl_->ws.scene;
  for (int32_t l = 1; l <= n && l <= kMaxLines; ++l) time[l - 1] = sc.time(l);
  for (int k = 0; k < 3; ++k) timref[k] = sc.timref[k];
}

void Navigator::set_directories(const Directories& dirs) { impl_->dirs = dirs; }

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
