// load_earth_orientation: the earth-orientation data of a pass, from the
// IERS finals file of the settings (eop_file, SCANNAV_EOP for the C entries).
//
// Given:    file   std::string, name of the file; empty: no file
// Given and returned:
//           table  EopTable: filled by read_eop_file
//           eo     EarthOrientation: loaded, have_eop, eop set; the window
//                  cleared
// Notes: 1. No file: no data, no message (UT1 = UTC, no polar motion).
//        2. A file that cannot be read or holds a bad line: read_eop_file's
//           message, and no data.
//        3. A name holding a NUL character names no file (the text before
//           the NUL would name another one): one message, and no data.
// Called: read_eop_file, Line.
#include <string>

#include "base/message.h"
#include "companion/earth_orientation.h"

namespace scannav {

void load_earth_orientation(const std::string& file, EopTable& table, EarthOrientation& eo) {
  eo.loaded = true;
  eo.have_eop = false;
  eo.eop = nullptr;
  eo.nnodes = 0;
  table.n = 0;
  if (file.empty()) return;
  if (file.find('\0') != std::string::npos) {
    Line().text(" SCANNAV_EOP: the file name ").text(file.c_str()).text("... holds a NUL character; using UT1 = UTC and no polar motion").put();
    return;
  }
  if (!read_eop_file(file.c_str(), table)) return;
  eo.have_eop = true;
  eo.eop = &table;
}

}  // namespace scannav
