// initnav: prepares a pass for navigation.
//
// Given:    frames     nav_frame(nframes): the frames of the pass (orbcomp;
//                      frame 1's tag date for the earth orientation)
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
//           eop        EopTable: the settings' eop_file, read again
//           earth      EarthOrientation of the pass, used by orbcomp and the
//                      scenes: its data (load_earth_orientation) and its
//                      window, 7 days before to 3 days after frame 1's tag
//                      date (the stored elements' epoch lies before the
//                      data)
// Given:    settings   Settings: eop_file; orbcomp's (the directories of
//                      the files come with the call's ScopedDirectories)
// Notes:    A failing step ends the call: a bad navctl.dat leaves qc unread
//           and no orbit, a bad navqc.dat no orbit; the table is then as it
//           was. orbcomp is entered with status 0. A bad earth-orientation
//           file is reported and the pass goes on with UT1 = UTC and no
//           polar motion.
// Called:   init_constants, readctl, readqc, load_earth_orientation,
//           prepare_earth_orientation, orbcomp
#include "companion/companion.h"
#include "companion/earth_orientation.h"
#include "src/driver/driver.h"
#include "src/orbit/orbit_determination.h"

namespace scannav {

namespace {
constexpr int32_t kWindowDaysBefore = 7;  // the elements' epoch may be days before the data
constexpr int32_t kWindowDaysAfter = 3;   // a pass of up to two days
}  // namespace

void initnav(const nav_frame* frames, int nframes, navctl& ctl, navqc& qc, orbit_table& table, int& status,
             gconst& constants, orbit_determination_storage& od, EopTable& eop, EarthOrientation& earth,
             const Settings& settings) {
  init_constants(constants);
  readctl(ctl, status);
  if (status != 0) return;
  readqc(qc, status);
  if (status != 0) return;
  load_earth_orientation(settings.eop_file, eop, earth);
  if (nframes >= 1) {
    prepare_earth_orientation(earth, nav_frame_tag_year(&frames[0]), nav_frame_tag_day(&frames[0]),
                              kWindowDaysBefore, kWindowDaysAfter);
  }
  orbcomp(frames, nframes, earth, table, status, od, settings);
}

}  // namespace scannav
