// The lock of the elements file around orbcomp's read-modify-write: two
// processes determining the orbits of two passes against one elements file
// at the same moment always leave the file that one of the two sequential
// orders leaves (no record lost, none mixed in from a stale read); a lock
// held beyond the wait fails the pass cleanly with its message.
//
// Passes and elements as in orbcomp_test: a J2-only truth, stored elements
// a few km off; pass A at 5400..9000 s and pass B at 20000..23600 s of day
// 100 both converge and write their nodes back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/message.h"
#include "companion/lock_elements_file.h"
#include "src/orbit/orbit_determination.h"
#include "tests/support/elements_file.h"
#include "tests/support/environment_settings.h"
#include "tests/support/orbit_truth.h"

namespace scannav::test {
namespace {

constexpr int32_t kYear = 2004, kDay = 100;
constexpr double kNode = 2400.0;   // s of day 100: the truth's start, at its ascending node
constexpr double kEpoch = 3000.0;  // s of day 100: epoch of the stored elements
constexpr int kRounds = 200;       // concurrent updates from a fresh file

class ElementsLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = "/tmp/snlk_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ::setenv("ORBCTL", dir_.c_str(), 1);
    ::setenv("ELEMENTS", dir_.c_str(), 1);
    ::unsetenv(environment::kElementsLockTimeout);
    std::ofstream(dir_ + "/orbctl.nml") << "&orbctl li = 2, mi = 0, pmaglm = 6500, 7700, fit = F\n/\n";
    const State s = truth.inertial(kEpoch);
    const double none[6] = {};
    int32_t st = 0;
    state_to_mean_elements(s.data(), kTruthGe, kTruthJ2, none, start.el, st);
    ASSERT_EQ(st, 0);
    const double off[6] = {3.0, 0.0002, 0.02, -0.02, 0.0, 0.03};
    for (int k = 0; k < 6; ++k) start.el[k] += off[k];
    start.year = kYear;
    start.day = kDay;
    start.seconds = kEpoch;
    pass[0] = pass_frames(truth, {});
    PassPlan later;
    later.start = 20000.0;
    later.end = 23600.0;
    pass[1] = pass_frames(truth, later);
  }
  void TearDown() override {
    ::unsetenv(environment::kElementsLockTimeout);
    std::filesystem::remove_all(dir_);
  }

  std::string path() const { return dir_ + "/elements.dat"; }
  void fresh() { write_elements_file(path(), {start}); }

  // orbcomp on pass p; the messages in out.
  int run(int p, std::string* out = nullptr) {
    MessageCapture capture;
    int status = 0;
    table->nvec = -7;
    const EnvironmentSettings env;
    orbcomp(pass[p].data(), static_cast<int>(pass[p].size()), EarthOrientation{}, *table, status, *st, env.settings);
    if (out != nullptr) *out = capture.text();
    return status;
  }

  // The file the two passes leave when run one after the other.
  std::string sequential(int first) {
    fresh();
    EXPECT_EQ(run(first), 0);
    EXPECT_EQ(run(1 - first), 0);
    return file_bytes(path());
  }

  static inline int counter_ = 0;
  std::string dir_;
  Truth truth{kYear, kDay, kNode, node_state(7080.0, 98.7, 40.0)};
  Set start;
  std::vector<nav_frame> pass[2];
  std::unique_ptr<orbit_determination_storage> st = std::make_unique<orbit_determination_storage>();
  std::unique_ptr<orbit_table> table = std::make_unique<orbit_table>();
};

TEST_F(ElementsLockTest, ConcurrentUpdatesLeaveOneOfTheSequentialFiles) {
  const std::string a_then_b = sequential(0);
  const std::string b_then_a = sequential(1);
  bool ok = false;
  const std::size_t records_ab = read_elements_file(path(), ok).size();
  ASSERT_TRUE(ok);
  ASSERT_GT(records_ab, 3u);  // both passes wrote records back

  int seen[2] = {0, 0};
  for (int round = 0; round < kRounds; ++round) {
    fresh();
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t child[2];
    for (int p = 0; p < 2; ++p) {
      child[p] = ::fork();
      ASSERT_GE(child[p], 0);
      if (child[p] == 0) {
        ::close(go[1]);
        char c;
        const bool started = ::read(go[0], &c, 1) == 1;  // both start together
        ::_exit(started ? run(p) : 2);
      }
    }
    ::close(go[0]);
    const char both[2] = {'g', 'g'};
    ASSERT_EQ(::write(go[1], both, 2), 2);
    ::close(go[1]);
    for (pid_t c : child) {
      int ws = 0;
      ASSERT_EQ(::waitpid(c, &ws, 0), c);
      ASSERT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << "round " << round << " status " << ws;
    }
    const std::string got = file_bytes(path());
    const bool ab = got == a_then_b, ba = got == b_then_a;
    ASSERT_TRUE(ab || ba) << "round " << round << ": " << got.size() / kRecord << " records, neither order's file";
    ++seen[ab ? 0 : 1];
    ASSERT_FALSE(std::filesystem::exists(path() + ".new")) << round;
  }
  RecordProperty("a_then_b", seen[0]);
  RecordProperty("b_then_a", seen[1]);
}

TEST_F(ElementsLockTest, HeldLockFailsThePassAfterTheWait) {
  fresh();
  const std::string before = file_bytes(path());
  ElementsLock other;  // another open file description: excluded like another process
  int32_t s = 1;
  lock_elements_file(path().c_str(), 0.0, other, s);
  ASSERT_EQ(s, 0);
  ::setenv(environment::kElementsLockTimeout, "0.25", 1);
  std::string out;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(run(0, &out), 1);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(waited, 0.25);
  EXPECT_LT(waited, 5.0);
  EXPECT_NE(out.find("LOCK_ELEMENTS_FILE:  Elements file " + path() +
                     " is locked by another process: not free after 0.25 s (wait set by "
                     "SCANNAV_ELEMENTS_LOCK_TIMEOUT)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(table->nvec, -7);  // the table is left as it was
  EXPECT_EQ(file_bytes(path()), before);

  // Free again: the pass goes through, and orbcomp releases the lock.
  unlock_elements_file(other);
  EXPECT_EQ(run(0, &out), 0) << out;
  EXPECT_GT(table->nvec, 0);
  lock_elements_file(path().c_str(), 0.0, other, s);
  EXPECT_EQ(s, 0);
}

TEST_F(ElementsLockTest, BadWaitSettingsAreReportedAndTheDefaultUsed) {
  for (const char* v : {"soon", "-1", "nan", "10s"}) {
    fresh();
    ::setenv(environment::kElementsLockTimeout, v, 1);
    std::string out;
    EXPECT_EQ(run(0, &out), 0) << v << "\n" << out;
    EXPECT_NE(out.find("LOCK_ELEMENTS_FILE:  the wait for the lock (SCANNAV_ELEMENTS_LOCK_TIMEOUT) is not a "
                       "number of seconds >= 0; waiting 60 s\n"),
              std::string::npos)
        << out;
  }
}

TEST_F(ElementsLockTest, ReadOnlyArchiveIsReadWithoutALock) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  fresh();
  ::chmod(path().c_str(), 0444);
  ::chmod(dir_.c_str(), 0555);
  std::string out;
  const int status = run(0, &out);
  ::chmod(dir_.c_str(), 0755);
  EXPECT_EQ(status, 0) << out;
  EXPECT_GT(table->nvec, 0);
  EXPECT_FALSE(std::filesystem::exists(path() + ".lock"));
  EXPECT_NE(out.find("PUT_ELEMENTS:  Error opening elements file\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace scannav::test
