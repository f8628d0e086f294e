// read_eop_file: the daily earth-orientation values of an IERS finals file
// (IAU 2000 version, "finals2000A": the standard daily file of the IERS
// Rapid Service / Prediction Centre).
//
// Given:    name   const char*  path of the file
// Returned: table  EopTable: n consecutive days from mjd_first, the pole
//                  (radians) and UT1 - TAI (s) of each, name (for messages)
//           bool   true when the file was read; false after one message
//                  naming the file (and the line), with table.n = 0
// Notes: 1. Fixed columns (1-based) of each line: MJD (UTC) 8-15 (F8.2, a
//           whole day); the polar-motion flag 17 (I for IERS values, P for
//           predictions); PM-x 19-27 and PM-y 38-46 (F9.6, arcsec); the
//           UT1 - UTC flag 58 (I or P); UT1 - UTC 59-68 (F10.7, s). The other
//           columns (errors, LOD, nutation, Bulletin B) are not read.
//        2. The values end at the end of the file or at the first line whose
//           two flags are blank (the file's future days carry no values);
//           lines after it are not read.
//        3. Bad files, each with one message: cannot be opened or read; no
//           value line; a line too long (over 511 characters) or too short
//           for the columns; a flag other than I or P; a field that is not a
//           decimal number (optionally signed digits with an optional
//           decimal point, blanks around it; so no NaN or infinity); an MJD
//           that is not a whole day or not the day after the line before;
//           |UT1 - UTC| above 1 s or a pole coordinate above 2 arcsec; more
//           than kEopCapacity days.
//        4. UT1 - TAI = UT1 - UTC - (TAI - UTC), TAI - UTC from the
//           leap-second table (tai_minus_utc) at 00:00 of the day, so that
//           the interpolation does not run across a leap second's step
//           (beyond the table's validity its last value, before 1960 0 s).
// References: IERS Rapid Service/Prediction Centre, readme.finals2000A
//           (format of finals2000A.all/.daily/.data).
// Called: parse_real, tai_minus_utc, Line.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/message.h"
#include "base/number_text.h"
#include "companion/earth_orientation.h"

namespace scannav {

namespace {

// Columns (1-based first column, width) of the finals2000A lines.
constexpr int kColMjd = 8, kLenMjd = 8;
constexpr int kColPoleFlag = 17;
constexpr int kColPoleX = 19, kLenPoleX = 9;
constexpr int kColPoleY = 38, kLenPoleY = 9;
constexpr int kColUt1Flag = 58;
constexpr int kColUt1 = 59, kLenUt1 = 10;
constexpr int kLastColumnRead = kColUt1 + kLenUt1 - 1;  // 68

constexpr int kLineBuffer = 512;  // characters of a line, with the NUL
constexpr double kMaxUt1Utc = 1.0;      // s
constexpr double kMaxPole = 2.0;        // arcsec
constexpr double kRadiansPerArcsec = 3.14159265358979323846 / 648000.0;

// One line's problem, for the message.
struct Problem {
  const char* what = nullptr;
};

bool fail(Problem& p, const char* what) {
  p.what = what;
  return false;
}

bool is_flag(char c) { return c == 'I' || c == 'P'; }

// A decimal field of line (columns col..col+len-1): blanks around an
// optionally signed run of digits with at most one decimal point.
bool decimal_field(const char* line, int length, int col, int len, double& value) {
  if (col + len - 1 > length) return false;
  int b = col - 1, e = col - 1 + len;  // [b, e) of the field
  while (b < e && line[b] == ' ') ++b;
  while (e > b && line[e - 1] == ' ') --e;
  int i = b, digits = 0, points = 0;
  if (i < e && (line[i] == '+' || line[i] == '-')) ++i;
  for (; i < e; ++i) {
    if (line[i] >= '0' && line[i] <= '9') {
      ++digits;
    } else if (line[i] == '.' && points == 0) {
      ++points;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  // The field rule is this file's (fixed decimals, no exponent); the
  // conversion is the library's one number parser (locale-independent).
  return parse_real(std::string_view(line + b, static_cast<size_t>(e - b)), NumberForm{}, value) &&
         std::isfinite(value);
}

// Reads one value line into entry table.n; false with the problem.
bool value_line(const char* line, int length, EopTable& table, Problem& p) {
  if (length < kLastColumnRead) return fail(p, "too short for the UT1 - UTC columns (8-68)");
  if (!is_flag(line[kColPoleFlag - 1]) || !is_flag(line[kColUt1Flag - 1]))
    return fail(p, "flag of column 17 or 58 is neither I nor P");
  double mjd = 0.0, x = 0.0, y = 0.0, dut1 = 0.0;
  if (!decimal_field(line, length, kColMjd, kLenMjd, mjd)) return fail(p, "MJD (columns 8-15) not a number");
  if (!decimal_field(line, length, kColPoleX, kLenPoleX, x) || !decimal_field(line, length, kColPoleY, kLenPoleY, y))
    return fail(p, "pole x or y (columns 19-27, 38-46) not a number");
  if (!decimal_field(line, length, kColUt1, kLenUt1, dut1))
    return fail(p, "UT1 - UTC (columns 59-68) not a number");
  if (!(mjd == std::floor(mjd) && std::fabs(mjd) < 1e7)) return fail(p, "MJD not a whole day");
  const int32_t day = static_cast<int32_t>(mjd);
  if (table.n > 0 && day != table.mjd_first + table.n) return fail(p, "MJD not the day after the line before");
  if (!(std::fabs(dut1) <= kMaxUt1Utc)) return fail(p, "|UT1 - UTC| above 1 s");
  if (!(std::fabs(x) <= kMaxPole && std::fabs(y) <= kMaxPole)) return fail(p, "pole coordinate above 2 arcsec");
  if (table.n >= kEopCapacity) return fail(p, "more days than the 20000 the table holds");
  if (table.n == 0) table.mjd_first = day;
  table.xp[table.n] = x * kRadiansPerArcsec;
  table.yp[table.n] = y * kRadiansPerArcsec;
  int leap_status = 0;  // +1 and < 0 taken as note 4 says
  table.ut1_tai[table.n] = dut1 - tai_minus_utc(day, 0.0, leap_status);
  ++table.n;
  return true;
}

// True at the end of the values: both flags blank (or the line ends before them).
bool end_of_values(const char* line, int length) {
  const bool pole = length >= kColPoleFlag && line[kColPoleFlag - 1] != ' ';
  const bool ut1 = length >= kColUt1Flag && line[kColUt1Flag - 1] != ' ';
  return !pole && !ut1;
}

// Reads the lines of an open file; false with the problem and its line.
bool read_lines(std::FILE* f, EopTable& table, Problem& p, long& lineno) {
  char line[kLineBuffer];
  lineno = 0;
  while (std::fgets(line, kLineBuffer, f) != nullptr) {
    ++lineno;
    int length = static_cast<int>(std::strlen(line));
    if (length == kLineBuffer - 1 && line[length - 1] != '\n' && !std::feof(f))
      return fail(p, "longer than 511 characters");
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
    if (end_of_values(line, length)) break;
    if (!value_line(line, length, table, p)) return false;
  }
  if (std::ferror(f)) return fail(p, "read error");
  if (table.n == 0) {
    lineno = 0;
    return fail(p, "no value lines");
  }
  return true;
}

}  // namespace

bool read_eop_file(const char* name, EopTable& table) {
  table.n = 0;
  table.mjd_first = 0;
  std::snprintf(table.name, sizeof table.name, "%s", name);
  std::FILE* f = std::fopen(name, "r");
  if (f == nullptr) {
    Line().text(" SCANNAV_EOP: cannot open ").text(name).text("; using UT1 = UTC and no polar motion").put();
    return false;
  }
  Problem p;
  long lineno = 0;
  const bool ok = read_lines(f, table, p, lineno);
  std::fclose(f);
  if (ok) return true;
  Line line;
  line.text(" SCANNAV_EOP: ").text(name);
  if (lineno > 0) line.text(" line").item(lineno);
  line.text(": ").text(p.what).text("; using UT1 = UTC and no polar motion").put();
  table.n = 0;
  return false;
}

}  // namespace scannav
