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

#include "base/array.h"
#include "companion/companion.h"
#include "scannav/records.h"
#include "scannav/settings.h"

namespace scannav {

constexpr int kMaxGpsVectors = kOrbitGpsCapacity;   // GPS vectors of a pass
constexpr int kMaxOrbitSteps = kOrbitStepCapacity;   // one-minute propagation steps
constexpr int kElements = kOrbitElementCount;        // a, e, i, RAAN, argp, M
static_assert(kMaxOrbitSteps <= SCANNAV_ORBIT_ENTRIES, "every step fits in the orbit table");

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

// The quality of the last pass's orbit determination (orbcomp fills it at
// every call; a pass without a fit has fitted false and the counts of what
// was read).
struct orbit_fit_quality {
  bool fitted = false;            // the table comes from a converged fit
  int32_t vectors_read = 0;       // GPS vectors of the pass (read_gps)
  int32_t vectors_used = 0;       // vectors that weighed in the final fit
  int32_t vectors_rejected = 0;   // vectors rejected as outliers
  int32_t iterations = 0;         // fit iterations, summed over the refits
  double position_rms_m = 0.0;    // m: RMS |GPS - fitted| position over the used vectors
  double velocity_rms_m_s = 0.0;  // m/s: the same of the velocities
  double sigma[kElements] = {};   // 1 sigma of the fitted elements (a km, e, i, RAAN, argp with u held, u deg)
  bool prior_used = false;        // the a-priori elements weighed in the final fit
  bool prior_dropped = false;     // they were tested inconsistent and the fit made again without them
  int32_t prior_element = 0;      // 1..6 the element of the largest normalised departure (0 none)
  double prior_sigma = 0.0;       // that departure in its standard deviations (test_orbit_prior)
  double covariance[kElements * kElements] = {};  // (6, 6) covariance of the elements (fit_orbit_to_gps)
  double state_time = 0.0;        // s from 00:00 of orbyear/orbday: time of state_covariance
  double state_covariance[36] = {};  // (6, 6) earth-fixed position, velocity covariance (km^2, km^2/s,
                                     // km^2/s^2) at state_time; all zero without a fit
};

// Working storage of orbcomp, kept between calls (fixed capacity, 16000
// GPS vectors and 16000 steps). Column k of a (6, n) array is entry k:
// position x, y, z (km) then velocity (km/s).
struct orbit_determination_storage {
  orbctl_values ctl;                                // control values, the aged s0 included
  Array2<double, 6, kMaxGpsVectors> gpsvec;         // GPS vectors, earth-fixed
  Array1<int32_t, kMaxGpsVectors> nsig;             // their tracking counts
  Array1<double, kMaxGpsVectors> gpsec;             // their times, s from 00:00 of the data day
  Array1<double, kMaxOrbitSteps> tsap;              // step times, s from 00:00 of the epoch day
  Array2<double, 6, kMaxOrbitSteps> asap;           // inertial states at the steps
  Array2<double, 6, kMaxOrbitSteps> vecs;           // earth-fixed states at the GPS times, then at the steps
  Array3<double, 3, kElements, kMaxGpsVectors> driv;  // d(position c of vector k) / d(element j)
  Array3<double, 3, kElements, kMaxGpsVectors> dvel;  // d(velocity c of vector k) / d(element j)
  Array1<uint8_t, kMaxGpsVectors> rejected;         // GPS vectors rejected as outliers (non-zero)
  Array1<double, 3 * kMaxGpsVectors> screen_work;   // scratch of screen_gps_residuals
  orbit_fit_quality quality;                        // of the last call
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

// ---- Orbit determination ------------------------------------------------

// The orbit of a pass: reads "$ORBCTL/orbctl.nml" (echoed), the GPS vectors
// of the frames, the stored elements valid for the data; propagates them,
// fits them to the GPS vectors when the control values ask for it, fills
// table with earth-fixed states at one-minute steps and writes refined
// elements back to "$ELEMENTS/elements.dat". status is not cleared on entry
// (the caller passes 0); non-zero on failure (see orbcomp.cpp). settings:
// the wait for the elements-file lock and the texts of the old-elements
// banner (the directories come with the call's ScopedDirectories).
void orbcomp(const nav_frame* frames, int nframes, const EarthOrientation& eo, orbit_table& table, int& status,
             orbit_determination_storage& st, const Settings& settings);

// One fit iteration's corrections c (a km, e, i, RAAN, argp deg, argument
// of latitude deg) limited and applied to the elements el (a, e, i, RAAN,
// argp, M): when |c(1)| > maxupd(1) or |c(6)| > maxupd(6), c(2..5) = 0,
// else each of c(2..5) is clamped to +-maxupd(k); c(2) is raised to -el(2)
// when e would go negative; then el(k) += c(k), k = 1..5, and el(6) +=
// c(6) - c(5). c holds the limited values on return.
void apply_corrections(const double maxupd[kElements], double c[kElements], double el[kElements]);

}  // namespace scannav

#endif  // SCANNAV_ORBIT_DETERMINATION_H
