// navsim earth orientation: the truth's rotation of the earth, its
// earth-orientation data and the apparent sun, by ERFA's rigorous IAU
// 2006/2000A routines evaluated at every instant (the simulator's own
// route, independent of the library's prepared nodes).
//
// Times are J2000 seconds of UTC (seconds since 2000 January 1 12:00 UTC,
// days of 86400 s). UT1 - UTC and the pole come from the daily values of an
// IERS finals file (IAU 2000 version) read here, interpolated linearly in
// UT1 - TAI; without data UT1 = UTC and no polar motion.
#ifndef NAVSIM_EARTH_FRAMES_H
#define NAVSIM_EARTH_FRAMES_H

#include <string>
#include <vector>

#include "tools/navsim/geometry.h"

namespace navsim {

// One day of a finals file: MJD, pole (arcsec), UT1 - UTC (s), the line.
struct EopDay {
  int mjd = 0;
  double x = 0.0, y = 0.0, dut1 = 0.0;
  std::string line;
};

// The days of earth-orientation data of a pass (empty: none).
struct EarthData {
  std::vector<EopDay> days;
};

// The consecutive days of file covering J2000 UTC times [first - 10 days,
// last + 3 days]; empty (and why set) when the file cannot be read or does
// not cover them.
EarthData read_earth_data(const std::string& file, double first, double last, std::string& why);

// Pole (radians) and UT1 - UTC (s) at J2000 UTC time t.
void earth_data_at(const EarthData& e, double t, double& xp, double& yp, double& dut1);

// Rotation r_tod = m r_gcrs (the GCRS to the true equator and equinox of
// date, the library's inertial frame: IAU 2006/2000A, ERFA Pnm06a).
Mat gcrs_to_tod(const EarthData& e, double t);

// GCRS position and velocity (km, km/s) to earth-fixed ones (velocity
// relative to the earth) at J2000 UTC time t: r = C r_gcrs with C the
// CIO-based GCRS-to-ITRS matrix (ERFA C2t06a), v = C v_gcrs - omega x r,
// omega the earth rotation angle's rate about the pole of date.
void gcrs_to_itrs(const EarthData& e, double t, const Vec& pi, const Vec& vi, Vec& p, Vec& v);

// The ERFA dates of J2000 UTC time t: TT and UT1 as two-part Julian
// dates, and the pole (radians).
struct ErfaDates {
  double tt1, tt2, ut1, ut2, xp, yp;
};
ErfaDates erfa_dates(const EarthData& e, double t);

}  // namespace navsim

#endif  // NAVSIM_EARTH_FRAMES_H
