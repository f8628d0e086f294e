// geolocate_threads: per-pixel geolocation of a scene over several threads.
//
// Given:    blocks, nlines, scan_deg, pixel_dt, npix, options  as for
//           geolocate
//           nthreads  int  threads to use; <= 0: the processors this
//                          process may run on; at most kMaxThreads, and
//                          never more than nlines
//           heights   GeoHeights*  the host's surface, or null (then called
//                                  from every thread)
//           corr      GeoCorrection*  a correction to apply, or null
// Returned: out      GeoOutputs  as for geolocate, identical values
//           int32_t              as for geolocate
//
// Notes:
// 1. The lines are split into nthreads contiguous ranges of nearly equal
//    length; range 0 runs on the calling thread, the others on POSIX
//    threads started and joined here. Each range reads the neighbours of
//    its end lines from the whole scene, so the split changes no value.
// 2. Nothing is allocated through operator new (the thread arguments are on
//    the stack); a thread that cannot be started leaves its range to the
//    calling thread.
//
// Called: geolocate_check, geolocate_lines, pthread_create, pthread_join,
//         sched_getaffinity.
#include <pthread.h>
#include <sched.h>

#include <algorithm>

#include "src/geoloc/geoloc.h"

namespace scannav {

namespace {

constexpr int kMaxThreads = 256;

struct Range {
  const navblk* blocks;
  int32_t nlines, l0, l1;
  const double* scan_deg;
  const double* pixel_dt;
  int32_t npix, options;
  const GeoOutputs* out;
  const GeoHeights* heights;
  const GeoCorrection* corr;
  int32_t flagged;
};

void* run(void* arg) {
  Range& r = *static_cast<Range*>(arg);
  r.flagged = geolocate_lines(r.blocks, r.nlines, r.l0, r.l1, r.scan_deg, r.pixel_dt, r.npix, r.options, *r.out,
                              r.heights, r.corr);
  return nullptr;
}

int processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

}  // namespace

int32_t geolocate_threads(const navblk* blocks, int32_t nlines, const double* scan_deg, const double* pixel_dt,
                          int32_t npix, int32_t options, const GeoOutputs& out, int nthreads,
                          const GeoHeights* heights, const GeoCorrection* corr) {
  const int32_t status = geolocate_check(blocks, nlines, scan_deg, pixel_dt, npix, options, out);
  if (status != 0) return status;
  const int n = std::clamp(nthreads > 0 ? nthreads : processors(), 1, std::min<int>(kMaxThreads, nlines));
  Range ranges[kMaxThreads];
  pthread_t threads[kMaxThreads];
  bool started[kMaxThreads] = {};
  for (int i = 0; i < n; ++i) {
    const int32_t l0 = static_cast<int32_t>(static_cast<int64_t>(nlines) * i / n);
    const int32_t l1 = static_cast<int32_t>(static_cast<int64_t>(nlines) * (i + 1) / n);
    ranges[i] = {blocks, nlines, l0, l1, scan_deg, pixel_dt, npix, options, &out, heights, corr, 0};
    if (i > 0) started[i] = pthread_create(&threads[i], nullptr, run, &ranges[i]) == 0;
  }
  run(&ranges[0]);
  int32_t flagged = ranges[0].flagged;
  for (int i = 1; i < n; ++i) {
    if (started[i])
      pthread_join(threads[i], nullptr);
    else
      run(&ranges[i]);
    flagged += ranges[i].flagged;
  }
  return flagged;
}

}  // namespace scannav
