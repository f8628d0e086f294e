// read_gps: the on-board GPS solutions of a pass, screened and time-tagged.
//
// Given:    frames   nav_frame(nframes): frmfl, mframe_word, tag_year,
//                    tag_day, tag_msec, gps_pos, gps_vel, gps_fsec, gps_nsv,
//                    gps_year (big-endian), gps_month .. gps_second
//           nframes  int, number of frames
//           scale    double, factor applied to gps_pos (km per telemetry unit)
//           pmaglm   double(2): lowest, highest accepted magnitude of the
//                    scaled position, km (both limits accepted)
// Returned: vectors  View2<double>(6, cap): x, y, z (scaled, km), vx, vy, vz
//                    (as in the telemetry, km/s) of each accepted solution
//           counts   View1<int32_t>(cap): gps_nsv of each solution
//           year     int32, day int32: reference date (frame 1's tag date)
//           times    View1<double>(cap): GPS time of each solution, s from
//                    00:00 of the reference date
//           start    double, s: earliest frame time seen, moved back to the
//                    first accepted GPS time when that is earlier
//           end      double, s: latest frame time seen
//           n        int, number of accepted solutions
// Notes: 1. Frame time = tag_msec / 1000 + 86400 (julian_day(tag date) - J1);
//           GPS time = 3600 h + 60 m + s + gps_fsec + 86400 (julian_day(GPS
//           date) - J1); J1 is frame 1's tag day number, so times after a
//           midnight crossing exceed 86400.
//        2. A frame is used when frmfl = 0, mframe_word / 128 = 1 and (for a
//           solution to be kept) gps_nsv > 3. Until the first solution is
//           kept, a GPS time must lie in [start - 10, end); afterwards one
//           outside [start, end] is reported ("READ_GPS:  Invalid date") and
//           dropped, and a repeat of the previous solution's time (within
//           1e-9 s) is dropped. The span [start, end] covers the frames up
//           to and including the current one.
//        3. A kept entry is withdrawn again when its position magnitude is
//           outside pmaglm or any of its six values is not finite (a NaN
//           magnitude fails the limit test); a non-finite GPS time fails the
//           time window and is reported in the second phase.
//        4. cap = the smallest capacity of vectors, counts and times; once
//           cap solutions are kept, later ones are dropped with one message
//           while the span is still widened over the remaining frames.
//        5. nframes < 1: n = 0, year = day = 0, start = end = 0, no frame read.
//        6. Only plausible tags widen the span: day of year 1..366 and
//           0..86400000 ms. A corrupt tag (negative or past the day) would
//           move the data start and lose the pass's elements. Frame 1 sets
//           the span whatever it holds.
//        7. Ends with three summary lines (count, start, end).
// Called: julian_day, Line
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "companion/constants.h"
#include "companion/companion.h"
#include "base/message.h"
#include "src/orbit/orbit_determination.h"

namespace scannav {

namespace {

using constants::kSecondsPerDay;
constexpr double kMsecPerSecond = 1000.0;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr int kMframeDivisor = 128;     // mframe = mframe_word / 128
constexpr int kGpsMframe = 1;           // minor frame that carries the GPS data
constexpr int kMinTracked = 3;          // gps_nsv must exceed this
constexpr double kEarlySlack = 10.0;    // s before the span accepted in the search
constexpr double kRepeatTolerance = 1e-9;  // s, same solution in consecutive frames
constexpr int kFirstDay = 1;            // tag days of year that may widen the span
constexpr int kLastDay = 366;
constexpr int32_t kMsecPerDay = 86400000;  // highest tag milliseconds that may widen it

// Frame and GPS times, s from 00:00 of the reference date (day number j1);
// only differences of julian_day results are used.
double frame_time(const nav_frame& f, int32_t j1) {
  const int32_t jd = julian_day(nav_frame_tag_year(&f), 1, nav_frame_tag_day(&f));
  return nav_frame_tag_msec(&f) / kMsecPerSecond + kSecondsPerDay * (jd - j1);
}

double gps_time(const nav_frame& f, int32_t j1) {
  const int32_t jd = julian_day(nav_frame_gps_year(&f), nav_frame_gps_month(&f), nav_frame_gps_day(&f));
  return kSecondsPerHour * nav_frame_gps_hour(&f) + kSecondsPerMinute * nav_frame_gps_minute(&f) +
         nav_frame_gps_second(&f) + static_cast<double>(nav_frame_gps_fsec(&f)) + kSecondsPerDay * (jd - j1);
}

// A tag that may widen the span: a day of year 1..366 and 0..86400000 ms,
// the checks the scan-line times make of a tag. A corrupt tag would
// otherwise move the span, and with it the data start of the element lookup.
bool plausible_tag(const nav_frame& f) {
  const int day = nav_frame_tag_day(&f);
  const int32_t msec = nav_frame_tag_msec(&f);
  return day >= kFirstDay && day <= kLastDay && msec >= 0 && msec <= kMsecPerDay;
}

bool gps_frame(const nav_frame& f) {
  return nav_frame_frmfl(&f) == 0 && nav_frame_mframe_word(&f) / kMframeDivisor == kGpsMframe;
}

bool tracked(const nav_frame& f) { return nav_frame_gps_nsv(&f) > kMinTracked; }

// The state of the collection while the frames are scanned.
struct Collector {
  View2<double> vectors;
  View1<int32_t> counts;
  View1<double> times;
  int capacity;
  double scale;
  const double* pmaglm;
  int32_t j1;
  double start = 0.0, end = 0.0;
  int n = 0;
  bool full_reported = false;

  // Widens the span with the frame's time, when its tag is plausible.
  void widen(const nav_frame& f) {
    if (!plausible_tag(f)) return;
    const double t = frame_time(f, j1);
    start = std::min(start, t);
    end = std::max(end, t);
  }

  // Stores the frame's solution at time t as entry n + 1; true when it is
  // kept, false when it is withdrawn (magnitude, non-finite value) or there
  // is no room.
  bool append(const nav_frame& f, double t, int i) {
    if (n >= capacity) {
      if (!full_reported) {
        Line().text(" READ_GPS:  GPS vector capacity of").item(capacity).text(" reached at record").item(i)
            .text("; later vectors not used").put();
        full_reported = true;
      }
      return false;
    }
    ++n;
    if (t < start) start = t;
    counts(n) = nav_frame_gps_nsv(&f);
    times(n) = t;
    for (int c = 1; c <= 3; ++c) {
      vectors(c, n) = static_cast<double>(nav_frame_gps_pos(&f, c)) * scale;
      vectors(c + 3, n) = static_cast<double>(nav_frame_gps_vel(&f, c));
    }
    const double* v = vectors.col(n);
    const double mag = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const bool finite = std::all_of(v, v + 6, [](double x) { return std::isfinite(x); });
    if (!(finite && mag >= pmaglm[0] && mag <= pmaglm[1])) {
      --n;
      return false;
    }
    return true;
  }
};

// Phase 1: the frames up to the first kept solution; returns the index of
// that frame, nframes when there is none.
int first_solution(View1<const nav_frame> f, int nframes, Collector& col) {
  for (int i = 1; i <= nframes; ++i) {
    col.widen(f(i));
    if (!gps_frame(f(i)) || !tracked(f(i))) continue;
    const double t = gps_time(f(i), col.j1);
    if (!(col.start - kEarlySlack <= t && t < col.end)) continue;
    if (col.append(f(i), t, i)) return i;
  }
  return nframes;
}

// Phase 2: the frames after the first kept solution.
void later_solutions(View1<const nav_frame> f, int first, int nframes, Collector& col) {
  for (int i = first + 1; i <= nframes; ++i) {
    col.widen(f(i));
    if (!gps_frame(f(i))) continue;
    const double t = gps_time(f(i), col.j1);
    if (!(col.start <= t && t <= col.end)) {
      Line().text(" READ_GPS:  Invalid date").item(nav_frame_gps_year(&f(i))).item(nav_frame_gps_month(&f(i)))
          .item(nav_frame_gps_day(&f(i))).text(" record").item(i).put();
      continue;
    }
    if (!tracked(f(i))) continue;
    if (std::fabs(t - col.times(col.n)) <= kRepeatTolerance) continue;
    col.append(f(i), t, i);
  }
}

}  // namespace

void read_gps(const nav_frame* frames, int nframes, double scale, const double pmaglm[2], View2<double> vectors,
              View1<int32_t> counts, int32_t& year, int32_t& day, View1<double> times, double& start, double& end,
              int& n) {
  const int capacity = std::min({vectors.cols(), counts.size(), times.size()});
  Collector col{vectors, counts, times, capacity, scale, pmaglm, 0};
  year = day = 0;
  if (nframes >= 1) {
    const View1<const nav_frame> f(frames, nframes);
    year = nav_frame_tag_year(&f(1));
    day = nav_frame_tag_day(&f(1));
    col.j1 = julian_day(year, 1, day);
    col.start = col.end = frame_time(f(1), col.j1);
    const int first = first_solution(f, nframes, col);
    if (col.n > 0) later_solutions(f, first, nframes, col);
  }
  n = col.n;
  start = col.start;
  end = col.end;
  Line().text(" READ_GPS:").item(n).text("  valid GPS vectors").put();
  Line().text(" starting at ").item(year).item(day).item(start).put();
  Line().text(" ending   at ").item(year).item(day).item(end).put();
}

}  // namespace scannav
