// Partial derivatives and the least-squares fit: partials against finite
// differences through the propagator, the weighting of the GPS vectors and
// of the a-priori weights on small cases worked by hand, the recovery of
// known corrections, and the fit of a whole pass to GPS vectors made from an
// independently propagated truth orbit, without and with noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "companion/companion.h"
#include "base/message.h"
#include "companion/orbit_model.h"
#include "tests/support/orbit_truth.h"

namespace scannav::test {
namespace {

constexpr int32_t kYear = 2021, kDay = 200;
const double kS0[6] = {1.0e4, 4.0e6, 4.0e6, 4.0e5, 4.0e5, 4.0e5};
const double kUpdtol[6] = {0.002, 1.0e-5, 0.001, 0.001, 0.1, 0.001};
const double kNoDeparture[6] = {};

// Earth-fixed states at the GPS times of mean elements at epoch seconds ep.
void states_at(const double el[6], double ep, int nstp, const std::vector<double>& gpsec, std::vector<double>& vecs) {
  std::vector<double> t(nstp), s(6 * nstp);
  int32_t status = -1;
  propagate_orbit(EarthOrientation{}, 21, 21, 0, el, kYear, kDay, ep, nstp, 0.0, t.data(), s.data(), status);
  ASSERT_EQ(status, 0);
  vecs.assign(6 * gpsec.size(), 0.0);
  propagate_orbit_partials(EarthOrientation{}, nstp, kYear, kDay, t.data(), s.data(), static_cast<int32_t>(gpsec.size()), kYear, kDay,
                           gpsec.data(), vecs.data(), status);
  ASSERT_EQ(status, 0);
}

TEST(StatePartials, AgreeWithFiniteDifferencesThroughThePropagator) {
  // Central differences of the propagated earth-fixed positions over a
  // 2-hour arc and over the last two hours of a day: the variational
  // partials of the central and J2 terms (from the mean elements) agree
  // with those of the whole model to parts in 1e4 over two hours and within
  // 1% over a day (the velocity rows within 0.2% and 2%); partials about the
  // osculating elements alone were 10 to 45% off over the day.
  const double el[6] = {7200.0, 0.0011, 98.7, 40.0, 90.0, 10.0};
  const double ep = 3600.0;
  for (const double lead : {0.0, 79200.0}) {
    const int nstp = static_cast<int>(lead / 60.0) + 125;
    std::vector<double> gpsec;
    for (double g : {30.0, 1800.5, 3600.0, 5400.0, 7000.0}) gpsec.push_back(ep + lead + g);
    const int n = static_cast<int>(gpsec.size());
    std::vector<double> vecs, driv(18 * n), dvel(18 * n);
    states_at(el, ep, nstp, gpsec, vecs);
    int32_t status = -1;
    state_partials(EarthOrientation{}, n, kYear, kDay, gpsec.data(), vecs.data(), el, kYear, kDay, ep, driv.data(),
                   dvel.data(), status);
    ASSERT_EQ(status, 0);
    const double step[6] = {1e-3, 1e-6, 1e-5, 1e-5, 1e-4, 1e-5};
    for (int j = 0; j < 6; ++j) {
      double up[6], dn[6];
      std::copy(el, el + 6, up);
      std::copy(el, el + 6, dn);
      up[j] += step[j];
      dn[j] -= step[j];
      if (j == 4) {  // argp with u = argp + M held
        up[5] -= step[j];
        dn[5] += step[j];
      }
      std::vector<double> vu, vd;
      states_at(up, ep, nstp, gpsec, vu);
      states_at(dn, ep, nstp, gpsec, vd);
      for (int i = 0; i < n; ++i) {
        double diff = 0.0, size = 0.0, vdiff = 0.0, vsize = 0.0;
        for (int c = 0; c < 3; ++c) {
          const double num = (vu[6 * i + c] - vd[6 * i + c]) / (2.0 * step[j]);
          const double ana = driv[c + 3 * j + 18 * i];
          diff += (num - ana) * (num - ana);
          size += num * num;
          const double vnum = (vu[6 * i + 3 + c] - vd[6 * i + 3 + c]) / (2.0 * step[j]);
          const double vana = dvel[c + 3 * j + 18 * i];
          vdiff += (vnum - vana) * (vnum - vana);
          vsize += vnum * vnum;
        }
        EXPECT_LT(std::sqrt(vdiff), (lead > 0.0 ? 0.02 : 0.002) * std::sqrt(vsize))
            << "velocity, element " << j + 1 << " GPS " << i << " lead " << lead;
        EXPECT_LT(std::sqrt(diff), (lead > 0.0 ? 0.01 : 0.001) * std::sqrt(size)) << "element " << j + 1 << " GPS " << i << " lead " << lead;
      }
    }
  }
}

TEST(StatePartials, RefusalsLeaveThePartials) {
  const double el[6] = {7200.0, 0.0011, 98.7, 40.0, 90.0, 10.0};
  const double bad_el[6] = {7200.0, 1.5, 98.7, 40.0, 90.0, 10.0};
  const double gpsec[1] = {100.0};
  const double orbit[6] = {7000.0, 0.0, 0.0, 0.0, 1.0, 7.4};
  const double nowhere[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  struct Case {
    int32_t n;
    const double* el;
    const double* vecs;
    const char* why;
  } cases[] = {
      {kOrbitGpsCapacity + 1, el, orbit, "above capacity"},
      {-1, el, orbit, "negative count"},
      {1, bad_el, orbit, "elements not an ellipse"},
      {1, el, nowhere, "state not an orbit"},
  };
  for (const auto& c : cases) {
    double driv[18];
    for (double& d : driv) d = -7.0;
    int32_t status = 0;
    MessageCapture capture;
    state_partials(EarthOrientation{}, c.n, kYear, kDay, gpsec, c.vecs, c.el, kYear, kDay, 0.0, driv, nullptr, status);
    EXPECT_EQ(status, 1) << c.why;
    for (double d : driv) EXPECT_EQ(d, -7.0) << c.why;
    EXPECT_NE(capture.text().find("STATE_PARTIALS:  "), std::string::npos) << c.why;
  }
}

// One GPS vector with partials only in column 1 (d = (1, 0, 0) km/km) and a
// residual r in x: c1 = w r / (w + s0(1)), w = min(nsig, 12) / (4 * 0.01^2).
TEST(FitOrbitToGps, WeightOfOneVectorAgainstTheAPrioriWeight) {
  // With a departure d from the a-priori a: c = (w 0.5 - s0 d) / (w + s0),
  // so the a-priori weight pulls the total, not the step, toward the
  // a-priori value.
  struct Case {
    int32_t nsig;
    double s0a, d, want;
  } cases[] = {
      {4, 1.0e4, 0.0, 0.5 * 1.0e4 / (1.0e4 + 1.0e4)},
      {12, 1.0e4, 0.0, 0.5 * 3.0e4 / (3.0e4 + 1.0e4)},
      {20, 1.0e4, 0.0, 0.5 * 3.0e4 / (3.0e4 + 1.0e4)},  // counts above 12 count as 12
      {4, 0.0, 0.0, 0.5},
      {8, 1.0e12, 0.0, 0.5 * 2.0e4 / (2.0e4 + 1.0e12)},
      {4, 1.0e4, 0.2, (1.0e4 * 0.5 - 1.0e4 * 0.2) / (1.0e4 + 1.0e4)},
      {4, 1.0e4, 0.5, 0.0},  // already 0.5 km off the a-priori value: halfway is where it is
      {4, 0.0, 7.0, 0.5},    // no a-priori weight: the departure does not matter
  };
  for (const auto& c : cases) {
    const double gps[6] = {7000.5, 0.0, 0.0, 0.0, 7.5, 0.0};
    const double vecs[6] = {7000.0, 0.0, 0.0, 0.0, 7.5, 0.0};
    double driv[18] = {};
    driv[0] = 1.0;
    const double s0[6] = {c.s0a, 1.0, 1.0, 1.0, 1.0, 1.0};
    const double dep[6] = {c.d, 0.0, 0.0, 0.0, 0.0, 0.0};
    double corr[6];
    int32_t status = -1;
    double cov[36];
    fit_orbit_to_gps(1, gps, &c.nsig, nullptr, vecs, driv, nullptr, s0, dep, corr, cov, status);
    ASSERT_EQ(status, 0) << c.nsig;
    EXPECT_NEAR(corr[0], c.want, 1e-12) << c.nsig << " " << c.s0a;
    for (int j = 1; j < 6; ++j) EXPECT_EQ(corr[j], 0.0);
    // The covariance: 1 / (w + s0) for a, 1 / s0 = 1 for the others (no
    // data on them), nothing off the diagonal.
    const double w = std::min(c.nsig, 12) / (4.0 * 0.01 * 0.01);
    EXPECT_NEAR(cov[0], 1.0 / (w + c.s0a), 1e-12 / (w + c.s0a)) << c.nsig << " " << c.s0a;
    for (int j = 1; j < 6; ++j) EXPECT_NEAR(cov[j + 6 * j], 1.0, 1e-12) << j;
    for (int j = 0; j < 6; ++j)
      for (int l = 0; l < 6; ++l)
        if (j != l) {
          EXPECT_EQ(cov[j + 6 * l], 0.0) << j << " " << l;
        }
  }
}

TEST(FitOrbitToGps, VelocitiesAreMeasurementsWithTheirOwnWeight) {
  // One vector, a only: position residual 0.5 km with d r/d a = 1, and a
  // velocity residual 1e-4 km/s with d v/d a = 1e-3 km/s per km (4
  // satellites: position weight 1 / (4 1e-4) per km^2, velocity weight
  // 1 / (4 4e-10) per (km/s)^2). The normal equation:
  // (wp + wv 1e-6) c = wp 0.5 + wv 1e-3 1e-4. Without velocity partials
  // the velocity is not used.
  const double gps[6] = {7000.5, 0.0, 0.0, 0.0, 7.5001, 0.0};
  const double vecs[6] = {7000.0, 0.0, 0.0, 0.0, 7.5, 0.0};
  double driv[18] = {}, dvel[18] = {};
  driv[0] = 1.0;
  dvel[1] = 1.0e-3;
  const double s0[6] = {0.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  const int32_t nsig = 4;
  const double wp = 1.0 / (4.0 * 1.0e-4), wv = 1.0 / (4.0 * 4.0e-10);
  double corr[6];
  int32_t status = -1;
  fit_orbit_to_gps(1, gps, &nsig, nullptr, vecs, driv, dvel, s0, kNoDeparture, corr, nullptr, status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(corr[0], (wp * 0.5 + wv * 1.0e-3 * 1.0e-4) / (wp + wv * 1.0e-6), 1e-9);
  fit_orbit_to_gps(1, gps, &nsig, nullptr, vecs, driv, nullptr, s0, kNoDeparture, corr, nullptr, status);
  EXPECT_NEAR(corr[0], 0.5, 1e-12);
  // A non-finite velocity leaves the position's weight alone.
  const double bad[6] = {7000.5, 0.0, 0.0, 0.0, std::nan(""), 0.0};
  fit_orbit_to_gps(1, bad, &nsig, nullptr, vecs, driv, dvel, s0, kNoDeparture, corr, nullptr, status);
  EXPECT_NEAR(corr[0], 0.5, 1e-12);
}

TEST(FitOrbitToGps, TrackingCountsWeighConflictingVectors) {
  // Residuals +1 km (4 satellites) and -1 km (12 satellites): the weighted
  // mean (4 - 12) / 16 = -0.5 km. A vector with no satellites and one with a
  // NaN position carry no weight.
  const double gps[24] = {7001.0, 0, 0, 0, 0, 0, 6999.0, 0, 0, 0, 0, 0, 7100.0, 0, 0, 0, 0, 0,
                          std::nan(""), 0, 0, 0, 0, 0};
  double vecs[24] = {};
  for (int k = 0; k < 4; ++k) vecs[6 * k] = 7000.0;
  double driv[72] = {};
  for (int k = 0; k < 4; ++k) driv[18 * k] = 1.0;
  const int32_t nsig[4] = {4, 12, 0, 9};
  const double s0[6] = {0.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  double corr[6];
  int32_t status = -1;
  fit_orbit_to_gps(4, gps, nsig, nullptr, vecs, driv, nullptr, s0, kNoDeparture, corr, nullptr, status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(corr[0], -0.5, 1e-12);
}

TEST(FitOrbitToGps, RecoversKnownCorrectionsOfAllSixElements) {
  // Residuals made from the real partials of a pass times known corrections;
  // with no a-priori weight the fit returns them (columns differing by 1e5 in
  // size, a 6 x 6 solve).
  const double el[6] = {7200.0, 0.0011, 98.7, 40.0, 90.0, 10.0};
  const double ep = 0.0;
  std::vector<double> gpsec;
  for (int k = 0; k < 40; ++k) gpsec.push_back(ep + 60.0 + 150.0 * k);
  const int n = static_cast<int>(gpsec.size());
  std::vector<double> vecs, driv(18 * n), gps;
  states_at(el, ep, 110, gpsec, vecs);
  int32_t status = -1;
  state_partials(EarthOrientation{}, n, kYear, kDay, gpsec.data(), vecs.data(), el, kYear, kDay, ep, driv.data(), nullptr, status);
  ASSERT_EQ(status, 0);
  const double want[6] = {0.8, -2.0e-4, 0.01, -0.02, 3.0, 0.015};
  gps = vecs;
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < 6; ++j) gps[6 * i + c] += driv[c + 3 * j + 18 * i] * want[j];
  const std::vector<int32_t> nsig(n, 7);
  const double s0[6] = {};
  double corr[6];
  fit_orbit_to_gps(n, gps.data(), nsig.data(), nullptr, vecs.data(), driv.data(), nullptr, s0, kNoDeparture, corr, nullptr, status);
  ASSERT_EQ(status, 0);
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(corr[j], want[j], 1e-7 * std::fabs(want[j])) << j;
}

TEST(FitOrbitToGps, EachRefusalHasItsOwnStatusAndLeavesZeroCorrections) {
  double corr[6] = {9, 9, 9, 9, 9, 9};
  const double zero[6] = {};
  const double negative[6] = {1e4, -1.0, 1, 1, 1, 1};
  const double nan_s0[6] = {1e4, std::nan(""), 1, 1, 1, 1};
  const double nan_dep[6] = {0, 0, std::nan(""), 0, 0, 0};
  const double one[6] = {7000.0, 0, 0, 0, 0, 0};
  double driv[18] = {};
  const int32_t nsig = 8;
  const uint8_t rejected = 1;
  double driv_a[18] = {};
  driv_a[0] = 1.0;
  struct Case {
    int32_t n;
    const double* s0;
    const double* dep;
    const double* d;
    const uint8_t* rejected;
    int32_t status;
    const char* text;
  } cases[] = {
      {0, zero, zero, driv, nullptr, kFitSingular, "Normal equations singular"},
      {1, zero, zero, driv, nullptr, kFitSingular, "Normal equations singular"},  // partials all zero
      {1, zero, zero, driv_a, &rejected, kFitSingular, "Normal equations singular"},  // the one vector rejected
      {1, negative, zero, driv, nullptr, kFitBadPrior, "A-priori weights negative or not finite"},
      {1, nan_s0, zero, driv, nullptr, kFitBadPrior, "A-priori weights negative or not finite"},
      {1, kS0, nan_dep, driv, nullptr, kFitBadPrior, "Departure from the a-priori elements not finite"},
      {kOrbitGpsCapacity + 1, kS0, zero, driv, nullptr, kFitCountOutOfRange, "GPS count out of range"},
      {-1, kS0, zero, driv, nullptr, kFitCountOutOfRange, "GPS count out of range"},
  };
  for (const auto& c : cases) {
    int32_t status = 0;
    double cov[36];
    for (double& v : cov) v = -3.0;
    MessageCapture capture;
    fit_orbit_to_gps(c.n, one, &nsig, c.rejected, one, c.d, nullptr, c.s0, c.dep, corr, cov, status);
    EXPECT_EQ(status, c.status) << c.text;
    for (double v : corr) EXPECT_EQ(v, 0.0) << c.text;
    for (double v : cov) EXPECT_EQ(v, -3.0) << c.text;
    EXPECT_NE(capture.text().find(c.text), std::string::npos) << capture.text();
  }
  // The statuses are distinct, and distinct from success.
  EXPECT_NE(kFitCountOutOfRange, kFitSolved);
  EXPECT_NE(kFitBadPrior, kFitSolved);
  EXPECT_NE(kFitSingular, kFitSolved);
  EXPECT_NE(kFitCountOutOfRange, kFitBadPrior);
  EXPECT_NE(kFitCountOutOfRange, kFitSingular);
  EXPECT_NE(kFitBadPrior, kFitSingular);
}

// Residuals (GPS minus computed) of n vectors at 7000 km on x, 4
// satellites (normalised residual = residual / 10 m, velocity / 2 cm/s).
struct Residuals {
  explicit Residuals(int n) : gps(6 * n, 0.0), vecs(6 * n, 0.0), nsig(n, 4), rejected(n, 0), work(3 * n) {
    for (int k = 0; k < n; ++k) gps[6 * k] = vecs[6 * k] = 7000.0;
  }
  void set(int k, int c, double r) { gps[6 * k + c] += r; }
  GpsScreen screen(bool velocities) {
    GpsScreen r;
    screen_gps_residuals(static_cast<int32_t>(nsig.size()), gps.data(), nsig.data(), vecs.data(), velocities,
                         rejected.data(), work.data(), r);
    return r;
  }
  std::vector<double> gps, vecs;
  std::vector<int32_t> nsig;
  std::vector<uint8_t> rejected;
  std::vector<double> work;
};

TEST(ScreenGpsResiduals, RobustScaleAndFiveSigma) {
  // Ten vectors, every component 30 m (3 sigma) off with alternating sign,
  // but the x of vector 9 at 222 m and of vector 10 at 230 m: the median of
  // the 30 magnitudes is 3, the scale 1.4826 x 3 = 4.4478, the limit 22.239
  // sigma: vector 10 goes, vector 9 stays. RMS over the nine left, worked
  // by hand: sqrt((8 x 3 x 0.03^2 + 0.222^2 + 2 x 0.03^2) / 9) km.
  Residuals r(10);
  for (int k = 0; k < 10; ++k)
    for (int c = 0; c < 3; ++c) r.set(k, c, (k + c) % 2 == 0 ? 0.03 : -0.03);
  r.gps[6 * 8] = 7000.222;
  r.gps[6 * 9] = 7000.23;
  const GpsScreen s = r.screen(false);
  EXPECT_NEAR(s.position_scale, 1.4826 * 3.0, 1e-9);
  EXPECT_EQ(s.rejected, 1);
  EXPECT_EQ(s.used, 9);
  EXPECT_EQ(r.rejected, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_NEAR(s.position_rms, std::sqrt((8 * 3 * 0.03 * 0.03 + 0.222 * 0.222 + 2 * 0.03 * 0.03) / 9.0), 1e-9);
  EXPECT_EQ(s.velocity_rms, 0.0);
  // A second screen finds nothing more; the rejected vector stays rejected.
  const GpsScreen again = r.screen(false);
  EXPECT_EQ(again.rejected, 0);
  EXPECT_EQ(again.used, 9);
  EXPECT_EQ(r.rejected[9], 1);
}

TEST(ScreenGpsResiduals, ScaleFlooredAtTheWeightsSigma) {
  // Residuals all 0 but a few: the median is 0 and the scale its floor 1,
  // so the limit is 5 sigma of the weights: 49 m (4.9 sigma) stays, 51 m
  // goes; with 12 satellites (sigma 10 / sqrt(3) m) 30 m is 5.2 sigma and
  // goes; a velocity 12 cm/s off (6 sigma) goes only when velocities are
  // screened. A vector without satellites or with a NaN is not counted.
  Residuals r(12);
  r.set(1, 0, 0.049);
  r.set(2, 1, -0.051);
  r.nsig[3] = 12;
  r.set(3, 2, 0.030);
  r.set(4, 3, 1.2e-4);
  r.nsig[5] = 0;
  r.set(5, 0, 5.0);
  r.gps[6 * 6 + 1] = std::nan("");
  GpsScreen s = r.screen(false);
  EXPECT_EQ(s.position_scale, 1.0);
  EXPECT_EQ(r.rejected, (std::vector<uint8_t>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.used, 8);
  std::fill(r.rejected.begin(), r.rejected.end(), 0);
  s = r.screen(true);
  EXPECT_EQ(s.velocity_scale, 1.0);
  EXPECT_EQ(r.rejected, (std::vector<uint8_t>{0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s.used, 7);
  EXPECT_EQ(s.velocity_rms, 0.0);  // the velocities left are exact
  // A count outside the capacity: nothing is read or marked.
  GpsScreen none;
  screen_gps_residuals(kOrbitGpsCapacity + 1, r.gps.data(), r.nsig.data(), r.vecs.data(), true, r.rejected.data(),
                       r.work.data(), none);
  EXPECT_EQ(none.used, 0);
  EXPECT_EQ(none.rejected, 0);
}

TEST(TestOrbitPrior, NormalisedDeparturesAgainstTheirThreshold) {
  // s0(a) = 1e4 per km^2 (sigma 10 m) and the fit's variance of a 0.75e-4
  // km^2: the departure's variance under a consistent prior is 1e-4 -
  // 0.75e-4 = 0.25e-4 km^2 (sigma 5 m), so 30 m is 6 sigma (rejected) and
  // 20 m 4 sigma (kept). No prior on e (z 0 whatever its departure); the
  // data say nothing of i (the fit's variance equals the prior's): z 0.
  double cov[36] = {};
  cov[0] = 0.75e-4;
  cov[1 + 6 * 1] = 1.0;
  cov[2 + 6 * 2] = 1.0 / 4.0e6;
  cov[3 + 6 * 3] = 1.0e-6;
  cov[4 + 6 * 4] = 1.0e-6;
  cov[5 + 6 * 5] = 1.0e-6;
  const double s0[6] = {1.0e4, 0.0, 4.0e6, 4.0e5, 4.0e5, 4.0e5};
  struct Case {
    double da, draan;
    int worst;
    double za;
  } cases[] = {{0.030, 0.0, 1, 6.0}, {0.020, 0.0, 0, 4.0}, {-0.030, 0.0, 1, -6.0}, {0.030, 0.1, 4, 6.0}};
  const double sd_raan = std::sqrt(1.0 / 4.0e5 - 1.0e-6);
  for (const Case& c : cases) {
    const double dep[6] = {c.da, 0.5, 1.0, c.draan, 0.0, 0.0};
    double z[6];
    EXPECT_EQ(test_orbit_prior(s0, dep, cov, z), c.worst) << c.da << " " << c.draan;
    EXPECT_NEAR(z[0], c.za, 1e-9);
    EXPECT_EQ(z[1], 0.0);
    EXPECT_EQ(z[2], 0.0);
    EXPECT_NEAR(z[3], c.draan / sd_raan, 1e-9);
  }
}

// ---- A pass fitted to GPS vectors of an independent truth orbit ----

struct Pass {
  double ep = 1800.0;                // epoch, s of the day
  int nstp = 0;                      // steps of the table
  std::vector<double> gpsec, gps;    // GPS times and earth-fixed vectors
  std::vector<int32_t> nsig;
  std::vector<double> table;         // truth earth-fixed states at the steps
  int first = 0;                     // step index (from 0) of the data start
};

// Truth: two-body state of osculating elements at the epoch, propagated by
// Runge-Kutta in steps of at most 5 s with the propagator's force model
// (field 21 x 21, sun, moon, radiation pressure) and drag; after lead
// minutes, 100 GPS vectors over 100 minutes, one every minute at 7.3 s past it, with
// tracking counts 5..10 and Gaussian noise sigma (km) on each component
// (random generator seeded with seed).
Pass make_pass(const double osc[6], double cdrg, double sigma, unsigned seed = 1, int lead = 0) {
  Pass p;
  p.nstp = lead + 100 + 90;
  p.first = lead;
  const EarthOrientation eo{};
  ForceModel model = full_force_model(eo, kYear, kDay, 21, 21, cdrg);
  double y[6];
  kepler_state(osc, kOrbitGe, y);
  std::vector<double> events;
  for (int k = 0; k < p.nstp; ++k) events.push_back(p.ep + 60.0 * k);
  for (int k = 0; k < 100; ++k) {
    p.gpsec.push_back(p.ep + 60.0 * (lead + k) + 7.3);
    p.nsig.push_back(5 + k % 6);
  }
  events.insert(events.end(), p.gpsec.begin(), p.gpsec.end());
  std::sort(events.begin(), events.end());
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, sigma > 0.0 ? sigma : 1.0);
  double now = p.ep;
  for (double t : events) {
    rk4_propagate(model, now, y, t - now, 5.0);
    now = t;
    double e[6];
    truth_earth_fixed(kYear, kDay, t, y, e);
    const bool on_step = std::fmod(t - p.ep, 60.0) == 0.0;
    std::vector<double>& out = on_step ? p.table : p.gps;
    for (int c = 0; c < 6; ++c) out.push_back(e[c] + (!on_step && c < 3 && sigma > 0.0 ? noise(rng) : 0.0));
  }
  return p;
}

// The iteration of the orbit determination: corrections applied (the sixth to
// argp + M), until every correction is within its tolerance; returns the
// number of iterations (11 when not converged in 10).
int fit_pass(const Pass& p, double el[6], double cdrg, const double s0[6]) {
  const int n = static_cast<int>(p.gpsec.size());
  double apriori[6];
  std::copy(el, el + 6, apriori);
  std::vector<double> t(p.nstp), s(6 * p.nstp), vecs(6 * n), driv(18 * n);
  for (int iter = 1; iter <= 10; ++iter) {
    int32_t status = -1;
    propagate_orbit(EarthOrientation{}, 21, 21, 0, el, kYear, kDay, p.ep, p.nstp, cdrg, t.data(), s.data(), status);
    EXPECT_EQ(status, 0);
    propagate_orbit_partials(EarthOrientation{}, p.nstp, kYear, kDay, t.data(), s.data(), n, kYear, kDay, p.gpsec.data(), vecs.data(),
                             status);
    EXPECT_EQ(status, 0);
    state_partials(EarthOrientation{}, n, kYear, kDay, p.gpsec.data(), vecs.data(), el, kYear, kDay, p.ep, driv.data(), nullptr, status);
    EXPECT_EQ(status, 0);
    double c[6];
    const double dep[6] = {el[0] - apriori[0], el[1] - apriori[1], el[2] - apriori[2], el[3] - apriori[3],
                           el[4] - apriori[4], el[4] + el[5] - apriori[4] - apriori[5]};
    fit_orbit_to_gps(n, p.gps.data(), p.nsig.data(), nullptr, vecs.data(), driv.data(), nullptr, s0, dep, c, nullptr, status);
    EXPECT_EQ(status, 0);
    for (int k = 0; k < 5; ++k) el[k] += c[k];
    el[5] += c[5] - c[4];
    bool small = true;
    for (int k = 0; k < 6; ++k) small = small && std::fabs(c[k]) <= kUpdtol[k];
    if (small) return iter;
  }
  return 11;
}

// Position errors of the fitted orbit's earth-fixed table against the truth,
// from the data start on (the orbit table of a pass).
void table_errors(const Pass& p, const double el[6], double cdrg, double& worst, double& rms) {
  std::vector<double> t(p.nstp), s(6 * p.nstp);
  int32_t status = -1;
  propagate_orbit(EarthOrientation{}, 21, 21, 0, el, kYear, kDay, p.ep, p.nstp, cdrg, t.data(), s.data(), status);
  propagate_orbit_vectors(EarthOrientation{}, kYear, kDay, t.data(), s.data(), p.nstp, s.data(), status);
  worst = rms = 0.0;
  for (int k = p.first; k < p.nstp; ++k) {
    const double d = distance3(&s[6 * k], &p.table[6 * k]);
    worst = std::fmax(worst, d);
    rms += d * d;
  }
  rms = std::sqrt(rms / (p.nstp - p.first));
}

const double kTruthOsc[6] = {7200.0, 0.0012, 98.7, 40.0, 90.0, 10.0};  // osculating, at the epoch
constexpr double kCdrg = 0.01;

// Mean elements of the truth's epoch state.
void truth_mean(double mean[6]) {
  double y[6];
  kepler_state(kTruthOsc, kOrbitGe, y);
  int32_t status = -1;
  state_to_mean_elements(y, kOrbitGe, kOrbitJ2, kTruthOsc, mean, status);
  ASSERT_EQ(status, 0);
}

// Offsets of the starting elements from the truth's mean elements: far off
// (3 km in a, 2e-4 in e, a few hundredths of a degree in i, raan and M), and
// as good as stored elements from an earlier fit are (tens of metres).
const double kFarOff[6] = {3.0, 2.0e-4, 0.03, -0.03, 0.0, 0.04};
const double kNearOff[6] = {0.03, 5.0e-5, 0.002, -0.002, 0.0, 0.008};
const double kNoS0[6] = {};

// Fits the pass from the truth's mean elements put off by off with the
// a-priori weights s0 (on the total departure from the starting elements);
// returns the iterations and the table errors (km).
int fit_from_offset_mean(const Pass& p, const double off[6], const double s0[6], double& worst, double& rms) {
  double el[6];
  truth_mean(el);
  for (int k = 0; k < 6; ++k) el[k] += off[k];
  const int iterations = fit_pass(p, el, kCdrg, s0);
  table_errors(p, el, kCdrg, worst, rms);
  return iterations;
}

TEST(FitOrbitToGps, PassConvergesToTheTruthWithoutNoise) {
  // From elements at the start of the data, and from elements 3 and 20
  // hours older than the data (the oldest a fit starts from: older ones are
  // first carried up to the data): at most 5 iterations. Without a-priori
  // weights the fit reaches the truth from far off (table within 1 mm);
  // with the default weights the a-priori elements, tens of metres off,
  // pull the fit by metres at most (a-priori a good to 10 m, the data's
  // information on a some 70 times that).
  for (int lead : {0, 180, 1200}) {
    const Pass p = make_pass(kTruthOsc, kCdrg, 0.0, 1, lead);
    double worst = 0.0, rms = 0.0;
    EXPECT_LE(fit_from_offset_mean(p, kFarOff, kNoS0, worst, rms), 5) << lead;
    EXPECT_LT(worst, 1e-4) << "km over the table (data span and 90 minutes after), lead " << lead;
    EXPECT_LE(fit_from_offset_mean(p, kNearOff, kS0, worst, rms), 5) << lead;
    EXPECT_LT(worst, lead > 600 ? 0.005 : 0.002) << "km, default a-priori weights, lead " << lead;
  }
  // The same far start with the default weights is held by them: the
  // a-priori a, 3 km off and claimed good to 10 m, keeps the fit tens of
  // metres off (a-priori information, not a damping that iterations undo).
  const Pass p = make_pass(kTruthOsc, kCdrg, 0.0, 1, 0);
  double worst = 0.0, rms = 0.0;
  fit_from_offset_mean(p, kFarOff, kS0, worst, rms);
  EXPECT_GT(worst, 0.01) << "km";
}

TEST(FitOrbitToGps, PassWithTenMetreNoiseWithinTenMetresRms) {
  // 10 m Gaussian noise on every GPS component, six noise draws: the table's
  // RMS error over all of them within 10 m, no single point beyond 30 m.
  double pooled = 0.0, far = 0.0;
  constexpr int kDraws = 6;
  for (unsigned seed = 1; seed <= kDraws; ++seed) {
    const Pass p = make_pass(kTruthOsc, kCdrg, 0.010, seed);
    double worst = 0.0, rms = 0.0;
    EXPECT_LE(fit_from_offset_mean(p, kNearOff, kS0, worst, rms), 5) << seed;
    pooled += rms * rms;
    far = std::fmax(far, worst);
  }
  EXPECT_LT(std::sqrt(pooled / kDraws), 0.010) << "km";
  EXPECT_LT(far, 0.030) << "km";
}

TEST(FitOrbitToGps, APrioriWeightOfArgpHoldsTheEccentricityVector) {
  // Starting from the truth's osculating elements read as mean elements, the
  // eccentricity vector is off by about 1.5e-3 (the J2 short-period terms). At
  // this small e the position hardly depends on argp, so the default weight
  // s0(5) = 4e5 per deg^2 holds argp near its a-priori value and the fit
  // stops tens of metres off; without a-priori
  // weights argp is free and the fit reaches the truth within 1 m.
  const Pass p = make_pass(kTruthOsc, kCdrg, 0.0);
  double worst = 0.0, rms = 0.0;
  double held[6];
  std::copy(kTruthOsc, kTruthOsc + 6, held);
  fit_pass(p, held, kCdrg, kS0);
  table_errors(p, held, kCdrg, worst, rms);
  EXPECT_GT(worst, 0.005) << "km, argp held by its a-priori weight";
  double freed[6];
  std::copy(kTruthOsc, kTruthOsc + 6, freed);
  EXPECT_LE(fit_pass(p, freed, kCdrg, kNoS0), 5);
  table_errors(p, freed, kCdrg, worst, rms);
  EXPECT_LT(worst, 0.001) << "km, argp free";
}

}  // namespace
}  // namespace scannav::test
