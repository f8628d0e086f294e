// C entry of the pass initialisation (see scannav.h).
#include "driver/driver.h"
#include "entry.h"
#include "workspace.h"

extern "C" {

void initnav(const nav_frame* frames, const int32_t* nframes, navctl* ctl, navqc* qc, orbit_table* table,
             int32_t* status) {
  if (status == nullptr) return;
  *status = -1;  // stays so for a missing argument or an escaping exception
  if (!scannav::all_present(frames, nframes, ctl, qc, table)) return;
  scannav::guarded([&] {
    scannav::Workspace& ws = scannav::process_workspace();
    int s = -1;
    scannav::initnav(frames, *nframes, *ctl, *qc, *table, s, ws.constants, ws.orbit_determination);
    *status = s;
  });
}

}  // extern "C"

SCANNAV_FORTRAN_ALIAS(initnav);
