// tai_minus_utc: TAI - UTC at a UTC instant, from ERFA's leap-second table.
//
// Given:    mjd       int32   modified Julian day (UTC)
//           fraction  double  fraction of that day (any value: the calendar
//                             date is that of mjd + fraction)
// Returned: status    int     from eraDat's status (note 2): 0 a value of
//                             the table; +1 the date lies so far past the
//                             table's release that a later leap second may
//                             be missing; < 0 no value
// Returns:  double    TAI - UTC, s: the table's value; 0 when status < 0
//
// Notes: 1. The table is ERFA's (eraDat): whole seconds since 1972, the
//           drifting offsets of 1960-1971 by their rate at the instant.
//        2. Status +1 is ERFA's "dubious year" after 1960 (more than 5 years
//           after the table was released): the value returned is the
//           table's last, exact unless a leap second has been announced
//           since. prepare_earth_orientation reports it once for a pass;
//           the other callers take the value. Status < 0: a date before
//           1960 (no UTC then; ERFA's "dubious year" too) or one ERFA
//           refuses; 0 s is used, so that the time scales differ by less
//           than a minute (0.0002 degrees of sun).
// References: ERFA (derived from the IAU SOFA library), eraDat, eraJd2cal.
// Called: eraJd2cal, eraDat.
#include <erfa.h>

#include "companion/earth_orientation.h"

namespace scannav {

namespace {
constexpr double kMjdZero = 2400000.5;  // Julian date of MJD 0
constexpr int kFirstUtcYear = 1960;     // the table's first year
constexpr int kNoValue = -1;
}  // namespace

double tai_minus_utc(int32_t mjd, double fraction, int& status) {
  int iy = 0, im = 0, id = 0;
  double fd = 0.0;
  status = eraJd2cal(kMjdZero, static_cast<double>(mjd) + fraction, &iy, &im, &id, &fd);
  if (status != 0) return 0.0;
  double dat = 0.0;
  status = eraDat(iy, im, id, fd, &dat);
  if (status > 0 && iy < kFirstUtcYear) status = kNoValue;
  return status < 0 ? 0.0 : dat;
}

}  // namespace scannav
