// The propagator: the earth's field against the published coefficients,
// the numerical gradient of its potential and J2 in closed form; the field
// turning with the earth; drag, third bodies, radiation pressure and the
// shadow by hand; the Jacobi integral in a uniformly rotating field; the
// integration error against an independent Runge-Kutta run; argument
// checks, earth-fixed vectors against the numerical derivative of the
// positions, and the states at GPS times against direct integration.
#include <erfa.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "companion/companion.h"
#include "base/message.h"
#include "companion/geopotential.h"
#include "companion/orbit_model.h"
#include "tests/support/orbit_truth.h"

namespace scannav::test {
namespace {

const double kSunSync[6] = {7200.0, 0.0011, 98.7, 40.0, 90.0, 10.0};
const EarthOrientation kEo{};

// The propagator's model without the forces of the date (sun, moon,
// radiation pressure): the field alone, plus drag when cdrg > 0.
ForceModel field_only(int32_t li, int32_t mi, double cdrg = 0.0) {
  ForceModel m = full_force_model(kEo, 2021, 50, li, mi, cdrg);
  m.bodies = false;
  m.radiation = 0.0;
  return m;
}

double norm3(const double* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

TEST(Geopotential, CoefficientsAreThePublishedEgm2008) {
  // EGM2008 (Pavlis et al. 2012, fully normalised, tide-free): GM, a and the
  // coefficients that shape the geoid at low degree.
  EXPECT_EQ(kGeopotentialGm, 398600.4415);
  EXPECT_EQ(kGeopotentialRadius, 6378.1363);
  struct Case {
    int n, m;
    double c, s;
  } cases[] = {{0, 0, 1.0, 0.0},
               {1, 0, 0.0, 0.0},
               {1, 1, 0.0, 0.0},
               {2, 0, -0.484165143790815e-03, 0.0},
               {2, 1, -0.206615509074176e-09, 0.138441389137979e-08},
               {2, 2, 0.243938357328313e-05, -0.140027370385934e-05},
               {3, 0, 0.957161207093473e-06, 0.0},
               {3, 3, 0.721321757121568e-06, 0.141434926192941e-05},
               {4, 0, 0.539965866638991e-06, 0.0},
               {90, 90, 0.733188520723327e-09, 0.239139050464737e-08}};
  for (const Case& c : cases) {
    const GeopotentialCoefficient& k = kGeopotentialCoefficients[c.n * (c.n + 1) / 2 + c.m];
    EXPECT_EQ(k.c, c.c) << c.n << " " << c.m;
    EXPECT_EQ(k.s, c.s) << c.n << " " << c.m;
  }
  // J2 = -sqrt(5) C20 agrees with the value of the mean-element definition
  // (an older solution) to a part in 1e6.
  EXPECT_NEAR(-std::sqrt(5.0) * kGeopotentialCoefficients[3].c, kOrbitJ2, 1e-6 * kOrbitJ2);
}

TEST(Geopotential, AccelerationIsTheGradientOfThePotential) {
  // Fourth-order central differences of the potential, step 100 m
  // (truncation far below, rounding ~1e-13 km/s^2), at points over every
  // latitude, the poles included, for degrees 2 to 90 and a lower order.
  const double points[][3] = {{7000.0, 0.0, 0.0},       {3000.0, -4000.0, 5000.0}, {100.0, 200.0, -7100.0},
                              {-5000.0, 2500.0, 4300.0}, {0.0, 0.0, 7050.0},        {0.0, 0.0, -6900.0}};
  const int fields[][2] = {{2, 0}, {2, 2}, {21, 21}, {40, 40}, {40, 10}, {90, 90}};
  const double h = 0.1;
  for (const auto& f : fields) {
    for (const auto& p : points) {
      double a[3];
      geopotential_acceleration(f[0], f[1], p, a);
      for (int c = 0; c < 3; ++c) {
        double q[4][3];
        const double off[4] = {-2.0 * h, -h, h, 2.0 * h};
        for (int k = 0; k < 4; ++k) {
          for (int i = 0; i < 3; ++i) q[k][i] = p[i];
          q[k][c] += off[k];
        }
        const double want = (geopotential(f[0], f[1], q[0]) - 8.0 * geopotential(f[0], f[1], q[1]) +
                             8.0 * geopotential(f[0], f[1], q[2]) - geopotential(f[0], f[1], q[3])) /
                            (12.0 * h);
        EXPECT_NEAR(a[c], want, 2e-12) << f[0] << "x" << f[1] << " axis " << c;
      }
    }
  }
}

TEST(Geopotential, DegreeTwoIsJ2InClosedForm) {
  // a = -mu r / r^3 - 3/2 J2 mu R^2 / r^5 [(1 - 5 z^2/r^2) x, (1 - 5 z^2/r^2) y,
  // (3 - 5 z^2/r^2) z] with J2 = -sqrt(5) C20, and the potential
  // mu/r [1 - J2 (R/r)^2 (3 z^2/r^2 - 1)/2].
  const double mu = kGeopotentialGm, re = kGeopotentialRadius;
  const double j2 = -std::sqrt(5.0) * kGeopotentialCoefficients[3].c;
  for (const auto& p : {std::array<double, 3>{7000.0, 0.0, 0.0}, {3000.0, -4000.0, 5000.0}, {0.0, 0.0, 7100.0}}) {
    const double r = norm3(p.data()), z2 = p[2] * p[2] / (r * r);
    const double k = 1.5 * j2 * mu * re * re / std::pow(r, 5);
    const double want[3] = {-mu * p[0] / (r * r * r) - k * (1.0 - 5.0 * z2) * p[0],
                            -mu * p[1] / (r * r * r) - k * (1.0 - 5.0 * z2) * p[1],
                            -mu * p[2] / (r * r * r) - k * (3.0 - 5.0 * z2) * p[2]};
    double a[3];
    geopotential_acceleration(2, 0, p.data(), a);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], want[c], 1e-17 + 1e-14 * std::fabs(want[c])) << c;
    EXPECT_NEAR(geopotential(2, 0, p.data()), mu / r * (1.0 - j2 * (re / r) * (re / r) * (3.0 * z2 - 1.0) / 2.0),
                1e-12);
  }
}

TEST(OrbitForce, FieldTurnsWithTheEarthAndDegreeCap) {
  // The field's acceleration is that of the earth-fixed position turned back
  // inertial; li above the model's degree is capped, the order at the degree,
  // and below degree 2 the attraction is central.
  const double y[6] = {3000.0, -4000.0, 5000.0, 1.0, 2.0, 3.0};
  const double t = 40000.0;
  const EarthRotation rot = earth_rotation_at(kEo, 2021, 50, t);
  double ref[3], aef[3], d[6];
  for (int i = 0; i < 3; ++i) ref[i] = rot.m[i][0] * y[0] + rot.m[i][1] * y[1] + rot.m[i][2] * y[2];
  geopotential_acceleration(40, 40, ref, aef);
  orbit_derivative(field_only(40, 40), t, y, d);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(d[i + 3], rot.m[0][i] * aef[0] + rot.m[1][i] * aef[1] + rot.m[2][i] * aef[2], 1e-18);
  const ForceModel big = field_only(500, 600);
  EXPECT_EQ(big.degree, kOrbitMaxDegree);
  EXPECT_EQ(big.order, kOrbitMaxDegree);
  EXPECT_EQ(field_only(21, 30).order, 21);
  orbit_derivative(field_only(1, 1), t, y, d);
  const double r = std::sqrt(50.0e6);
  // Turned into the earth-fixed frame and back (polar motion and sidereal
  // angle: a full rotation, rounded twice): a few units in the last place.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(d[c + 3], -kGeopotentialGm * y[c] / (r * r * r), 1e-17);
}

TEST(OrbitForce, DragByHand) {
  // At 400 km over the equator (r = 6778.137 km on x) the density is the
  // band's base value 3.725e-12 kg/m^3. Air velocity w = v - omega x r =
  // (0, 7 - 7.29211585e-5 * 6778.137, 2) km/s; a = -1/2 cdrg rho |w| w, with
  // m^2/kg * kg/m^3 * (km/s)^2 = 1000 km/s^2.
  const double y[6] = {6778.137, 0.0, 0.0, 0.0, 7.0, 2.0};
  const double cdrg = 0.02;
  double with[6], without[6];
  orbit_derivative(field_only(6, 0, cdrg), 0.0, y, with);
  orbit_derivative(field_only(6, 0), 0.0, y, without);
  const double wy = 7.0 - 7.29211585e-5 * 6778.137, wz = 2.0;
  const double w = std::sqrt(wy * wy + wz * wz);
  const double k = -0.5 * cdrg * 3.725e-12 * w * 1000.0;
  EXPECT_NEAR(with[3] - without[3], 0.0, 1e-20);
  EXPECT_NEAR(with[4] - without[4], k * wy, 1e-6 * std::fabs(k * wy));
  EXPECT_NEAR(with[5] - without[5], k * wz, 1e-6 * std::fabs(k * wz));
  EXPECT_NEAR(atmosphere_density(450.0), 1.585e-12, 1e-18);  // a band base
  EXPECT_NEAR(atmosphere_density(425.0), 3.725e-12 * std::exp(-25.0 / 58.515), 1e-18);
}

TEST(OrbitForce, ThirdBodiesAndRadiationPressure) {
  // Sun on +x at 1 au. A point mass at distance d pulls a satellite at r on
  // the line by gm (1/(d - r)^2 - 1/d^2) = 2 gm r / d^3 (1 + 3/2 r/d ...);
  // at the earth's centre the pull is nil.
  const double au = 149597870.7, gm = 1.32712440018e11;
  const double sun[3] = {au, 0.0, 0.0};
  const double on_line[3] = {7000.0, 0.0, 0.0}, centre[3] = {0.0, 0.0, 0.0};
  double a[3];
  third_body_acceleration(gm, sun, on_line, a);
  EXPECT_NEAR(a[0], gm * (1.0 / ((au - 7000.0) * (au - 7000.0)) - 1.0 / (au * au)), 1e-18);
  third_body_acceleration(gm, sun, centre, a);
  EXPECT_EQ(norm3(a), 0.0);
  // Radiation pressure in sunlight: 4.56e-6 N/m^2 (au/d)^2 Cr A/m, away from
  // the sun; nothing in the umbra behind the earth.
  radiation_acceleration(0.01, sun, on_line, a);
  const double d = au - 7000.0;
  EXPECT_NEAR(a[0], -4.56e-6 * 0.01 * 1e-3 * (au / d) * (au / d), 1e-22);
  const double behind[3] = {-7000.0, 0.0, 0.0};
  radiation_acceleration(0.01, sun, behind, a);
  EXPECT_EQ(norm3(a), 0.0);
  // Shadow: full light on the day side and at the terminator, none on the
  // axis behind the earth, half the disc where the earth's limb crosses the
  // sun's centre (the apparent limb is straight over the sun's 0.27 deg).
  const double r = 7000.0;
  const double limb = std::asin(kOrbitRe / r);  // half-angle of the earth seen from r
  const double edge[3] = {-r * std::cos(limb), r * std::sin(limb), 0.0};
  const double day[3] = {0.0, r, 0.0};
  EXPECT_EQ(sunlit_fraction(sun, day), 1.0);
  EXPECT_EQ(sunlit_fraction(sun, behind), 0.0);
  EXPECT_NEAR(sunlit_fraction(sun, edge), 0.5, 0.01);
  const double deeper[3] = {-r * std::cos(limb - 0.01), r * std::sin(limb - 0.01), 0.0};
  EXPECT_EQ(sunlit_fraction(sun, deeper), 0.0);
}

TEST(OrbitForce, SunAndMoonBetweenTheNodes) {
  // Interpolated positions against the ephemerides evaluated directly at a
  // time between the hourly nodes: the moon within 1 m, the sun within 10 m.
  ForceModel m = full_force_model(kEo, 2021, 50, 21, 21, 0.0);
  const double t = 41234.5;
  cover_bodies(m, t, t);
  double sun[3], moon[3];
  body_positions(m, t, sun, moon);
  double tai1, tai2, tt1, tt2, pvh[2][3], pvb[2][3], pvm[2][3], c[3][3];
  eraUtctai(julian_day(2021, 1, 50) - 0.5, t / 86400.0, &tai1, &tai2);
  eraTaitt(tai1, tai2, &tt1, &tt2);
  eraEpv00(tt1, tt2, pvh, pvb);
  eraMoon98(tt1, tt2, pvm);
  celestial_to_inertial(kEo, 2021, 50, t, c);
  const double au = 149597870.7;
  for (int i = 0; i < 3; ++i) {
    const double ws = -au * (c[i][0] * pvh[0][0] + c[i][1] * pvh[0][1] + c[i][2] * pvh[0][2]);
    const double wm = au * (c[i][0] * pvm[0][0] + c[i][1] * pvm[0][1] + c[i][2] * pvm[0][2]);
    EXPECT_NEAR(sun[i], ws, 1e-2) << i;
    EXPECT_NEAR(moon[i], wm, 1e-3) << i;
  }
  EXPECT_GT(norm3(moon), 356000.0);
  EXPECT_LT(norm3(moon), 407000.0);
  // The window's precondition checked: a window never filled, or covering
  // another day, was read outside its nodes; the nodes around t are then
  // computed for the call, giving the same bits. A time that is not finite
  // gives NaN.
  ForceModel never = full_force_model(kEo, 2021, 50, 21, 21, 0.0);
  ForceModel elsewhere = full_force_model(kEo, 2021, 50, 21, 21, 0.0);
  cover_bodies(elsewhere, t + 86400.0, t + 86400.0);
  for (const ForceModel* other : {&never, &elsewhere}) {
    double s2[3], m2[3];
    body_positions(*other, t, s2, m2);
    EXPECT_EQ(std::memcmp(s2, sun, sizeof sun), 0);
    EXPECT_EQ(std::memcmp(m2, moon, sizeof moon), 0);
  }
  for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300}) {
    body_positions(m, bad, sun, moon);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(sun[i]) && std::isnan(moon[i])) << bad;
  }
}

TEST(PropagateOrbit, JacobiIntegralInAUniformlyRotatingField) {
  // Field only (40 x 40), turning uniformly with the earth: the energy in the
  // rotating frame, J = v^2/2 - U(m r) - omega . (r x v), is constant. Over
  // six hours it holds to 3e-10 of the kinetic energy (the integration error
  // of the multistep steps; an error in the field's rotation or in its
  // gradient breaks it by 1e-6 or more).
  ForceModel m = field_only(40, 40);
  double y[6];
  ASSERT_TRUE(mean_elements_to_state(kSunSync, y));
  const auto jacobi = [](double t, const double s[6]) {
    const EarthRotation rot = earth_rotation_at(kEo, 2021, 50, t);
    double ref[3], w[3];
    for (int i = 0; i < 3; ++i) {
      ref[i] = rot.m[i][0] * s[0] + rot.m[i][1] * s[1] + rot.m[i][2] * s[2];
      w[i] = rot.m[0][i] * rot.omega[0] + rot.m[1][i] * rot.omega[1] + rot.m[2][i] * rot.omega[2];
    }
    const double h[3] = {s[1] * s[5] - s[2] * s[4], s[2] * s[3] - s[0] * s[5], s[0] * s[4] - s[1] * s[3]};
    return 0.5 * (s[3] * s[3] + s[4] * s[4] + s[5] * s[5]) - geopotential(40, 40, ref) -
           (w[0] * h[0] + w[1] * h[1] + w[2] * h[2]);
  };
  const double j0 = jacobi(1000.0, y);
  MultistepHistory history;
  double worst = 0.0;
  for (int k = 0; k < 360; ++k) {
    advance_step(m, history, 1000.0 + 60.0 * k, y);
    worst = std::fmax(worst, std::fabs(jacobi(1000.0 + 60.0 * (k + 1), y) - j0));
  }
  EXPECT_LT(worst, 3e-10 * 28.0);  // km^2/s^2; v^2/2 is about 28
}

TEST(PropagateOrbit, IntegrationErrorOverSixHoursAgainstRungeKutta) {
  // The full model (field 40 x 40, sun, moon, radiation pressure, drag)
  // against classical Runge-Kutta in 1 s steps (its own error below 1 mm).
  constexpr int kSteps = 361;  // 6 hours
  std::vector<double> t(kSteps), s(6 * kSteps);
  int32_t status = -1;
  propagate_orbit(kEo, 40, 40, 0, kSunSync, 2021, 50, 1000.0, kSteps, 0.01, t.data(), s.data(), status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(t[0], 1000.0);
  EXPECT_EQ(t[kSteps - 1], 1000.0 + 360.0 * 60.0);
  ForceModel model = full_force_model(kEo, 2021, 50, 40, 40, 0.01);
  double rk[6];
  for (int c = 0; c < 6; ++c) rk[c] = s[c];
  rk4_propagate(model, 1000.0, rk, 360.0 * 60.0, 1.0);
  EXPECT_LT(distance3(&s[6 * (kSteps - 1)], rk), 5e-5) << "km";  // claim: a few centimetres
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
  ForceModel model = full_force_model(kEo, 2020, 366, 21, 21, 0.0);
  for (int k = 0; k < kSteps; ++k) {
    double fwd[6], back[6], ef[6], eb[6];
    for (int c = 0; c < 6; ++c) fwd[c] = back[c] = s[6 * k + c];
    rk4_propagate(model, t[k], fwd, 1.0, 0.1);
    rk4_propagate(model, t[k], back, -1.0, 0.1);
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
  ForceModel model = full_force_model(kEo, 2020, 366, 21, 21, 0.0);
  for (int i = 0; i < kGps; ++i) {
    const double x = gps[i] + 86400.0;  // epoch-day time
    const int k = static_cast<int>((x - 80000.0) / 60.0);
    double y[6], want[6];
    for (int c = 0; c < 6; ++c) y[c] = s[6 * k + c];
    rk4_propagate(model, t[k], y, x - t[k], 0.5);
    truth_earth_fixed(2020, 366, x, y, want);
    EXPECT_LT(distance3(&v[6 * i], want), 1e-6) << "km, GPS " << i;  // claim: below 1 mm
    EXPECT_LT(distance3(&v[6 * i + 3], want + 3), 1e-8) << "km/s, GPS " << i;  // 10 micrometres/s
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
