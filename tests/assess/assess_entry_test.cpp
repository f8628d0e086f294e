// The assessment entry scannav_assess_navigation on bad input: a missing
// database (named, or through SCANNAV_GSHHG), images of a wrong shape,
// all NaN or constant, missing arguments. No crash, no numbers that look
// valid: statuses, NaN and a message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "scannav/navigator.h"
#include "scannav/scannav.h"
#include "tests/support/geoloc_scene.h"

namespace {

namespace g = scannav::test::geoloc;

std::string database() {
  const char* e = std::getenv("SCANNAV_GSHHG");
  return e != nullptr && *e != '\0' ? e : SCANNAV_GSHHG_DEFAULT;
}

void expect_no_numbers(const scannav_assessment& r) {
  EXPECT_TRUE(std::isnan(r.correction.yaw_deg) && std::isnan(r.correction.roll_deg) &&
              std::isnan(r.correction.pitch_deg) && std::isnan(r.correction.time_offset_s));
  for (double s : r.sigma) EXPECT_TRUE(std::isnan(s));
  EXPECT_TRUE(std::isnan(r.residual_m));
  EXPECT_GT(std::string(r.message).size(), 0u);
}

struct Fixture {
  int nlines = 120, npix = 200;
  std::vector<navblk> blocks = g::scene(120);
  std::vector<double> scan = g::scan_angles(200);
  std::vector<float> image = std::vector<float>(120 * 200, 0.0f);
  int32_t run(const char* db, int32_t lines, int32_t pixels, scannav_assessment& r) {
    return scannav_assess_navigation(db, blocks.data(), nlines, scan.data(), nullptr, npix, image.data(), lines,
                                     pixels, &r, nullptr, 0, nullptr);
  }
};

TEST(AssessEntry, MissingDatabaseIsReportedAndSkipped) {
  Fixture f;
  scannav_assessment r{};
  EXPECT_EQ(f.run("/nonexistent/gshhg.nc", f.nlines, f.npix, r), SCANNAV_ASSESS_ERR_DATABASE);
  EXPECT_EQ(r.status, SCANNAV_ASSESS_ERR_DATABASE);
  EXPECT_NE(std::string(r.message).find("/nonexistent/gshhg.nc"), std::string::npos) << r.message;
  expect_no_numbers(r);
  // The same through the environment, when the host names no database.
  const char* old = std::getenv("SCANNAV_GSHHG");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("SCANNAV_GSHHG", "/nonexistent/from-env.nc", 1);
  scannav_assessment e{};
  EXPECT_EQ(f.run(nullptr, f.nlines, f.npix, e), SCANNAV_ASSESS_ERR_DATABASE);
  EXPECT_NE(std::string(e.message).find("/nonexistent/from-env.nc"), std::string::npos) << e.message;
  if (old != nullptr)
    ::setenv("SCANNAV_GSHHG", saved.c_str(), 1);
  else
    ::unsetenv("SCANNAV_GSHHG");
}

TEST(AssessEntry, BadImages) {
  if (!std::filesystem::exists(database())) GTEST_SKIP() << "shoreline database " << database() << " not installed";
  Fixture f;
  scannav_assessment r{};
  // Wrong shape: a line short, a pixel short.
  EXPECT_EQ(f.run(database().c_str(), f.nlines - 1, f.npix, r), SCANNAV_ASSESS_ERR_IMAGE);
  expect_no_numbers(r);
  EXPECT_EQ(f.run(database().c_str(), f.nlines, f.npix + 1, r), SCANNAV_ASSESS_ERR_IMAGE);
  // All NaN and constant: no chip can be matched, no corrections.
  for (float v : {std::numeric_limits<float>::quiet_NaN(), 290.0f}) {
    std::fill(f.image.begin(), f.image.end(), v);
    EXPECT_EQ(f.run(database().c_str(), f.nlines, f.npix, r), SCANNAV_ASSESS_TOO_FEW_CHIPS) << v;
    expect_no_numbers(r);
    EXPECT_EQ(r.chips_used, 0);
  }
  // Missing arguments.
  EXPECT_EQ(scannav_assess_navigation(nullptr, f.blocks.data(), f.nlines, f.scan.data(), nullptr, f.npix, nullptr,
                                      f.nlines, f.npix, &r, nullptr, 0, nullptr),
            SCANNAV_ASSESS_ERR_NULL);
  EXPECT_EQ(scannav_assess_navigation(nullptr, f.blocks.data(), f.nlines, f.scan.data(), nullptr, f.npix,
                                      f.image.data(), f.nlines, f.npix, nullptr, nullptr, 0, nullptr),
            SCANNAV_ASSESS_ERR_NULL);
  // A scan angle that is not finite: the geolocation's own check.
  f.scan[3] = NAN;
  EXPECT_EQ(f.run(database().c_str(), f.nlines, f.npix, r), SCANNAV_ASSESS_ERR_SCAN);
}

}  // namespace

namespace {

// The C++ class keeps its database open: a second scene gives what the C
// entry gives for it, and a missing database is reported as by the entry.
TEST(CoastlineAssessment, SameAsTheEntryAndMissingDatabase) {
  Fixture f;
  scannav::CoastlineAssessment missing("/nonexistent/gshhg.nc");
  scannav_assessment r{};
  EXPECT_EQ(missing.assess(f.blocks.data(), f.nlines, f.scan.data(), nullptr, f.npix, f.image.data(), f.nlines, f.npix,
                           r),
            SCANNAV_ASSESS_ERR_DATABASE);
  EXPECT_NE(std::string(r.message).find("/nonexistent/gshhg.nc"), std::string::npos);
  if (!std::filesystem::exists(database())) GTEST_SKIP() << "shoreline database " << database() << " not installed";
  scannav::CoastlineAssessment a(database());
  for (int scene = 0; scene < 2; ++scene) {
    for (size_t i = 0; i < f.image.size(); ++i) f.image[i] = (i % 200 < 100) == (scene == 0) ? 300.0f : 290.0f;
    scannav_assessment c{}, e{};
    const int32_t sc = a.assess(f.blocks.data(), f.nlines, f.scan.data(), nullptr, f.npix, f.image.data(), f.nlines,
                                f.npix, c);
    EXPECT_EQ(sc, f.run(database().c_str(), f.nlines, f.npix, e));
    EXPECT_EQ(c.chips_found, e.chips_found);
    EXPECT_EQ(c.chips_used, e.chips_used);
  }
}

}  // namespace
