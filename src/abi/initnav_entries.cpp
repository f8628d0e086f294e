// C entry of the pass initialisation (see scannav.h): the process-wide navigator.
// status is -1 until the pass is initialised; an internal error gives
// status -2, nvec = 0 and one message.
#include "src/abi/entry.h"
#include "src/driver/driver.h"
#include "scannav/navigator.h"

extern "C" {

void initnav(const nav_frame* frames, const int32_t* nframes, navctl* ctl, navqc* qc, orbit_table* table,
             int32_t* status) {
  if (status == nullptr) return;
  *status = -1;  // stays so for a missing argument
  if (!scannav::all_present(frames, nframes, ctl, qc, table)) return;
  const bool done = scannav::guarded("initnav", [&] {
    scannav::process_navigator().initnav(frames, *nframes, *ctl, *qc, *table, *status);
  });
  if (!done) {
    *status = SCANNAV_INITNAV_INTERNAL_ERROR;
    table->nvec = 0;
  }
}

}  // extern "C"

SCANNAV_FORTRAN_ALIAS(initnav);
