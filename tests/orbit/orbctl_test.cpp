// The control group &orbctl: its syntax, persistence of every variable, the
// echo (read back to the same values) and the refusals of bad files.
#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/message.h"
#include "src/orbit/orbit_determination.h"

namespace scannav::test {
namespace {

// The two arrays are compared byte by byte and the scalars with ==, so a value that lost its last
// digit counts as different. A field added to orbctl_values has to be added here too, or these
// tests will not notice it changing.
bool same(const orbctl_values& a, const orbctl_values& b) {
  return std::memcmp(a.updtol, b.updtol, sizeof a.updtol) == 0 && std::memcmp(a.s0, b.s0, sizeof a.s0) == 0 &&
         a.gps_scal_p == b.gps_scal_p && a.fit == b.fit && a.nmin == b.nmin && a.iplt == b.iplt &&
         a.pmaglm[0] == b.pmaglm[0] && a.pmaglm[1] == b.pmaglm[1] && a.li == b.li && a.mi == b.mi &&
         a.ndmax == b.ndmax;
}

// Each test has its own directory and its own ctl. Since ctl lives through the whole test,
// successive calls of read() act on the values the earlier ones left, which is how persistence is
// tested.
class Orbctl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time from overwriting each
    // other's control file.
    dir_ = std::filesystem::temp_directory_path() /
           ("scannav_orbctl_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "orbctl.nml").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes text as the control file and reads it into ctl.
  int read(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // read_orbctl opens the file.
    std::ofstream(path_, std::ios::binary) << text;
    MessageCapture capture;
    const int status = read_orbctl(path_.c_str(), ctl);
    out = capture.text();
    return status;
  }

  std::filesystem::path dir_;
  std::string path_;
  // Holds the built-in values until a test or a read changes them.
  orbctl_values ctl;
  std::string out;
};

// The shipped file: the built-in values, except the fit asked for and the
// field of degree and order 30.
TEST_F(Orbctl, DefaultFileHoldsTheBuiltInValuesAndAsksForTheFit) {
  const char* src = std::getenv("SCANNAV_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  std::ifstream in(std::filesystem::path(src) / "data" / "orbctl.nml");
  ASSERT_TRUE(in);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 99 differs from the built-in 3, so the comparison below holds only if the file itself sets
  // nmin.
  ctl.nmin = 99;
  ASSERT_EQ(read(text), 0) << out;
  orbctl_values want;
  // The flag works in reverse: F asks for the fit, and the built-in T leaves it to other
  // conditions.
  want.fit = false;
  want.li = want.mi = 30;
  EXPECT_TRUE(same(ctl, want));
  EXPECT_EQ(out, "");
}

TEST_F(Orbctl, Syntax) {
  ASSERT_EQ(read("Text before the group is skipped.\n"
                 "&ORBCTL   ! the group name in any case\n"
                 "  UpdTol = 6*0.01,       ! a repeat count\n"
                 "  updtol(3) = 0.5 0.25   ! a subscript, blank-separated values\n"
                 "  s0 = , , 5.0d2,        ! empty places keep their elements\n"
                 "       2*, 7\n"
                 "  gps_scal_p = +1e-3 fit = .false.\n"
                 "  pmaglm = 7000,\n"
                 "  nmin = -2, iplt=1,li = 8,\n"
                 "  mi =\n"
                 "    4\n"
                 "  ndmax = 9/ text after the group is ignored, even = nonsense\n"),
            0)
      << out;
  // 6*0.01 fills the array first. Subscripts count from 1 and the values run on from there, so
  // updtol(3) = 0.5 0.25 replaces elements 3 and 4.
  const double updtol[6] = {0.01, 0.01, 0.5, 0.25, 0.01, 0.01};
  // Two empty places keep elements 1 and 2, 5.0d2 gives 500, 2* without a value keeps elements 4
  // and 5, and 7 lands on element 6. The line end after the comma adds no empty place.
  const double s0[6] = {1.0e4, 4.0e6, 500.0, 4.0e5, 4.0e5, 7.0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(ctl.updtol[k], updtol[k]) << k + 1;
    EXPECT_EQ(ctl.s0[k], s0[k]) << k + 1;
  }
  EXPECT_EQ(ctl.gps_scal_p, 1e-3);
  EXPECT_FALSE(ctl.fit);
  EXPECT_EQ(ctl.pmaglm[0], 7000.0);
  EXPECT_EQ(ctl.pmaglm[1], 7110.0);  // not reached: kept
  EXPECT_EQ(ctl.nmin, -2);
  EXPECT_EQ(ctl.iplt, 1);
  EXPECT_EQ(ctl.li, 8);
  EXPECT_EQ(ctl.mi, 4);
  EXPECT_EQ(ctl.ndmax, 9);

  for (const char* t : {"T", "t", ".T.", ".true.", "TRUE"}) {
    // Starting from the opposite value shows that the read set the flag and did not just leave it
    // alone.
    ctl.fit = false;
    ASSERT_EQ(read(std::string("&orbctl fit = ") + t + " /"), 0) << t;
    EXPECT_TRUE(ctl.fit) << t;
  }
  for (const char* f : {"F", ".f.", ".FALSE.", "false"}) {
    ctl.fit = true;
    ASSERT_EQ(read(std::string("&orbctl fit = ") + f + " /"), 0) << f;
    EXPECT_FALSE(ctl.fit) << f;
  }
}

TEST_F(Orbctl, DegreeAndOrderAboveTheGravityModelAreCapped) {
  // The model holds degree and order 90: larger values are capped there with
  // one message naming what was read; 90 itself and below are taken as they
  // are, silently.
  ASSERT_EQ(read("&orbctl li = 120, mi = 95 /"), 0);
  EXPECT_EQ(ctl.li, 90);
  EXPECT_EQ(ctl.mi, 90);
  const std::string text = out;
  EXPECT_NE(text.find("capped"), std::string::npos) << text;
  EXPECT_NE(text.find("120"), std::string::npos) << text;
  // Both li and mi are over the limit, yet the single line end shows that one message covers the
  // two.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  ASSERT_EQ(read("&orbctl li = 90, mi = 40 /"), 0);
  EXPECT_EQ(ctl.li, 90);
  EXPECT_EQ(ctl.mi, 40);
  EXPECT_EQ(out, "");
}

TEST_F(Orbctl, VariablesNotNamedKeepTheirValues) {
  ASSERT_EQ(read("&orbctl nmin = 5, s0 = 1, 2, 3, 4, 5, 6 /"), 0);
  ctl.s0[0] /= 4.0;  // a value changed between calls (the aged weights) stays
  ASSERT_EQ(read("&orbctl li = 10 /"), 0);
  EXPECT_EQ(ctl.nmin, 5);
  EXPECT_EQ(ctl.li, 10);
  // 1 / 4 is exact in binary, so equality is a fair test; a read that restored the defaults would
  // give 1.0e4 here.
  EXPECT_EQ(ctl.s0[0], 0.25);
  EXPECT_EQ(ctl.s0[5], 6.0);
  ASSERT_EQ(read("&orbctl /"), 0);  // an empty group changes nothing
  EXPECT_EQ(ctl.nmin, 5);
}

TEST_F(Orbctl, EchoReadsBackToTheSameValues) {
  // One third has no finite decimal form, so only an echo with enough digits reads back to the
  // same bytes.
  ctl.updtol[1] = 1.0 / 3.0;
  ctl.s0[4] = 4.0e5 / 49.0;  // not a short decimal: the echo must keep every digit
  ctl.gps_scal_p = 0.001;
  ctl.fit = false;
  ctl.nmin = 12;
  ctl.pmaglm[1] = 7123.25;
  ctl.ndmax = 30;
  const orbctl_values written = ctl;
  std::string echo;
  {
    // The block ends this capture before read() starts its own.
    MessageCapture capture;
    echo_orbctl(written);
    echo = capture.text();
  }
  // Back to the built-in values, so that the changed ones can only come from the echo. iplt, li
  // and mi were never changed and would match even if the echo left them out; the literal text
  // below covers them.
  ctl = orbctl_values{};
  ASSERT_EQ(read(echo), 0) << echo << out;
  EXPECT_TRUE(same(ctl, written)) << echo;

  MessageCapture capture;
  echo_orbctl(orbctl_values{});
  // Short decimals stay short: a fixed 17-digit format would pass the round trip above but fail
  // here.
  EXPECT_EQ(capture.text(),
            " &orbctl\n"
            " updtol = 0.002, 1e-05, 0.001, 0.001, 0.1, 0.001\n"
            " s0 = 10000, 4e+06, 4e+06, 4e+05, 4e+05, 4e+05\n"
            " gps_scal_p = 1\n"
            " fit = T\n"
            " nmin = 3\n"
            " iplt = 0\n"
            " pmaglm = 7070, 7110\n"
            " li = 21\n"
            " mi = 21\n"
            " ndmax = 7\n"
            " /\n");
}

TEST_F(Orbctl, BadFilesAreRefusedAndChangeNothing) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"nmin = 4 /", " ORBCOMP: orbctl.nml has no group &orbctl (line 1)"},
      {"&orbctlx nmin = 4 /", " ORBCOMP: orbctl.nml has no group &orbctl (line 1)"},
      {"&orbctl\n nmin = 4,\n foo = 1 /", " ORBCOMP: orbctl.nml unknown name 'foo' (line 3)"},
      {"&orbctl nmin = 4", " ORBCOMP: orbctl.nml group &orbctl is not closed by '/' (line 1)"},
      {"&orbctl nmin = 3.5 /", " ORBCOMP: orbctl.nml bad value '3.5' for nmin (line 1)"},
      {"&orbctl fit = yes /", " ORBCOMP: orbctl.nml bad value 'yes' for fit (line 1)"},
      {"&orbctl\n\n gps_scal_p = nan /", " ORBCOMP: orbctl.nml bad value 'nan' for gps_scal_p (line 3)"},
      {"&orbctl gps_scal_p = 1e999 /", " ORBCOMP: orbctl.nml bad value '1e999' for gps_scal_p (line 1)"},
      // Regression: two signs were read as one minus, "+-1.0" as -1.
      {"&orbctl gps_scal_p = +-1.0 /", " ORBCOMP: orbctl.nml bad value '+-1.0' for gps_scal_p (line 1)"},
      {"&orbctl gps_scal_p = ++1.0 /", " ORBCOMP: orbctl.nml bad value '++1.0' for gps_scal_p (line 1)"},
      {"&orbctl pmaglm = 1, 2, 3 /", " ORBCOMP: orbctl.nml too many values for 'pmaglm' (line 1)"},
      {"&orbctl updtol = 7*0.1 /", " ORBCOMP: orbctl.nml too many values for 'updtol' (line 1)"},
      {"&orbctl pmaglm = 1, 2,, /", " ORBCOMP: orbctl.nml too many values for 'pmaglm' (line 1)"},
      {"&orbctl s0(7) = 1 /", " ORBCOMP: orbctl.nml subscript out of range for 's0' (line 1)"},
      {"&orbctl s0(x) = 1 /", " ORBCOMP: orbctl.nml bad subscript of 's0' (line 1)"},
      {"&orbctl nmin 3 /", " ORBCOMP: orbctl.nml expected '=' after 'nmin' (line 1)"},
      {"&orbctl = 3 /", " ORBCOMP: orbctl.nml expected a variable name at '=' (line 1)"},
      {"&orbctl nmin = 0*3 /", " ORBCOMP: orbctl.nml bad repeat count in '0*3' (line 1)"},
  };
  for (const Case& c : cases) {
    // Without this reset, a case that wrongly changed ctl would make the later cases fail as well.
    ctl = orbctl_values{};
    EXPECT_EQ(read(c.text), -1) << c.text;
    EXPECT_EQ(out, std::string(c.message) + "\n") << c.text;
    EXPECT_TRUE(same(ctl, orbctl_values{})) << c.text;  // nmin = 4 before the fault not applied
  }

  // The last case left its file behind; with it gone, the open itself fails. The message gives the
  // bare file name, not the path.
  std::filesystem::remove(path_);
  MessageCapture capture;
  EXPECT_EQ(read_orbctl(path_.c_str(), ctl), -1);
  EXPECT_EQ(capture.text(), " ORBCOMP: unable to open the file orbctl.nml\n");
}

TEST_F(Orbctl, FileLongerThanTheBufferIsRefused) {
  // The group is complete and valid within these 19 bytes, so only the total of 19 + 32768 = 32787
  // bytes can cause the refusal. nmin staying at 3 shows that the readable beginning is not
  // applied.
  std::string text = "&orbctl nmin = 4 /\n";
  text += std::string(32768, '!');
  EXPECT_EQ(read(text), -1);
  EXPECT_EQ(out, " ORBCOMP: orbctl.nml is longer than 32768 bytes\n");
  EXPECT_EQ(ctl.nmin, 3);
}

}  // namespace
}  // namespace scannav::test
