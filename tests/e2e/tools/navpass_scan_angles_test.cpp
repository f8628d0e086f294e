// navpass: the scan angles of --pixels N and of --scan-angles FILE.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/navpass/navpass.h"

namespace navpass {
namespace {

TEST(NavpassScanAngles, EvenlyOverTheDefaultRange) {
  std::vector<double> a;
  std::string why;
  ASSERT_TRUE(pixel_scan_angles(5, "", a, why));
  // Five angles span 110.8 degrees in four equal steps of 27.7, both ends included.
  const std::vector<double> want{-55.4, -27.7, 0.0, 27.7, 55.4};
  ASSERT_EQ(a.size(), want.size());
  for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], want[k], 1e-12) << k;
  // One angle has no span to divide and falls at the centre. The vector still holds the five
  // angles from before, so equality also requires the call to replace them.
  ASSERT_TRUE(pixel_scan_angles(1, "", a, why));
  EXPECT_EQ(a, std::vector<double>{0.0});
}

TEST(NavpassScanAngles, FromAFile) {
  const std::string name =
      (std::filesystem::temp_directory_path() / ("navpass-scan-" + std::to_string(::getpid()))).string();
  struct Case {
    const char* text;
    bool ok;
    std::vector<double> want;
  };
  // Comment lines, blank lines and surrounding spaces are skipped; a trailing character, a NaN or
  // a file without angles refuses the whole file.
  const Case cases[] = {
      {"# pixels\n-10\n\n  0.5 \n12.25\n", true, {-10.0, 0.5, 12.25}},
      {"1\n2x\n", false, {}},
      {"1\nnan\n", false, {}},
      {"# nothing\n", false, {}},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on file before it
    // is read.
    std::ofstream(name) << c.text;
    std::vector<double> a;
    std::string why;
    EXPECT_EQ(pixel_scan_angles(0, name, a, why), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(a, c.want) << c.text;
    } else {
      EXPECT_FALSE(why.empty()) << c.text;
    }
  }
  std::remove(name.c_str());
  std::vector<double> a;
  std::string why;
  EXPECT_FALSE(pixel_scan_angles(0, name, a, why));  // no file
}

}  // namespace
}  // namespace navpass
