// Scan-line times of a pass as the host sees them: from the frames' time
// tags at the nominal line spacing, in UTC microseconds.
#ifndef NAVPASS_PASS_TIMES_H
#define NAVPASS_PASS_TIMES_H

#include <cstdint>
#include <string>
#include <vector>

#include "scannav/records.h"

namespace navpass {

struct PassTimes {
  int64_t start_us = 0;          // time of pass line 1, microseconds since 1970-01-01 00:00 UTC
  std::vector<int64_t> line_us;  // each pass line's time, microseconds after start_us
};

// Nominal spacing of scan lines, microseconds: 1/6 s (LAC, 1 line a frame)
// or 4/6 s (GAC, 5 lines a frame), rounded to the microsecond.
int64_t line_spacing_us(int lines_per_frame);

// Times of the frames.size() x lines_per_frame lines of a pass: line k of a
// frame (0-based) is the frame's tag plus one second (the tag precedes the
// line, as the library's reference time assumes) plus k spacings. The
// library's table of historic clock corrections is not applied. A frame whose tag is
// implausible (year outside yr_min..yr_max, day outside 1..366, ms outside
// 0..86400000) takes the time laid out from the nearest plausible frame
// before it (after it for leading frames) at the nominal spacing. False
// when no frame has a plausible tag. Times are UTC without leap seconds
// (a day is 86400 s, as in the tags).
bool pass_times(const std::vector<nav_frame>& frames, int lines_per_frame, const navqc& qc, PassTimes& times);

// A UTC time (microseconds since 1970) as text: strftime form with the
// fields %Y %m %d %H %M %S %j, then, when fraction_digits > 0, a decimal
// point and that many digits of the second (at most 6).
std::string utc_text(int64_t us, const char* form, int fraction_digits = 0);

// Year, day of year and seconds of day of a UTC time (microseconds since 1970).
void utc_day(int64_t us, int32_t& year, int32_t& day, double& seconds);

// Microseconds since 1970 of year, day of year and seconds of day.
int64_t utc_us(int32_t year, int32_t day, double seconds);

}  // namespace navpass

#endif  // NAVPASS_PASS_TIMES_H
