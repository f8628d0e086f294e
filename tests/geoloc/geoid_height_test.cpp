// Geoid heights of the library (scannav_geoid_height) against an
// independent synthesis of the same coefficients and against published
// EGM2008 values.
//
// The synthesis of the test differs from the generator's in every part:
// the full potential W = V + centrifugal of the model's coefficients
// (central term and C20 included, no normal field subtracted) summed by
// Clenshaw's backward recursion over the degree for each order, with the
// sectoral functions in closed form; on the ellipsoid the normal potential
// is U0, so the geoid height is N = (W - W0) / gamma, without the zonals of
// the level ellipsoid or U0; gamma from the Somigliana constants published
// for WGS 84 (their difference from the library's ellipsoid is below 1e-6
// of gamma, 0.1 mm of N).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "companion/geopotential.h"
#include "scannav/geolocate.h"
#include "scannav/scannav.h"

namespace scannav::test {
namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr double kA = 6378137.0;             // m, the library's ellipsoid
constexpr double kF = 1.0 / 298.257;
constexpr double kE2 = kF * (2.0 - kF);
constexpr double kOmega = 7.29211585e-5;     // rad/s, the library's earth rate
constexpr double kW0 = 62636856.0;           // m^2/s^2, IERS Conventions (2010)

// Normal gravity, WGS 84 (NGA.STND.0036, 2014, eq. 4-1 and table 3.4).
double gamma_wgs84(double lat) {
  const double s2 = std::sin(lat) * std::sin(lat);
  return 9.7803253359 * (1.0 + 0.00193185265241 * s2) / std::sqrt(1.0 - 0.00669437999013 * s2);
}

// sum_{n=m..90} c_n Pbar_nm(t) by Clenshaw's recursion, c_n = q^n C_nm.
double clenshaw(int m, double t, double u, double q, bool sine) {
  const int top = kGeopotentialDegree;
  double y1 = 0.0, y2 = 0.0;  // y_{n+1}, y_{n+2}
  for (int n = top; n >= m; --n) {
    const auto alpha = [&](int k) {  // Pbar_k = alpha_k Pbar_k-1 + beta_k Pbar_k-2
      return std::sqrt((2.0 * k - 1.0) * (2.0 * k + 1.0) / ((k - m) * static_cast<double>(k + m))) * t;
    };
    const auto beta = [&](int k) {
      return -std::sqrt((2.0 * k + 1.0) * (k + m - 1.0) * (k - m - 1.0) /
                        ((k - m) * static_cast<double>(k + m) * (2.0 * k - 3.0)));
    };
    const GeopotentialCoefficient& cs = kGeopotentialCoefficients[n * (n + 1) / 2 + m];
    const double c = std::pow(q, n) * (sine ? cs.s : cs.c);
    const double y = c + (n + 1 <= top ? alpha(n + 1) * y1 : 0.0) + (n + 2 <= top ? beta(n + 2) * y2 : 0.0);
    y2 = y1;
    y1 = y;
  }
  // Pbar_mm = sqrt((2 - delta_m0)(2m + 1) (2m)!) / (2^m m!) u^m.
  const double pmm = m == 0 ? 1.0
                            : std::exp(0.5 * (std::log(2.0 * (2.0 * m + 1.0)) + std::lgamma(2.0 * m + 1.0)) -
                                       m * std::log(2.0) - std::lgamma(m + 1.0) + m * std::log(u));
  return y1 * pmm;
}

// Geoid height (m) at geodetic latitude lat, longitude lon (radians).
double synthesis(double lat, double lon) {
  const double nu = kA / std::sqrt(1.0 - kE2 * std::sin(lat) * std::sin(lat));
  const double p = nu * std::cos(lat), z = nu * (1.0 - kE2) * std::sin(lat);
  const double r = std::hypot(p, z), t = z / r, u = p / r;
  const double gm = kGeopotentialGm * 1e9, q = kGeopotentialRadius * 1e3 / r;
  double v = 0.0;
  for (int m = 0; m <= kGeopotentialDegree; ++m)
    v += clenshaw(m, t, u, q, false) * std::cos(m * lon) + clenshaw(m, t, u, q, true) * std::sin(m * lon);
  const double w = gm / r * v + 0.5 * kOmega * kOmega * p * p;
  return (w - kW0) / gamma_wgs84(lat);
}

// Nodes of the grid (every 0.25 degree): the float of the node.
TEST(GeoidHeight, NodesMatchTheIndependentSynthesis) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> row(0, 720), col(0, 1439);
  for (int k = 0; k < 200; ++k) {
    const double lat = -90.0 + row(rng) * 0.25, lon = -180.0 + col(rng) * 0.25;
    const double want = synthesis(lat * kDeg, lon * kDeg), got = scannav_geoid_height(lat, lon);
    EXPECT_NEAR(got, want, 1e-3) << "lat " << lat << " lon " << lon;
  }
}

// Anywhere: the goal is 0.1 m; the bicubic interpolation keeps within
// 5 mm of the synthesis (the largest errors on the steep slopes north of
// the Bay of Bengal, sampled densely here besides random points).
TEST(GeoidHeight, BetweenNodesWithinFiveMillimetres) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> slat(-1.0, 1.0), lon(-180.0, 180.0), fr(0.0, 1.0);
  double worst = 0.0;
  auto check = [&](double la, double lo) {
    const double want = synthesis(la * kDeg, lo * kDeg), got = scannav_geoid_height(la, lo);
    worst = std::fmax(worst, std::fabs(got - want));
    EXPECT_NEAR(got, want, 5e-3) << "lat " << la << " lon " << lo;
  };
  for (int k = 0; k < 1500; ++k) check(std::asin(slat(rng)) / kDeg, lon(rng));
  for (int k = 0; k < 400; ++k) check(26.0 + 2.0 * fr(rng), 84.0 + 2.0 * fr(rng));
  // Within a cell of each pole, where the stencil reaches across the pole.
  for (int k = 0; k < 100; ++k) check((k % 2 == 0 ? 1.0 : -1.0) * (89.75 + 0.25 * fr(rng)), lon(rng));
  RecordProperty("worst_m", std::to_string(worst));
}

// Published EGM2008 geoid heights relative to WGS 84 (the test points
// distributed by the National Geospatial-Intelligence Agency with its
// EGM2008 interpolation programs, full degree 2190): the degree-90 model
// omits the shorter wavelengths, which account for up to a few metres; the
// two zero-degree terms differ by 0.03 m.
TEST(GeoidHeight, PublishedEgm2008Values) {
  struct Case {
    double lat, lon, n_m;
  } cases[] = {
      {90.0, 0.0, 14.899}, {-90.0, 0.0, -30.150}, {37.0, 241.0, -26.151}, {37.0, -119.0, -26.151},
      {36.0, 242.9833333, -29.759},
  };
  for (const Case& c : cases) {
    const double got = scannav_geoid_height(c.lat, c.lon);
    EXPECT_NEAR(got, c.n_m, 2.0) << "lat " << c.lat << " lon " << c.lon;
  }
}

// The extremes: the Indian Ocean low (about -106 m south of Sri Lanka) and
// the highest point near New Guinea (+85 m in the full model, lower at
// degree 90); the range of the model over a 1-degree mesh.
TEST(GeoidHeight, RangeOfTheModel) {
  double lo = 1e9, hi = -1e9;
  for (int i = -90; i <= 90; ++i)
    for (int j = -180; j < 180; ++j) {
      const double n = scannav_geoid_height(i, j);
      lo = std::fmin(lo, n);
      hi = std::fmax(hi, n);
    }
  EXPECT_NEAR(lo, -106.0, 2.0);
  EXPECT_GT(hi, 70.0);
  EXPECT_LT(hi, 87.0);
}

// Arguments: longitudes of every turn give the same height (exactly, for
// longitudes whose sum with 720 is exact); the poles are
// single-valued; non-finite arguments and latitudes beyond the poles give
// NaN; the C++ form is the C entry.
TEST(GeoidHeight, Arguments) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(scannav_geoid_height(12.3, 45.5), scannav_geoid_height(12.3, 45.5 + 720.0));
  EXPECT_EQ(scannav_geoid_height(12.3, -170.0), scannav_geoid_height(12.3, 190.0));
  EXPECT_NEAR(scannav_geoid_height(-5.0, 180.0), scannav_geoid_height(-5.0, -180.0), 1e-9);
  EXPECT_NEAR(scannav_geoid_height(90.0, 17.0), scannav_geoid_height(90.0, -123.0), 1e-9);
  EXPECT_NEAR(scannav_geoid_height(-90.0, 0.0), scannav_geoid_height(-90.0, 99.0), 1e-9);
  for (const double bad : {nan, inf, -inf}) {
    EXPECT_TRUE(std::isnan(scannav_geoid_height(bad, 0.0)));
    EXPECT_TRUE(std::isnan(scannav_geoid_height(0.0, bad)));
  }
  EXPECT_TRUE(std::isnan(scannav_geoid_height(90.0000001, 0.0)));
  EXPECT_TRUE(std::isnan(scannav_geoid_height(-91.0, 0.0)));
  EXPECT_EQ(geoid_height(-33.9, 18.4), scannav_geoid_height(-33.9, 18.4));
}

}  // namespace
}  // namespace scannav::test
