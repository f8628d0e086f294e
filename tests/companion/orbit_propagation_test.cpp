// The propagator: force model against the gradient of the zonal potential and
// a hand-worked drag value, integration error by step halving and against an
// independent Runge-Kutta run, argument checks, earth-fixed vectors against
// the numerical derivative of the positions, and the states at GPS times
// against direct integration.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "companion/companion.h"
#include "base/message.h"
#include "companion/orbit_model.h"
#include "tests/support/orbit_truth.h"

namespace scannav::test {
namespace {

const double kSunSync[6] = {7200.0, 0.0011, 98.7, 40.0, 90.0, 10.0};

// Legendre polynomials P2..P6 written out.
double legendre(int n, double s) {
  const double s2 = s * s;
  switch (n) {
    case 2: return (3.0 * s2 - 1.0) / 2.0;
    case 3: return (5.0 * s2 - 3.0) * s / 2.0;
    case 4: return (35.0 * s2 * s2 - 30.0 * s2 + 3.0) / 8.0;
    case 5: return (63.0 * s2 * s2 - 70.0 * s2 + 15.0) * s / 8.0;
    case 6: return (231.0 * s2 * s2 * s2 - 315.0 * s2 * s2 + 105.0 * s2 - 5.0) / 16.0;
    default: return 0.0;
  }
}

// Gravitational potential of the zonal term n alone (acceleration = its
// gradient): -mu/r Jn (R/r)^n Pn(z/r).
double zonal_potential(int n, double jn, const double r[3]) {
  const double rm = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  return -kOrbitGe / rm * jn * std::pow(kOrbitRe / rm, n) * legendre(n, r[2] / rm);
}

TEST(OrbitForce, ZonalTermsAreTheGradientOfThePotential) {
  // Each degree's contribution (model of degree n minus degree n - 1) against
  // the central-difference gradient of its potential, at points over all
  // latitudes. Step 1 m: truncation ~1e-20, rounding ~1e-14 km/s^2.
  const double points[][3] = {{7000.0, 0.0, 0.0}, {3000.0, -4000.0, 5000.0}, {100.0, 200.0, -7100.0},
                              {-5000.0, 2500.0, 4300.0}, {6500.0, 1200.0, -2600.0}};
  const double h = 1.0e-3;
  for (int n = 2; n <= kOrbitMaxDegree; ++n) {
    const ForceModel hi = full_force_model(n, 0.0);
    const ForceModel lo = full_force_model(n - 1, 0.0);
    for (const auto& p : points) {
      const double y[6] = {p[0], p[1], p[2], 0.0, 0.0, 0.0};
      double dh[6], dl[6];
      orbit_derivative(hi, y, dh);
      orbit_derivative(lo, y, dl);
      for (int c = 0; c < 3; ++c) {
        double up[3] = {p[0], p[1], p[2]}, dn[3] = {p[0], p[1], p[2]};
        up[c] += h;
        dn[c] -= h;
        const double want = (zonal_potential(n, hi.j[n], up) - zonal_potential(n, hi.j[n], dn)) / (2.0 * h);
        EXPECT_NEAR(dh[c + 3] - dl[c + 3], want, 1e-13 + 1e-7 * std::fabs(want)) << "degree " << n << " axis " << c;
      }
    }
  }
}

TEST(OrbitForce, CoefficientsAndDegreeCap) {
  const ForceModel m = full_force_model(21, 0.0);
  EXPECT_EQ(m.degree, kOrbitMaxDegree);  // li = 21 is capped at the model's J6
  EXPECT_EQ(m.j[2], 0.0010826269863173366);
  // Published zonal coefficients of the earth (to 1%).
  const double published[] = {0.0, 0.0, 0.0, -2.533e-6, -1.620e-6, -2.27e-7, 5.407e-7};
  for (int n = 3; n <= 6; ++n) EXPECT_NEAR(m.j[n], published[n], 0.01 * std::fabs(published[n])) << n;
  // Below degree 2: the central force alone.
  const double y[6] = {3000.0, -4000.0, 5000.0, 1.0, 2.0, 3.0};
  double d[6];
  orbit_derivative(full_force_model(1, 0.0), y, d);
  const double r = std::sqrt(50.0e6);
  for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(d[c + 3], -kOrbitGe * y[c] / (r * r * r));
}

TEST(OrbitForce, DragByHand) {
  // At 400 km over the equator (r = 6778.137 km on x) the density is the
  // band's base value 3.725e-12 kg/m^3. Air velocity w = v - omega x r =
  // (0, 7 - 7.29211585e-5 * 6778.137, 2) km/s; a = -1/2 cdrg rho |w| w, with
  // m^2/kg * kg/m^3 * (km/s)^2 = 1000 km/s^2.
  const double y[6] = {6778.137, 0.0, 0.0, 0.0, 7.0, 2.0};
  const double cdrg = 0.02;
  double with[6], without[6];
  orbit_derivative(full_force_model(6, cdrg), y, with);
  orbit_derivative(full_force_model(6, 0.0), y, without);
  const double wy = 7.0 - 7.29211585e-5 * 6778.137, wz = 2.0;
  const double w = std::sqrt(wy * wy + wz * wz);
  const double k = -0.5 * cdrg * 3.725e-12 * w * 1000.0;
  EXPECT_NEAR(with[3] - without[3], 0.0, 1e-20);
  EXPECT_NEAR(with[4] - without[4], k * wy, 1e-6 * std::fabs(k * wy));
  EXPECT_NEAR(with[5] - without[5], k * wz, 1e-6 * std::fabs(k * wz));
  EXPECT_NEAR(atmosphere_density(450.0), 1.585e-12, 1e-18);  // a band base
  EXPECT_NEAR(atmosphere_density(425.0), 3.725e-12 * std::exp(-25.0 / 58.515), 1e-18);
}

TEST(PropagateOrbit, IntegrationErrorOverSixHoursByStepHalvingAndRungeKutta) {
  constexpr int kSteps = 361;  // 6 hours
  std::vector<double> t(kSteps), s(6 * kSteps);
  int32_t status = -1;
  propagate_orbit(EarthOrientation{}, 21, 21, 0, kSunSync, 2021, 50, 1000.0, kSteps, 0.01, t.data(), s.data(), status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(t[0], 1000.0);
  EXPECT_EQ(t[kSteps - 1], 1000.0 + 360.0 * 60.0);
  // Same start, half the step.
  const ForceModel model = full_force_model(6, 0.01);
  double half[6], rk[6];
  for (int c = 0; c < 6; ++c) half[c] = rk[c] = s[c];
  for (int k = 0; k < 2 * (kSteps - 1); ++k) integrate_step(model, half, 30.0);
  // Independent: classical Runge-Kutta in 2 s steps (its own error ~ 3 mm).
  rk4_propagate(model, rk, 360.0 * 60.0, 2.0);
  const double* end = &s[6 * (kSteps - 1)];
  EXPECT_LT(distance3(end, half), 1e-5) << "km, step halving";  // claim: below 1 cm
  EXPECT_LT(distance3(end, rk), 2e-5) << "km, against Runge-Kutta";
}

TEST(PropagateOrbit, RefusesBadArgumentsWithoutWriting) {
  struct Case {
    int32_t li, mi, nstp;
    double e, a, cdrg, seconds;
    const char* why;
  } cases[] = {
      {21, 21, 0, 0.001, 7200.0, 0.0, 0.0, "no steps"},
      {21, 21, kOrbitStepCapacity + 1, 0.001, 7200.0, 0.0, 0.0, "above capacity"},
      {-1, 21, 10, 0.001, 7200.0, 0.0, 0.0, "negative degree"},
      {21, -1, 10, 0.001, 7200.0, 0.0, 0.0, "negative order"},
      {21, 21, 10, 1.2, 7200.0, 0.0, 0.0, "hyperbolic"},
      {21, 21, 10, 0.001, -7200.0, 0.0, 0.0, "negative a"},
      {21, 21, 10, 0.001, 7200.0, -0.1, 0.0, "negative drag"},
      {21, 21, 10, 0.001, 7200.0, std::nan(""), 0.0, "NaN drag"},
      {21, 21, 10, 0.001, 7200.0, 0.0, std::nan(""), "NaN epoch"},
  };
  for (const auto& c : cases) {
    double el[6] = {c.a, c.e, 98.7, 40.0, 90.0, 10.0};
    double t[2] = {-7.0, -7.0}, s[12];
    for (double& v : s) v = -7.0;
    int32_t status = 0;
    MessageCapture capture;
    // Arrays of 2 steps: a refused count must not be written at all.
    propagate_orbit(EarthOrientation{}, c.li, c.mi, 0, el, 2020, 1, c.seconds, c.nstp, c.cdrg, t, s, status);
    EXPECT_EQ(status, 1) << c.why;
    EXPECT_EQ(t[0], -7.0) << c.why;
    EXPECT_EQ(s[0], -7.0) << c.why;
    EXPECT_NE(capture.text().find("PROPAGATE_ORBIT:  "), std::string::npos) << c.why;
  }
  // An orbit through the earth stops at the step where it goes below the surface.
  const double low[6] = {6500.0, 0.05, 98.0, 0.0, 0.0, 180.0};
  std::vector<double> t(100), s(600);
  int32_t status = 0;
  MessageCapture capture;
  propagate_orbit(EarthOrientation{}, 21, 21, 0, low, 2020, 1, 0.0, 100, 0.0, t.data(), s.data(), status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(capture.text().find("Orbit not valid at step"), std::string::npos);
}

TEST(PropagateOrbitVectors, VelocityIsTheRateOfTheEarthFixedPosition) {
  // The earth-fixed velocity must equal the time derivative of the earth-fixed
  // position (central difference over +-1 s of the motion, error ~1 mm/s);
  // a wrong sense of rotation or of omega x r is off by about 1 km/s.
  constexpr int kSteps = 3;
  double t[kSteps], s[6 * kSteps], e[6 * kSteps];
  int32_t status = -1;
  propagate_orbit(EarthOrientation{}, 21, 21, 0, kSunSync, 2020, 366, 86340.0, kSteps, 0.0, t, s, status);  // runs past the year's end
  ASSERT_EQ(status, 0);
  propagate_orbit_vectors(EarthOrientation{}, 2020, 366, t, s, kSteps, e, status);
  ASSERT_EQ(status, 0);
  const ForceModel model = full_force_model(6, 0.0);
  for (int k = 0; k < kSteps; ++k) {
    double fwd[6], back[6], ef[6], eb[6];
    for (int c = 0; c < 6; ++c) fwd[c] = back[c] = s[6 * k + c];
    rk4_propagate(model, fwd, 1.0, 0.1);
    rk4_propagate(model, back, -1.0, 0.1);
    truth_earth_fixed(2020, 366, t[k] + 1.0, fwd, ef);
    truth_earth_fixed(2020, 366, t[k] - 1.0, back, eb);
    double want[6];
    truth_earth_fixed(2020, 366, t[k], &s[6 * k], want);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(e[6 * k + c], want[c], 1e-9) << k << " " << c;
      EXPECT_NEAR(e[6 * k + 3 + c], (ef[c] - eb[c]) / 2.0, 2e-6) << k << " " << c;
    }
  }
  // In place, and the capacity check.
  propagate_orbit_vectors(EarthOrientation{}, 2020, 366, t, s, kSteps, s, status);
  EXPECT_EQ(status, 0);
  for (int c = 0; c < 6 * kSteps; ++c) EXPECT_EQ(s[c], e[c]);
  MessageCapture capture;
  propagate_orbit_vectors(EarthOrientation{}, 2020, 366, t, s, kOrbitStepCapacity + 1, e, status);
  EXPECT_EQ(status, 1);
}

TEST(PropagateOrbitPartials, StatesAtGpsTimesMatchDirectIntegration) {
  // Epoch 2020 day 366 at 80000 s; data day 2021 day 1: GPS time g is epoch-day
  // time g + 86400. Times mid-step, on a step, in the first and last intervals.
  constexpr int kSteps = 200;
  std::vector<double> t(kSteps), s(6 * kSteps);
  int32_t status = -1;
  propagate_orbit(EarthOrientation{}, 21, 21, 0, kSunSync, 2020, 366, 80000.0, kSteps, 0.0, t.data(), s.data(), status);
  ASSERT_EQ(status, 0);
  const double last = 80000.0 + 60.0 * (kSteps - 1) - 86400.0;  // last step, data-day time
  const double gps[] = {80000.0 - 86400.0, 80000.0 - 86400.0 + 17.25, 1000.0, 1234.567, last - 3.0, last};
  constexpr int kGps = 6;
  double v[6 * kGps];
  propagate_orbit_partials(EarthOrientation{}, kSteps, 2020, 366, t.data(), s.data(), kGps, 2021, 1, gps, v, status);
  ASSERT_EQ(status, 0);
  const ForceModel model = full_force_model(6, 0.0);
  for (int i = 0; i < kGps; ++i) {
    const double x = gps[i] + 86400.0;  // epoch-day time
    const int k = static_cast<int>((x - 80000.0) / 60.0);
    double y[6], want[6];
    for (int c = 0; c < 6; ++c) y[c] = s[6 * k + c];
    rk4_propagate(model, y, x - t[k], 0.5);
    truth_earth_fixed(2020, 366, x, y, want);
    EXPECT_LT(distance3(&v[6 * i], want), 1e-6) << "km, GPS " << i;  // claim: below 1 mm
    EXPECT_LT(distance3(&v[6 * i + 3], want + 3), 1e-9) << "km/s, GPS " << i;
  }
  // Refused: a time outside the steps, counts above capacity; vecs untouched.
  const double outside[] = {1000.0, last + 0.01};
  double keep[12];
  for (double& q : keep) q = -7.0;
  MessageCapture capture;
  propagate_orbit_partials(EarthOrientation{}, kSteps, 2020, 366, t.data(), s.data(), 2, 2021, 1, outside, keep, status);
  EXPECT_EQ(status, 1);
  propagate_orbit_partials(EarthOrientation{}, kSteps, 2020, 366, t.data(), s.data(), kOrbitGpsCapacity + 1, 2021, 1, outside, keep,
                           status);
  EXPECT_EQ(status, 1);
  for (double q : keep) EXPECT_EQ(q, -7.0);
  EXPECT_NE(capture.text().find("GPS time outside the propagation"), std::string::npos);
}

}  // namespace
}  // namespace scannav::test
