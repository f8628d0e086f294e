// write_oem: the orbit table as a CCSDS Orbit Ephemeris Message, version 2.0,
// in KVN (ccsds_messages.h).
// Given:    name    output file
//           table   orbit_table: times (s from 00:00 of orbyear, orbday),
//                   earth-fixed positions (km) and velocities (km/s)
//           fit     the library's record of the orbit fit: its state
//                   covariance (km^2, km^2/s, km^2/s^2, earth-fixed) at
//                   state_time (s from 00:00 of orbyear, orbday)
//           object  OBJECT_NAME, OBJECT_ID
// Returned: why     the reason of a failure
// Notes: 1. Epochs are UTC, written to the microsecond; positions to the
//           millimetre (%.6f km), velocities to the nanometre per second.
//        2. A table without entries is not written (false).
//        3. The table is the library's cubic Hermite interpolation of
//           consecutive entries: INTERPOLATION = HERMITE, degree 3, which
//           a COMMENT of the data says.
//        4. Covariance (only when fit.fitted): COVARIANCE_START, EPOCH,
//           COV_REF_FRAME = ITRF, the lower triangle of the 6 x 6 matrix
//           row by row (x, y, z, x_dot, y_dot, z_dot), COVARIANCE_STOP. It
//           is the formal covariance of the fit (the GPS noise as the
//           library's weights state it), propagated from the elements.
//        5. Numbers never print as "-0.000000" (ccsds_number).
// References: CCSDS 502.0-B-2, Orbit Data Messages, tables 5-2 (header),
//   5-3 (metadata), 5.2.4 (data lines) and 5.2.5 (covariance); section 6.5
//   (values).
// Called: AtomicFile, ccsds_epoch, ccsds_number, utc_text, utc_us
#include <cmath>
#include <ctime>

#include "tools/navpass/atomic_file.h"
#include "tools/navpass/ccsds_messages.h"
#include "tools/navpass/pass_times.h"

namespace navpass {

namespace {

constexpr int kHermiteDegree = 3;

constexpr int kPositionDecimals = 6;   // km: 1 mm
constexpr int kVelocityDecimals = 12;  // km/s: 1 nm/s

std::string epoch(int64_t us) { return ccsds_epoch(us, false); }

}  // namespace

std::string ccsds_creation_date() {
  return utc_text(static_cast<int64_t>(std::time(nullptr)) * 1000000, "%Y-%m-%dT%H:%M:%S", 0);
}

bool write_oem(const std::string& name, const orbit_table& table, const scannav::OrbitFitQuality& fit,
               const CcsdsObject& object, std::string& why) {
  if (!(table.nvec > 0 && table.nvec <= SCANNAV_ORBIT_ENTRIES)) {
    why = "cannot write " + name + ": no orbit table";
    return false;
  }
  AtomicFile out;
  if (!out.open(name, why)) return false;
  std::FILE* f = out.get();
  const int64_t day0 = utc_us(table.orbyear, table.orbday, 0.0);
  const auto at = [&](int m) { return day0 + std::llround(table.orbtime[m] * 1e6); };
  std::fprintf(f, "CCSDS_OEM_VERS = 2.0\n");
  std::fprintf(f, "COMMENT orbit table of the pass, determined from the on-board GPS vectors (navpass)\n");
  std::fprintf(f, "CREATION_DATE = %s\n", ccsds_creation_date().c_str());
  std::fprintf(f, "ORIGINATOR = SCANNAV\n\n");
  std::fprintf(f, "META_START\n");
  std::fprintf(f, "OBJECT_NAME = %s\n", object.name.c_str());
  std::fprintf(f, "OBJECT_ID = %s\n", object.id.c_str());
  std::fprintf(f, "CENTER_NAME = EARTH\n");
  std::fprintf(f, "REF_FRAME = ITRF\n");
  std::fprintf(f, "TIME_SYSTEM = UTC\n");
  std::fprintf(f, "START_TIME = %s\n", epoch(at(0)).c_str());
  std::fprintf(f, "STOP_TIME = %s\n", epoch(at(table.nvec - 1)).c_str());
  std::fprintf(f, "INTERPOLATION = HERMITE\n");
  std::fprintf(f, "INTERPOLATION_DEGREE = %d\n", kHermiteDegree);
  std::fprintf(f, "META_STOP\n\n");
  std::fprintf(f, "COMMENT epoch, position x y z (km), velocity x y z (km/s)\n");
  std::fprintf(f, "COMMENT INTERPOLATION_DEGREE %d: between two entries the cubic Hermite polynomial of their\n",
               kHermiteDegree);
  std::fprintf(f, "COMMENT positions and velocities, as the library interpolates its orbit table\n");
  for (int m = 0; m < table.nvec; ++m) {
    const double* p = table.orbpos[m];
    const double* v = table.orbvel[m];
    std::fprintf(f, "%s", epoch(at(m)).c_str());
    for (int k = 0; k < 3; ++k) std::fprintf(f, " %s", ccsds_number(p[k], kPositionDecimals).c_str());
    for (int k = 0; k < 3; ++k) std::fprintf(f, " %s", ccsds_number(v[k], kVelocityDecimals).c_str());
    std::fprintf(f, "\n");
  }
  if (fit.fitted) {
    std::fprintf(f, "\nCOVARIANCE_START\n");
    std::fprintf(f, "COMMENT formal covariance of the orbit fit (km**2, km**2/s, km**2/s**2)\n");
    std::fprintf(f, "EPOCH = %s\n", epoch(day0 + std::llround(fit.state_time * 1e6)).c_str());
    std::fprintf(f, "COV_REF_FRAME = ITRF\n");
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c <= r; ++c) std::fprintf(f, "%s%.7e", c == 0 ? "" : " ", fit.state_covariance[r + 6 * c]);
      std::fprintf(f, "\n");
    }
    std::fprintf(f, "COVARIANCE_STOP\n");
  }
  return out.commit(why);
}

}  // namespace navpass
