// navsim truth orbit (see truth_orbit.h).
#include "tools/navsim/truth_orbit.h"

#include <erfa.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "companion/geopotential.h"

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

constexpr double kEraRate = 7.292115146706979e-5;  // rad/s, rate of the earth rotation angle
constexpr double kSunGm = 1.32712440018e11;        // km^3/s^2
constexpr double kMoonGm = 4902.800066;            // km^3/s^2
constexpr double kAu = 149597870.7;                // km
constexpr double kSolarPressure = 4.56e-6;         // N/m^2 at 1 au
constexpr double kFlattening = 1.0 / 298.257223563;
// Exponential atmosphere about 700 km for mean solar activity.
constexpr double kDensityBase = 700.0;   // km
constexpr double kDensityRho = 3.0e-14;  // kg/m^3 at the base
constexpr double kDensityScale = 90.0;   // km

// The slowly changing parts of the forces at one instant: the
// celestial-to-intermediate matrix and the sun and moon (GCRS, km).
struct Slow {
  Mat c2i{};
  Vec sun{}, moon{};
};

// The time-dependent parts of the forces at one instant.
struct Environment {
  Mat c2t{};          // GCRS to ITRS
  Vec sun{}, moon{};  // geocentric, GCRS, km
};

void utc_to_tt(double t, double& tt1, double& tt2) {
  double tai1 = 0.0, tai2 = 0.0;
  eraUtctai(2451545.0, t / kSecondsPerDay, &tai1, &tai2);
  eraTaitt(tai1, tai2, &tt1, &tt2);
}

Mat to_mat(const double m[3][3]) {
  Mat r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[i][j];
  return r;
}

// The polar-motion matrix (TIO locator s' of J2000: it moves by 47
// microarcseconds a century).
Mat polar_motion() {
  const double arcsec = kDegree / 3600.0;
  double pom[3][3];
  eraPom00(kTruthEop.xp * arcsec, kTruthEop.yp * arcsec, eraSp00(2451545.0, 0.0), pom);
  return to_mat(pom);
}

Slow slow_parts(double t) {
  double tt1 = 0.0, tt2 = 0.0;
  utc_to_tt(t, tt1, tt2);
  double c2i[3][3], pvh[2][3], pvb[2][3], pvm[2][3];
  eraC2i00b(tt1, tt2, c2i);
  eraEpv00(tt1, tt2, pvh, pvb);
  eraMoon98(tt1, tt2, pvm);
  Slow w;
  w.c2i = to_mat(c2i);
  for (int i = 0; i < 3; ++i) {
    w.sun[i] = -pvh[0][i] * kAu;
    w.moon[i] = pvm[0][i] * kAu;
  }
  return w;
}

// GCRS to ITRS: polar motion, earth rotation angle of UT1, c2i.
Mat terrestrial(const Mat& pom, const Mat& c2i, double t) {
  const double era = eraEra00(2451545.0, (t + kTruthEop.dut1) / kSecondsPerDay);
  const double c = std::cos(era), s = std::sin(era);
  const Mat r3{{{c, s, 0.0}, {-s, c, 0.0}, {0.0, 0.0, 1.0}}};
  return mul(pom, mul(r3, c2i));
}

Environment environment(double t) {
  const Slow w = slow_parts(t);
  return {terrestrial(polar_motion(), w.c2i, t), w.sun, w.moon};
}

Vec point_mass(double gm, const Vec& body, const Vec& r) {
  const Vec d = body - r;
  const double dn = norm(d), bn = norm(body);
  return (gm / (dn * dn * dn)) * d - (gm / (bn * bn * bn)) * body;
}

// Radiation pressure, cylindrical shadow: dark when behind the earth's
// disc as seen along the sun direction.
Vec radiation(const Vec& sun, const Vec& r) {
  const Vec u = unit(sun);
  const double along = dot(r, u);
  if (along < 0.0 && norm(r - along * u) < kRe) return {0.0, 0.0, 0.0};
  const Vec d = sun - r;
  const double dn = norm(d);
  const double k = kSolarPressure * kRadiationArea * 1.0e-3 * (kAu / dn) * (kAu / dn);
  return (-k / dn) * d;
}

Vec drag(const Environment& e, const State& s) {
  const Vec r{s[0], s[1], s[2]}, v{s[3], s[4], s[5]};
  const Vec pole = mul_t(e.c2t, Vec{0.0, 0.0, 1.0});
  const Vec w = v - cross(kEraRate * pole, r);
  const double rn = norm(r);
  const double sl = dot(r, pole) / rn;
  const double h = rn - kRe * (1.0 - kFlattening * sl * sl);
  const double rho = kDensityRho * std::exp(-(h - kDensityBase) / kDensityScale);
  return (-0.5 * kDragArea * rho * norm(w) * 1.0e3) * w;
}

State derivative(const Environment& e, const State& s) {
  const Vec r{s[0], s[1], s[2]};
  Vec a = mul_t(e.c2t, field_acceleration(mul(e.c2t, r)));
  a = a + point_mass(kSunGm, e.sun, r) + point_mass(kMoonGm, e.moon, r) + radiation(e.sun, r) + drag(e, s);
  return {s[3], s[4], s[5], a[0], a[1], a[2]};
}

State advance(const State& s, double k, const State& d) {
  State r;
  for (int i = 0; i < 6; ++i) r[i] = s[i] + k * d[i];
  return r;
}

}  // namespace

// The slow parts at nodes kNodeStep apart over a span, and between them
// the cubic Lagrange polynomial through the four nodes around the time (the
// moon moves 0.5 arcminutes a minute: the interpolation error is below a
// millimetre; the matrix changes by milliarcseconds an hour).
class TruthOrbit::Forces {
 public:
  static constexpr double kNodeStep = 60.0;  // s
  Forces(double begin, double end) : pom_(polar_motion()) {
    first_ = begin - 2.0 * kNodeStep;
    const long n = static_cast<long>(std::ceil((end - first_) / kNodeStep)) + 3;
    for (long k = 0; k < n; ++k) nodes_.push_back(slow_parts(first_ + kNodeStep * static_cast<double>(k)));
  }
  Environment at(double t) const {
    const double x = (t - first_) / kNodeStep;
    const long k = std::clamp(static_cast<long>(std::floor(x)) - 1, 0L, static_cast<long>(nodes_.size()) - 4);
    double l[4];
    for (int j = 0; j < 4; ++j) {
      l[j] = 1.0;
      for (int i = 0; i < 4; ++i)
        if (i != j) l[j] *= (x - static_cast<double>(k + i)) / static_cast<double>(j - i);
    }
    Mat c2i{};
    Vec sun{}, moon{};
    for (int j = 0; j < 4; ++j) {
      const Slow& w = nodes_[static_cast<size_t>(k + j)];
      for (int a = 0; a < 3; ++a) {
        c2i[a] = c2i[a] + l[j] * w.c2i[a];
      }
      sun = sun + l[j] * w.sun;
      moon = moon + l[j] * w.moon;
    }
    return {terrestrial(pom_, c2i, t), sun, moon};
  }

 private:
  Mat pom_;
  double first_ = 0.0;
  std::vector<Slow> nodes_;
};

namespace {

// One classical Runge-Kutta step of length h from time t.
State rk4(const TruthOrbit::Forces& env, const State& s, double t, double h) {
  const State k1 = derivative(env.at(t), s);
  const State k2 = derivative(env.at(t + 0.5 * h), advance(s, 0.5 * h, k1));
  const State k3 = derivative(env.at(t + 0.5 * h), advance(s, 0.5 * h, k2));
  const State k4 = derivative(env.at(t + h), advance(s, h, k3));
  State r;
  for (int i = 0; i < 6; ++i) r[i] = s[i] + h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
  return r;
}

// Fully normalised associated Legendre functions P(n, m) of sin(latitude)
// to degree kFieldDegree + 1, by the standard forward column recursion.
constexpr int kP = kFieldDegree + 2;
using Legendre = std::array<std::array<double, kP>, kP>;  // [n][m]

// The factors of the recursion and of the latitude derivative.
struct LegendreFactors {
  Legendre a{}, b{}, d{};  // [n][m]
  std::array<double, kP> diag{};
  LegendreFactors() {
    for (int m = 1; m < kP; ++m) diag[m] = m == 1 ? std::sqrt(3.0) : std::sqrt((2.0 * m + 1.0) / (2.0 * m));
    for (int n = 1; n < kP; ++n)
      for (int m = 0; m < n; ++m) {
        a[n][m] = std::sqrt((2.0 * n - 1.0) * (2.0 * n + 1.0) / ((n - m) * (n + m)));
        if (n - 2 >= m)
          b[n][m] = std::sqrt((2.0 * n + 1.0) * (n + m - 1.0) * (n - m - 1.0) / ((2.0 * n - 3.0) * (n + m) * (n - m)));
      }
    for (int n = 0; n < kP; ++n)
      for (int m = 0; m <= n; ++m) d[n][m] = std::sqrt((m == 0 ? 0.5 : 1.0) * (n - m) * (n + m + 1.0));
  }
};
const LegendreFactors kLegendre;

void legendre(double sl, double cl, Legendre& p) {
  p[0][0] = 1.0;
  for (int m = 0; m < kP; ++m) {
    if (m > 0) p[m][m] = kLegendre.diag[m] * cl * p[m - 1][m - 1];
    if (m + 1 < kP) p[m + 1][m] = kLegendre.a[m + 1][m] * sl * p[m][m];
    for (int n = m + 2; n < kP; ++n) p[n][m] = kLegendre.a[n][m] * sl * p[n - 1][m] - kLegendre.b[n][m] * p[n - 2][m];
    if (m + 1 < kP) p[m][m + 1] = 0.0;  // above the diagonal: zero, read by the derivative
  }
}

const scannav::GeopotentialCoefficient& coefficient(int n, int m) {
  return scannav::kGeopotentialCoefficients[n * (n + 1) / 2 + m];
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

Mat celestial_to_terrestrial(double t) {
  double tt1 = 0.0, tt2 = 0.0, c2i[3][3];
  utc_to_tt(t, tt1, tt2);
  eraC2i00b(tt1, tt2, c2i);
  return terrestrial(polar_motion(), to_mat(c2i), t);
}

void to_earth_fixed(double t, const State& s, Vec& p, Vec& v) {
  const Mat m = celestial_to_terrestrial(t);
  p = mul(m, Vec{s[0], s[1], s[2]});
  v = mul(m, Vec{s[3], s[4], s[5]}) - cross(Vec{0.0, 0.0, kEraRate}, p);
}

State to_inertial(double t, const Vec& p, const Vec& v) {
  const Mat m = celestial_to_terrestrial(t);
  const Vec r = mul_t(m, p);
  const Vec vi = mul_t(m, v + cross(Vec{0.0, 0.0, kEraRate}, p));
  return {r[0], r[1], r[2], vi[0], vi[1], vi[2]};
}

double field_potential(const Vec& r) {
  const double rn = norm(r);
  const double rho = std::hypot(r[0], r[1]);
  const double lon = std::atan2(r[1], r[0]);
  Legendre p;
  legendre(r[2] / rn, rho / rn, p);
  double sum = 0.0, q = 1.0;
  for (int n = 0; n <= kFieldDegree; ++n, q *= kRe / rn)
    for (int m = 0; m <= n; ++m) {
      const auto& k = coefficient(n, m);
      sum += q * p[n][m] * (k.c * std::cos(m * lon) + k.s * std::sin(m * lon));
    }
  return kGm / rn * sum;
}

Vec field_acceleration(const Vec& r) {
  // U = GM/r sum (a/r)^n P(n,m)(sin lat) (C cos m lon + S sin m lon);
  // dP(n,m)/dlat = sqrt((2 - delta_m0)/2 (n - m)(n + m + 1)) P(n,m+1)
  //                - m tan(lat) P(n,m).
  const double rn = norm(r);
  const double rho = std::hypot(r[0], r[1]);
  const double sl = r[2] / rn, cl = rho / rn;
  const double lon = std::atan2(r[1], r[0]);
  Legendre p;
  legendre(sl, cl, p);
  std::array<double, kFieldDegree + 1> cm{}, sm{};
  cm[0] = 1.0;
  const double c1 = std::cos(lon), s1 = std::sin(lon);
  for (int m = 1; m <= kFieldDegree; ++m) {
    cm[m] = cm[m - 1] * c1 - sm[m - 1] * s1;
    sm[m] = sm[m - 1] * c1 + cm[m - 1] * s1;
  }
  double dr = 0.0, dlat = 0.0, dlon = 0.0, q = 1.0;
  for (int n = 0; n <= kFieldDegree; ++n, q *= kRe / rn) {
    for (int m = 0; m <= n; ++m) {
      const auto& k = coefficient(n, m);
      const double cs = k.c * cm[m] + k.s * sm[m];
      const double dp = kLegendre.d[n][m] * p[n][m + 1] - m * (sl / cl) * p[n][m];
      dr -= (n + 1.0) * q * p[n][m] * cs;
      dlat += q * dp * cs;
      dlon += q * m * p[n][m] * (k.s * cm[m] - k.c * sm[m]);
    }
  }
  const double g = kGm / rn;
  dr *= g / rn;  // dU/dr
  dlat *= g;     // dU/dlat
  dlon *= g;     // dU/dlon
  const double radial = dr / rn - r[2] / (rn * rn * rho) * dlat;
  return {radial * r[0] - dlon / (rho * rho) * r[1], radial * r[1] + dlon / (rho * rho) * r[0],
          dr / rn * r[2] + rho / (rn * rn) * dlat};
}

State truth_derivative(double t, const State& s) { return derivative(environment(t), s); }

TruthOrbit::TruthOrbit(const State& s0, double t0, double begin, double end) {
  if (!(begin <= t0 && t0 <= end)) throw std::invalid_argument("truth orbit: defining time outside the span");
  const long before = static_cast<long>(std::ceil((t0 - begin) / kStep));
  const long after = static_cast<long>(std::ceil((end - t0) / kStep));
  begin_ = t0 - kStep * static_cast<double>(before);
  nodes_.assign(static_cast<size_t>(before + after + 1), State{});
  nodes_[static_cast<size_t>(before)] = s0;
  forces_ = std::make_shared<const Forces>(begin_, begin_ + kStep * static_cast<double>(before + after));
  const Forces& env = *forces_;
  const auto time = [this](long k) { return begin_ + kStep * static_cast<double>(k); };
  for (long k = before; k > 0; --k) nodes_[static_cast<size_t>(k - 1)] = rk4(env, nodes_[static_cast<size_t>(k)], time(k), -kStep);
  for (long k = before; k < before + after; ++k)
    nodes_[static_cast<size_t>(k + 1)] = rk4(env, nodes_[static_cast<size_t>(k)], time(k), kStep);
}

State TruthOrbit::inertial(double t) const {
  const double x = (t - begin_) / kStep;
  if (!(x >= 0.0 && x <= static_cast<double>(nodes_.size() - 1)))
    throw std::out_of_range("truth orbit: time outside the integrated span");
  const size_t k = std::min(static_cast<size_t>(x), nodes_.size() - 1);
  const double h = t - (begin_ + kStep * static_cast<double>(k));
  return h == 0.0 ? nodes_[k] : rk4(*forces_, nodes_[k], begin_ + kStep * static_cast<double>(k), h);
}

void TruthOrbit::earth_fixed(double t, Vec& p, Vec& v) const { to_earth_fixed(t, inertial(t), p, v); }

}  // namespace navsim
