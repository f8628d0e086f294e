// read_element_record: the element set of "$ELEMENTS/elements.dat" valid for
// the data.
//
// Given:    data_year, data_day  int32   date of the data
//           data_start, data_end double  s from 00:00 of the data day,
//                                finite, end >= start
// Given and returned: fit  bool  not used by the lookup; left unchanged
// Returned: elements  double[6]  mean elements (a km, e, i, raan, argp, M deg)
//           cdrg      double     drag parameter, m^2/kg
//           epoch_year, epoch_day int32, epoch_seconds double: the set's epoch
//           record    int32      its record number
//           status    int32      0 found; 1 failure (message), outputs
//                                unchanged
// Notes: 1. The set valid for the data is the one whose epoch is the latest at
//           or before the data start; among sets of the same epoch, a
//           determined one before a provisional one, then the higher record
//           number (the later write). The records need not be in time order.
//        2. Every record is checked (size, header, checksums, value ranges);
//           a file that is missing, empty, truncated or corrupt is refused
//           with a message naming it and the fault, rather than partly used.
//        3. Epochs are compared as seconds from 00:00 of the data day, whole
//           days from julian_day.
// Called: elements_file_name, scan_elements_file, report_elements_fault,
//         day_difference, message.
#include <cmath>

#include "companion/companion.h"
#include "companion/elements_record.h"
#include "base/message.h"
#include "companion/orbit_model.h"

namespace scannav {

namespace {

constexpr char kWho[] = "READ_ELEMENT_RECORD";

// Keeps the best set at or before the data start.
class Lookup final : public ElementsVisitor {
 public:
  Lookup(int32_t year, int32_t day, double start) : year_(year), day_(day), start_(start) {}

  void visit(int32_t record, const ElementSet& set) override {
    const double t = kOrbitSecondsPerDay * day_difference(set.year, set.day, year_, day_) + set.seconds;
    if (t > start_) return;
    const bool better = !found || t > best_time ||
                        (t == best_time && (set.init < best.init || (set.init == best.init && record > best_record)));
    if (!better) return;
    found = true;
    best = set;
    best_time = t;
    best_record = record;
  }

  bool found = false;
  ElementSet best;
  double best_time = 0.0;
  int32_t best_record = 0;

 private:
  int32_t year_, day_;
  double start_;
};

}  // namespace

void read_element_record(int32_t data_year, int32_t data_day, double data_start, double data_end, bool& /*fit*/,
                         double elements[6], double& cdrg, int32_t& epoch_year, int32_t& epoch_day,
                         double& epoch_seconds, int32_t& record, int32_t& status) {
  status = 1;
  if (!(std::isfinite(data_start) && std::isfinite(data_end) && data_end >= data_start)) {
    Line().text(kWho).text(":  Invalid data times").item(data_start).item(data_end).put();
    return;
  }
  char path[kElementsPathCapacity];
  if (!elements_file_name(path)) return;
  Lookup lookup(data_year, data_day, data_start);
  const ElementsScan scan = scan_elements_file(path, &lookup);
  if (scan.fault != ElementsFault::none) {
    report_elements_fault(kWho, path, scan);
    return;
  }
  if (!lookup.found) {
    Line line;
    line.text(kWho).text(":  Elements file ").text(path);
    if (scan.records <= 1)
      line.text(" holds no element set");
    else
      line.text(" has no element set at or before the data start").item(data_year).item(data_day).item(data_start);
    line.put();
    return;
  }
  for (int k = 0; k < 6; ++k) elements[k] = lookup.best.el[k];
  cdrg = lookup.best.cdrg;
  epoch_year = lookup.best.year;
  epoch_day = lookup.best.day;
  epoch_seconds = lookup.best.seconds;
  record = lookup.best_record;
  status = 0;
}

}  // namespace scannav
