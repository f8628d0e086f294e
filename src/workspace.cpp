// The working storage; see workspace.h.
#include "src/workspace.h"

#include "companion/companion.h"

namespace scannav {

Workspace::Workspace() : constants{}, telemetry{} { init_constants(constants); }

Workspace& process_workspace() {
  // Several megabytes: on the heap, created once and never freed, so that it
  // outlives every call a host may make during process shutdown.
  static Workspace* const ws = new Workspace();
  return *ws;
}

}  // namespace scannav
