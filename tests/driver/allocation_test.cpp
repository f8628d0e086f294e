// A zelnav call (of a navigator, or of the C entry) allocates no memory:
// the global operator new and delete of the test program are replaced by
// counting versions (tests/support/allocation_counter.h: counting only
// while a count is open, on the counting thread), and full scenes are
// navigated after a first warm-up call. The warm-up lets the C library set
// up what it keeps for the whole process (the buffer of standard output).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tests/support/allocation_counter.h"
#include "tests/support/bench_scene.h"
#include "scannav/navigator.h"
#include "scannav/scannav.h"

namespace scannav::test {
namespace {

// Standard output sent to /dev/null while it lives (the scene messages).
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
  }

 private:
  int saved_;
};

struct AllocationCase {
  const char* name;
  bool gac, rough;
  int attsrc;
  bool orbit;  // false: an orbit table that ends before the scene (orbit exit)
  int32_t estimator = SCANNAV_ATTITUDE_DESCRIBED;
};

TEST(ZelnavAllocation, NoAllocationInACall) {
  const char* src = std::getenv("SCANNAV_SOURCE_DIR");
  const std::string data = std::string(src == nullptr ? "." : src) + "/data";
  const AllocationCase cases[] = {
      {"LAC spacecraft", false, false, 0, true},
      {"GAC spacecraft", true, false, 0, true},
      {"LAC spacecraft with faults", false, true, 0, true},
      {"LAC sensor", false, false, 1, true},
      {"GAC sensor with faults", true, true, 1, true},
      {"LAC sensor, attitude smoother", false, false, 1, true, SCANNAV_ATTITUDE_SMOOTHER},
      {"GAC sensor with faults, attitude smoother", true, true, 1, true, SCANNAV_ATTITUDE_SMOOTHER},
      {"LAC orbit exit", false, false, 0, false},
  };
  for (const AllocationCase& c : cases) {
    navctl ctl{};
    navqc qc{};
    ASSERT_TRUE(bench::load_parameters(data, c.attsrc, ctl, qc));
    const bench::FullScene scene{c.gac, c.rough};
    const auto frames = scene.frames(ctl);
    const auto table = c.orbit ? scene.table() : make_table(bench::FullScene::orbit(), 0.0, 3600.0);
    auto blk = std::make_unique<navblk[]>(SCANNAV_MAX_LINES);
    auto tb = std::make_unique<tiltblk>();
    int32_t nlines = 0, tnode_ms = 0;
    float xlon_node = 0.0f;
    Navigator nav;
    nav.set_attitude_estimator(c.estimator);
    const int32_t entry_estimator = scannav_set_attitude_estimator(c.estimator);
    const int32_t nframes = static_cast<int32_t>(frames.size());
    // The navigator's call, and the C entry's, which reads its settings
    // from the environment at every call (into strings that keep their
    // storage).
    const auto navigator_call = [&] {
      nav.zelnav(qc, ctl, frames.data(), nframes, *table, nlines, blk.get(), *tb, xlon_node, tnode_ms);
    };
    const auto entry_call = [&] {
      ::zelnav(&qc, &ctl, frames.data(), &nframes, table.get(), &nlines, blk.get(), tb.get(), &xlon_node, &tnode_ms);
    };
    for (const bool entry : {false, true}) {
      long counted = -1;
      {
        QuietStdout quiet;
        const auto call = [&] { entry ? entry_call() : navigator_call(); };
        call();  // warm-up
        allocations = 0;
        counting = true;
        call();
        counting = false;
        counted = allocations;
      }
      EXPECT_EQ(nlines, SCANNAV_MAX_LINES) << c.name;
      EXPECT_EQ(blk[0].flag_orb, c.orbit ? 0 : 1) << c.name;
      EXPECT_EQ(counted, 0) << c.name << (entry ? ": allocations in a zelnav entry call" : ": allocations in a zelnav call");
    }
    scannav_set_attitude_estimator(entry_estimator);
  }
}

// The counter itself works: a vector's storage is counted.
TEST(ZelnavAllocation, CounterSeesAnAllocation) {
  allocations = 0;
  counting = true;
  auto v = std::make_unique<std::vector<int>>(1000);
  counting = false;
  EXPECT_EQ(allocations, 2);
}

}  // namespace
}  // namespace scannav::test
