// Orbit subsystem: GPS orbit determination of a pass.
//
// read_gps collects the on-board GPS solutions of the frames; orbcomp reads
// the control group &orbctl, looks up the stored mean elements, propagates
// and fits them to the GPS vectors through the companion orbit routines,
// fills the orbit table and writes refined elements back to the elements
// file. Their storage kept between calls is orbit_determination_storage.
#ifndef SCANNAV_ORBIT_DETERMINATION_H
#define SCANNAV_ORBIT_DETERMINATION_H

#include <cstdint>

#include "array.h"
#include "scannav/records.h"

namespace scannav {

constexpr int kMaxGpsVectors = 16000;                 // GPS vectors of a pass
constexpr int kMaxOrbitSteps = SCANNAV_ORBIT_ENTRIES;  // one-minute propagation steps
constexpr int kElements = 6;                           // a, e, i, RAAN, argp, M

// The control values of the group &orbctl (file orbctl.nml), with their
// defaults. Every value persists between calls: the file sets only what it
// names.
struct orbctl_values {
  double updtol[kElements] = {0.002, 1.0e-5, 0.001, 0.001, 0.1, 0.001};  // convergence tolerances
                                                        // (km, -, deg, deg, deg, deg); 500x = largest update
  double s0[kElements] = {1.0e4, 4.0e6, 4.0e6, 4.0e5, 4.0e5, 4.0e5};    // a-priori weights of the elements
  double gps_scal_p = 1.0;                 // GPS position scale factor, km per telemetry unit
  bool fit = true;                         // true after the element lookup: no fit is made
  int32_t nmin = 3;                        // fewest GPS vectors for a fit
  int32_t iplt = 0;                        // passed to propagate_orbit
  double pmaglm[2] = {7070.0, 7110.0};     // accepted GPS position magnitudes, km
  int32_t li = 21;                         // passed to propagate_orbit (degree)
  int32_t mi = 21;                         // passed to propagate_orbit (order)
  int32_t ndmax = 7;                       // largest element age, days (units of tdifmax)
};

// ---- GPS extraction -----------------------------------------------------

// The screened GPS solutions of the frames: vectors (6, cap) position (km,
// scaled) and velocity, counts (cap) tracking counts, times (cap) s from
// 00:00 of the reference date (year, day = frame 1's tag date); [start, end]
// the span of the frames (s, same origin); n the number kept (at most cap =
// the smallest capacity of the three views).
void read_gps(const nav_frame* frames, int nframes, double scale, const double pmaglm[2], View2<double> vectors,
              View1<int32_t> counts, int32_t& year, int32_t& day, View1<double> times, double& start, double& end,
              int& n);

// ---- Control group ------------------------------------------------------

// Reads the group &orbctl from the text file path into ctl. Returns 0 when
// the group was read; -1 (with a message naming the file, line and fault)
// when the file cannot be opened or read, has no group, is malformed or
// names an unknown variable: ctl is then unchanged.
int read_orbctl(const char* path, orbctl_values& ctl);

// Prints the group, one variable a line, in the name = value form that
// read_orbctl reads.
void echo_orbctl(const orbctl_values& ctl);

}  // namespace scannav

#endif  // SCANNAV_ORBIT_DETERMINATION_H
