// getorbit: revolution (orbit) number of the spacecraft at a given time,
// from the newest NORAD two-line element file; with selfilnm (the element
// file name of a date) and dkeplr (Kepler's equation).
//
// getorbit
//   Given:    year    int32   year, 1901..2099
//             day     int32   day of year (counted on linearly)
//             msec    int32   milliseconds of day (counted on linearly)
//             norad_id string_view catalogue number text (note 1)
//   Returned: orbit   int32   revolution number; 0 unless status is 0
//             status  int32   0 success; 1 no file / spacecraft not found /
//                             file unreadable / bad setting or year;
//                             2 the element set gives no orbit
//             line1, line2    char[69], blank padded: the last line examined
//                             as a line 1 and the line read after it
// selfilnm
//   Given:    year, day int32; Returned: filenm char[128], blank padded;
//   returns expand_env_path's status.
// dkeplr
//   Given:    m double (mean anomaly, rad), e double (eccentricity, [0, 1))
//   Returns   eccentric anomaly, rad, double, modulo 2 pi with the sign of
//             the solution (in [0, 2 pi) for m >= 0).
//
// Notes:
//  1. Catalogue number: the settings' norad_id (SCANNAV_NORAD_ID for the C
//     entry), exactly five digits; kDefaultNoradId when empty. Anything else
//     (a NUL character among the digits too) is refused with a message and
//     status 1.
//  2. File search: "$NORAD/selDDDYY.dat" for the requested day and the 29
//     days before it; the first file that opens is used. Below day 1 the
//     search continues from the last day of the year before (366 in a year
//     divisible by 4). Requested years outside 1901..2099 do not fit the
//     two-digit year of the names and are refused (message, status 1). When
//     $NORAD cannot be expanded, the search stops at once.
//  3. Lines: at most 69 significant characters (trailing blanks and a CR are
//     ignored); a longer line, a line of more than kMaxLineBytes bytes, more
//     than kMaxLines lines or an input error is a read error. Fields are read
//     from fixed columns after the line is checked to reach the last column
//     read; blanks inside a field are ignored (an all-blank field is 0); a
//     real field without a decimal point has implied decimals. A field that
//     cannot be read, or a truncated line, in any set is a read error.
//  4. Mean motion <= 1e-10 rev/day: status 2 without a message. An
//     eccentricity outside [0, 1), an epoch day outside [0, 367) or a
//     semi-major axis, period or revolution count that is not a finite
//     (representable) positive number cannot give an orbit either: status 2
//     with the message "GETORBIT: element set gives no usable orbit".
//  5. The orbit number counts revolutions from the epoch with the nodal
//     period (J2-corrected) and adds the argument of latitude at epoch,
//     (true anomaly + argument of perigee) / 360, not reduced modulo 360;
//     the sum is truncated toward zero.
// Called: expand_env_path, trimmed_length, julian_day, leapchk, message.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

#include "companion/companion.h"
#include "companion/constants.h"
#include "base/message.h"
#include "base/number_text.h"
#include "scannav/settings.h"
#include "src/orbit/orbit_tle.h"
#include "src/time/time.h"

namespace scannav {

namespace {

// Constants of the element conversion (companion/constants.h): the
// two-line-element J2, not the propagator's (the element sets are made
// with it).
constexpr double kRe = constants::kEquatorialRadius;  // km
constexpr double kRadeg = constants::kDegreesPerRadian;
constexpr double kGm = constants::kGm;                // km^3/s^2
constexpr double kBj2 = constants::kTleJ2;
constexpr double kPi2 = 2.0 * constants::kPi;
constexpr double kMinMeanMotion = 1.0e-10;    // rev/day
constexpr double kEccentricityUnit = 1.0e-7;  // eccentricity field is e * 1e7
constexpr double kJ2000 = 2451545.0;          // Julian day number of 1 January 2000
using constants::kSecondsPerDay;
constexpr double kHalfDay = 43200.0;          // s; Julian days begin at noon

// Kepler iteration.
constexpr int kKeplerIterations = 12;
constexpr double kKeplerTolerance = 5.0e-16;  // rad

// File search.
constexpr int kSearchDays = 30;
constexpr int32_t kFirstYear = 1901;
constexpr int32_t kLastYear = 2099;
constexpr std::size_t kNoradIdDigits = 5;
constexpr int kEpochCentury = 50;             // epoch year field below 50: 20xx, else 19xx

// Line reading.
constexpr int kMaxLineBytes = 4096;           // bytes of one line, trailing blanks included
constexpr long kMaxLines = 2000000;           // lines read from one file

// A fixed-column field: first column (1-based), width, implied decimals.
struct Field {
  int col;
  int width;
  int decimals;
};
constexpr int last_column(Field f) { return f.col + f.width - 1; }
constexpr int kMaxFieldWidth = 12;

constexpr Field kL1Catalogue{3, 5, 0};
constexpr Field kL1LaunchYear{10, 2, 0};       // read, not used
constexpr Field kL1EpochYear{19, 2, 0};
constexpr Field kL1EpochDay{21, 12, 8};
constexpr Field kL1MeanMotionDot{34, 10, 8};   // read, not used
constexpr Field kL2Inclination{8, 9, 4};
constexpr Field kL2Node{17, 9, 4};
constexpr Field kL2Eccentricity{26, 8, 0};
constexpr Field kL2Perigee{34, 9, 4};
constexpr Field kL2MeanAnomaly{43, 9, 4};
constexpr Field kL2MeanMotion{52, 12, 8};
constexpr Field kL2Revolution{64, 5, 0};
constexpr int kL1MinLength = last_column(kL1MeanMotionDot);
constexpr int kL2MinLength = last_column(kL2Revolution);
static_assert(kL1MinLength <= kTleLineWidth && kL2MinLength <= kTleLineWidth);

constexpr std::string_view kFileNamePrefix = "$NORAD/sel";
constexpr std::string_view kNotFound = "Veltora not found in NORAD TLE file...";
constexpr std::string_view kNoOrbit = "GETORBIT: element set gives no usable orbit";
constexpr std::string_view kNoFile[] = {
    "",
    "                  ERROR  ",
    "",
    " RECENT NORAD TWO LINE ELEMENT FILE NOT FOUND",
    "               FOR VELTORA: ",
    " File does not exist or most recent file",
    "          exceeds 1 month old",
    "       Obtain updated element file"};

// Indexes of elem: semi-major axis (km), eccentricity, inclination,
// right ascension of the ascending node, argument of perigee, mean anomaly
// (degrees).
enum { kA, kE, kIncl, kNode, kPerigee, kAnomaly, kElements };

struct ElementSet {
  int32_t catalogue;
  int32_t iepyr;  // epoch year, four digits
  double epday;   // epoch day of year with fraction
  double elem[kElements];
  double xmm;     // mean motion, rev/day
  int32_t iorbit; // revolution number at epoch
};

// One text line: its first kTleLineWidth characters, blank padded, and the
// number of characters before the newline (a final CR removed), at most
// kTleLineWidth.
struct TextLine {
  char text[kTleLineWidth];
  int length;
};

void clear(TextLine& line) {
  std::memset(line.text, ' ', kTleLineWidth);
  line.length = 0;
}

enum class Read { line, end, error };

Read read_line(std::FILE* f, TextLine& line) {
  clear(line);
  int n = 0;  // bytes of this line so far
  int c = 0;
  int last = 0;
  while ((c = std::getc(f)) != EOF && c != '\n') {
    if (++n > kMaxLineBytes) return Read::error;
    last = c;
    if (n <= kTleLineWidth) {
      line.text[n - 1] = static_cast<char>(c);
      line.length = n;
    } else if (c != ' ' && c != '\r') {
      return Read::error;  // text beyond the last column
    }
  }
  if (c == EOF && (std::ferror(f) != 0)) return Read::error;
  if (c == EOF && n == 0) return Read::end;
  if (last == '\r' && n <= kTleLineWidth) line.text[--line.length] = ' ';
  return Read::line;
}

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// The characters of field f with blanks removed; returns their count.
int compact(const TextLine& line, Field f, char out[kMaxFieldWidth]) {
  return pack_field(line.text + (f.col - 1), f.width, " ", out);
}

// Integer field: optional sign and digits; all blank reads as 0.
bool read_integer(const TextLine& line, Field f, int32_t& v) {
  char s[kMaxFieldWidth];
  const int n = compact(line, f, s);
  v = 0;
  return n == 0 || parse_integer(std::string_view(s, static_cast<std::size_t>(n)), v);
}

// Real field: [sign] digits [. digits] [exponent], the exponent an E or D
// with an optional sign, or a bare sign, then digits. Without a decimal point
// the digits carry f.decimals implied decimals. All blank reads as 0.
bool read_real(const TextLine& line, Field f, double& v) {
  char s[kMaxFieldWidth];
  const int n = compact(line, f, s);
  v = 0.0;
  const NumberForm form{f.decimals, true, false};
  return n == 0 || parse_real(std::string_view(s, static_cast<std::size_t>(n)), form, v);
}

// Every field of a set (a line 1 and the line 2 after it).
bool parse_set(const TextLine& l1, const TextLine& l2, ElementSet& s) {
  if (l1.length < kL1MinLength || l2.length < kL2MinLength) return false;
  int32_t launch_year = 0;
  double ndot = 0.0;
  int32_t epoch_year = 0;
  int32_t ecc = 0;
  const bool ok = read_integer(l1, kL1Catalogue, s.catalogue) &&
                  read_integer(l1, kL1LaunchYear, launch_year) &&
                  read_integer(l1, kL1EpochYear, epoch_year) && read_real(l1, kL1EpochDay, s.epday) &&
                  read_real(l1, kL1MeanMotionDot, ndot) &&
                  read_real(l2, kL2Inclination, s.elem[kIncl]) && read_real(l2, kL2Node, s.elem[kNode]) &&
                  read_integer(l2, kL2Eccentricity, ecc) &&
                  read_real(l2, kL2Perigee, s.elem[kPerigee]) &&
                  read_real(l2, kL2MeanAnomaly, s.elem[kAnomaly]) &&
                  read_real(l2, kL2MeanMotion, s.xmm) && read_integer(l2, kL2Revolution, s.iorbit);
  s.iepyr = epoch_year < kEpochCentury ? 2000 + epoch_year : 1900 + epoch_year;
  s.elem[kE] = ecc * kEccentricityUnit;
  s.elem[kA] = 0.0;
  return ok;
}

enum class Scan { found, not_found, error };

// Scans for the set of catalogue number id. A line 1 not followed by a
// line 2 is dropped and the line after it examined again as a line 1.
Scan find_set(std::FILE* f, int32_t id, TextLine& l1, TextLine& l2, ElementSet& set) {
  bool pending = false;  // l1 already holds the next line to examine
  for (long lines = 0; lines < kMaxLines;) {
    if (!pending) {
      const Read r = read_line(f, l1);
      ++lines;
      if (r != Read::line) return r == Read::end ? Scan::not_found : Scan::error;
    }
    pending = false;
    if (l1.text[0] != '1') continue;
    const Read r = read_line(f, l2);
    ++lines;
    if (r != Read::line) return r == Read::end ? Scan::not_found : Scan::error;
    if (l2.text[0] != '2') {
      l1 = l2;
      pending = true;
      continue;
    }
    if (!parse_set(l1, l2, set)) return Scan::error;
    if (set.catalogue == id) return Scan::found;
  }
  return Scan::error;
}

// The configured catalogue number (note 1).
bool configured_norad_id(std::string_view v, int32_t& id) {
  if (v.empty()) {
    id = kDefaultNoradId;
    return true;
  }
  int32_t n = 0;
  std::size_t k = 0;
  for (; k < v.size() && k < kNoradIdDigits && is_digit(v[k]); ++k) n = 10 * n + (v[k] - '0');
  if (k != kNoradIdDigits || v.size() != kNoradIdDigits) {
    Line().text("GETORBIT: ").text(environment::kNoradId).text(" must be a five-digit NORAD catalogue number").put();
    return false;
  }
  id = n;
  return true;
}

// Opens the newest element file of the kSearchDays days up to (year, day)
// (note 2); its NUL-terminated name is left in name. Null when none opens.
std::FILE* open_newest(int32_t year, int32_t day, char name[kTleFileNameLength + 1]) {
  for (int k = 0; k < kSearchDays; ++k) {
    if (k > 0) {
      // One day back. day - 1 < 1 is tested as day <= 1, before stepping, so
      // that a requested day of INT32_MIN cannot overflow.
      if (day <= 1) {
        --year;
        day = leapchk(year) ? 366 : 365;
      } else {
        --day;
      }
    }
    if (selfilnm(year, day, name) != 0) return nullptr;
    name[trimmed_length(name, kTleFileNameLength)] = '\0';
    if (std::FILE* f = std::fopen(name, "r")) return f;
  }
  return nullptr;
}

// Days from J2000.0 (1 January 2000, 12:00) of a year, day of year and
// seconds of day.
double j2000_days(int32_t year, int32_t day, double seconds) {
  return julian_day(year, 1, day) - kJ2000 + (seconds - kHalfDay) / kSecondsPerDay;
}

// Semi-major axis (km) of a mean motion (rev/day) taken as the SGP-type
// mean motion with the J2 perturbation removed; e eccentricity, c cosine of
// the inclination.
double semi_major_axis(double xmm, double e, double c) {
  const double n = xmm * kPi2 / 1440.0;                         // rad/min
  const double ke = std::sqrt(kGm / (kRe * kRe * kRe)) * 60.0;  // (earth radii)^1.5 / min
  const double a1 = std::pow(ke / n, 2.0 / 3.0);                // earth radii
  const double h = 1.5 * std::fabs(0.5 * kBj2) * (3.0 * c * c - 1.0);
  const double beta2 = 1.0 - e * e;
  const double beta3 = beta2 * std::sqrt(beta2);
  const double d1 = h / (a1 * a1 * beta3);
  const double a0 = a1 * (1.0 - d1 * (1.0 / 3.0 + d1 * (1.0 + (134.0 / 81.0) * d1)));
  const double d0 = h / (a0 * a0 * beta3);
  return a0 / (1.0 - d0) * kRe;
}

// Nodal period (s) of semi-major axis a (km), J2-corrected; c cosine of the
// inclination.
double nodal_period(double a, double c) {
  const double r = kRe / a;
  return kPi2 * std::sqrt(a * a * a / kGm) * (1.0 - 1.5 * kBj2 * r * r * (4.0 * c * c - 1.0));
}

// True anomaly (degrees, [0, 360)) of a mean anomaly (degrees).
double true_anomaly(double anomaly, double e) {
  const double ea = dkeplr(anomaly / kRadeg, e);
  double nu = 2.0 * std::atan(std::tan(ea / 2.0) / std::sqrt((1.0 - e) / (1.0 + e))) * kRadeg;
  if (nu < 0.0) nu += 360.0;
  return nu;
}

int32_t no_orbit() {
  message(kNoOrbit);
  return 2;
}

// Revolution number of the set at the requested time; returns the status
// (0 or 2, note 4).
int32_t revolution(ElementSet& s, int32_t year, int32_t day, int32_t msec, int32_t& orbit) {
  if (!(s.xmm > kMinMeanMotion)) return 2;
  const double e = s.elem[kE];
  if (!(e >= 0.0 && e < 1.0) || !(s.epday >= 0.0 && s.epday < 367.0)) return no_orbit();
  const double c = std::cos(s.elem[kIncl] / kRadeg);
  s.elem[kA] = semi_major_axis(s.xmm, e, c);
  const double period = nodal_period(s.elem[kA], c);
  if (!(s.elem[kA] > 0.0 && period > 0.0 && std::isfinite(s.elem[kA]) && std::isfinite(period))) {
    return no_orbit();
  }
  const double t = j2000_days(year, day, msec * 0.001);
  const auto d = static_cast<int32_t>(s.epday);
  const double t0 = j2000_days(s.iepyr, d, (s.epday - d) * kSecondsPerDay);
  const double count = (true_anomaly(s.elem[kAnomaly], e) + s.elem[kPerigee]) / 360.0 + s.iorbit +
                       (t - t0) * kSecondsPerDay / period;
  if (!(std::fabs(count) < 2147483647.0)) return no_orbit();
  orbit = static_cast<int32_t>(count);  // truncation toward zero
  return 0;
}

}  // namespace

int selfilnm(int32_t year, int32_t day, char filenm[kTleFileNameLength]) {
  const int32_t yy = year <= 1999 ? year - 1900 : year - 2000;
  char name[kTleFileNameLength + 1];
  const int n = std::snprintf(name, sizeof name, "%.*s%03d%02d.dat", static_cast<int>(kFileNamePrefix.size()),
                              kFileNamePrefix.data(), static_cast<int>(day), static_cast<int>(yy));
  std::memset(filenm, ' ', kTleFileNameLength);
  std::memcpy(filenm, name, static_cast<std::size_t>(n < kTleFileNameLength ? n : kTleFileNameLength));
  return expand_env_path(filenm, kTleFileNameLength);
}

double dkeplr(double m, double e) {
  if (m == 0.0) return 0.0;
  double ea = m + e * std::sin(m);
  for (int k = 1; k <= kKeplerIterations; ++k) {
    const double f = ea - e * std::sin(ea) - m;
    const double next = ea - f / (1.0 - e * std::cos(ea - 0.5 * f));
    const bool converged = std::fabs(next - ea) <= kKeplerTolerance;
    ea = next;
    if (converged) break;
  }
  return std::fmod(ea, kPi2);
}

void getorbit(int32_t year, int32_t day, int32_t msec, std::string_view norad_id, int32_t& orbit, int32_t& status,
              char line1[kTleLineWidth], char line2[kTleLineWidth]) {
  status = 1;
  orbit = 0;
  std::memset(line1, ' ', kTleLineWidth);
  std::memset(line2, ' ', kTleLineWidth);
  int32_t id = 0;
  if (!configured_norad_id(norad_id, id)) return;
  if (year < kFirstYear || year > kLastYear) {
    Line().text("GETORBIT: year outside 1901-2099:").item(year).put();
    return;
  }
  char name[kTleFileNameLength + 1];
  std::FILE* f = open_newest(year, day, name);
  if (f == nullptr) {
    for (const std::string_view text : kNoFile) message(text);
    return;
  }
  TextLine l1;
  TextLine l2;
  clear(l1);
  clear(l2);
  ElementSet set{};
  const Scan scan = find_set(f, id, l1, l2, set);
  std::fclose(f);
  std::memcpy(line1, l1.text, kTleLineWidth);
  std::memcpy(line2, l2.text, kTleLineWidth);
  if (scan == Scan::not_found) {
    message(kNotFound);
  } else if (scan == Scan::error) {
    Line().text("Error reading ").text(name).put();
  } else {
    status = revolution(set, year, day, msec, orbit);
  }
}

}  // namespace scannav
