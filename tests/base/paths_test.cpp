// Environment expansion of blank-padded file names, and the trimmed length
// of fixed-width texts.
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

// A navigator's own directories stand in for its variables on its thread
// only, innermost scope first, and an empty entry leaves the variable to the
// environment; the process environment is never changed.
TEST(ScopedDirectories, StandInForVariablesOnTheCallingThreadOnly) {
  setenv("SCANNAV_TEST_DIR", "/env", 1);
  unsetenv("SCANNAV_TEST_UNSET");
  const ScopedDirectories::Entry outer_entries[] = {{"SCANNAV_TEST_DIR", "/outer"}, {"SCANNAV_TEST_UNSET", "/u"}};
  {
    const ScopedDirectories outer(outer_entries, 2);
    EXPECT_EQ(expanded("$SCANNAV_TEST_DIR/f.dat"), "/outer/f.dat");
    EXPECT_EQ(expanded("$SCANNAV_TEST_UNSET/f.dat"), "/u/f.dat");
    {
      const ScopedDirectories::Entry inner_entries[] = {{"SCANNAV_TEST_DIR", "/inner"}, {"SCANNAV_TEST_UNSET", ""}};
      const ScopedDirectories inner(inner_entries, 2);
      EXPECT_EQ(expanded("$SCANNAV_TEST_DIR/f.dat"), "/inner/f.dat");
      EXPECT_EQ(expanded("$SCANNAV_TEST_UNSET/f.dat"), "/u/f.dat");  // empty: the outer scope's
      std::string other;
      std::thread([&] { other = expanded("$SCANNAV_TEST_DIR/f.dat"); }).join();
      EXPECT_EQ(other, "/env/f.dat");
    }
    EXPECT_EQ(expanded("$SCANNAV_TEST_DIR/f.dat"), "/outer/f.dat");
  }
  EXPECT_EQ(expanded("$SCANNAV_TEST_DIR/f.dat"), "/env/f.dat");
  MessageCapture capture;
  EXPECT_EQ(expanded("$SCANNAV_TEST_UNSET/f.dat"), "<failed>");
  EXPECT_STREQ(std::getenv("SCANNAV_TEST_DIR"), "/env");
  unsetenv("SCANNAV_TEST_DIR");
}

}  // namespace
}  // namespace scannav::test
