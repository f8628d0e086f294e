// Environment expansion of blank-padded file names, and the trimmed length
// of fixed-width texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "companion/companion.h"
#include "base/message.h"

namespace scannav::test {
namespace {

// A file-name buffer of width len inside a larger block whose bytes past
// len hold a guard, so that a write past the width shows.
class PathBuffer {
 public:
  static constexpr int kBlock = 64;
  static constexpr char kGuard = '#';
  PathBuffer(std::string_view text, int len) : len_(len) {
    std::memset(block_, kGuard, sizeof block_);
    std::memset(block_, ' ', static_cast<std::size_t>(len));
    std::memcpy(block_, text.data(), std::min(text.size(), static_cast<std::size_t>(len)));
  }
  char* data() { return block_; }
  int len() const { return len_; }
  std::string text() const { return std::string(block_, static_cast<std::size_t>(len_)); }
  bool guard_intact() const {
    for (int i = len_; i < kBlock; ++i)
      if (block_[i] != kGuard) return false;
    return true;
  }

 private:
  char block_[kBlock];
  int len_;
};

std::string padded(std::string_view s, int len) {
  std::string out(s);
  out.resize(static_cast<std::size_t>(len), ' ');
  return out;
}

// Variables of the tests: a value shorter than "$NAME" (the text after the
// name moves left), a longer one (it moves right), an empty and an unset one.
class ExpandEnvPath : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SCANNAV_TEST_DIR", "/data/nav", 1);
    setenv("SCANNAV_TEST_D", "/a/much/longer/directory", 1);
    setenv("SCANNAV_TEST_EMPTY", "", 1);
    unsetenv("SCANNAV_TEST_UNSET");
  }
  void TearDown() override {
    unsetenv("SCANNAV_TEST_DIR");
    unsetenv("SCANNAV_TEST_D");
    unsetenv("SCANNAV_TEST_EMPTY");
  }
};

TEST_F(ExpandEnvPath, ReplacesTheLeadingVariableAndPadsWithBlanks) {
  const struct {
    const char* in;
    int len;
    const char* want;
  } cases[] = {
      {"$SCANNAV_TEST_DIR/navctl.dat", 40, "/data/nav/navctl.dat"},
      {"$SCANNAV_TEST_DIR/", 40, "/data/nav/"},                    // directory only
      {"$SCANNAV_TEST_DIR", 20, "/data/nav"},                      // name runs to the blanks
      {"$SCANNAV_TEST_DIR sub", 24, "/data/nav sub"},              // a blank ends the name too
      {"$SCANNAV_TEST_D/file.dat", 40, "/a/much/longer/directory/file.dat"},
      {"$SCANNAV_TEST_D/file.dat", 33, "/a/much/longer/directory/file.dat"},  // fills the width
      {"/abs/navctl.dat", 20, "/abs/navctl.dat"},                  // no '$': unchanged
      {"nav$SCANNAV_TEST_DIR", 20, "nav$SCANNAV_TEST_DIR"},        // only a leading '$' counts
  };
  for (const auto& c : cases) {
    PathBuffer b(c.in, c.len);
    MessageCapture capture;
    EXPECT_EQ(expand_env_path(b.data(), b.len()), 0) << c.in;
    EXPECT_EQ(b.text(), padded(c.want, c.len)) << c.in;
    EXPECT_TRUE(b.guard_intact()) << c.in;
    EXPECT_EQ(capture.text(), "") << c.in;
  }
}

TEST_F(ExpandEnvPath, NulPaddingEndsTheNameAndBecomesBlanks) {
  PathBuffer b("$SCANNAV_TEST_DIR", 30);
  std::memset(b.data() + 17, '\0', 13);
  EXPECT_EQ(expand_env_path(b.data(), b.len()), 0);
  EXPECT_EQ(b.text(), padded("/data/nav", 30));
}

TEST_F(ExpandEnvPath, FailuresNameTheVariableAndLeaveOnlyBlanks) {
  const struct {
    const char* in;
    int len;
    int status;
    const char* message;
  } cases[] = {
      {"$SCANNAV_TEST_UNSET/navctl.dat", 40, 1,
       "EXPAND_ENV_PATH: environment variable SCANNAV_TEST_UNSET is not set or is empty\n"},
      {"$SCANNAV_TEST_EMPTY/navctl.dat", 40, 1,  // never "/navctl.dat"
       "EXPAND_ENV_PATH: environment variable SCANNAV_TEST_EMPTY is not set or is empty\n"},
      {"$SCANNAV_TEST_D/file.dat", 32, 2,  // one character too long
       "EXPAND_ENV_PATH: environment variable SCANNAV_TEST_D makes the file name longer than 32 characters\n"},
      {"$SCANNAV_TEST_D", 20, 2,  // the value alone is too long
       "EXPAND_ENV_PATH: environment variable SCANNAV_TEST_D makes the file name longer than 20 characters\n"},
  };
  for (const auto& c : cases) {
    PathBuffer b(c.in, c.len);
    MessageCapture capture;
    EXPECT_EQ(expand_env_path(b.data(), b.len()), c.status) << c.in;
    EXPECT_EQ(b.text(), padded("", c.len)) << c.in;
    EXPECT_TRUE(b.guard_intact()) << c.in;
    EXPECT_EQ(capture.text(), c.message);
  }
}

TEST(TrimmedLength, IgnoresTrailingBlanksAndNuls) {
  const struct {
    std::string_view text;
    int len;
    int want;
  } cases[] = {
      {"        ", 8, 0},                        // all blank
      {std::string_view("\0\0\0\0", 4), 4, 0},   // all NUL
      {"", 0, 0},                                // empty
      {"/data/nav/", 10, 10},                    // full
      {"a b     ", 8, 3},                        // inner blank kept
      {std::string_view("ab \0 \0\0\0", 8), 8, 2},  // blanks and NULs mixed
      {"abcdef", 3, 3},                          // reads only len characters
      {"abc", -1, 0},                            // negative width
  };
  for (const auto& c : cases) EXPECT_EQ(trimmed_length(c.text.data(), c.len), c.want) << c.text;
}

}  // namespace
}  // namespace scannav::test
