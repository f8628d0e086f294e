// proctim2: one time per scan line and the scene reference time from the
// frames' time tags; checkshift: the table of known clock offsets.
//
// proctim2
// Given:    frames  nav_frame(ntim): dtype (15 = GAC), tag_year, tag_day
//                   (day of year), tag_msec (ms of day) of every frame
//           ntim    int, number of frames
//           qc      navqc: yr_min, yr_max (valid tag years) only
// Given and returned:
//           st      proctim2_storage: flag, flagsec, timtag(ntim), gaclac,
//                   nper, tolmult, daycross, crossframe, found
// Returned: time    double(16000), s after line 1 (time(1) = 0)
//           timref  double(3): year, day of year, seconds of day of the
//                   reference time (first line's seconds of day + 1 s, plus
//                   the clock shift of checkshift)
//           nlines  int, ntim x nper (see note 4)
//           status  int, 0 success, -1 failure
// Notes: 1. Tags: year/day good when yr_min <= year <= yr_max and
//           1 <= day <= 366; seconds good when 0 <= msec/1000 <= 86400.
//           Every frame gets timtag = msec/1000 in double.
//        2. A midnight crossing is a day number step of exactly 1 between
//           successive good-seconds frames (their dates used whatever their
//           year/day flag); every good-seconds frame from there on gets
//           86400 s more. Lines are laid out at the nominal spacing
//           tolmult/6 s (1/6 s LAC, 4/6 s GAC) from the nearest earlier
//           good-seconds frame, backwards from the first one for the lines
//           before it; tags of bad-seconds frames are never used.
//        3. The reference date is the first good-date frame with good
//           seconds whose date equals that of the next good-date frame; it
//           steps back one day (ydsadd) when it lies at or after the
//           crossing, as the line times count from the earlier midnight.
//           timref(3) is not normalised (it may be negative or >= 86400).
//        4. Failures print one message and set status -1:
//           - fewer than two good-seconds frames: time and timref not set;
//           - no good reference date: time set in absolute seconds of day,
//             timref not set;
//           - ntim < 1 (nlines = 0) or ntim x nper > 16000 (nlines = 16000,
//             the capacity, so that a caller flagging lines 1..nlines flags
//             every line it holds): nothing else is read or written, the
//             working storage included.
//        5. Any tag value is accepted: bad ones are flagged, never trusted.
// Called: fndflg, julian_day, ydsadd, checkshift, message
//
// checkshift
// Given and returned:
//           timref  double(3): year, day of year, seconds of day; a shift
//                   (s) may be added to timref(3)
// Notes: 1. D = julian_day(year, 1, day) + timref(3)/86400 (integer parts of
//           timref(1), timref(2), which must hold int32 values). Inside an
//           interval of the table (both ends exclusive) its shift is added
//           and " Time shift applied " is printed with the shift, free
//           format. The intervals do not overlap; D is not recomputed.
//        2. The last row grows by 0.41 s per day from 2010-02-27 00:00.
// Called: julian_day, Line
#include <cstdint>

#include "companion/constants.h"
#include "base/array.h"
#include "companion/companion.h"
#include "base/message.h"
#include "src/smoothing/smoothing.h"
#include "src/time/time.h"

namespace scannav {

namespace {

constexpr int kCapacityLines = SCANNAV_MAX_LINES;
using constants::kSecondsPerDay;
constexpr double kMsecPerSecond = 1000.0;
constexpr int kLastDayOfYear = 366;      // the tag day check accepts 366 in every year
constexpr double kGacTolmult = 4.0;
constexpr double kLacTolmult = 1.0;
constexpr double kLineDivisor = 6.0;     // line spacing = tolmult / 6 s
constexpr double kReferenceOffset = 1.0; // timref(3) = first line's seconds + 1 s

// Day number of a tag date, stepping by one per day across year ends; only
// differences between two of them are used.
int32_t tag_day_number(const nav_frame& f) {
  return julian_day(nav_frame_tag_year(&f), 0, nav_frame_tag_day(&f));
}

bool same_date(const nav_frame& a, const nav_frame& b) {
  return nav_frame_tag_year(&a) == nav_frame_tag_year(&b) && nav_frame_tag_day(&a) == nav_frame_tag_day(&b);
}

// First line of frame i.
int first_line(int i, int nper) { return (i - 1) * nper + 1; }

// Next frame at or after start with a zero flag, 0 when there is none.
int next_good(const Array1<int32_t, SCANNAV_MAX_FRAMES>& flag, int ntim, int start) {
  int found = -1;
  fndflg(flag.data(), ntim, start, found);
  return found < 1 ? 0 : found;
}

// Step 2: flag, flagsec and timtag of every frame.
void check_tags(View1<const nav_frame> f, int ntim, const navqc& qc, proctim2_storage& st) {
  for (int i = 1; i <= ntim; ++i) {
    const int32_t year = nav_frame_tag_year(&f(i));
    const int32_t day = nav_frame_tag_day(&f(i));
    st.timtag(i) = nav_frame_tag_msec(&f(i)) / kMsecPerSecond;
    const bool date_ok = qc.yr_min <= year && year <= qc.yr_max && 1 <= day && day <= kLastDayOfYear;
    st.flag(i) = date_ok ? 0 : 1;
    st.flagsec(i) = (0.0 <= st.timtag(i) && st.timtag(i) <= kSecondsPerDay) ? 0 : 1;
  }
}

// Step 3: midnight crossings over the good-seconds frames. False (after its
// message) when fewer than two frames have good seconds.
bool cross_midnight(View1<const nav_frame> f, int ntim, proctim2_storage& st) {
  int i1 = next_good(st.flagsec, ntim, 1);
  if (i1 == 0) {
    message(" PROCTIM: no unflagged tag second values found");
    return false;
  }
  st.daycross = 0;
  st.crossframe = 0;
  st.found = 0;
  // i2 > i1 on every turn: at most ntim turns.
  for (int i2 = next_good(st.flagsec, ntim, i1 + 1); i2 != 0; i1 = i2, i2 = next_good(st.flagsec, ntim, i1 + 1)) {
    st.found = 1;
    if (st.daycross != 0) st.timtag(i2) += kSecondsPerDay;
    if (tag_day_number(f(i2)) - tag_day_number(f(i1)) == 1) {
      st.daycross = 1;
      st.crossframe = i2;
      st.timtag(i2) += kSecondsPerDay;
    }
  }
  if (st.found == 0) {
    message(" PROCTIM: no consistent pairs of tag seconds were        found");
    return false;
  }
  return true;
}

// time(l) = t0 + (l - base) x delta for l = first..last (nothing when last < first).
void lay_out(View1<double> time, int first, int last, double t0, int base, double delta) {
  for (int l = first; l <= last; ++l) time(l) = t0 + (l - base) * delta;
}

// Steps 4-7: every frame's tag on its first line, then the lines around the
// good-seconds frames at the nominal spacing. The backward formula of the
// leading gap, t(i1) - ((i1 - 1) nper - l + 1) delta, is the forward one
// with a negative count; a range that is empty (frame 1 good, adjacent LAC
// frames, a good last LAC frame) writes nothing.
void lay_out_lines(int ntim, const proctim2_storage& st, View1<double> time) {
  const int nper = st.nper;
  const double delta = st.tolmult / kLineDivisor;
  for (int i = 1; i <= ntim; ++i) time(first_line(i, nper)) = st.timtag(i);
  int i1 = next_good(st.flagsec, ntim, 1);
  lay_out(time, 1, first_line(i1, nper) - 1, st.timtag(i1), first_line(i1, nper), delta);
  for (int i2 = next_good(st.flagsec, ntim, i1 + 1); i2 != 0; i1 = i2, i2 = next_good(st.flagsec, ntim, i1 + 1)) {
    lay_out(time, first_line(i1, nper) + 1, first_line(i2, nper) - 1, st.timtag(i1), first_line(i1, nper), delta);
  }
  lay_out(time, first_line(i1, nper) + 1, ntim * nper, st.timtag(i1), first_line(i1, nper), delta);
}

// Step 8: the reference frame, 0 (after its message) when there is none.
int reference_frame(View1<const nav_frame> f, int ntim, const proctim2_storage& st) {
  int i1 = next_good(st.flag, ntim, 1);
  if (i1 == 0) {
    message(" PROCTIM: no unflagged tag year/day values found");
    return 0;
  }
  // i2 > i1 on every turn: at most ntim turns.
  for (int i2 = next_good(st.flag, ntim, i1 + 1); i2 != 0; i1 = i2, i2 = next_good(st.flag, ntim, i1 + 1)) {
    if (same_date(f(i1), f(i2)) && st.flagsec(i1) == 0) return i1;
  }
  message(" PROCTIM: unable to find a good year/ day sequence in the segment");
  return 0;
}

// Refuses a scene without frames or with more lines than the line arrays
// hold; false (after its message, nlines set, status -1) when refused.
bool within_capacity(int ntim, int nper, int& nlines, int& status) {
  if (ntim < 1) {
    nlines = 0;
    Line().text(" PROCTIM: no frames to process, ntim =").item(ntim).put();
    status = -1;
    return false;
  }
  const long lines = static_cast<long>(ntim) * nper;
  if (lines > kCapacityLines) {
    nlines = kCapacityLines;
    Line()
        .text(" PROCTIM: scene of")
        .item(lines)
        .text(" lines exceeds the capacity of")
        .item(kCapacityLines)
        .text(" lines; not processed")
        .put();
    status = -1;
    return false;
  }
  nlines = static_cast<int>(lines);
  return true;
}

}  // namespace

void proctim2(const nav_frame* frames, int ntim, const navqc& qc, proctim2_storage& st,
              double* time, double timref[3], int& nlines, int& status) {
  status = 0;
  const bool gac = ntim >= 1 && nav_frame_dtype(&frames[0]) == SCANNAV_DTYPE_GAC;
  const int nper = gac ? SCANNAV_GAC_LINES_PER_FRAME : 1;
  if (!within_capacity(ntim, nper, nlines, status)) return;
  st.gaclac = gac ? 1 : 0;
  st.nper = nper;
  st.tolmult = gac ? kGacTolmult : kLacTolmult;

  const View1<const nav_frame> f(frames, ntim);
  const View1<double> t(time, nlines);
  check_tags(f, ntim, qc, st);
  if (!cross_midnight(f, ntim, st)) {
    status = -1;
    return;
  }
  lay_out_lines(ntim, st, t);

  const int iref = reference_frame(f, ntim, st);
  if (iref == 0) {
    status = -1;
    return;
  }
  int32_t year = nav_frame_tag_year(&f(iref));
  int32_t day = nav_frame_tag_day(&f(iref));
  if (st.crossframe > 0 && st.crossframe <= iref) {
    double seconds = 0.0;
    ydsadd(year, day, seconds, -1, 0.0);
  }

  const double t1 = t(1);
  timref[0] = year;
  timref[1] = day;
  timref[2] = t1 + kReferenceOffset;
  for (int l = 1; l <= nlines; ++l) t(l) -= t1;
  checkshift(timref);
}

void checkshift(double timref[3]) {
  // Day numbers (Julian day number + fraction of the day since midnight) of
  // the intervals, both ends exclusive, and their shifts in seconds.
  constexpr int kRows = 5;
  constexpr double sjd1[kRows] = {2450995.7, 2452544.625, 2453807.74375, 2453985.85, 2455255.0};
  constexpr double sjd2[kRows] = {2450996.65, 2452546.125, 2453809.075, 2453986.2, 2455285.8};
  constexpr double kDriftPerDay = 0.41;  // s per day since the start of row 5
  const double d = julian_day(static_cast<int32_t>(timref[0]), 1, static_cast<int32_t>(timref[1])) +
                   timref[2] / kSecondsPerDay;
  const double shft[kRows] = {8.0, 8.0, -2.0, -3.0, (d - sjd1[kRows - 1]) * kDriftPerDay};
  for (int r = 0; r < kRows; ++r) {
    if (sjd1[r] < d && d < sjd2[r]) {
      timref[2] += shft[r];
      Line().text(" Time shift applied ").item(shft[r]).put();
    }
  }
}

}  // namespace scannav
