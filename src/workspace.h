// The working storage of the library.
//
// Everything the routines keep between calls lives in one Workspace,
// allocated once with fixed capacity (16000 lines and frames) and never
// reallocated: no call allocates memory. Routines receive the pieces they
// use, by reference, never the whole workspace.
//
// The C entries share one process-wide workspace (process_workspace()), so a
// host sees the persistence each routine describes. A scannav::Navigator owns
// its own, which keeps navigators in one process independent of each other.
#ifndef SCANNAV_WORKSPACE_H
#define SCANNAV_WORKSPACE_H

#include "base/array.h"
#include "companion/earth_orientation.h"
#include "src/attitude/attitude_driver.h"
#include "src/attitude/estimator.h"
#include "src/attitude/horizon.h"
#include "src/attitude/sensors.h"
#include "src/attitude/smoother.h"
#include "src/driver/driver.h"
#include "base/message.h"
#include "src/orbit/orbit_determination.h"
#include "src/orbit/orbit_tle.h"
#include "scannav/records.h"
#include "src/smoothing/smoothing.h"
#include "src/telemetry/telemetry.h"
#include "src/tilt/tilt.h"
#include "src/time/time.h"
#include "src/tlm.h"

namespace scannav {

struct Workspace {
  Workspace();

  gconst constants;  // filled on construction (init_constants), again by initnav
  tlm telemetry;     // processed telemetry of the current scene (navtlm)
  eci2ecef_storage earth_fixed{};   // first-call switch of eci2ecef
  navtlm_storage tilt_state{};      // tilt states and ranges of the current scene (navtlm)
  proctim2_storage proctim{};       // tag flags and seconds of the scene's frames (proctim2)
  orbit_determination_storage orbit_determination{};  // orbit control values and GPS/step arrays (orbcomp)
  EopTable eop{};                   // daily earth-orientation data of SCANNAV_EOP (initnav)
  EarthOrientation earth{};         // earth-orientation values of the pass (orbit and sun)
  runfit3t_storage smoothing{};     // running cubic fit windows (runfit3t)
  tiltcomp_storage tilt_fit{};      // tilt fit buffers (tiltcomp)
  calcom_storage calcom{};          // horizon-scanner calibration table, loaded once (earcal)
  earcomp_storage earth_sensors{};  // horizon-scanner spans and fit buffer (earcomp)
  suncomp_storage sun_sensors{};    // sun-sensor spans, smoothed readings and vectors (suncomp)
  attdet_storage attdet{};          // attitude filter covariance, carried between calls (attdet)
  zelnav_storage scene{};           // per-line arrays of the scene driver (zelnav)
  attcmp_storage attitude{};        // sensor vectors, scanner readings, variances (attcmp)
  smoother_storage smoother{};      // attitude smoother states, covariances, 1-sigma (attsmooth)
};

// The workspace of the C entries, created on first use and kept for the
// whole process.
Workspace& process_workspace();

}  // namespace scannav

#endif  // SCANNAV_WORKSPACE_H
