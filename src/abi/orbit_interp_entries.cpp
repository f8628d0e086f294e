// C entry of the single-state orbit interpolation (see scannav.h). The
// outputs may be the input arrays: the states are copied first, then the
// outputs start as NaN values.
#include <algorithm>

#include "src/abi/entry.h"
#include "src/orbit/orbit.h"

extern "C" {

void intpos(const double* t0, const float p0[3], const float v0[3], const double* t1, const float p1[3],
            const float v1[3], const double* t, float position[3], float velocity[3]) {
  if (!scannav::all_present(t0, p0, v0, t1, p1, v1, t, position, velocity)) return;
  float a[3], va[3], b[3], vb[3];
  std::copy_n(p0, 3, a);
  std::copy_n(v0, 3, va);
  std::copy_n(p1, 3, b);
  std::copy_n(v1, 3, vb);
  scannav::reset_reals(position, 3);
  scannav::reset_reals(velocity, 3);
  scannav::guarded("intpos", [&] { scannav::intpos(*t0, a, va, *t1, b, vb, *t, position, velocity); });
}

}  // extern "C"

SCANNAV_FORTRAN_ALIAS(intpos);
