// load_earth_orientation: the earth-orientation data of a pass, from the
// IERS finals file of the settings (eop_file, SCANNAV_EOP for the C entries).
//
// Given:    file   const char*, NUL-terminated name of the file; null or
//                  empty: no file
// Given and returned:
//           table  EopTable: filled by read_eop_file
//           eo     EarthOrientation: loaded, have_eop, eop set; the window
//                  cleared
// Notes: 1. No file: no data, no message (UT1 = UTC, no polar motion).
//        2. A file that cannot be read or holds a bad line: read_eop_file's
//           message, and no data.
// Called: read_eop_file.
#include "companion/earth_orientation.h"

namespace scannav {

void load_earth_orientation(const char* file, EopTable& table, EarthOrientation& eo) {
  eo.loaded = true;
  eo.have_eop = false;
  eo.eop = nullptr;
  eo.nnodes = 0;
  table.n = 0;
  if (file == nullptr || file[0] == '\0') return;
  if (!read_eop_file(file, table)) return;
  eo.have_eop = true;
  eo.eop = &table;
}

}  // namespace scannav
