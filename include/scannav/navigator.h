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
// Messages go to standard output, one line each, as for the C entries.
// Nothing here throws, apart from the constructor when the storage cannot
// be allocated (std::bad_alloc).
#ifndef SCANNAV_NAVIGATOR_H
#define SCANNAV_NAVIGATOR_H

#include <cstdint>
#include <functional>
#include <memory>

#include "scannav/records.h"
#include "scannav/scannav.h"

namespace scannav {

class SCANNAV_API Navigator {
 public:
  // A navigator with fresh storage and the constants loaded.
  Navigator();
  ~Navigator();
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;
  // A moved-from navigator may only be destroyed or assigned to.
  Navigator(Navigator&&) noexcept;
  Navigator& operator=(Navigator&&) noexcept;

  // Progress of the long calls. When set, initnav and zelnav call it with
  // the fraction done (0 when the call starts, 1 when it ends) and the
  // call's name ("initnav", "zelnav"). Returning false when the call starts
  // cancels it cleanly: nothing is computed, a message says so, and the
  // outputs are those of a call with nothing to do (initnav: status
  // kCancelled, ctl, qc and table untouched; zelnav: nlines 0, nothing else
  // written). What it returns when the call ends is ignored. The callback
  // runs on the calling thread and must not call this navigator. An empty
  // function removes it.
  using Progress = std::function<bool(double fraction, const char* stage)>;
  void set_progress(Progress progress);
  static constexpr int32_t kCancelled = 2;  // initnav status of a cancelled call

  // Prepares a pass: the constants, navctl from "$NAVCTL/navctl.dat",
  // navqc from "$NAVQC/navqc.dat" and the orbit of the pass from the GPS
  // vectors of the frames into table. status 0 on success, non-zero on
  // failure. Arguments as for the C entry initnav.
  void initnav(const nav_frame* frames, int32_t nframes, navctl& ctl, navqc& qc, orbit_table& table,
               int32_t& status);

  // Navigates one scene. Arguments as for the C entry zelnav (scannav.h):
  //   qc, ctl    the pass's parameters (initnav)
  //   frames     the scene's nframes minor frames
  //   table      the pass's orbit table (initnav)
  //   nlines     out: scan lines, nframes x 5 (GAC) or nframes (LAC)
  //   blocks     out: navigation blocks; an array of 16000 blocks, of which
  //              at most min(nframes x lines per frame, 16000) are written
  //   tilt       out: tilt of every line and the tilt ranges
  //   xlon_node  out: longitude of the descending node, degrees
  //   tnode_ms   out: node time, ms from 00:00 of the reference day
  void zelnav(const navqc& qc, const navctl& ctl, const nav_frame* frames, int32_t nframes, const orbit_table& table,
              int32_t& nlines, navblk* blocks, tiltblk& tilt, float& xlon_node, int32_t& tnode_ms);

 private:
  struct Impl;
  explicit Navigator(std::unique_ptr<Impl> impl);
  friend Navigator& process_navigator();
  std::unique_ptr<Impl> impl_;
};

}  // namespace scannav

#endif  // SCANNAV_NAVIGATOR_H
