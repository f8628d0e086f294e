// C entry of the scene navigation (see scannav.h): the process-wide navigator.
// nlines is 0 until the scene is navigated; an internal error (the first
// allocation of the working storage failing, or any exception) leaves it 0
// with one message.
#include "src/abi/entry.h"
#include "src/driver/driver.h"
#include "scannav/navigator.h"

extern "C" {

void zelnav(const navqc* qc, const navctl* ctl, const nav_frame* frames, const int32_t* nframes,
            const orbit_table* table, int32_t* nlines, navblk* blocks, tiltblk* tilt, float* xlon_node,
            int32_t* tnode_ms) {
  if (!scannav::all_present(qc, ctl, frames, nframes, table, nlines, blocks, tilt, xlon_node, tnode_ms)) return;
  *nlines = 0;  // also what a failure to create the process-wide navigator leaves
  scannav::guarded("zelnav", [&] {
    scannav::process_navigator().zelnav(*qc, *ctl, frames, *nframes, *table, *nlines, blocks, *tilt, *xlon_node,
                                        *tnode_ms);
  });
}

}  // extern "C"

SCANNAV_FORTRAN_ALIAS(zelnav);
