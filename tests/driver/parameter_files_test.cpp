// navctl.dat and navqc.dat: fixed 12-column fields with 4 implied decimals,
// comment lines, blank lines as 0, and the readers' messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "src/driver/driver.h"
#include "base/message.h"
#include "base/paths.h"

namespace scannav::test {
namespace {

// A line of a parameter file as inline_ returns it: blank padded to 80.
struct Field {
  char c[kParameterLineLength];
  explicit Field(const std::string& text) {
    std::memset(c, ' ', sizeof c);
    std::memcpy(c, text.data(), std::min(text.size(), sizeof c));
  }
};

TEST(ParameterFields, Reals) {
  struct Case { const char* text; float want; } cases[] = {
      {"     45.0000 yaw limit, degrees", 45.0f},   // right-aligned with trailing text
      {"15", 0.0015f},                             // 4 implied decimals
      {"15.", 15.0f},
      {"          15", 0.0015f},
      {"-.5", -0.5f},
      {"1.5E3", 1500.0f},
      {"1.5d-2", 0.015f},
      {"2.5+2", 250.0f},                           // signed exponent without a letter
      {"15E2", 0.15f},                             // implied decimals, then the exponent
      {"1 2 . 5", 12.5f},                          // blanks inside the field are ignored
      {"", 0.0f},                                  // blank field reads 0
      {"0.1", 0.1f},                               // rounded once, to the nearest float
      {"123456789012345", 12345678.9012f},          // only columns 1-12 are read
  };
  for (const auto& c : cases) {
    float v = -99.0f;
    EXPECT_TRUE(read_real_field(Field(c.text).c, v)) << c.text;
    EXPECT_EQ(v, c.want) << c.text;
  }
}

TEST(ParameterFields, UnreadableReals) {
  for (const char* text : {" ! comment", "abc", ".", "+", "1.2.3", "1.5E", "1e99", "nan", "inf", "1,5"}) {
    float v = -99.0f;
    EXPECT_FALSE(read_real_field(Field(text).c, v)) << text;
    EXPECT_EQ(v, -99.0f) << text;
  }
}

TEST(ParameterFields, Integers) {
  struct Case { const char* text; bool ok; int32_t want; } cases[] = {
      {"           1", true, 1}, {"         -17 nyawmax", true, -17}, {"+5", true, 5}, {"", true, 0},
      {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"1.", false, 0},
      {"1e3", false, 0}, {"-", false, 0}, {" !", false, 0}};
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(read_integer_field(Field(c.text).c, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.want) << c.text;
    }
  }
}

// A scratch directory holding a parameter file, the NAVCTL and NAVQC
// directory of the calls for the test's lifetime.
class ParameterDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("scannav_param_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    dirs_.navctl = dirs_.navqc = dir_.string();
    scope_.emplace(dirs_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    scope_.reset();
  }
  void write(const char* name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::filesystem::path dir_;
  Directories dirs_;
  std::optional<ScopedDirectories> scope_;
};

// navctl.dat text of n value lines: word w holds w (integers) or w + 0.5.
std::string navctl_text(int n) {
  std::string s = "! control parameters\n";
  for (int w = 1; w <= n; ++w) {
    const bool integer = w <= 2 || (w >= 4 && w <= 7) || w == 88;
    char line[64];
    if (integer) std::snprintf(line, sizeof line, "%12d word %d\n", w, w);
    else std::snprintf(line, sizeof line, "%12.4f word %d\n", w + 0.5, w);
    s += line;
    if (w == 40) s += "! a comment between values\n";
  }
  return s;
}

TEST_F(ParameterDir, ReadctlReadsAllWordsInOrder) {
  write("navctl.dat", navctl_text(88) + "trailing lines are ignored\n");
  navctl ctl;
  std::memset(&ctl, 0, sizeof ctl);
  int status = 1;
  MessageCapture out;
  readctl(ctl, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(ctl.attsrc, 1);
  EXPECT_EQ(ctl.nyawmax, 2);
  EXPECT_EQ(ctl.yawtol, 3.5f);
  EXPECT_EQ(ctl.ss_nskip, 7);
  EXPECT_EQ(ctl.sen_align[0], 8.5f);    // element (1,1)
  EXPECT_EQ(ctl.sen_align[1], 9.5f);    // element (2,1): column by column
  EXPECT_EQ(ctl.tilt_ang2, 24.5f);
  EXPECT_EQ(ctl.ss_mat[26], 51.5f);
  EXPECT_EQ(ctl.es_bias[3], 87.5f);
  EXPECT_EQ(ctl.prtlvl, 88);
}

TEST_F(ParameterDir, ReadctlWith87LinesKeepsWord88) {
  write("navctl.dat", navctl_text(87));
  navctl ctl;
  std::memset(&ctl, 0, sizeof ctl);
  ctl.prtlvl = -3;
  int status = 0;
  MessageCapture out;
  readctl(ctl, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(out.text(), " READCTL: not all nav parameters provided.\n");
  EXPECT_EQ(ctl.es_bias[3], 87.5f);
  EXPECT_EQ(ctl.prtlvl, -3);
}

TEST_F(ParameterDir, BlankLineIsZeroAndBlankBangIsUnreadable) {
  // navqc: 12 reals, 2 integers, 11 reals.
  std::string text;
  for (int w = 1; w <= 25; ++w) text += (w == 3) ? "\n" : (w == 13 || w == 14) ? "1997\n" : "1.\n";
  write("navqc.dat", text);
  navqc qc;
  std::memset(&qc, 0xFF, sizeof qc);
  int status = 1;
  {
    MessageCapture out;
    readqc(qc, status);
    EXPECT_EQ(out.text(), "");
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(qc.ss_lim[2], 0.0f);
  EXPECT_EQ(qc.yr_min, 1997);
  EXPECT_EQ(qc.att_rate[2], 1.0f);

  text.replace(text.find("\n1997"), 1, "\n ! not a comment\n");
  write("navqc.dat", text);
  std::memset(&qc, 0, sizeof qc);
  MessageCapture out;
  readqc(qc, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(out.text(), " READQC: not all nav parameters provided in the QC file\n");
  EXPECT_EQ(qc.es_rate[1], 1.0f);  // word 12, read before the failure
  EXPECT_EQ(qc.yr_min, 0);
}

TEST_F(ParameterDir, MissingUnreadableAndUnsetDirectory) {
  navctl ctl{};
  navqc qc{};
  int status = 0;
  {
    MessageCapture out;
    readctl(ctl, status);  // no file in the directory
    EXPECT_EQ(status, -1);
    EXPECT_EQ(out.text(), " READCTL: unable to open the file navctl.dat\n");
  }
  {
    std::filesystem::create_directory(dir_ / "navqc.dat");  // a directory cannot be read as a file
    MessageCapture out;
    readqc(qc, status);
    EXPECT_EQ(status, -1);
    EXPECT_NE(out.text().find(" READQC:"), std::string::npos);
  }
  {
    dirs_.navctl.clear();
    MessageCapture out;
    readctl(ctl, status);
    EXPECT_EQ(status, -1);
    EXPECT_NE(out.text().find("NAVCTL"), std::string::npos);  // the variable is named
    EXPECT_NE(out.text().find(" READCTL: unable to open the file navctl.dat\n"), std::string::npos);
  }
}

TEST_F(ParameterDir, InlineCutsLongLinesAndSkipsComments) {
  write("lines.txt", "!c1\n!c2\n" + std::string(100, '7') + "\nshort\r\n!last\n");
  std::FILE* f = std::fopen((dir_ / "lines.txt").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[kParameterLineLength];
  int status = 1;
  inline_(f, '!', line, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(line, sizeof line), std::string(80, '7'));
  inline_(f, '!', line, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(line, sizeof line), "short" + std::string(75, ' '));
  inline_(f, '!', line, status);
  EXPECT_EQ(status, -1);
  std::fclose(f);
}

}  // namespace
}  // namespace scannav::test
