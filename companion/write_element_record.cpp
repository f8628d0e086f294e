// write_element_record: writes one element set into an open elements file.
//
// Given and returned: unit  ElementsFile  open (open_elements_file)
// Given:    elements  double[6]  mean elements a km, e, i, raan, argp, M deg
//           cdrg      double     drag parameter, m^2/kg (>= 0)
//           epoch_year, epoch_day int32, seconds double: the epoch, seconds
//                     from 00:00 of the day; whole days in the seconds (as
//                     step times beyond 86400 have) are carried into the date
//           record    int32  kElementsFirstSet .. unit.records + 1
//           init      int32  kElementsDetermined or kElementsProvisional
// Returned: status    int32  0 written; 1 (message) the unit is not open, the
//                     record number would leave a gap or hit the header, the
//                     values are out of range (see set_valid), or the write
//                     failed
// Notes: 1. The record goes to the unit's copy; the file itself changes only
//           when close_elements_file commits the copy. A failed write marks
//           the unit failed, so that the commit is refused and the file keeps
//           its old records whole.
// Called: normalize_epoch, set_valid, encode_set, write_record, message.
#include "companion/companion.h"
#include "companion/elements_record.h"
#include "base/message.h"
#include "companion/orbit_model.h"

namespace scannav {

namespace {
void fail(const char* text, int32_t record, int32_t& status) {
  Line().text("WRITE_ELEMENT_RECORD:  ").text(text).text(", record").item(static_cast<long>(record)).put();
  status = 1;
}
}  // namespace

void write_element_record(ElementsFile& unit, const double elements[6], double cdrg, int32_t epoch_year,
                          int32_t epoch_day, double seconds, int32_t record, int32_t init, int32_t& status) {
  status = 0;
  if (unit.copy == nullptr) return fail("Elements file not open", record, status);
  if (record < kElementsFirstSet || record > unit.records + 1)
    return fail("Record number outside the file", record, status);
  ElementSet set;
  set.year = epoch_year;
  set.day = epoch_day;
  set.seconds = seconds;
  normalize_epoch(set.year, set.day, set.seconds);
  for (int k = 0; k < 6; ++k) set.el[k] = elements[k];
  set.cdrg = cdrg;
  set.init = init;
  if (!set_valid(set)) return fail("Invalid elements or epoch not written", record, status);
  unsigned char buf[kElementsRecordBytes];
  encode_set(set, buf);
  if (!write_record(unit.copy, record, buf)) {
    unit.failed = true;
    return fail("Write failed", record, status);
  }
  if (record == unit.records + 1) ++unit.records;
}

}  // namespace scannav
