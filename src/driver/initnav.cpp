// initnav: prepares a pass for navigation.
//
// Given:    frames     nav_frame(nframes): the frames of the pass (orbcomp)
//           nframes    int, number of frames
// Returned: ctl        navctl from "$NAVCTL/navctl.dat" (readctl)
//           qc         navqc from "$NAVQC/navqc.dat" (readqc)
//           table      orbit_table of the pass (orbcomp)
//           status     int, 0 success; the status of the first step that
//                      fails: -1 from readctl or readqc, non-zero from orbcomp
// Given and returned:
//           constants  gconst, filled first (init_constants)
//           od         orbit_determination_storage of orbcomp (its control
//                      values persist between passes)
//           earth      EarthOrientation of the pass, used by orbcomp
// Notes:    A failing step ends the call: a bad navctl.dat leaves qc unread
//           and no orbit, a bad navqc.dat no orbit; the table is then as it
//           was. orbcomp is entered with status 0.
// Called:   init_constants, readctl, readqc, orbcomp
#include "companion/companion.h"
#include "src/driver/driver.h"
#include "src/orbit/orbit_determination.h"

namespace scannav {

void initnav(const nav_frame* frames, int nframes, navctl& ctl, navqc& qc, orbit_table& table, int& status,
             gconst& constants, orbit_determination_storage& od, EarthOrientation& earth) {
  init_constants(constants);
  readctl(ctl, status);
  if (status != 0) return;
  readqc(qc, status);
  if (status != 0) return;
  orbcomp(frames, nframes, earth, table, status, od);
}

}  // namespace scannav
