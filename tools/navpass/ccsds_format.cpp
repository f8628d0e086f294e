// ccsds_value, ccsds_number, ccsds_epoch, leap_second_before: the text of
// the values of navpass's CCSDS messages in KVN (ccsds_messages.h).
//
// ccsds_value
//   Given:    given  a user-given text value (--platform, --object-id)
//             what   the option, for the messages
//   Returned: value  the value as written: letters in upper case
//             note   a note when the value was changed (else empty)
//             why    the reason of a refusal
//   Notes: KVN values are upper case ASCII and may not hold "=" (502.0-B-2
//          section 6.5, 504.0-B-2 section 7): letters are
//          raised to upper case (with a note), letters, digits, "-" and
//          "_" are kept (an international designator 2000-052A, a
//          catalogue number), anything else is refused, as is an empty
//          value or one of more than kMaxValue characters (a KVN line has
//          at most 254).
// ccsds_number
//   Given:    v         a finite double
//             decimals  digits after the point (1 or more)
//   Returned: the number in fixed notation with digits on both sides of the
//             point and no "-" on a number that prints as zero ("-0.000"
//             is not a KVN number; 502.0-B-2 section 6.5, 504.0-B-2
//             section 7).
// ccsds_epoch
//   Given:    us    UTC microseconds since 1970 (days of 86400 s)
//             leap  true when the time lies in the leap second inserted at
//                   the end of the day before us's day (us in its first
//                   second)
//   Returned: YYYY-MM-DDThh:mm:ss.ffffff; in a leap second the date of the
//             day before and 23:59:60.ffffff (504.0-B-2 section 6.8.9; the
//             seconds field runs to 60 in a leap second).
// leap_second_before
//   Given:    us    UTC microseconds since 1970
//   Returned: true when a leap second was inserted at the end of the day
//             before us's day (ERFA's table of TAI - UTC, eraDat).
// References: CCSDS 502.0-B-2, Orbit Data Messages (2009), section 6
//   (syntax of the values); CCSDS 504.0-B-2, Attitude Data Messages (2024),
//   sections 6.8.9 (times) and 7 (KVN syntax).
// Called: eraDat (ERFA), utc_text
#include <erfa.h>

#include <cctype>
#include <cmath>
#include <cstdio>

#include "tools/navpass/ccsds_messages.h"
#include "tools/navpass/pass_times.h"

namespace navpass {

namespace {

constexpr size_t kMaxValue = 200;  // characters of a user-given value, well within a 254-character line
constexpr int64_t kUsPerSecond = 1000000;
constexpr int64_t kUsPerDay = 86400 * kUsPerSecond;

// TAI - UTC (s) at 00:00 of the UTC day of us; false when ERFA has no value.
bool tai_minus_utc(int64_t us, double& dat) {
  int year = 0, month = 0, day = 0;
  if (std::sscanf(utc_text(us, "%Y %m %d").c_str(), "%d %d %d", &year, &month, &day) != 3) return false;
  return eraDat(year, month, day, 0.0, &dat) >= 0;
}

}  // namespace

bool ccsds_value(const std::string& given, const char* what, std::string& value, std::string& note,
                 std::string& why) {
  value.clear();
  note.clear();
  if (given.empty() || given.size() > kMaxValue) {
    why = std::string(what) + " must have 1 to " + std::to_string(kMaxValue) + " characters";
    return false;
  }
  for (char c : given) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u > 127 || !(std::isalnum(u) || c == '-' || c == '_')) {
      why = std::string(what) + " '" + given + "': a CCSDS value may hold only letters, digits, '-' and '_'";
      return false;
    }
    value += static_cast<char>(std::toupper(u));
  }
  if (value != given)
    note = std::string(what) + " '" + given + "' written as '" + value + "' (CCSDS values are upper case)";
  return true;
}

std::string ccsds_number(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  // A value that rounds to zero prints as "-0.000..." when negative.
  if (text[0] == '-') {
    bool zero = true;
    for (const char* p = text + 1; *p != '\0'; ++p) zero = zero && (*p == '0' || *p == '.');
    if (zero) return text + 1;
  }
  return text;
}

std::string ccsds_epoch(int64_t us, bool leap) {
  if (!leap) return utc_text(us, "%Y-%m-%dT%H:%M:%S", 6);
  const int64_t into = us % kUsPerDay;  // microseconds into the leap second
  char seconds[16];
  std::snprintf(seconds, sizeof seconds, "60.%06lld", static_cast<long long>(into));
  return utc_text(us - kUsPerDay, "%Y-%m-%dT23:59:") + seconds;
}

bool leap_second_before(int64_t us) {
  double today = 0.0, yesterday = 0.0;
  if (!tai_minus_utc(us, today) || !tai_minus_utc(us - kUsPerDay, yesterday)) return false;
  return today - yesterday > 0.5;
}

}  // namespace navpass
