// attdet: one filter step recovers a known attitude from exact sun and
// nadir measurements; the restart at a zero time step; lines with the sun
// only, the nadir only or nothing; the yaw iteration limit; the covariance
// carried from call to call.
//
// Measurements are made independently of the library from a true attitude:
// the body-frame sun is X(yaw) Y(roll) Z(pitch) . orbital frame . sun_unit in
// double, and the horizon-scanner widths and phases come from the forward
// model of horizon_forward_model.h (the cones of sight against the seasonal
// horizon ellipsoid, by bisection).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "src/attitude/attitude.h"
#include "src/attitude/estimator.h"
#include "src/attitude/horizon.h"
#include "tests/support/horizon_forward_model.h"
#include "companion/companion.h"
#include "base/message.h"

namespace scannav::test {
namespace {

constexpr double kDeg = kDegree;
constexpr float kAngleTol = 1e-3f;  // degrees: recovery from exact measurements

using Angles = std::array<double, 3>;  // yaw, roll, pitch, degrees

// Rows of a column-major float 3 x 3 matrix.
Mat rows_of(const float m[9]) {
  Mat out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = m[i + 3 * j];
  return out;
}

// The previous-line attitude that the process model over tau carries into
// a (its inverse: D^-1 = [1 k; -k 1] / (1 + k^2) on yaw and roll, k =
// 0.00106 rad/s x tau).
std::array<float, 3> carried_back(const Angles& a, float tau) {
  const double k = 0.00106 * tau;
  return {static_cast<float>((a[0] + k * a[1]) / (1 + k * k)), static_cast<float>((a[1] - k * a[0]) / (1 + k * k)),
          static_cast<float>(a[2])};
}

// What the sensors of one line report, and the true nadir behind it.
struct Measurements {
  float sun_bod[3];
  float wp[2][2];  // (width, phase) of scanners 1, 2, degrees
  Vec nadir_body;  // true geocentric nadir, body frame
};

// A spacecraft 833 km above 40 N 30 E on a descending near-polar orbit, sun
// 63 degrees from the zenith; two horizon scanners with 45-degree cones whose
// axes lie 70 degrees from nadir on either side of the track; identity
// crossing-angle calibration. The orbital frame is that of the forward
// model: axis 1 the geocentric nadir, axis 3 along pos x inertial velocity.
struct AttdetFixture : ::testing::Test {
  AttdetFixture() {
    init_constants(c);
    const double r = c.re + 833.0;
    const double lat = 40.0 * kDeg, lon = 30.0 * kDeg;
    const Vec up = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    const Vec east = unit(crossv({0, 0, 1}, up));
    const Vec north = crossv(up, east);
    const double heading = 12.0 * kDeg;  // from south towards west
    const double speed = 7.44;            // km/s, inertial
    const Vec vin = add(scale(north, -speed * std::cos(heading)), scale(east, -speed * std::sin(heading)));
    pos_d = scale(up, r);
    vel_d = {vin[0] + c.earth_rate * pos_d[1], vin[1] - c.earth_rate * pos_d[0], vin[2]};  // earth-fixed
    const Vec x = scale(up, -1.0);
    const Vec z = unit(crossv(pos_d, vin));
    orbital = {x, crossv(z, x), z};
    for (int i = 0; i < 3; ++i) {
      pos[i] = static_cast<float>(pos_d[i]);
      vel[i] = static_cast<float>(vel_d[i]);
      for (int j = 0; j < 3; ++j) attxfm[i + 3 * j] = static_cast<float>(orbital[i][j]);
    }

    const Vec sun = unit({-0.2, 0.9, 0.38});
    for (int i = 0; i < 3; ++i) blk.sun_unit[i] = static_cast<float>(sun[i]);

    ctl.nyawmax = 5;
    ctl.yawtol = 1e-4f;
    ctl.es_cone[0] = ctl.es_cone[1] = 45.0f;
    mount_scanner(ctl, 1, 70.0, 0.0);
    mount_scanner(ctl, 2, 70.0, 171.0);

    for (int j = 1; j <= kCalPoints; ++j) {
      cal.calraw(j) = static_cast<float>((j - 1) * 360.0 / (kCalPoints - 1));
      for (int k = 1; k <= 4; ++k) cal.calval(j, k) = cal.calraw(j);
    }
    cal.calload = 0;
  }

  Measurements measure(const Angles& att) const {
    const HorizonForwardModel model(pos_d, vel_d, blk.sun_unit[2], c.re, c.earth_rate, att[0], att[1], att[2]);
    Measurements m{};
    const Vec sun = {blk.sun_unit[0], blk.sun_unit[1], blk.sun_unit[2]};
    const Vec sb = mul(mulm(attitude_matrix(att[0], att[1], att[2]), orbital), sun);
    for (int i = 0; i < 3; ++i) m.sun_bod[i] = static_cast<float>(sb[i]);
    m.nadir_body = model.nadir_body();
    for (int k = 0; k < 2; ++k) {
      const auto reading = model.reading(ctl, k + 1);
      EXPECT_TRUE(reading.has_value()) << "scanner " << k + 1 << " does not cross the horizon";
      if (!reading) continue;
      m.wp[k][0] = static_cast<float>(reading->width);
      m.wp[k][1] = static_cast<float>(reading->phase);
    }
    return m;
  }

  // One attdet call on the fixture's line.
  void step(const Measurements& m, const float att_prev[3], float delta_t, int32_t sunfl, int32_t fl1, int32_t fl2) {
    attdet(blk, blk.sun_unit, ctl, nad_bod, attxfm, pos, vel, m.wp[0], fl1, m.wp[1], fl2, m.sun_bod, sunfl, att_prev, delta_t,
           covar, st, c, cal);
  }

  void expect_attitude(const Angles& want, float tol, const std::string& what) const {
    const char* names[3] = {"yaw", "roll", "pitch"};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(blk.att_ang[i], want[i], tol) << what << ": " << names[i];
  }

  gconst c;
  navctl ctl{};
  Vec pos_d, vel_d;
  Mat orbital;
  float pos[3], vel[3], attxfm[9];
  navblk blk{};
  calcom_storage cal;
  attdet_storage st;
  float nad_bod[3];
  float covar[3];
};

constexpr int32_t kUsable = 0;
constexpr int32_t kFlagged = 1;

TEST_F(AttdetFixture, RestartRecoversAttitudeFromExactSunAndNadir) {
  // From a restart the filter linearises about zero attitude, so the true
  // angles are kept to 0.2 degree: the second-order error, (0.2 degree)^2 / 2
  // = 3.5e-4 degree, stays below the tolerance. Each scanner alone and both
  // together.
  struct Case {
    Angles att;
    int32_t fl1, fl2;
  };
  const Case cases[] = {
      {{0.2, -0.15, 0.15}, kUsable, kUsable},
      {{-0.1, 0.2, -0.2}, kUsable, kFlagged},
      {{0.15, 0.1, 0.2}, kFlagged, kUsable},
  };
  for (const Case& k : cases) {
    std::ostringstream what;
    what << "attitude " << k.att[0] << " " << k.att[1] << " " << k.att[2] << ", flags " << k.fl1 << " " << k.fl2;
    const Measurements m = measure(k.att);
    const float junk_prev[3] = {40, -30, 20};  // ignored at a restart
    step(m, junk_prev, 0.0f, kUsable, k.fl1, k.fl2);
    ASSERT_EQ(st.nadbodfl, 0) << what.str();
    Vec nb{};
    for (int i = 0; i < 3; ++i) nb[i] = nad_bod[i];
    EXPECT_LT(angle_deg(nb, m.nadir_body), 1e-3) << what.str() << ": measured nadir (horizon model)";
    expect_attitude(k.att, kAngleTol, what.str());
    for (int i = 0; i < 3; ++i) {
      EXPECT_GT(covar[i], 0.0f) << what.str();
      EXPECT_LT(covar[i], 1e-5f) << what.str() << ": both vectors observe every angle";
    }
  }
}

TEST_F(AttdetFixture, PredictedStepFollowsLargeAttitudeForwardAndBackward) {
  // att_prev is the truth carried back by the inverse process model, so the
  // prediction is the truth; the measurements then confirm it. A wrong sign
  // of the yaw-roll exchange would predict roll 2 k yaw = 0.38 degree away.
  const Angles truth = {3.0, -0.5, 5.0};
  const Measurements m = measure(truth);
  for (const float tau : {60.0f, -60.0f}) {
    st = attdet_storage{};
    const float zero[3] = {0, 0, 0};
    step(m, zero, 0.0f, kUsable, kUsable, kUsable);  // covariance of a measured line
    step(m, carried_back(truth, tau).data(), tau, kUsable, kUsable, kUsable);
    expect_attitude(truth, kAngleTol, "delta_t " + std::to_string(tau));
  }
}

TEST_F(AttdetFixture, UncertainLargePredictionIsCorrected) {
  // A line without measurements leaves p = I; the next prediction lies 0.15
  // degree off a large truth and the measurements pull it there, so the
  // partial derivatives must hold at the predicted attitude (second-order
  // error (0.15 degree)^2 / 2 = 2e-4 degree).
  const Angles truth = {3.0, -0.5, 5.0};
  const Angles predicted = {3.15, -0.6, 5.15};
  const Measurements m = measure(truth);
  const float zero[3] = {0, 0, 0};
  step(m, zero, 0.0f, kFlagged, kFlagged, kFlagged);
  step(m, carried_back(predicted, 30.0f).data(), 30.0f, kUsable, kUsable, kUsable);
  expect_attitude(truth, kAngleTol, "corrected prediction");
}

TEST_F(AttdetFixture, ZeroStepRestartsWhateverTheState) {
  // A zero time step (also two lines with the same time) discards the
  // previous attitude and covariance: the result equals that of a fresh
  // filter bit for bit.
  const Measurements m = measure({0.2, -0.15, 0.25});
  const float prev_a[3] = {1, 2, 3};
  step(m, prev_a, 0.0f, kUsable, kUsable, kUsable);
  const std::array<float, 3> fresh_att = {blk.att_ang[0], blk.att_ang[1], blk.att_ang[2]};
  const std::array<float, 3> fresh_cov = {covar[0], covar[1], covar[2]};

  const Measurements other = measure({-1.0, 0.5, 2.0});
  const float prev_b[3] = {-1, 0.5, 2};
  step(other, prev_b, 30.0f, kUsable, kUsable, kUsable);
  step(other, blk.att_ang, 500.0f, kFlagged, kFlagged, kFlagged);  // covariance grown by prediction
  const float prev_c[3] = {-5, 7, 9};
  step(m, prev_c, 0.0f, kUsable, kUsable, kUsable);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(blk.att_ang[i], fresh_att[i]) << i;
    EXPECT_EQ(covar[i], fresh_cov[i]) << i;
  }
}

TEST_F(AttdetFixture, SunOnlyLineIgnoresTheScannersAndFitsTheSun) {
  const Angles truth = {0.2, -0.15, 0.25};
  Measurements m = measure(truth);
  const float zero[3] = {0, 0, 0};
  step(m, zero, 0.0f, kUsable, kFlagged, kFlagged);
  EXPECT_EQ(st.nadbodfl, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(nad_bod[i], 0.0f);
  const std::array<float, 3> first = {blk.att_ang[0], blk.att_ang[1], blk.att_ang[2]};
  // The sun fixes two degrees of freedom: the estimate reproduces it.
  float ang[3] = {blk.att_ang[0], blk.att_ang[1], blk.att_ang[2]};
  float e[9];
  euler(ang, e);
  const Vec sun = {blk.sun_unit[0], blk.sun_unit[1], blk.sun_unit[2]};
  const Vec sb = mul(mulm(rows_of(e), rows_of(attxfm)), sun);
  const Vec want = {m.sun_bod[0], m.sun_bod[1], m.sun_bod[2]};
  EXPECT_LT(angle_deg(sb, want), 1e-3);

  // Flagged scanner values are never read, and the yaw iteration has
  // nothing to change: any widths and any iteration limit give the same.
  m.wp[0][0] = m.wp[1][0] = 1e30f;
  ctl.nyawmax = 0;
  st = attdet_storage{};
  step(m, zero, 0.0f, kUsable, kFlagged, kFlagged);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(blk.att_ang[i], first[i]) << i;
}

TEST_F(AttdetFixture, NadirOnlyLineObservesRollAndPitch) {
  // Without the sun, yaw is seen only through the horizon model; roll and
  // pitch follow the measured nadir, and the yaw stays at the prediction.
  struct Case {
    Angles truth;
    float tau;
  };
  const Case cases[] = {{{0.0, 0.1, -0.15}, 0.0f}, {{3.0, -0.3, 2.0}, 60.0f}};
  for (const Case& k : cases) {
    st = attdet_storage{};
    Measurements m = measure(k.truth);
    for (float& v : m.sun_bod) v = 1e30f;  // flagged: never read
    const float zero[3] = {0, 0, 0};
    step(m, zero, 0.0f, kUsable, kUsable, kUsable);
    step(m, carried_back(k.truth, k.tau).data(), k.tau, kFlagged, kUsable, kUsable);
    expect_attitude(k.truth, kAngleTol, "delta_t " + std::to_string(k.tau));
  }
}

TEST_F(AttdetFixture, YawIterationStopsAtTheLimit) {
  // With prtlvl 3 the horizon model prints four lines per pass and attdet
  // four lines at the end, so the output counts the passes. A negative
  // tolerance never converges: nyawmax + 1 passes (1 when nyawmax <= 0); a
  // wide one converges after the first pass.
  struct Case {
    int32_t nyawmax;
    float yawtol;
    int passes;
  };
  const Case cases[] = {{0, -1.0f, 1}, {1, -1.0f, 2}, {3, -1.0f, 4}, {-2, -1.0f, 1}, {3, 1e3f, 1}};
  const Measurements m = measure({0.2, -0.15, 0.25});
  ctl.prtlvl = 3;
  for (const Case& k : cases) {
    ctl.nyawmax = k.nyawmax;
    ctl.yawtol = k.yawtol;
    MessageCapture cap;
    const float zero[3] = {0, 0, 0};
    step(m, zero, 0.0f, kUsable, kUsable, kUsable);
    std::vector<std::string> lines;
    std::istringstream in(cap.text());
    for (std::string text; std::getline(in, text);) lines.push_back(text);
    ASSERT_EQ(lines.size(), 4u * k.passes + 4) << "nyawmax " << k.nyawmax << ", yawtol " << k.yawtol;
    // The second pass gives the horizon model the yaw of the first (about
    // 0.2 degree instead of 0), which changes its crossing nadir angles.
    if (k.passes > 1) {
      EXPECT_NE(std::vector<std::string>(lines.begin(), lines.begin() + 4),
                std::vector<std::string>(lines.begin() + 4, lines.begin() + 8));
    }
  }
}

// A line on a simple frame: orbital frame = earth-fixed axes, the sun along
// the pitch axis (orbital z), zero attitude. There the sun rows of the
// measurement matrix are d(sun)/d(yaw) = (0, 1, 0), d(sun)/d(roll) =
// (1, 0, 0), d(sun)/d(pitch) = 0, and the noises 1e-6 (1.0001 - sr^2) are
// r = 1e-6 x 1.0001 for components 1, 2 and 1e-6 x 0.0001 (not 0) for
// component 3, so every variance can be worked by hand: a diagonal prior P
// observed with noise r gives P r / (P + r); pitch is not observed.
struct PitchAxisSun : ::testing::Test {
  PitchAxisSun() {
    init_constants(c);
    for (int i = 0; i < 3; ++i) attxfm[4 * i] = 1.0f;
    blk.sun_unit[2] = 1.0f;
    ctl.nyawmax = 2;
    ctl.yawtol = 1e-3f;
  }
  void step(const float sun_bod[3], int32_t sunfl, const float att_prev[3], float delta_t) {
    const float wp[2] = {0, 0};
    attdet(blk, blk.sun_unit, ctl, nad_bod, attxfm, pos, vel, wp, 1, wp, 1, sun_bod, sunfl, att_prev, delta_t, covar, st, c, cal);
  }
  gconst c;
  navctl ctl{};
  float attxfm[9] = {};
  const float pos[3] = {-7200, 0, 0};
  const float vel[3] = {0, 0, 7.4f};
  navblk blk{};
  calcom_storage cal;
  attdet_storage st;
  float nad_bod[3];
  float covar[3];
  const double r = double{1e-6f * 1.0001f};
};

TEST_F(PitchAxisSun, CovarianceCarriedBetweenCallsByHand) {
  const float sun[3] = {0, 0, 1};
  const float zero[3] = {0, 0, 0};
  // Restart: P = I observed by the sun.
  step(sun, kUsable, zero, 0.0f);
  const double a = r / (1.0 + r);
  EXPECT_NEAR(covar[0], a, 1e-12);
  EXPECT_NEAR(covar[1], a, 1e-12);
  EXPECT_EQ(covar[2], 1.0f);

  // No measurement for 100 s: D P D' + q with P = diag(a, a, 1):
  // (1 + k^2) a + q for yaw and roll, 1 + q for pitch.
  const double tau = 100.0, k = 0.00106 * tau, q = 4e-9 * tau * tau;
  step(sun, kFlagged, zero, static_cast<float>(tau));
  const double b = (1.0 + k * k) * a + q;
  EXPECT_NEAR(covar[0], b, 1e-11);
  EXPECT_NEAR(covar[1], b, 1e-11);
  EXPECT_NEAR(covar[2], 1.0 + q, 1e-6);

  // The sun again, 1 s later: the carried prior, not a fresh one, meets
  // the measurement.
  const double k1 = 0.00106, b1 = (1.0 + k1 * k1) * b + 4e-9;
  step(sun, kUsable, zero, 1.0f);
  EXPECT_NEAR(covar[0], b1 * r / (b1 + r), 1e-12);
  EXPECT_NEAR(covar[1], b1 * r / (b1 + r), 1e-12);
  EXPECT_NEAR(covar[2], 1.0 + q + 4e-9, 1e-6);
}

TEST_F(PitchAxisSun, LineWithoutMeasurementsKeepsThePrediction) {
  // D turns yaw and roll into each other: (yaw - k roll, roll + k yaw,
  // pitch), k = 0.00106 tau; backwards k is negative. Hand values for
  // att_prev (1, 2, 3) and tau = +-100 s (k = +-0.106).
  struct Case {
    float tau;
    std::array<float, 3> want;
  };
  const Case cases[] = {{100.0f, {0.788f, 2.106f, 3.0f}}, {-100.0f, {1.212f, 1.894f, 3.0f}}};
  const float prev[3] = {1, 2, 3};
  const float sun[3] = {0, 0, 1};
  for (const Case& k : cases) {
    step(sun, kFlagged, prev, k.tau);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(blk.att_ang[i], k.want[i], 2e-6f) << "tau " << k.tau << ", angle " << i;
  }
}

TEST_F(PitchAxisSun, SunCorrectsALargeYawAndRoll) {
  // Prediction from (30, 20, 0) over 1 s, about 0.17 degree off the truth
  // (30.15, 19.9, 0); body sun X(yaw) Y(roll) e3 = (sin roll, sin yaw cos
  // roll, cos yaw cos roll). At these angles every yaw and roll partial
  // derivative of the sun, including the small -sin yaw sin roll term,
  // weighs in; pitch is not observed and stays at its prediction 0.
  const double yaw = 30.15 * kDeg, roll = 19.9 * kDeg;
  const float sun[3] = {static_cast<float>(std::sin(roll)), static_cast<float>(std::sin(yaw) * std::cos(roll)),
                        static_cast<float>(std::cos(yaw) * std::cos(roll))};
  const float prev[3] = {30, 20, 0};
  step(sun, kUsable, prev, 1.0f);
  EXPECT_NEAR(blk.att_ang[0], 30.15f, kAngleTol);
  EXPECT_NEAR(blk.att_ang[1], 19.9f, kAngleTol);
  EXPECT_EQ(blk.att_ang[2], 0.0f);
}

TEST_F(PitchAxisSun, SunOnlyRecoversYawAndRollAndPrintsItsDebugLines) {
  // Sun along the pitch axis seen from attitude (0.3, -0.2, 0): body sun
  // X(yaw) Y(roll) e3 = (sin roll, sin yaw cos roll, cos yaw cos roll).
  // Pitch is not observed and stays at the prediction 0.
  const double yaw = 0.3 * kDeg, roll = -0.2 * kDeg;
  const float sun[3] = {static_cast<float>(std::sin(roll)), static_cast<float>(std::sin(yaw) * std::cos(roll)),
                        static_cast<float>(std::cos(yaw) * std::cos(roll))};
  const float prev[3] = {1.5f, -2.0f, 0.25f};
  ctl.prtlvl = 3;
  MessageCapture cap;
  step(sun, kUsable, prev, 0.0f);
  EXPECT_NEAR(blk.att_ang[0], 0.3f, 1e-4f);
  EXPECT_NEAR(blk.att_ang[1], -0.2f, 1e-4f);
  EXPECT_EQ(blk.att_ang[2], 0.0f);

  std::vector<std::vector<double>> lines;
  std::istringstream in(cap.text());
  std::string text;
  while (std::getline(in, text)) {
    ASSERT_EQ(text.substr(0, 1), " ") << "free format starts with a blank";
    std::istringstream items(text);
    lines.emplace_back();
    for (double v; items >> v;) lines.back().push_back(v);
  }
  ASSERT_EQ(lines.size(), 4u) << cap.text();
  // 1: prediction - att_prev (prediction 0 at a restart); 2: estimate -
  // prediction; 3: innovations; 4: G t3, the innovations the correction
  // explains: all of the first two components, none of the third, whose
  // partial derivatives are zero here.
  EXPECT_EQ(lines[0], (std::vector<double>{-1.5, 2.0, -0.25}));
  ASSERT_EQ(lines[1].size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<float>(lines[1][i]), blk.att_ang[i]);
  ASSERT_EQ(lines[2].size(), 6u);
  ASSERT_EQ(lines[3].size(), 6u);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(lines[2][j], sun[j] - (j == 2 ? 1.0 : 0.0), 1e-7) << j;
    EXPECT_NEAR(lines[3][j], j == 2 ? 0.0 : lines[2][j], 1e-7) << j;
    EXPECT_EQ(lines[2][3 + j], 0.0) << "no nadir measurement";
    EXPECT_EQ(lines[3][3 + j], 0.0) << "no nadir measurement";
  }
}

}  // namespace
}  // namespace scannav::test
