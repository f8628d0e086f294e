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
// Nothing here throws, apart from the constructor when the storage cannot
// be allocated (std::bad_alloc): an internal error inside a call prints one
// message and leaves the outputs in their "nothing done" state (initnav:
// status SCANNAV_INITNAV_INTERNAL_ERROR, nvec = 0; zelnav: nlines = 0).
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

  // Routes the messages of this navigator's calls to sink(text, user) (see
  // scannav_set_message_sink for the form of the lines); a null sink: the
  // process-wide route. The sink is called on the thread of the call.
  void set_message_sink(scannav_message_sink sink, void* user) noexcept;

  // Progress of the long calls. When set, initnav and zelnav call it with
  // the fraction done (0 when the call starts, 1 when it ends) and the
  // call's name ("initnav", "zelnav"). Returning false when the call starts
  // cancels it cleanly: nothing is computed, a message says so, and the
  // outputs are in their "nothing done" state (initnav: status -1, ctl, qc
  // and table untouched; zelnav: nlines 0, nothing else written). A
  // callback that throws cancels likewise. What it returns when the call
  // ends is ignored. The callback runs on the calling thread and must not
  // call this navigator. An empty function removes it.
  using Progress = std::function<bool(double fraction, const char* stage)>;
  void set_progress(Progress progress);

  // Prepares a pass: the constants, navctl from "$NAVCTL/navctl.dat",
  // navqc from "$NAVQC/navqc.dat" and the orbit of the pass from the GPS
  // vectors of the frames into table. status 0 on success, non-zero on
  // failure (-1 from the start of the call until the pass is prepared).
  // Arguments as for the C entry initnav.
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

 private:
  struct Impl;
  explicit Navigator(std::unique_ptr<Impl> impl);
  friend Navigator& process_navigator();
  std::unique_ptr<Impl> impl_;
};

}  // namespace scannav

#endif  // SCANNAV_NAVIGATOR_H
