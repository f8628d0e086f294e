// C entry of the single-state orbit interpolation (see scannav.h).
#include "src/abi/entry.h"
#include "src/orbit/orbit.h"

extern "C" {

void intpos(const double* t0, const float p0[3], const float v0[3], const double* t1, const float p1[3],
            const float v1[3], const double* t, float position[3], float velocity[3]) {
  if (!scannav::all_present(t0, p0, v0, t1, p1, v1, t, position, velocity)) return;
  scannav::guarded([&] { scannav::intpos(*t0, p0, v0, *t1, p1, v1, *t, position, velocity); });
}

}  // extern "C"

SCANNAV_FORTRAN_ALIAS(intpos);
