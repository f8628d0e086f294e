// navsim truth orbit (see truth_orbit.h).
#include "tools/navsim/truth_orbit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace navsim {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int64_t kDaysCivilToJ2000 = 10957;  // days from 1970-01-01 to 2000-01-01

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
void civil_from_days(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y = yoe + era * 400 + (m <= 2);
}

// Time derivative of an inertial state.
State derivative(const State& s) {
  const Vec r{s[0], s[1], s[2]};
  const Vec a = zonal_acceleration(r);
  return {s[3], s[4], s[5], a[0], a[1], a[2]};
}

State advance(const State& s, double k, const State& d) {
  State r;
  for (int i = 0; i < 6; ++i) r[i] = s[i] + k * d[i];
  return r;
}

// One classical Runge-Kutta step of length h.
State rk4(const State& s, double h) {
  const State k1 = derivative(s);
  const State k2 = derivative(advance(s, 0.5 * h, k1));
  const State k3 = derivative(advance(s, 0.5 * h, k2));
  const State k4 = derivative(advance(s, h, k3));
  State r;
  for (int i = 0; i < 6; ++i) r[i] = s[i] + h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
  return r;
}
}  // namespace

double j2000_seconds(int32_t year, int32_t month, int32_t day) {
  const int64_t days = days_from_civil(year, month, day) - kDaysCivilToJ2000;
  return static_cast<double>(days) * kSecondsPerDay - 0.5 * kSecondsPerDay;
}

CivilTime civil_time(double t) {
  const double from_midnight = t + 0.5 * kSecondsPerDay;  // seconds since 2000-01-01 00:00
  const double whole = std::floor(from_midnight / kSecondsPerDay);
  CivilTime c;
  c.seconds = from_midnight - whole * kSecondsPerDay;
  int64_t y = 0, m = 0, d = 0;
  const int64_t days = static_cast<int64_t>(whole) + kDaysCivilToJ2000;
  civil_from_days(days, y, m, d);
  c.year = static_cast<int32_t>(y);
  c.month = static_cast<int32_t>(m);
  c.day = static_cast<int32_t>(d);
  c.yday = static_cast<int32_t>(days - days_from_civil(y, 1, 1) + 1);
  return c;
}

double gmst(double t) {
  // Seconds of sidereal time; the daily turns of 86400 s are removed before
  // the small terms are added, keeping full precision.
  const double days = t / kSecondsPerDay;
  const double tc = days / 36525.0;
  const double whole = std::floor(days);
  const double frac = days - whole;
  double s = 67310.54841 + 86400.0 * frac + (8640184.812866 + (0.093104 - 6.2e-6 * tc) * tc) * tc;
  s = std::fmod(s, kSecondsPerDay);
  if (s < 0.0) s += kSecondsPerDay;
  return s / kSecondsPerDay * kTwoPi;
}

State kepler_state(double a, double e, double i, double raan, double argp, double nu) {
  const double p = a * (1.0 - e * e);
  const double r = p / (1.0 + e * std::cos(nu * kDegree));
  const double u = (argp + nu) * kDegree;
  const double cO = std::cos(raan * kDegree), sO = std::sin(raan * kDegree);
  const double ci = std::cos(i * kDegree), si = std::sin(i * kDegree);
  // Node direction and the in-plane direction 90 degrees ahead.
  const Vec n{cO, sO, 0.0};
  const Vec m{-sO * ci, cO * ci, si};
  const Vec rhat = std::cos(u) * n + std::sin(u) * m;
  const Vec that = (-std::sin(u)) * n + std::cos(u) * m;
  const double h = std::sqrt(kGm * p);
  const double vr = kGm / h * e * std::sin(nu * kDegree);
  const double vt = h / r;
  const Vec pos = r * rhat;
  const Vec vel = vr * rhat + vt * that;
  return {pos[0], pos[1], pos[2], vel[0], vel[1], vel[2]};
}

void to_earth_fixed(double t, const State& s, Vec& p, Vec& v) {
  const double g = gmst(t);
  const double c = std::cos(g), sn = std::sin(g);
  p = {c * s[0] + sn * s[1], -sn * s[0] + c * s[1], s[2]};
  const Vec vr{c * s[3] + sn * s[4], -sn * s[3] + c * s[4], s[5]};
  v = vr - cross(Vec{0.0, 0.0, kEarthRate}, p);
}

State to_inertial(double t, const Vec& p, const Vec& v) {
  const Vec vi = v + cross(Vec{0.0, 0.0, kEarthRate}, p);
  const double g = gmst(t);
  const double c = std::cos(g), sn = std::sin(g);
  return {c * p[0] - sn * p[1], sn * p[0] + c * p[1], p[2], c * vi[0] - sn * vi[1], sn * vi[0] + c * vi[1], vi[2]};
}

Vec zonal_acceleration(const Vec& r) {
  // Potential mu/r (1 - sum J_n (R/r)^n P_n(u)), u = z / r; the gradient of
  // the degree-n term is mu J_n R^n / r^(n+2) (((n+1) P_n + u P_n') rhat -
  // P_n' zhat).
  const double rm = norm(r);
  const double u = r[2] / rm;
  const Vec rhat = (1.0 / rm) * r;
  std::array<double, kZonalDegree + 1> p{}, dp{};
  p[0] = 1.0;
  p[1] = u;
  dp[0] = 0.0;
  dp[1] = 1.0;
  for (int n = 2; n <= kZonalDegree; ++n) {
    p[n] = ((2 * n - 1) * u * p[n - 1] - (n - 1) * p[n - 2]) / n;
    dp[n] = dp[n - 2] + (2 * n - 1) * p[n - 1];
  }
  Vec a = (-kGm / (rm * rm)) * rhat;
  double ratio = 1.0;  // (R / r)^n
  for (int n = 1; n <= kZonalDegree; ++n) {
    ratio *= kRe / rm;
    if (n < 2) continue;
    const double k = kGm * kJ[n] * ratio / (rm * rm);
    a = a + k * (((n + 1) * p[n] + u * dp[n]) * rhat - Vec{0.0, 0.0, dp[n]});
  }
  return a;
}

TruthOrbit::TruthOrbit(const State& s0, double t0, double begin, double end) {
  if (!(begin <= t0 && t0 <= end)) throw std::invalid_argument("truth orbit: defining time outside the span");
  const long before = static_cast<long>(std::ceil((t0 - begin) / kStep));
  const long after = static_cast<long>(std::ceil((end - t0) / kStep));
  begin_ = t0 - kStep * static_cast<double>(before);
  nodes_.assign(static_cast<size_t>(before + after + 1), State{});
  nodes_[static_cast<size_t>(before)] = s0;
  for (long k = before; k > 0; --k) nodes_[static_cast<size_t>(k - 1)] = rk4(nodes_[static_cast<size_t>(k)], -kStep);
  for (long k = before; k < before + after; ++k)
    nodes_[static_cast<size_t>(k + 1)] = rk4(nodes_[static_cast<size_t>(k)], kStep);
}

State TruthOrbit::inertial(double t) const {
  const double x = (t - begin_) / kStep;
  if (!(x >= 0.0 && x <= static_cast<double>(nodes_.size() - 1)))
    throw std::out_of_range("truth orbit: time outside the integrated span");
  const size_t k = std::min(static_cast<size_t>(x), nodes_.size() - 1);
  const double h = t - (begin_ + kStep * static_cast<double>(k));
  return h == 0.0 ? nodes_[k] : rk4(nodes_[k], h);
}

void TruthOrbit::earth_fixed(double t, Vec& p, Vec& v) const { to_earth_fixed(t, inertial(t), p, v); }

}  // namespace navsim
