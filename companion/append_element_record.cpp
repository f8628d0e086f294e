// append_element_record: brings elements older than tdifmax up to the data
// and appends them to the elements file.
//
// Given and returned: elements double[6]  mean elements (a km, e, i, raan,
//                     argp, M deg); on success those of the new epoch
//           epoch_year, epoch_day int32, epoch_seconds double: the epoch
//           record   int32  record number of the set; on success the new one
// Given:    cdrg     double  drag parameter, m^2/kg (>= 0)
//           data_year, data_day int32, data_start double (s of the data day)
//           tdifmax  double  s (> 0): elements at most this old at the data
//                    start are left as they are (status 0)
// Returned: status   int32  0 done or nothing to do; 1 (message) bad
//                    arguments, an age above kMaxAgeDays days, a propagation
//                    that fails, or a file that cannot be updated: the inputs
//                    are then unchanged
// Notes: 1. The elements are propagated in one-minute steps (the
//           propagator's force model to degree and order kCarryDegree, drag
//           by cdrg, the earth rotation without earth-orientation data) to the last step at or before the data start that
//           follows an ascending node (z < 0 at the step before, z > 0 at
//           the step: the convention of the write-back of refined elements),
//           or to the last step at or before the data start when there is no
//           node on the way; their mean elements there (state_to_mean_elements
//           with kOrbitGe, kOrbitJ2) form the new set.
//        2. The set is appended to "$ELEMENTS/elements.dat" as a provisional
//           record through open_elements_file, write_element_record and
//           close_elements_file: the file gains the record whole or not at
//           all.
// Called: day_difference, full_force_model, mean_elements_to_state,
//         advance_step, state_to_mean_elements, normalize_epoch,
//         elements_file_name, open_elements_file, write_element_record,
//         close_elements_file, message.
#include <cmath>

#include "companion/companion.h"
#include "companion/elements_record.h"
#include "base/message.h"
#include "companion/orbit_model.h"

namespace scannav {

namespace {

constexpr char kWho[] = "APPEND_ELEMENT_RECORD:  ";
constexpr double kMaxAgeDays = 366.0;  // longest span brought forward
// Degree and order of the field while the elements are carried forward: the
// new set is provisional and refitted to the data, so the 21 x 21 field
// (the default of the fits) is ample, at a fifth of the cost of 40 x 40.
constexpr int32_t kCarryDegree = 21;

// Propagates from the epoch state y over whole minutes up to span seconds and
// leaves in node the state at the last step after an ascending node (or the
// last step), and its offset from the epoch in seconds.
bool carry_forward(ForceModel& model, double t0, double y[6], double span, double node[6], double& offset) {
  const long steps = static_cast<long>(std::floor(span / kOrbitStepSeconds));
  bool found = false;
  MultistepHistory history;
  for (long k = 1; k <= steps; ++k) {
    const double z = y[2];
    advance_step(model, history, t0 + kOrbitStepSeconds * static_cast<double>(k - 1), y);
    if (!above_surface(y)) return false;
    if (z < 0.0 && y[2] > 0.0) {
      found = true;
      for (int c = 0; c < 6; ++c) node[c] = y[c];
      offset = kOrbitStepSeconds * static_cast<double>(k);
    }
  }
  if (!found) {
    for (int c = 0; c < 6; ++c) node[c] = y[c];
    offset = kOrbitStepSeconds * static_cast<double>(steps);
  }
  return true;
}

bool append(const double el[6], double cdrg, int32_t year, int32_t day, double seconds, int32_t& record) {
  char path[kElementsPathCapacity];
  if (!elements_file_name(path)) return false;
  ElementsFile unit;
  int32_t st = 0;
  open_elements_file(path, kElementsPathCapacity, unit, st);
  if (st != 0) {
    Line().text(kWho).text("Cannot update elements file ").text(path).put();
    return false;
  }
  const int32_t r = unit.records + 1;
  write_element_record(unit, el, cdrg, year, day, seconds, r, kElementsProvisional, st);
  if (st == 0) close_elements_file(unit, st);
  if (st != 0) return false;
  record = r;
  return true;
}

}  // namespace

void append_element_record(double elements[6], double cdrg, int32_t& epoch_year, int32_t& epoch_day,
                           double& epoch_seconds, int32_t data_year, int32_t data_day, double data_start,
                           double tdifmax, int32_t& record, int32_t& status) {
  status = 1;
  const double age = kOrbitSecondsPerDay * day_difference(data_year, data_day, epoch_year, epoch_day) + data_start -
                     epoch_seconds;
  if (!(tdifmax > 0.0 && std::isfinite(age) && cdrg >= 0.0 && std::isfinite(cdrg))) {
    Line().text(kWho).text("Invalid epoch, data start, tdifmax or drag").item(age).item(tdifmax).put();
    return;
  }
  status = 0;
  if (age <= tdifmax) return;
  status = 1;
  if (age > kMaxAgeDays * kOrbitSecondsPerDay) {
    Line().text(kWho).text("Elements too old to bring forward, days:").item(age / kOrbitSecondsPerDay).put();
    return;
  }
  double y[6], node[6], offset = 0.0, mean[6];
  int32_t st = 0;
  const EarthOrientation eo{};
  ForceModel model = full_force_model(eo, epoch_year, epoch_day, kCarryDegree, kCarryDegree, cdrg);
  if (!mean_elements_to_state(elements, y) || !carry_forward(model, epoch_seconds, y, age, node, offset)) {
    Line().text(kWho).text("Propagation of the elements failed").put();
    return;
  }
  state_to_mean_elements(node, kOrbitGe, kOrbitJ2, elements, mean, st);
  if (st != 0) return;
  int32_t year = epoch_year, day = epoch_day;
  double seconds = epoch_seconds + offset;
  normalize_epoch(year, day, seconds);
  if (!append(mean, cdrg, year, day, seconds, record)) return;
  for (int k = 0; k < 6; ++k) elements[k] = mean[k];
  epoch_year = year;
  epoch_day = day;
  epoch_seconds = seconds;
  status = 0;
}

}  // namespace scannav
