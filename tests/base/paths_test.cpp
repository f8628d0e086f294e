// Expansion of blank-padded file names "$NAME/file" by the directories of
// the calling thread's call, and the trimmed length of fixed-width texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "base/message.h"
#include "base/paths.h"
#include "companion/companion.h"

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

// Directories of the tests: a value shorter than "$NAME" (the text after
// the name moves left), a longer one (it moves right), and empty ones.
// The environment is never read: a name that is only an environment
// variable is not set.
class ExpandEnvPath : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SCANNAV_TEST_DIR", "/from/the/environment", 1); }
  void TearDown() override { unsetenv("SCANNAV_TEST_DIR"); }
  const Directories dirs_{"/data/nav", "/a/much/longer/directory", "", "", "/n"};
  const ScopedDirectories scope_{dirs_};
};

TEST_F(ExpandEnvPath, ReplacesTheLeadingVariableAndPadsWithBlanks) {
  const struct {
    const char* in;
    int len;
    const char* want;
  } cases[] = {
      {"$NAVCTL/navctl.dat", 40, "/data/nav/navctl.dat"},
      {"$NAVCTL/", 40, "/data/nav/"},                    // directory only
      {"$NAVCTL", 20, "/data/nav"},                      // name runs to the blanks
      {"$NAVCTL sub", 24, "/data/nav sub"},              // a blank ends the name too
      {"$NORAD/sel00105.dat", 20, "/n/sel00105.dat"},     // the text moves left
      {"$NAVQC/file.dat", 40, "/a/much/longer/directory/file.dat"},
      {"$NAVQC/file.dat", 33, "/a/much/longer/directory/file.dat"},  // fills the width
      {"/abs/navctl.dat", 20, "/abs/navctl.dat"},        // no '$': unchanged
      {"nav$NAVCTL", 20, "nav$NAVCTL"},                  // only a leading '$' counts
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
  PathBuffer b("$NAVCTL", 30);
  std::memset(b.data() + 7, '\0', 23);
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
      {"$ELEMENTS/elements.dat", 40, 1,  // never "/elements.dat"
       "EXPAND_ENV_PATH: environment variable ELEMENTS is not set or is empty\n"},
      {"$SCANNAV_TEST_DIR/navctl.dat", 40, 1,  // not a directory of the settings; the environment is not read
       "EXPAND_ENV_PATH: environment variable SCANNAV_TEST_DIR is not set or is empty\n"},
      {"$NAVQC/file.dat", 32, 2,  // one character too long
       "EXPAND_ENV_PATH: environment variable NAVQC makes the file name longer than 32 characters\n"},
      {"$NAVQC", 20, 2,  // the value alone is too long
       "EXPAND_ENV_PATH: environment variable NAVQC makes the file name longer than 20 characters\n"},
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

namespace scannav::test {
namespace {

// The expansion of "$NAME/f.dat" on the calling thread, trimmed.
std::string expanded(const char* name) {
  char buf[48];
  std::memset(buf, ' ', sizeof buf);
  std::memcpy(buf, name, std::strlen(name));
  if (expand_env_path(buf, sizeof buf) != 0) return "<failed>";
  return std::string(buf, static_cast<std::size_t>(trimmed_length(buf, sizeof buf)));
}

// A call's directories serve its thread only; the innermost scope decides
// (an empty directory there is not set, whatever the enclosing scope or
// the environment hold), and the enclosing one is back when it ends.
TEST(ScopedDirectories, TheInnermostScopeOfTheCallingThreadDecides) {
  setenv("NAVCTL", "/env", 1);
  MessageCapture capture;
  EXPECT_EQ(expanded("$NAVCTL/f.dat"), "<failed>");  // no scope: the environment is not read
  const Directories outer_dirs{"/outer", "", "", "", "/u"};
  {
    const ScopedDirectories outer(outer_dirs);
    EXPECT_EQ(expanded("$NAVCTL/f.dat"), "/outer/f.dat");
    EXPECT_EQ(expanded("$NORAD/f.dat"), "/u/f.dat");
    {
      const Directories inner_dirs{"/inner", "", "", "", ""};
      const ScopedDirectories inner(inner_dirs);
      EXPECT_EQ(expanded("$NAVCTL/f.dat"), "/inner/f.dat");
      EXPECT_EQ(expanded("$NORAD/f.dat"), "<failed>");
      std::string other;
      std::thread([&] { other = expanded("$NAVCTL/f.dat"); }).join();
      EXPECT_EQ(other, "<failed>");
    }
    EXPECT_EQ(expanded("$NAVCTL/f.dat"), "/outer/f.dat");
  }
  EXPECT_EQ(expanded("$NAVCTL/f.dat"), "<failed>");
  EXPECT_STREQ(std::getenv("NAVCTL"), "/env");
  unsetenv("NAVCTL");
}

}  // namespace
}  // namespace scannav::test
