// C entry of the pass initialisation (see scannav.h): the process-wide navigator.
#include "src/driver/driver.h"
#include "src/abi/entry.h"
#include "scannav/navigator.h"

extern "C" {

void initnav(const nav_frame* frames, const int32_t* nframes, navctl* ctl, navqc* qc, orbit_table* table,
             int32_t* status) {
  if (status == nullptr) return;
  *status = -1;  // stays so for a missing argument or an escaping exception
  if (!scannav::all_present(frames, nframes, ctl, qc, table)) return;
  scannav::guarded([&] {
    int32_t s = -1;
    scannav::process_navigator().initnav(frames, *nframes, *ctl, *qc, *table, s);
    *status = s;
  });
}

}  // extern "C"

SCANNAV_FORTRAN_ALIAS(initnav);
