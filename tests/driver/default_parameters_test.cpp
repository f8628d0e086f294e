// The default parameter files data/navctl.dat and data/navqc.dat: complete,
// every value described, mounting matrices that are rotations, limits in
// order, and values that let a realistic scene through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "src/driver/driver.h"
#include "tests/support/scene_builder.h"
#include "base/message.h"
#include "base/paths.h"
#include "scannav/navigator.h"

namespace scannav::test {
namespace {

// Loads the two parameter files from the source tree and checks them as text, as values and in
// use. The fixture takes the data directory from the environment and keeps it in force through
// scope_ until TearDown. One test opens the files itself and looks at their lines; the others go
// through read(), which uses the library's own readers. A fatal failure in SetUp keeps the test
// body from running.
class DefaultParameters : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* src = std::getenv("SCANNAV_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "SCANNAV_SOURCE_DIR names the source tree";
    data_ = std::string(src) + "/data";
    dirs_.navctl = dirs_.navqc = data_;
    // dirs_ must be filled before this, since the scope is built from it; being declared ahead of
    // scope_, it is also destroyed after it.
    scope_.emplace(dirs_);
  }
  void TearDown() override { scope_.reset(); }
  Directories dirs_;  // the directories of the calls
  std::optional<ScopedDirectories> scope_;
  void read(navctl& ctl, navqc& qc) {
    MessageCapture out;
    // Starts nonzero, so readctl has to set 0 itself to pass.
    int status = 1;
    readctl(ctl, status);
    EXPECT_EQ(status, 0);
    readqc(qc, status);
    EXPECT_EQ(status, 0);
    // A message from either reader fails the test, even when the status is 0.
    EXPECT_EQ(out.text(), "");
  }
  std::string data_;
};

// Column-major 3 x 3 matrix m: orthonormal with determinant +1.
void expect_rotation(const float* m, const std::string& what) {
  const Vec c1 = {m[0], m[1], m[2]}, c2 = {m[3], m[4], m[5]}, c3 = {m[6], m[7], m[8]};
  const Vec cols[3] = {c1, c2, c3};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(dot(cols[i], cols[j]), i == j ? 1.0 : 0.0, 1e-6) << what;
  // Orthonormal columns may still form a mirror image: columns x, y, -z pass the loop above but
  // give -1 here.
  EXPECT_NEAR(dot(cross(c1, c2), c3), 1.0, 1e-6) << what;
}

TEST_F(DefaultParameters, EveryValueLineFollowsItsDescription) {
  for (const char* name : {"navctl.dat", "navqc.dat"}) {
    std::ifstream in(data_ + "/" + name);
    ASSERT_TRUE(in) << name;
    int values = 0;
    bool described = false;
    for (std::string line; std::getline(in, line);) {
      EXPECT_LE(line.size(), 80u) << name << ": " << line;
      if (!line.empty() && line[0] == '!') {
        described = true;
        continue;
      }
      EXPECT_TRUE(described) << name << ": value line without a comment before it: " << line;
      // Cleared after each value, so one description cannot serve two value lines, while several
      // comment lines may precede one value. An empty line counts as a value line too.
      described = false;
      ++values;
    }
    EXPECT_EQ(values, std::string(name) == "navctl.dat" ? 88 : 25) << name;
  }
}

TEST_F(DefaultParameters, MountingAndLimitsAreConsistent) {
  navctl ctl{};
  navqc qc{};
  read(ctl, qc);
  expect_rotation(ctl.sen_align, "sen_align");
  // The matrices lie one after another, nine floats each, so k = 2 starts at element 18.
  for (int k = 0; k < 3; ++k) expect_rotation(ctl.ss_mat + 9 * k, "ss_mat " + std::to_string(k + 1));
  for (int k = 0; k < 2; ++k) expect_rotation(ctl.es_mat + 9 * k, "es_mat " + std::to_string(k + 1));
  EXPECT_NEAR(norm(Vec{ctl.tilt_axis[0], ctl.tilt_axis[1], ctl.tilt_axis[2]}), 1.0, 1e-6);
  // Running-fit windows of at least 4 frames, steps of at least one.
  EXPECT_GE(ctl.es_nfpts, 4);
  EXPECT_GE(ctl.ss_nfpts, 4);
  EXPECT_GE(ctl.es_nskip, 1);
  EXPECT_GE(ctl.ss_nskip, 1);
  // A step longer than the window would leave frames between two windows that no fit covers.
  EXPECT_LE(ctl.es_nskip, ctl.es_nfpts);
  EXPECT_LE(ctl.ss_nskip, ctl.ss_nfpts);
  // Tilt states within the +-20 degree limit of the tilt determination.
  EXPECT_LE(std::fabs(ctl.tilt_ang1), 20.0f);
  EXPECT_LE(std::fabs(ctl.tilt_ang2), 20.0f);
  for (float cone : ctl.es_cone) EXPECT_TRUE(cone > 0.0f && cone < 90.0f);
  EXPECT_EQ(ctl.prtlvl, 0);
  for (int p = 0; p < 2; ++p) {
    // Limits are stored as low, high pairs: p = 1 compares elements 2 and 3.
    EXPECT_LT(qc.ss_lim[2 * p], qc.ss_lim[2 * p + 1]);
    EXPECT_LT(qc.es_lim[2 * p], qc.es_lim[2 * p + 1]);
    EXPECT_GT(qc.ss_rate[p], 0.0f);
    EXPECT_GT(qc.es_rate[p], 0.0f);
  }
  for (int c = 0; c < 3; ++c) {
    EXPECT_LT(qc.att_lim[2 * c], qc.att_lim[2 * c + 1]);
    EXPECT_GT(qc.att_rate[c], 0.0f);
  }
  EXPECT_LT(qc.yr_min, qc.yr_max);
}

TEST_F(DefaultParameters, NavigateAQuietSceneOnTheSpacecraftAttitude) {
  navctl ctl{};
  navqc qc{};
  read(ctl, qc);
  ctl.attsrc = 0;
  SceneBuilder s;
  s.gac = true;
  s.nframes = 60;
  const auto table = make_table(TruthOrbit{}, 42900.0, 43800.0);
  HostOutputs out;
  Navigator nav;
  MessageCapture quiet;
  nav.zelnav(qc, ctl, s.frames().data(), s.nframes, *table, out.nlines, out.blk.get(), *out.tb, out.xlon_node,
             out.tnode_ms);
  // 60 GAC frames of five lines each; fatal, because the loop below indexes lines by this count.
  ASSERT_EQ(out.nlines, 300);
  for (int l = 1; l <= out.nlines; ++l) {
    ASSERT_EQ(out.line(l).flag_nav, 0) << l;
    ASSERT_EQ(out.line(l).flag_att, 0) << l;
  }
}

}  // namespace
}  // namespace scannav::test
