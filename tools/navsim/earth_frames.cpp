// navsim earth orientation (see earth_frames.h).
#include "tools/navsim/earth_frames.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace navsim {

namespace {

// Supplies the earth orientation behind the frame changes from inertial to true-of-date and
// earth-fixed axes. read_earth_data loads daily pole and UT1 values, earth_data_at interpolates
// them, erfa_dates adds the time scales ERFA needs, and the two gcrs functions build on that.
// Times are UTC seconds from J2000 with 86400 s to a day.
constexpr double kJ2000 = 2451545.0;       // Julian date of the J2000 time origin
constexpr double kMjdZero = 2400000.5;     // Julian date of MJD 0
constexpr double kDay = 86400.0;           // s
constexpr double kArcsec = ERFA_DAS2R;     // radians per arcsecond
constexpr double kDaysBefore = 10.0, kDaysAfter = 3.0;
constexpr double kEraRate = 7.292115146706979e-5;  // rad/s, the earth rotation angle's

// Columns of a finals2000A line (0-based start, width): MJD, pole x, pole
// y, UT1 - UTC (IERS readme.finals2000A).
constexpr size_t kMjd = 7, kMjdWidth = 8, kX = 18, kY = 37, kPoleWidth = 9, kUt1 = 58, kUt1Width = 10;

double tai_utc(int mjd) {
  int y = 0, m = 0, d = 0;
  double f = 0.0, dat = 0.0;
  eraJd2cal(kMjdZero, mjd, &y, &m, &d, &f);
  eraDat(y, m, d, 0.0, &dat);
  return dat;
}

}  // namespace

ErfaDates erfa_dates(const EarthData& e, double t) {
  ErfaDates d{};
  double dut1 = 0.0, tai1 = 0.0, tai2 = 0.0;
  earth_data_at(e, t, d.xp, d.yp, dut1);
  eraUtctai(kJ2000, t / kDay, &tai1, &tai2);
  eraTaitt(tai1, tai2, &d.tt1, &d.tt2);
  d.ut1 = kJ2000;
  // UT1 is UTC plus dut1, held as J2000 plus a small day count to keep precision.
  d.ut2 = (t + dut1) / kDay;
  return d;
}

namespace {

Mat to_mat(double r[3][3]) {
  return Mat{{{r[0][0], r[0][1], r[0][2]}, {r[1][0], r[1][1], r[1][2]}, {r[2][0], r[2][1], r[2][2]}}};
}

}  // namespace

EarthData read_earth_data(const std::string& file, double first, double last, std::string& why) {
  EarthData e;
  std::ifstream in(file);
  if (!in) {
    why = "cannot read " + file;
    return e;
  }
  // The margins widen the span that must be covered. With first = last = 0 the limits are MJD
  // 51534.5 and 51547.5; the loop keeps days 51534 to 51548, so both limits lie inside.
  const double lo = kJ2000 - kMjdZero + first / kDay - kDaysBefore;  // MJD
  const double hi = kJ2000 - kMjdZero + last / kDay + kDaysAfter;
  std::string line;
  while (std::getline(in, line)) {
    // Blank flag columns mark days without pole or UT1 values, on which std::stod would throw.
    if (line.size() < kUt1 + kUt1Width || line[16] == ' ' || line[57] == ' ') continue;
    EopDay d;
    d.mjd = static_cast<int>(std::stod(line.substr(kMjd, kMjdWidth)));
    if (d.mjd + 1 < lo || d.mjd - 1 > hi) continue;
    d.x = std::stod(line.substr(kX, kPoleWidth));
    d.y = std::stod(line.substr(kY, kPoleWidth));
    d.dut1 = std::stod(line.substr(kUt1, kUt1Width));
    d.line = line;
    // earth_data_at finds a day by its offset from the first, so a gap would shift the later ones.
    if (!e.days.empty() && d.mjd != e.days.back().mjd + 1) {
      why = file + ": days not consecutive at MJD " + std::to_string(d.mjd);
      return {};
    }
    e.days.push_back(d);
  }
  if (e.days.empty() || e.days.front().mjd > lo || e.days.back().mjd < hi) {
    why = file + " does not cover the pass's dates";
    return {};
  }
  return e;
}

void earth_data_at(const EarthData& e, double t, double& xp, double& yp, double& dut1) {
  xp = yp = dut1 = 0.0;
  if (e.days.empty()) return;
  const double mjd = kJ2000 - kMjdZero + t / kDay;
  const double x = std::clamp(mjd - e.days.front().mjd, 0.0, static_cast<double>(e.days.size() - 1));
  // Stops one short of the end so that k + 1 exists: on the last day f becomes 1. Needs at least
  // two days.
  const size_t k = std::min(static_cast<size_t>(x), e.days.size() - 2);
  const double f = x - static_cast<double>(k);
  const EopDay& a = e.days[k];
  const EopDay& b = e.days[k + 1];
  // UT1 - TAI is continuous over a leap second; UT1 - UTC takes the day's TAI - UTC.
  const double ua = a.dut1 - tai_utc(a.mjd), ub = b.dut1 - tai_utc(b.mjd);
  xp = (a.x + f * (b.x - a.x)) * kArcsec;
  yp = (a.y + f * (b.y - a.y)) * kArcsec;
  // If dut1 steps from -0.4 to 0.6 as TAI - UTC goes from 36 to 37, ua and ub are both -36.4, and
  // the result stays -0.4 until midnight instead of drifting upwards.
  dut1 = ua + f * (ub - ua) + tai_utc(static_cast<int>(std::floor(mjd)));
}

Mat gcrs_to_tod(const EarthData& e, double t) {
  const ErfaDates d = erfa_dates(e, t);
  double m[3][3];
  // Bias, precession and nutation only, without earth rotation or polar motion.
  eraPnm06a(d.tt1, d.tt2, m);
  return to_mat(m);
}

void gcrs_to_itrs(const EarthData& e, double t, const Vec& pi, const Vec& vi, Vec& p, Vec& v) {
  const ErfaDates d = erfa_dates(e, t);
  double c[3][3], w[3][3];
  eraC2t06a(d.tt1, d.tt2, d.ut1, d.ut2, d.xp, d.yp, c);
  eraPom00(d.xp, d.yp, eraSp00(d.tt1, d.tt2), w);
  const Mat m = to_mat(c);
  const Vec omega = kEraRate * Vec{w[0][2], w[1][2], w[2][2]};  // the pole of date, earth-fixed
  p = mul(m, pi);
  // Subtracts the velocity of the turning frame at the point, so p must be computed first, in
  // earth-fixed axes.
  v = mul(m, vi) - cross(omega, p);
}

}  // namespace navsim
