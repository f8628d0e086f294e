// load_earth_orientation: the earth-orientation data of a pass, from the
// IERS finals file named by the environment variable SCANNAV_EOP.
//
// Given and returned:
//           table  EopTable: filled by read_eop_file
//           eo     EarthOrientation: loaded, have_eop, eop set; the window
//                  cleared
// Notes: 1. SCANNAV_EOP not set (or empty): no data, no message (UT1 = UTC,
//           no polar motion).
//        2. A file that cannot be read or holds a bad line: read_eop_file's
//           message, and no data.
// Called: read_eop_file.
#include <cstdlib>

#include "companion/earth_orientation.h"

namespace scannav {

namespace {
constexpr const char* kEopVariable = "SCANNAV_EOP";
}  // namespace

void load_earth_orientation(EopTable& table, EarthOrientation& eo) {
  eo.loaded = true;
  eo.have_eop = false;
  eo.eop = nullptr;
  eo.nnodes = 0;
  table.n = 0;
  const char* name = std::getenv(kEopVariable);
  if (name == nullptr || name[0] == '\0') return;
  if (!read_eop_file(name, table)) return;
  eo.have_eop = true;
  eo.eop = &table;
}

}  // namespace scannav
