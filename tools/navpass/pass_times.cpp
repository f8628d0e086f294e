// line_spacing_us, pass_times, utc_text, utc_day, utc_us: the host's
// scan-line times (pass_times.h); output_stem (navpass.h).
#include "tools/navpass/pass_times.h"

#include "tools/navpass/navpass.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace navpass {

namespace {

// Gives the scan lines of a pass their UTC times, in integer microseconds so that sums stay exact,
// and converts such times to text, to day of year and back. pass_times starts from the frame tags
// and fills gaps from neighbouring frames; output_stem reads a start and line offsets of the same
// form. utc_text and utc_day round down, so times before 1970 work too.
constexpr int64_t kUsPerSecond = 1000000;
constexpr int64_t kUsPerMs = 1000;
constexpr int64_t kUsPerDay = 86400 * kUsPerSecond;
constexpr int32_t kMsPerDay = 86400000;
constexpr int kLastDay = 366;
// A frame's time tag precedes the time of its first scan line by one second:
// the library's scene reference time is the first line's tag plus 1 s.
constexpr int64_t kTagLeadUs = kUsPerSecond;

// The day is simply added to 1 January, so day 366 of a common year lands on 1 January of the
// next.
int64_t days_since_1970(int32_t year, int32_t day) {
  using namespace std::chrono;
  const sys_days jan1{std::chrono::year{year} / January / 1};
  return jan1.time_since_epoch().count() + (day - 1);
}

bool plausible(const nav_frame& f, const navqc& qc) {
  const int year = nav_frame_tag_year(&f), day = nav_frame_tag_day(&f);
  const int32_t ms = nav_frame_tag_msec(&f);
  return year >= qc.yr_min && year <= qc.yr_max && day >= 1 && day <= kLastDay && ms >= 0 && ms <= kMsPerDay;
}

int64_t tag_us(const nav_frame& f) {
  return days_since_1970(nav_frame_tag_year(&f), nav_frame_tag_day(&f)) * kUsPerDay +
         static_cast<int64_t>(nav_frame_tag_msec(&f)) * kUsPerMs + kTagLeadUs;
}

}  // namespace

int64_t line_spacing_us(int lines_per_frame) {
  // 1/6 s and 4/6 s: 166667 and 666667 microseconds.
  return lines_per_frame == SCANNAV_GAC_LINES_PER_FRAME ? (4 * kUsPerSecond + 3) / 6 : (kUsPerSecond + 3) / 6;
}

bool pass_times(const std::vector<nav_frame>& frames, int lines_per_frame, const navqc& qc, PassTimes& times) {
  const size_t n = frames.size();
  const int64_t dt = line_spacing_us(lines_per_frame);
  const int64_t per = lines_per_frame;
  // Absolute time of the first line of each frame; -1 where not yet known.
  std::vector<int64_t> first(n, -1);
  long anchor = -1;
  for (size_t i = 0; i < n; ++i) {
    if (plausible(frames[i], qc)) {
      first[i] = tag_us(frames[i]);
      anchor = static_cast<long>(i);
    } else if (anchor >= 0) {
      // Counted from the last plausible frame: two GAC frames on is 2 * 5 * 666667 = 6666670 us.
      first[i] = first[static_cast<size_t>(anchor)] + (static_cast<int64_t>(i) - anchor) * per * dt;
    }
  }
  // Also catches an empty pass before first[0] is read; times is left untouched.
  if (anchor < 0) return false;
  size_t lead = 0;
  while (first[lead] < 0) ++lead;
  for (size_t i = 0; i < lead; ++i) first[i] = first[lead] - static_cast<int64_t>(lead - i) * per * dt;
  times.start_us = first[0];
  times.line_us.resize(n * static_cast<size_t>(per));
  for (size_t i = 0; i < n; ++i)
    for (int64_t k = 0; k < per; ++k) times.line_us[i * static_cast<size_t>(per) + static_cast<size_t>(k)] =
        first[i] + k * dt - times.start_us;
  return true;
}

std::string utc_text(int64_t us, const char* form, int fraction_digits) {
  // Integer division truncates towards zero, so negative times need this form to round down: -1 us
  // gives second -1 and fraction 999999.
  const int64_t s = us >= 0 ? us / kUsPerSecond : -((-us + kUsPerSecond - 1) / kUsPerSecond);
  const int64_t frac = us - s * kUsPerSecond;
  const std::time_t t = static_cast<std::time_t>(s);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, form, &tm);
  std::string text = buf;
  if (fraction_digits > 0) {
    char f[16];
    std::snprintf(f, sizeof f, ".%06lld", static_cast<long long>(frac));
    // Cuts the digits rather than rounding, so no carry into the seconds is needed: 999600 us at 3
    // digits gives .999.
    text.append(f, static_cast<size_t>(1 + (fraction_digits < 6 ? fraction_digits : 6)));
  }
  return text;
}

void utc_day(int64_t us, int32_t& year, int32_t& day, double& seconds) {
  using namespace std::chrono;
  const int64_t d = us >= 0 ? us / kUsPerDay : -((-us + kUsPerDay - 1) / kUsPerDay);
  const sys_days date{days{d}};
  const year_month_day ymd{date};
  year = static_cast<int32_t>(static_cast<int>(ymd.year()));
  // For d = 31, 1 February 1970, this is 31 - 0 + 1 = 32.
  day = static_cast<int32_t>(d - days_since_1970(year, 1) + 1);
  seconds = static_cast<double>(us - d * kUsPerDay) / static_cast<double>(kUsPerSecond);
}

int64_t utc_us(int32_t year, int32_t day, double seconds) {
  return days_since_1970(year, day) * kUsPerDay + std::llround(seconds * static_cast<double>(kUsPerSecond));
}

std::string output_stem(const PassInfo& info) {
  const int64_t end = info.start_us + (info.line_us.empty() ? 0 : info.line_us.back());
  return info.platform + "-" + info.sensor + "-" + utc_text(info.start_us, "%Y%m%d%H%M%S") + "-" +
         utc_text(end, "%Y%m%d%H%M%S");
}

}  // namespace navpass
