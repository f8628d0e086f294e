// orb_interp: spacecraft position and velocity of every scan line from the
// pass's orbit table, by cubic Hermite interpolation.
//
// Given:    table    orbit_table: nvec earth-fixed states (double, km, km/s)
//                    at times orbtime (double, s from 00:00 of orbyear, orbday)
//           nlines   int32, scan lines of the scene
//           timref   double(3): reference year, day of year, seconds of day
//           time     double(nlines): s of each line after timref
// Returned: pos      float(3, nlines): position, km, table frame
//           vel      float(3, nlines): velocity, km/s
//           orbfl    int32(nlines): 0 interpolated, 1 no orbit (pos, vel 0)
// Notes: 1. Line time on the table's scale: t = time + timref(3) + D, with
//           D = 86400 (julian_day(timref year, 1, timref day) - julian_day
//           (orbyear, 1, orbday)), year and day of timref truncated.
//        2. Leading lines with t < first table time: zero, flagged, one
//           message "Scan line times before available orbit data" each. A
//           line later than the last table time flags the whole scene (lines
//           1..nlines, also those already interpolated) with one message
//           "Scan line times after available orbit data".
//        3. The segment holding t is [t_ind, t_ind+1] with t_ind < t <=
//           t_ind+1 (or t = t_1): a line on an interior entry uses the
//           segment that ends there. Coefficients are double, outputs float.
//        4. Line times are expected to increase; a line earlier than the
//           current segment moves the search back to the segment that holds
//           it, so decreasing times are still interpolated correctly. A later
//           line before the table start is flagged as in note 2.
//        5. A line whose time is not finite gets zero vectors and orbfl 1.
//        6. The whole scene is flagged (zero vectors, orbfl 1) with a message
//           when the table is unusable: nvec outside 2..16000, or a time,
//           position or velocity of entries 1..nvec not finite, or times not
//           strictly increasing; also when timref is not finite or its year
//           or day lies beyond +-1e6.
//        7. nlines < 1: nothing is done. nlines > 16000: message, and lines
//           1..16000 are flagged; nothing beyond is written.
// Called: julian_day, hermite_coefficients, hermite_evaluate, message
#include <cmath>

#include "base/array.h"
#include "companion/companion.h"
#include "companion/constants.h"
#include "src/orbit/orbit.h"

namespace scannav {

namespace {

constexpr double kSecondsPerDay = constants::kSecondsPerDay;
constexpr double kMaxCalendarValue = 1e6;  // |year|, |day| of timref accepted

// The per-line outputs of one call.
struct LineOutputs {
  View2<float> pos, vel;
  View1<int32_t> orbfl;

  void no_orbit(int l) const {
    for (int c = 1; c <= 3; ++c) {
      pos(c, l) = 0.0f;
      vel(c, l) = 0.0f;
    }
    orbfl(l) = 1;
  }
  void no_orbit_all(int n) const {
    for (int l = 1; l <= n; ++l) no_orbit(l);
  }
};

// 0 when the table can be interpolated; otherwise the first bad entry, or -1
// for a count outside 2..capacity.
int first_bad_entry(const orbit_table& table) {
  const int nvec = table.nvec;
  if (!(nvec >= 2 && nvec <= SCANNAV_ORBIT_ENTRIES)) return -1;
  for (int k = 1; k <= nvec; ++k) {
    bool good = std::isfinite(table.orbtime[k - 1]);
    for (int c = 0; c < 3; ++c)
      good = good && std::isfinite(table.orbpos[k - 1][c]) && std::isfinite(table.orbvel[k - 1][c]);
    if (k > 1) good = good && table.orbtime[k - 1] > table.orbtime[k - 2];
    if (!good) return k;
  }
  return 0;
}

// Seconds from 00:00 of the table date to 00:00 of the timref date; false
// when timref cannot be a date.
bool day_offset(const orbit_table& table, const double timref[3], double& d) {
  for (int i = 0; i < 2; ++i)
    if (!(std::fabs(timref[i]) <= kMaxCalendarValue)) return false;
  if (!std::isfinite(timref[2])) return false;
  const int32_t jref = julian_day(static_cast<int32_t>(timref[0]), 1, static_cast<int32_t>(timref[1]));
  const int32_t jtab = julian_day(table.orbyear, 1, table.orbday);
  d = (static_cast<double>(jref) - static_cast<double>(jtab)) * kSecondsPerDay;
  return true;
}

// True when the scene may be interpolated at all; otherwise every line is
// flagged (with a message).
bool scene_usable(const orbit_table& table, const double timref[3], int n, const LineOutputs& out, double& d) {
  const int bad = first_bad_entry(table);
  if (bad == -1) {
    Line().text("ORB_INTERP: orbit table needs 2 to 16000 vectors, nvec =").item(table.nvec).put();
  } else if (bad > 0) {
    Line().text("ORB_INTERP: orbit table entry not finite or out of time order:").item(bad).put();
  } else if (!day_offset(table, timref, d)) {
    message("ORB_INTERP: reference time is not a valid date");
  } else {
    return true;
  }
  out.no_orbit_all(n);
  return false;
}

}  // namespace

void orb_interp(const orbit_table& table, int nlines, const double timref[3], const double* time, float* pos,
                float* vel, int32_t* orbfl) {
  if (nlines < 1) return;
  const int n = nlines <= SCANNAV_MAX_LINES ? nlines : SCANNAV_MAX_LINES;
  const LineOutputs out{View2<float>(pos, 3, n), View2<float>(vel, 3, n), View1<int32_t>(orbfl, n)};
  if (lines_beyond_capacity("ORB_INTERP", nlines)) {
    out.no_orbit_all(n);
    return;
  }
  double d = 0.0;
  if (!scene_usable(table, timref, n, out, d)) return;

  const int nvec = table.nvec;
  const View1<const double> tt(table.orbtime, nvec);
  const View2<const double> tp(&table.orbpos[0][0], 3, nvec);
  const View2<const double> tv(&table.orbvel[0][0], 3, nvec);
  const View1<const double> tm(time, n);

  HermiteSegment<double> h{};
  bool have_segment = false;  // the first interpolated line always forms its coefficients
  int ind = 1;
  for (int l = 1; l <= n; ++l) {
    const double t = tm(l) + timref[2] + d;
    if (!std::isfinite(t)) {
      out.no_orbit(l);
      continue;
    }
    if (t < tt(1)) {
      out.no_orbit(l);
      message("Scan line times before available orbit data");
      continue;
    }
    if (!have_segment || t > tt(ind + 1) || t < tt(ind)) {
      while (ind > 1 && t < tt(ind)) --ind;  // only for decreasing line times
      while (t > tt(ind + 1)) {
        if (ind + 1 == nvec) {
          message("Scan line times after available orbit data");
          out.no_orbit_all(n);
          return;
        }
        ++ind;
      }
      hermite_coefficients(tp.col(ind), tv.col(ind), tp.col(ind + 1), tv.col(ind + 1), tt(ind + 1) - tt(ind), h);
      have_segment = true;
    }
    hermite_evaluate(h, (t - tt(ind)) / h.dt, out.pos.col(l), out.vel.col(l));
    out.orbfl(l) = 0;
  }
}

}  // namespace scannav
