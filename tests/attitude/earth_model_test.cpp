// earth: the measured nadir agrees with the true nadir of an independent
// forward model of the scanners; earcal: table lookup at its ends, negative
// angles, the file format and its faults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "src/attitude/horizon.h"
#include "tests/support/horizon_forward_model.h"
#include "companion/companion.h"
#include "base/message.h"
#include "base/paths.h"

namespace scannav::test {
namespace {

constexpr double kMu = 398600.4418;  // km^3/s^2
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Earth-fixed position and velocity on a circular orbit (altitude km,
// inclination, node, argument of latitude in degrees), the inertial and
// earth-fixed axes taken as coincident at this instant.
void orbit_state(const gconst& c, double alt, double incl, double node, double u, Vec& pos, Vec& vel) {
  const double r = c.re + alt, v = std::sqrt(kMu / r);
  const double ci = std::cos(incl * kDegree), si = std::sin(incl * kDegree);
  const double cn = std::cos(node * kDegree), sn = std::sin(node * kDegree);
  const double cu = std::cos(u * kDegree), su = std::sin(u * kDegree);
  pos = {r * (cn * cu - sn * su * ci), r * (sn * cu + cn * su * ci), r * su * si};
  const Vec vin{v * (-cn * su - sn * cu * ci), v * (-sn * su + cn * cu * ci), v * cu * si};
  vel = {vin[0] + c.earth_rate * pos[1], vin[1] - c.earth_rate * pos[0], vin[2]};
}

// Scanner 1 looks to the +pitch side, scanner 2 to the -pitch side, with
// different tilts and cones so that swapped parameters show.
navctl scanner_control() {
  navctl ctl{};
  mount_scanner(ctl, 1, 80.0, 90.0);
  mount_scanner(ctl, 2, 77.0, -95.0);
  ctl.es_cone[0] = 45.0f;
  ctl.es_cone[1] = 43.0f;
  return ctl;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A scratch directory as the NAVCTL directory of the calls for the test's
// lifetime (the directories of a call, which dirs_ changes as it goes).
class CalibrationDir : public ::testing::Test {
 protected:
  void SetUp() override {
    init_constants(c);
    dir_ = std::filesystem::temp_directory_path() /
           ("scannav_hscal_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    dirs_.navctl = dir_.string();
    scope_.emplace(dirs_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    scope_.reset();
  }
  void write(const std::string& text) { std::ofstream(dir_ / "hs_cal.dat") << text; }
  std::string file() const { return (dir_ / "hs_cal.dat").string(); }
  void use_default_table() {
    const char* src = std::getenv("SCANNAV_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "SCANNAV_SOURCE_DIR names the source tree (set by ctest)";
    std::filesystem::copy_file(std::filesystem::path(src) / "data" / "hs_cal.dat", dir_ / "hs_cal.dat");
  }
  // earth with the same width and phase for both scanners gives flag 1
  // and the zero vector.
  void expect_no_measurement(const float p[3], const float v[3], const float wp[2], int32_t fa, int32_t fb,
                             const navctl& ctl) {
    float nad[3] = {9, 9, 9};
    int32_t flag = 0;
    earth(p, v, wp, fa, wp, fb, 0.0f, ctl, nad, flag, 0.0f, c, cal);
    EXPECT_EQ(flag, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(nad[i], 0.0f) << i;
  }
  gconst c{};
  calcom_storage cal{};
  std::filesystem::path dir_;
  Directories dirs_;
  std::optional<ScopedDirectories> scope_;
};

// ---- Nadir from a forward-modelled line -----------------------------------

struct Geometry {
  const char* name;
  double alt, incl, node, u;  // km, degrees
  double q;                   // polar component of the sun vector
  double yaw, roll, pitch;    // degrees
  float bias[4];              // es_bias (1,1), (2,1), (1,2), (2,2), degrees
};

const Geometry kGeometries[] = {
    {"equator, no season, zero attitude", 800, 98.7, 30, 0, 0.0, 0, 0, 0, {0, 0, 0, 0}},
    {"50N, northern summer", 705, 98.2, 100, 50, 0.39, 2.5, -0.6, 0.9, {0, 0, 0, 0}},
    {"70S descending, southern summer, biases", 850, 98.7, 200, 250, -0.3, -3.0, 1.2, -0.8,
     {0.12f, -0.08f, 0.05f, 0.10f}},
    {"81N near the pole, biases", 820, 98.7, 300, 100, 0.2, 1.0, 0.3, 0.4, {-0.06f, 0.04f, 0.09f, -0.02f}},
    {"20S, large yaw", 780, 98.5, 10, 200, -0.1, 8.0, -0.4, 0.2, {0, 0, 0, 0}},
    {"40N, large biases", 800, 98.7, 60, 40, 0.3, 1.5, 0.5, -0.5, {1.5f, -1.2f, 1.5f, -1.2f}},
};

// One scan line of a geometry: the control record, the inputs of earth in
// single precision and the true nadir, from the forward model.
struct ModelledLine {
  ModelledLine(const gconst& c, const Geometry& g) : ctl(scanner_control()) {
    for (int i = 0; i < 4; ++i) ctl.es_bias[i] = g.bias[i];
    Vec pos, vel;
    orbit_state(c, g.alt, g.incl, g.node, g.u, pos, vel);
    const HorizonForwardModel model(pos, vel, g.q, c.re, c.earth_rate, g.yaw, g.roll, g.pitch);
    const auto r1 = model.reading(ctl, 1);
    const auto r2 = model.reading(ctl, 2);
    ok = r1.has_value() && r2.has_value();
    if (!ok) return;
    for (int i = 0; i < 3; ++i) {
      p[i] = static_cast<float>(pos[i]);
      v[i] = static_cast<float>(vel[i]);
    }
    wp1[0] = static_cast<float>(r1->width);
    wp1[1] = static_cast<float>(r1->phase);
    wp2[0] = static_cast<float>(r2->width);
    wp2[1] = static_cast<float>(r2->phase);
    first_crossing = r1->phase - 0.5 * r1->width;
    q = static_cast<float>(g.q);
    yaw = static_cast<float>(g.yaw);
    truth = model.nadir_body();
  }
  navctl ctl;
  bool ok = false;
  float p[3] = {}, v[3] = {};
  float wp1[2] = {}, wp2[2] = {};
  double first_crossing = 0;  // raw angle of crossing 1, degrees
  float q = 0, yaw = 0;
  Vec truth{};
};

class EarthNadir : public CalibrationDir {
 protected:
  // Angle between earth's nadir and the truth, degrees; flag must be 0.
  double error(const ModelledLine& m, const float* a, int32_t fa, const float* b, int32_t fb, float q, float yaw) {
    float nad[3] = {9, 9, 9};
    int32_t flag = 9;
    earth(m.p, m.v, a, fa, b, fb, yaw, m.ctl, nad, flag, q, c, cal);
    EXPECT_EQ(flag, 0);
    const Vec got{nad[0], nad[1], nad[2]};
    EXPECT_NEAR(std::sqrt(dotv(got, got)), 1.0, 1e-5);
    return angle_deg(got, m.truth);
  }
};

const float kFlagged[2] = {kNaN, kNaN};  // a flagged scanner's values are never read

// What earth achieves against the forward model over the geometries above:
// worst 0.0006 degrees (single-precision steps). 0.001 degrees leaves room
// for rounding and fails a mean horizon bias off by half (regression: the
// mean bias of a scanner halved moves the one-scanner nadir of the
// large-bias geometry by 0.0018 degrees, inside the 0.01 degrees this test
// allowed before).
constexpr double kNadirTolerance = 0.001;

TEST_F(EarthNadir, MeasuredNadirMatchesTruthWithBothAndEitherScanner) {
  use_default_table();
  for (const Geometry& g : kGeometries) {
    SCOPED_TRACE(g.name);
    const ModelledLine m(c, g);
    ASSERT_TRUE(m.ok);
    EXPECT_LT(error(m, m.wp1, 0, m.wp2, 0, m.q, m.yaw), kNadirTolerance) << "both scanners";
    EXPECT_LT(error(m, m.wp1, 0, kFlagged, 1, m.q, m.yaw), kNadirTolerance) << "scanner 1 alone";
    EXPECT_LT(error(m, kFlagged, 1, m.wp2, 0, m.q, m.yaw), kNadirTolerance) << "scanner 2 alone";
  }
}

// The readings interpreted with the wrong season or a wrong yaw move the
// nadir by more than the tolerance: the agreement above is no coincidence.
TEST_F(EarthNadir, SeasonAndYawChangeTheMeasuredNadir) {
  use_default_table();
  const ModelledLine m(c, kGeometries[1]);
  ASSERT_TRUE(m.ok);
  EXPECT_LT(error(m, m.wp1, 0, m.wp2, 0, m.q, m.yaw), 0.01);
  EXPECT_GT(error(m, m.wp1, 0, m.wp2, 0, -m.q, m.yaw), 0.02);
  EXPECT_GT(error(m, m.wp1, 0, m.wp2, 0, m.q, m.yaw + 90.0f), 0.02);
}

TEST_F(EarthNadir, NeitherScannerGivesZeroVectorAndLeavesTableUnread) {
  dirs_.navctl.clear();  // would fail loudly if the table were read
  const navctl ctl = scanner_control();
  const float p[3] = {7000, 0, 0}, v[3] = {0, 1, 7};
  const float wp[2] = {100, 0};
  MessageCapture cap;
  expect_no_measurement(p, v, wp, 1, 1, ctl);
  EXPECT_EQ(cal.calload, 1);
  EXPECT_EQ(cap.text(), "");
}

// A scanner whose geometry has no real solution is dropped for the line:
// a chord of 180 degrees on a 70-degree cone is wider than the earth seen
// from orbit (arc-cosine argument below -1), and a position inside the
// horizon ellipsoid has no limb at all. No NaN reaches the result.
TEST_F(EarthNadir, GeometryWithoutRealSolutionDropsTheScanner) {
  use_default_table();
  ModelledLine m(c, kGeometries[1]);
  ASSERT_TRUE(m.ok);
  float alone[3];
  int32_t flag = 9;
  earth(m.p, m.v, kFlagged, 1, m.wp2, 0, m.yaw, m.ctl, alone, flag, m.q, c, cal);
  ASSERT_EQ(flag, 0);

  m.ctl.es_cone[0] = 70.0f;
  m.ctl.prtlvl = 3;
  const float too_wide[2] = {180.0f, 0.0f};
  float nad[3] = {9, 9, 9};
  MessageCapture cap;
  earth(m.p, m.v, too_wide, 0, m.wp2, 0, m.yaw, m.ctl, nad, flag, m.q, c, cal);
  EXPECT_EQ(flag, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(nad[i], alone[i]) << i;
  EXPECT_EQ(lines_of(cap.text()).front(), " EARTH: no horizon solution for scanner 1");
  EXPECT_LT(angle_deg(Vec{nad[0], nad[1], nad[2]}, m.truth), 0.01);

  const float inside[3] = {6300.0f, 0.0f, 0.0f};
  const float wp[2] = {100.0f, 0.0f};
  expect_no_measurement(inside, m.v, wp, 0, 0, scanner_control());
}

// Regression: a chord of zero width (the cone tangent to the biased
// horizon) has an arc-cosine argument of exactly 1: both crossings lie at
// the cone axis azimuth and the scanner is used. A range check that took 1
// as outside dropped the scanner. The fixture makes the argument exactly 1
// in single precision: an identity calibration table (both crossings at the
// same calibrated angle, cos 0 = 1), a cone of 90 degrees (sine 1, cosine
// below 1e-16) and a bias that puts the horizon nadir angle within 0.005
// degrees of 90 (sine rounds to 1, squared cosine below half an ulp of 1).
// The limb's nadir angle of this line is 64.014 degrees (1.1172441 rad in
// the level-3 lines), so the bias is 90 - 64.014 degrees.
TEST_F(EarthNadir, ZeroWidthChordIsASolution) {
  std::ostringstream table;
  for (int r = 0; r < 541; ++r) {
    const int a = -270 + r;
    table << a << ' ' << a << ' ' << a << ' ' << a << ' ' << a << '\n';
  }
  write(table.str());
  ModelledLine m(c, kGeometries[1]);
  ASSERT_TRUE(m.ok);
  m.ctl.es_cone[0] = 90.0f;
  m.ctl.es_bias[0] = m.ctl.es_bias[2] = 25.985f;
  float alone[3], nad[3];
  int32_t flag = 9;
  earth(m.p, m.v, kFlagged, 1, m.wp2, 0, m.yaw, m.ctl, alone, flag, m.q, c, cal);
  ASSERT_EQ(flag, 0);
  m.ctl.prtlvl = 3;
  const float tangent[2] = {0.0f, m.wp1[1]};  // width 0
  MessageCapture cap;
  earth(m.p, m.v, tangent, 0, m.wp2, 0, m.yaw, m.ctl, nad, flag, m.q, c, cal);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(cap.text().find("no horizon solution"), std::string::npos) << cap.text();
  EXPECT_TRUE(nad[0] != alone[0] || nad[1] != alone[1] || nad[2] != alone[2]) << "scanner 1 not used";
}

TEST_F(EarthNadir, DebugLinesAboveLevelTwo) {
  use_default_table();
  const Geometry& g = kGeometries[0];
  ModelledLine m(c, g);
  ASSERT_TRUE(m.ok);
  float nad[3];
  int32_t flag = 9;
  {
    m.ctl.prtlvl = 2;
    MessageCapture cap;
    earth(m.p, m.v, m.wp1, 0, kFlagged, 1, m.yaw, m.ctl, nad, flag, m.q, c, cal);
    EXPECT_EQ(cap.text(), "");
  }
  m.ctl.prtlvl = 3;
  MessageCapture cap;
  earth(m.p, m.v, m.wp1, 0, kFlagged, 1, m.yaw, m.ctl, nad, flag, m.q, c, cal);
  const auto lines = lines_of(cap.text());
  ASSERT_EQ(lines.size(), 4u);
  // Crossing 1 lies at a negative raw angle: printed as angle + 360, in
  // radians. Its nadir angle is near the limb's from 800 km (about 62.7 deg).
  std::istringstream l1(lines[0]);
  double hv[3], rho, xang;
  l1 >> hv[0] >> hv[1] >> hv[2] >> rho >> xang;
  ASSERT_LT(m.first_crossing, 0.0);
  EXPECT_NEAR(xang, (m.first_crossing + 360.0) * kDegree, 1e-5);
  EXPECT_NEAR(rho / kDegree, std::asin(c.re / (c.re + g.alt)) / kDegree, 0.3);
  EXPECT_NEAR(hv[0] * hv[0] + hv[1] * hv[1] + hv[2] * hv[2], 1.0, 1e-5);
  // Scanner 2 is not usable: its crossings print zero vectors and angles.
  EXPECT_EQ(lines[2].substr(0, 9), " 0 0 0 0 ");
  EXPECT_EQ(lines[3].substr(0, 9), " 0 0 0 0 ");
}

// ---- Calibration table ------------------------------------------------------

// Table with raw angles 0, 0.75, ..., 405 (exact in binary) and calibrated
// angles that no cubic fits, different for each crossing, so that any other
// choice of the four interpolation points gives a different value.
float fixture_raw(int j) { return 0.75f * static_cast<float>(j - 1); }
float fixture_val(int j, int k) { return fixture_raw(j) + 0.01f * static_cast<float>((j * j + 3 * k) % 7) + k; }

std::string fixture_text() {
  std::string s;
  char line[160];
  for (int j = 1; j <= kCalPoints; ++j) {
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g\n", fixture_raw(j), fixture_val(j, 1),
                  fixture_val(j, 2), fixture_val(j, 3), fixture_val(j, 4));
    s += line;
  }
  return s;
}

// Neville's scheme through table points first..first+3, in double.
double neville(int first, int k, double v) {
  double x[4], p[4];
  for (int m = 0; m < 4; ++m) {
    x[m] = fixture_raw(first + m);
    p[m] = fixture_val(first + m, k);
  }
  for (int lvl = 1; lvl < 4; ++lvl)
    for (int m = 0; m + lvl < 4; ++m)
      p[m] = ((v - x[m + lvl]) * p[m] + (x[m] - v) * p[m + 1]) / (x[m] - x[m + lvl]);
  return p[0];
}

TEST_F(CalibrationDir, LookupUsesTheFourPointsAroundTheAngleAndExtrapolatesAtTheEnds) {
  write(fixture_text());
  struct Case {
    float raw;      // degrees, as given
    float looked;   // degrees, after the negative-angle rule
    int first;      // first of the four table points
    double tol;     // degrees: single-precision evaluation
  };
  // Far outside the table the Lagrange weights reach about 190, and the
  // single-precision sum of terms near 8e4 carries an error near 0.01
  // degree; any other choice of points would differ by degrees there.
  const Case cases[] = {
      {-10.0f, 350.0f, 466, 2e-4},   // 350 lies in (349.5, 350.25]: points 466..469
      {-0.3f, 359.7f, 479, 2e-4},    // (359.25, 360]: points 479..482
      {0.2f, 0.2f, 1, 2e-4},         // below calraw(2): extrapolated from 1..4
      {1.5f, 1.5f, 1, 2e-4},         // at calraw(3): still 1..4
      {1.6f, 1.6f, 2, 2e-4},         // just above calraw(3): 2..5
      {210.0f, 210.0f, 279, 2e-4},   // a table point itself, calraw(281) = 210: 279..282
      {404.9f, 404.9f, 538, 2e-4},   // inside the last interval: 538..541
      {410.0f, 410.0f, 538, 0.02},   // beyond calraw(541): extrapolated from 538..541
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.raw);
    float xang1[4] = {cs.raw, cs.raw, cs.raw, cs.raw};
    float xang[4];
    ASSERT_EQ(earcal(xang1, xang, cal), 0);
    for (int k = 1; k <= 4; ++k) {
      EXPECT_EQ(xang1[k - 1], cs.looked);
      EXPECT_NEAR(xang[k - 1], neville(cs.first, k, cs.looked), cs.tol) << "crossing " << k;
    }
  }
  // A table point is reproduced: calval(281, k).
  float at[4] = {210.0f, 210.0f, 210.0f, 210.0f}, out[4];
  earcal(at, out, cal);
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(out[k - 1], fixture_val(281, k), 1e-4);
}

TEST_F(CalibrationDir, DefaultTableIsTheIdentityOverTheCircle) {
  use_default_table();
  const float raw[] = {0.0f, 0.3f, 123.456f, 359.9f, 360.0f};
  for (float r : raw) {
    float xang1[4] = {r, -r, r, r}, xang[4];
    ASSERT_EQ(earcal(xang1, xang, cal), 0);
    EXPECT_NEAR(xang[0], r, 1e-4);
    EXPECT_NEAR(xang[1], r == 0.0f ? 0.0f : 360.0f - r, 1e-4);
  }
  EXPECT_EQ(cal.calraw(1), 0.0f);
  EXPECT_EQ(cal.calraw(kCalPoints), 360.0f);
  EXPECT_EQ(cal.calload, 0);
}

TEST_F(CalibrationDir, FreeFormatRecordsMaySpanLinesAndUseCommas) {
  std::string s = fixture_text();
  // Record 1 over three lines with commas and D exponents; record 2 with
  // two values too many; a line after the last record.
  const auto first_end = s.find('\n');
  const auto second_end = s.find('\n', first_end + 1);
  s.replace(0, second_end, "0.0, 1.0d0\n 1.01,\n2.01E0 3.01\n0.75 1.76 2.74 3.76 4.76 999 888");
  s += "not part of the table\n";
  write(s);
  float xang1[4] = {0, 0, 0, 0}, xang[4];
  ASSERT_EQ(earcal(xang1, xang, cal), 0);
  EXPECT_EQ(cal.calraw(1), 0.0f);
  EXPECT_EQ(cal.calval(1, 1), 1.0f);
  EXPECT_EQ(cal.calval(1, 2), 1.01f);
  EXPECT_EQ(cal.calval(1, 4), 3.01f);
  EXPECT_EQ(cal.calraw(2), 0.75f);
  EXPECT_EQ(cal.calval(2, 4), 4.76f);
  EXPECT_EQ(cal.calraw(3), 1.5f);  // the 999 888 left on record 2's line are ignored
}

// Every fault gives one message naming the file, then earcal reports the
// table unusable (angles passed through) and earth flags every line, with
// no further message and no new attempt to read the file.
TEST_F(CalibrationDir, FileFaultsGiveOneMessageAndNoEarthMeasurement) {
  const std::string good = fixture_text();
  std::string short_file = good.substr(0, good.rfind('\n', good.size() - 2) + 1);  // 540 records
  std::string garbage = good;
  garbage.replace(garbage.find("\n12.75 "), 6, "\n12.7x");
  std::string empty = good;
  empty.replace(empty.find("\n") + 1, 0, "0.75,,");
  std::string descending = good;
  descending.replace(descending.find("\n3 "), 3, "\n0 ");
  std::string infinite = good;
  infinite.replace(infinite.find("\n1.5 "), 5, "\ninf ");

  struct Case {
    const char* name;
    const std::string* text;  // nullptr: no file
    bool navctl_set;
    std::string message;      // after " EARCAL: calibration file "
  };
  const std::string f = file();
  const Case cases[] = {
      {"missing", nullptr, true, f + " cannot be opened"},
      {"NAVCTL not set", &good, false, "$NAVCTL/hs_cal.dat has no directory (NAVCTL)"},
      {"short", &short_file, true, f + " ends after 540 of 541 records"},
      {"garbage", &garbage, true, f + ": record 18, line 18: not a number \"12.7x\""},
      {"empty value", &empty, true, f + ": record 2, line 2: empty value"},
      {"not ascending", &descending, true, f + ": raw angles not ascending at record 5"},
      {"infinite", &infinite, true, f + ": record 3, line 3: not a number \"inf\""},
  };
  const navctl ctl = scanner_control();
  const float p[3] = {7178, 0, 0}, v[3] = {0, -1, 7.4f};
  const float wp[2] = {100, 0};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    std::filesystem::remove(dir_ / "hs_cal.dat");
    if (cs.text) write(*cs.text);
    dirs_.navctl = cs.navctl_set ? dir_.string() : "";
    cal = calcom_storage{};
    MessageCapture cap;
    float xang1[4] = {-10, 20, 30, 40}, xang[4];
    EXPECT_EQ(earcal(xang1, xang, cal), 1);
    EXPECT_EQ(xang[0], 350.0f);
    EXPECT_EQ(xang[3], 40.0f);
    const auto lines = lines_of(cap.text());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), " EARCAL: calibration file " + cs.message + "; earth sensors not used");
    const std::size_t printed = cap.text().size();

    write(good);  // mended now, but the table is not read again
    dirs_.navctl = dir_.string();
    expect_no_measurement(p, v, wp, 0, 0, ctl);
    EXPECT_EQ(cap.text().size(), printed);
  }
}

// The file's name must fit 256 characters: a directory of 245 characters
// and "/hs_cal.dat" make 256 and fit (the file then cannot be opened), one
// of 246 does not.
TEST_F(CalibrationDir, NameLongerThanItsBufferIsAFault) {
  for (const int length : {245, 246}) {
    SCOPED_TRACE(length);
    const std::string directory = "/" + std::string(static_cast<std::size_t>(length - 1), 'd');
    dirs_.navctl = directory;
    cal = calcom_storage{};
    MessageCapture cap;
    float xang1[4] = {10, 20, 30, 40}, xang[4];
    EXPECT_EQ(earcal(xang1, xang, cal), 1);
    const auto lines = lines_of(cap.text());
    ASSERT_FALSE(lines.empty());
    const std::string tail = length + 11 > 256 ? "$NAVCTL/hs_cal.dat has a name longer than 256 characters"
                                               : directory + "/hs_cal.dat cannot be opened";
    EXPECT_EQ(lines.back(), " EARCAL: calibration file " + tail + "; earth sensors not used");
  }
}

}  // namespace
}  // namespace scannav::test
