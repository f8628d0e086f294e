// earth: measured nadir direction of one scan line from the widths and
// phases of the two horizon scanners.
// earcal: calibrated horizon-crossing angles from the table hs_cal.dat.
//
// earth
//   Given:    pos     float[3], spacecraft position, earth-fixed, km
//             vel     float[3], spacecraft velocity, earth-fixed, km/s
//             wp1     float[2], width, phase of scanner 1, degrees
//             flg1    int32, 0 when wp1 is usable
//             wp2     float[2], width, phase of scanner 2, degrees
//             flg2    int32, 0 when wp2 is usable
//             yawest  float, current yaw estimate, degrees
//             ctl     navctl: es_mat(3, 3, 2), es_cone(2) (degrees),
//                     es_bias(2, 2) (degrees), prtlvl
//             sunz    float, polar component of the unit sun vector
//             c       gconst: radeg, re (km), earth_rate (rad/s)
//   Returned: nad     float[3], measured nadir unit vector, body frame
//             flag    int32, 0 measured, 1 no measurement (nad = 0)
//   Given and returned: cal  calibration table (loaded by earcal)
//
// earcal
//   Given and returned: xang1  float[4], raw crossing angles, degrees (a
//                              negative angle becomes angle + 360)
//                       cal    calibration table, loaded on the first call
//   Returned: xang  float[4], calibrated crossing angles, degrees
//   Returns:  int, 0 calibrated; 1 table unusable (xang = xang1)
//
// Notes:
//  1. Crossings 1, 2 belong to scanner 1 and 3, 4 to scanner 2; crossing 1
//     (3) is at phase - width/2, crossing 2 (4) at phase + width/2. The
//     crossing angle turns about the cone axis (scanner axis 3) from scanner
//     axis 1 towards axis 2; es_mat(., ., k) turns scanner-k components into
//     body components.
//  2. The horizon is the ellipsoid X^2 + Y^2 + (Z - h)^2 / (1 - f)^2 = R^2
//     (earth-fixed km) with f = 1/185 - Q/640, h = 11.5 Q, R = re - 4.5 Q,
//     Q = sunz. The nadir angle of its limb at an azimuth from local north
//     is the root of a quadratic in its tangent (horizon_nadir_angle); the
//     crossings' azimuths come from the cone axis azimuth (mounting, yaw
//     estimate and north seen in the orbital frame) and their separation.
//  3. Nadir: with both scanners the least-squares direction whose cosines
//     with the four lines of sight are the cosines of their nadir angles;
//     with one scanner the exact two-crossing solution on the side opposite
//     to hv1 x hv2.
//  4. Precision: single precision with the double steps marked in the code.
//  5. A flag other than 0 makes the scanner unusable. A scanner whose
//     geometry has no real solution for the line (negative square-root
//     argument, arc-cosine argument outside [-1, 1]) is unusable for that
//     line; the other scanner alone then gives the nadir. flag is 1 when no
//     scanner is left, when the four-crossing system is singular, when the
//     result is not finite, or when the calibration table is unusable.
//  6. prtlvl > 2: one free-format line per crossing 1..4: hv(1..3, i),
//     rho(i), xang(i) (radians; zeros for the vectors and nadir angles of a
//     scanner whose flag is not 0), and " EARTH: no horizon solution for scanner k"
//     when the geometry of scanner k fails.
//  7. The table is read once, at the first earcal call, from
//     "$NAVCTL/hs_cal.dat": 541 records of five numbers (raw angle, then the
//     calibrated angles of crossings 1..4) separated by blanks, tabs or
//     commas; a record may continue on following lines, values left on its
//     last line are ignored, lines after record 541 are not read. Numbers
//     are decimal (optional sign, point, exponent with E or D). Any fault
//     (NAVCTL not set, name over 256 characters, file missing, fewer than
//     541 records, a value that is not a finite number, an empty value
//     between commas, a line over 1023 characters, raw angles not strictly
//     ascending) prints one line (after the path expansion's own line
//     naming the variable, when NAVCTL is unset or the name too long)
//       " EARCAL: calibration file NAME <what is wrong>; earth sensors not used"
//     and the table stays unusable for the life of the workspace: every
//     later earcal call returns 1 and every earth call flags its line.
//  8. Interpolation: cubic Lagrange through table points i-2..i+1, i the
//     first index from 3 with v <= calraw(i), at most 540 (extrapolation
//     below calraw(2) and above calraw(540)), in single precision.
// Called: matvec, vmag, cross_product, invert_matrix, env_file_path,
//         parse_real, message (through Line).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/array.h"
#include "base/number_text.h"
#include "src/attitude/attitude.h"
#include "companion/companion.h"
#include "src/attitude/horizon.h"
#include "base/message.h"

namespace scannav {

namespace {

// ---- The calibration file ----------------------------------------------

constexpr int kNameLength = 256;             // file name buffer, characters
constexpr char kPathName[] = "$NAVCTL/hs_cal.dat";  // the file, its directory from NAVCTL
constexpr int kRecordValues = 5;             // calraw, calval(j, 1..4)
constexpr int kLineCapacity = 1024;          // longest line read, with NUL
constexpr int kNumberCapacity = 64;          // longest number accepted
constexpr int kTokenShown = 24;              // characters of a bad value shown

enum class ReadResult { ok, end, bad_value, empty_value, long_line };

// Sequential reader of the free-format values of hs_cal.dat.
class CalFile {
 public:
  explicit CalFile(std::FILE* f) : f_(f) {}
  // Next value of the current record, from this line or the next ones.
  ReadResult value(float& v);
  // Ends the record: the rest of its last line is ignored.
  void end_record() { pos_ = len_; }
  int line() const { return line_; }
  std::string_view token() const { return std::string_view(buf_ + begin_, static_cast<std::size_t>(end_ - begin_)); }

 private:
  ReadResult next_line();
  static bool separator(char ch) { return ch == ' ' || ch == '\t' || ch == ',' || ch == '\r' || ch == '\n'; }
  std::FILE* f_;
  char buf_[kLineCapacity] = {};
  int len_ = 0;
  int pos_ = 0;
  int line_ = 0;
  bool valued_ = false;  // a value was read on this line
  int begin_ = 0;
  int end_ = 0;
};

ReadResult CalFile::next_line() {
  if (std::fgets(buf_, kLineCapacity, f_) == nullptr) return ReadResult::end;
  ++line_;
  len_ = static_cast<int>(std::strlen(buf_));
  pos_ = 0;
  valued_ = false;
  begin_ = end_ = 0;
  const bool complete = len_ > 0 && buf_[len_ - 1] == '\n';
  if (!complete && len_ == kLineCapacity - 1 && std::feof(f_) == 0) return ReadResult::long_line;
  return ReadResult::ok;
}

// A decimal number: optional sign, digits with an optional point, optional
// exponent with E or D; rounded once to single precision; finite.
bool parse_number(std::string_view t, float& v) {
  return t.size() < static_cast<std::size_t>(kNumberCapacity) && parse_real(t, NumberForm{}, v);
}

ReadResult CalFile::value(float& v) {
  int commas = 0;
  for (;;) {
    while (pos_ < len_ && separator(buf_[pos_])) {
      if (buf_[pos_] == ',') ++commas;
      ++pos_;
    }
    if (pos_ < len_) break;
    const ReadResult r = next_line();
    if (r != ReadResult::ok) return r;
    commas = 0;
  }
  begin_ = pos_;
  while (pos_ < len_ && !separator(buf_[pos_])) ++pos_;
  end_ = pos_;
  // A comma with no value before it on the line, or two commas in a row,
  // stand for an empty value: refused rather than read as 0.
  if (commas > (valued_ ? 1 : 0)) return ReadResult::empty_value;
  valued_ = true;
  return parse_number(token(), v) ? ReadResult::ok : ReadResult::bad_value;
}

// The start of the one failure line of the table load.
Line failure(const char* name) {
  Line l;
  l.text(" EARCAL: calibration file ").text(name);
  return l;
}

void report(Line& l) { l.text("; earth sensors not used").put(); }

// The name "$NAVCTL/hs_cal.dat" expanded. False (with the message) when
// NAVCTL cannot be expanded or the name would be longer than the buffer.
bool calibration_file_name(char name[kNameLength + 1]) {
  const int status = env_file_path(kPathName, name, kNameLength);
  if (status == 0) return true;
  Line l = failure(kPathName);
  l.text(status == 2 ? " has a name longer than" : " has no directory (NAVCTL)");
  if (status == 2) l.item(kNameLength).text(" characters");
  report(l);
  return false;
}

// Reads the 541 records. False (with the message) on the first fault.
bool read_records(std::FILE* f, const char* name, calcom_storage& cal) {
  CalFile file(f);
  for (int j = 1; j <= kCalPoints; ++j) {
    for (int m = 1; m <= kRecordValues; ++m) {
      float v = 0.0f;
      const ReadResult r = file.value(v);
      if (r == ReadResult::ok) {
        if (m == 1) cal.calraw(j) = v;
        else cal.calval(j, m - 1) = v;
        continue;
      }
      Line l = failure(name);
      if (r == ReadResult::end) {
        l.text(" ends after").item(j - 1).text(" of").item(kCalPoints).text(" records");
      } else {
        l.text(": record").item(j).text(", line").item(file.line()).text(": ");
        if (r == ReadResult::long_line) l.text("line longer than").item(kLineCapacity - 1).text(" characters");
        else if (r == ReadResult::empty_value) l.text("empty value");
        else l.text("not a number \"").text(file.token().substr(0, kTokenShown)).text("\"");
      }
      report(l);
      return false;
    }
    file.end_record();
  }
  for (int j = 2; j <= kCalPoints; ++j) {
    if (!(cal.calraw(j) > cal.calraw(j - 1))) {
      Line l = failure(name);
      l.text(": raw angles not ascending at record").item(j);
      report(l);
      return false;
    }
  }
  return true;
}

// Loads the table; 0 usable, 1 not (the message has been printed).
int32_t load_table(calcom_storage& cal) {
  char name[kNameLength + 1];
  if (!calibration_file_name(name)) return 1;
  std::FILE* f = std::fopen(name, "r");
  if (f == nullptr) {
    Line l = failure(name);
    l.text(" cannot be opened");
    report(l);
    return 1;
  }
  const bool ok = read_records(f, name, cal);
  std::fclose(f);
  return ok ? 0 : 1;
}

// Table index i for the raw angle v (note 8).
// The first i from 3 with v <= calraw(i), at most 540 (note 8). A usable
// table is strictly ascending (read_records refuses any other), so the test is false up to some
// index and true from there on, and a bisection of 3..540 finds the index a
// scan would; a NaN v passes no test and gives 540, as a scan does.
int table_index(const calcom_storage& cal, float v) {
  constexpr int kFirst = 3;
  constexpr int kLast = kCalPoints - 1;
  int lo = kFirst;
  int hi = kLast;  // the index lies in lo..hi; calraw(kLast) itself is never tested
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (v <= cal.calraw(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

float interpolate(const calcom_storage& cal, int i, int k, float v) {
  const float t = (v - cal.calraw(i - 1)) / (cal.calraw(i) - cal.calraw(i - 1));
  return (t + 1) * (t - 1) * (t - 2) / 2 * cal.calval(i - 1, k) - t * (t - 1) * (t - 2) / 6 * cal.calval(i - 2, k) -
         t * (t + 1) * (t - 2) / 2 * cal.calval(i, k) + t * (t + 1) * (t - 1) / 6 * cal.calval(i + 1, k);
}

// ---- The horizon model ---------------------------------------------------

constexpr int kCrossings = 4;
constexpr float kUnusedFirst = -135.0f;  // raw angles of an unusable scanner 1, degrees
constexpr float kUnusedSecond = 135.0f;  // raw angles of an unusable scanner 2, degrees

float dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void normalise(float v[3]) {
  const float m = vmag(v);
  for (int i = 0; i < 3; ++i) v[i] /= m;
}

// Local frame at the spacecraft: sc0y, sc0z of the orbital frame (sc0x the
// geocentric nadir), local north n, geocentric latitude, distance.
struct LocalFrame {
  float sc0y[3];
  float sc0z[3];
  float n[3];
  float sinphi;
  float cosphi;
  float posm;  // km
};

void local_frame(const float pos[3], const float vel[3], const gconst& c, LocalFrame& lf) {
  // Inertial velocity, double arithmetic.
  const float v2[3] = {static_cast<float>(vel[0] - pos[1] * c.earth_rate),
                       static_cast<float>(vel[1] + pos[0] * c.earth_rate), vel[2]};
  cross_product(pos, v2, lf.sc0z);
  normalise(lf.sc0z);
  const float pxy2 = pos[1] * pos[1] + pos[0] * pos[0];
  lf.posm = std::sqrt(pxy2 + pos[2] * pos[2]);
  const float sc0x[3] = {-pos[0] / lf.posm, -pos[1] / lf.posm, -pos[2] / lf.posm};
  cross_product(lf.sc0z, sc0x, lf.sc0y);
  lf.n[0] = -pos[0] * pos[2];
  lf.n[1] = -pos[1] * pos[2];
  lf.n[2] = pxy2;
  normalise(lf.n);
  lf.sinphi = pos[2] / lf.posm;
  lf.cosphi = std::cos(std::asin(lf.sinphi));
}

// Coefficients of the horizon quadratic (double).
struct Ellipsoid {
  double F4, ab, aa, ac, Zq;
};

void horizon_ellipsoid(float sunz, const float pos[3], const LocalFrame& lf, const gconst& c, Ellipsoid& e) {
  const float f = static_cast<float>(1.0 / 185.0 - sunz / 640.0);  // double, stored as real
  const float omf2 = (1 - f) * (1 - f);
  const float e2 = (2 - f) * f / omf2;
  const float h = 11.5f * sunz;                                      // km
  const double req = c.re + static_cast<double>(-4.5f * sunz);       // km, double sum
  const auto R2 = static_cast<float>(req * req);                     // km^2, double square
  const float A = 1 + e2 * lf.cosphi * lf.cosphi;
  const float B = 1 + e2 * lf.sinphi * lf.sinphi;
  const float Cc = 2 * e2 * lf.sinphi * lf.cosphi;
  const float D = Cc * lf.posm - 2 * h * lf.cosphi / omf2;
  const float E = 2 * lf.posm * B - 2 * h * lf.sinphi / omf2;
  const float F = lf.posm * lf.posm * B - R2 - (2 * h * pos[2] - h * h) / omf2;
  const float D2 = D * D;  // single
  const float E2 = E * E;  // single
  e.F4 = 4.0 * F;
  e.ab = (1.0 - A) * e.F4 + D2;
  e.aa = Cc * e.F4 - 2.0 * D * E;
  const double K = E2 - B * e.F4;
  e.ac = 2.0 * K;
  e.Zq = 4.0 * K;
}

// Nadir angle (radians) of the limb at azimuth zeta (radians from north).
// False when the quadratic has no real root.
bool horizon_nadir_angle(const Ellipsoid& e, float zeta, double& rho) {
  const float czf = std::cos(zeta);  // single cosine
  const double cz = czf;
  const double c2 = czf * czf;  // single square
  const double arg = (cz * e.aa) * (cz * e.aa) - (c2 * e.ab - e.F4) * e.Zq;
  if (!(arg >= 0.0)) return false;
  rho = std::atan(e.ac / (std::sqrt(arg) - cz * e.aa));
  return std::isfinite(rho);
}

// Lines of sight of scanner k (crossings 2k-1, 2k) in body components.
void lines_of_sight(const navctl& ctl, int k, const float xang[kCrossings], const gconst& c, float& sca, float& cca,
                    Array2<float, 3, kCrossings>& hv) {
  const double cone = ctl.es_cone[k - 1] / c.radeg;
  sca = static_cast<float>(std::sin(cone));
  cca = static_cast<float>(std::cos(cone));
  for (int i = 2 * k - 1; i <= 2 * k; ++i) {
    const float hv0[3] = {sca * std::cos(xang[i - 1]), sca * std::sin(xang[i - 1]), cca};
    matvec(ctl.es_mat + 9 * (k - 1), hv0, hv.col(i));
  }
}

// es_bias(k, j), degrees.
float bias(const navctl& ctl, int k, int j) { return ctl.es_bias[(k - 1) + 2 * (j - 1)]; }

// Horizon nadir angles rho(2k-1), rho(2k) of scanner k (radians, biases
// added). False when its geometry has no real solution.
bool scanner_nadir_angles(const navctl& ctl, int k, const Ellipsoid& e, double yaw_from_north,
                          const float xang[kCrossings], float sca, float cca, const gconst& c,
                          float rho[kCrossings]) {
  const float* m = ctl.es_mat + 9 * (k - 1);
  const float alpha = std::atan2(m[8], m[7]);  // cone axis azimuth in the body y-z plane
  const auto beta = static_cast<float>(alpha + yaw_from_north);
  double rb = 0.0;
  if (!horizon_nadir_angle(e, beta, rb)) return false;
  const auto rhop = static_cast<float>(rb + (bias(ctl, k, 1) + bias(ctl, k, 2)) / (2.0 * c.radeg));
  const float s = std::sin(rhop);
  const float co = std::cos(rhop);
  const int i1 = 2 * k - 1;
  const float arg = (std::cos(xang[i1] - xang[i1 - 1]) * sca * sca + cca * cca - co * co) / (s * s);
  if (!(arg >= -1.0f && arg <= 1.0f)) return false;
  const float a = 0.5f * std::acos(arg);
  const float xaz[2] = {beta + a, beta - a};
  for (int j = 1; j <= 2; ++j) {
    double r = 0.0;
    if (!horizon_nadir_angle(e, xaz[j - 1], r)) return false;
    const auto rj = static_cast<float>(r);
    rho[i1 + j - 2] = static_cast<float>(rj + bias(ctl, k, j) / c.radeg);  // double sum
  }
  return true;
}

// Least-squares nadir from all four crossings. False when singular.
bool four_crossing_nadir(const Array2<float, 3, kCrossings>& hv, const float rho[kCrossings], float nad[3]) {
  Array2<double, 3, 3> state{};
  double mv[3] = {};
  for (int i = 1; i <= kCrossings; ++i) {
    const float cr = std::cos(rho[i - 1]);
    for (int r = 1; r <= 3; ++r) {
      for (int q = r; q <= 3; ++q) state(r, q) += hv(r, i) * hv(q, i);  // single product, double sum
      mv[r - 1] += hv(r, i) * cr;
    }
  }
  for (int r = 2; r <= 3; ++r) {
    for (int q = 1; q < r; ++q) state(r, q) = state(q, r);
  }
  double xnad[3];
  int ierr = 0;
  invert_matrix(state.data(), mv, 3, 3, xnad, ierr);
  if (ierr != 0) return false;
  const double len = std::sqrt(xnad[0] * xnad[0] + xnad[1] * xnad[1] + xnad[2] * xnad[2]);
  for (int i = 0; i < 3; ++i) nad[i] = static_cast<float>(xnad[i] / len);
  return true;
}

// Exact nadir from the two crossings of one scanner, on the side opposite
// to hv1 x hv2. False when there is no real solution.
bool pair_nadir(const float hv1[3], const float hv2[3], float rho1, float rho2, float nad[3]) {
  float or1[3];
  float or3[3];
  float or2[3];
  for (int i = 0; i < 3; ++i) {
    or1[i] = hv1[i] + hv2[i];
    or3[i] = hv1[i] - hv2[i];
  }
  cross_product(hv1, hv2, or2);
  const float norm1 = vmag(or1);
  const float norm3 = vmag(or3);
  normalise(or1);
  normalise(or2);
  normalise(or3);
  const float a = (std::cos(rho1) + std::cos(rho2)) / norm1;
  const float b = (std::cos(rho1) - std::cos(rho2)) / norm3;
  const float arg = 1 - a * a - b * b;
  if (!(arg >= 0.0f)) return false;
  const float cc = -std::sqrt(arg);
  for (int i = 0; i < 3; ++i) nad[i] = a * or1[i] + b * or3[i] + cc * or2[i];
  return true;
}

void debug_lines(const Array2<float, 3, kCrossings>& hv, const float rho[kCrossings], const float xang[kCrossings]) {
  for (int i = 1; i <= kCrossings; ++i) {
    Line().item(hv(1, i)).item(hv(2, i)).item(hv(3, i)).item(rho[i - 1]).item(xang[i - 1]).put();
  }
}

void no_measurement(float nad[3], int32_t& flag) {
  nad[0] = nad[1] = nad[2] = 0.0f;
  flag = 1;
}

}  // namespace

int earcal(float xang1[4], float xang[4], calcom_storage& cal) {
  if (cal.calload != 0) {
    cal.calload = 0;
    cal.calbad = load_table(cal);
  }
  for (int k = 1; k <= 4; ++k) {
    float v = xang1[k - 1];
    if (v < 0) {
      v = v + 360.0f;
      xang1[k - 1] = v;
    }
    xang[k - 1] = cal.calbad != 0 ? v : interpolate(cal, table_index(cal, v), k, v);
  }
  return cal.calbad != 0 ? 1 : 0;
}

void earth(const float pos[3], const float vel[3], const float wp1[2], int32_t flg1, const float wp2[2],
           int32_t flg2, float yawest, const navctl& ctl, float nad[3], int32_t& flag, float sunz, const gconst& c,
           calcom_storage& cal) {
  bool use[2] = {flg1 == 0, flg2 == 0};
  if (!use[0] && !use[1]) return no_measurement(nad, flag);
  flag = 0;

  // Raw crossing angles (double sums stored as reals), degrees.
  float xang1[kCrossings];
  const float* wp[2] = {wp1, wp2};
  const float unused[2] = {kUnusedFirst, kUnusedSecond};
  for (int k = 1; k <= 2; ++k) {
    const double phase = wp[k - 1][1];
    const double half = 0.5 * wp[k - 1][0];
    xang1[2 * k - 2] = use[k - 1] ? static_cast<float>(phase - half) : unused[k - 1];
    xang1[2 * k - 1] = use[k - 1] ? static_cast<float>(phase + half) : unused[k - 1];
  }
  float xang[kCrossings];
  if (earcal(xang1, xang, cal) != 0) return no_measurement(nad, flag);
  for (float& x : xang) x = static_cast<float>(x / c.radeg);  // radians from here on

  LocalFrame lf{};
  local_frame(pos, vel, c, lf);
  Ellipsoid e{};
  horizon_ellipsoid(sunz, pos, lf, c, e);
  const float psi = std::atan2(dot(lf.n, lf.sc0z), dot(lf.n, lf.sc0y));  // north in the orbital y-z plane
  const double yaw_from_north = yawest / c.radeg - psi;

  Array2<float, 3, kCrossings> hv{};
  float rho[kCrossings] = {};
  for (int k = 1; k <= 2; ++k) {
    if (!use[k - 1]) continue;
    float sca = 0.0f;
    float cca = 0.0f;
    lines_of_sight(ctl, k, xang, c, sca, cca, hv);
    use[k - 1] = scanner_nadir_angles(ctl, k, e, yaw_from_north, xang, sca, cca, c, rho);
    if (!use[k - 1] && ctl.prtlvl > 2) Line().text(" EARTH: no horizon solution for scanner").item(k).put();
  }
  if (ctl.prtlvl > 2) debug_lines(hv, rho, xang);

  bool solved = false;
  if (use[0] && use[1]) {
    solved = four_crossing_nadir(hv, rho, nad);
  } else if (use[0] || use[1]) {
    const int i1 = use[0] ? 1 : 3;
    solved = pair_nadir(hv.col(i1), hv.col(i1 + 1), rho[i1 - 1], rho[i1], nad);
  }
  if (!solved || !std::isfinite(nad[0]) || !std::isfinite(nad[1]) || !std::isfinite(nad[2])) no_measurement(nad, flag);
}

}  // namespace scannav
