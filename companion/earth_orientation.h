// Earth orientation: the rotation between the propagator's inertial frame
// and the terrestrial (earth-fixed) frame of the orbit positions, the
// rotation from the celestial reference frame to the inertial frame, and the
// earth-orientation data that enter them.
//
// Frames. The celestial frame is the GCRS (the frame of the solar-system
// ephemerides). The inertial frame of the propagator is the true equator
// and equinox of date (treated as inertial over a pass); x_inertial =
// NPB x_celestial, NPB the equinox-based bias-precession-nutation matrix of
// IAU 2000B (within 1 mas of IAU 2006/2000A over 1995-2050). The
// terrestrial frame is the ITRS of the GPS vectors: r_ef = W R3(GAST) r_in,
// GAST = ERA(UT1) - EO the Greenwich apparent sidereal angle (EO the
// equation of the origins, from NPB and the CIO locator s), W the polar
// motion matrix of xp, yp and s'. The earth's angular velocity is the rate
// of GAST (earth rotation angle plus the precession in right ascension)
// about the celestial intermediate pole.
//
// Data. With an IERS finals file (the settings' eop_file, load_earth_orientation),
// UT1 - UTC and the pole come from its daily values, linearly interpolated
// (in UT1 - TAI, so that a leap second does not smear); without one,
// UT1 = UTC and xp = yp = 0.
//
// Speed. The slowly varying parts (NPB, GAST - ERA, UT1 - TAI, W, the sun's
// apparent direction) are prepared at nodes 6 h apart over a window of days
// around the pass (prepare_earth_orientation; the sun only on the nodes of
// the scenes, prepare_sun_nodes) and interpolated linearly; the
// earth rotation angle is evaluated exactly at every call. The
// interpolation error is below 0.5 mas (1.4e-7 degrees: the largest short
// nutation term, 0.23 arcsec at 13.7 d, curves by 0.4 mas between nodes).
// Instants outside the window are computed directly (the same reduction,
// slower: about 5 microseconds a rotation, 50 with the sun's ephemeris).
//
// Accuracy of the whole: the rotation within 1 mas of a rigorous IAU
// 2006/2000A reduction with the same earth-orientation values, for
// 1980-2040.
//
// References: IERS Conventions (2010), IERS Technical Note 36, ch. 5;
// ERFA (the IAU SOFA routines): Pnm00b, S00, Eors, Era00, Pom00, Sp00, Dat,
// Epv00, Ab.
#ifndef SCANNAV_COMPANION_EARTH_ORIENTATION_H
#define SCANNAV_COMPANION_EARTH_ORIENTATION_H

#include <cstdint>
#include <string>

namespace scannav {

// ---- Earth-orientation data (IERS finals file) --------------------------

// Days of values an EarthOrientation data table holds (over 54 years).
constexpr int kEopCapacity = 20000;
// Characters of the file name kept for messages.
constexpr int kEopNameLength = 256;

// The daily values of one finals file: consecutive days from mjd_first.
struct EopTable {
  int32_t n = 0;           // days held, 0..kEopCapacity
  int32_t mjd_first = 0;   // modified Julian day (UTC 00:00) of entry 0
  char name[kEopNameLength] = {};  // the file's name, NUL-terminated (messages)
  double xp[kEopCapacity] = {};      // pole x, radians
  double yp[kEopCapacity] = {};      // pole y, radians
  double ut1_tai[kEopCapacity] = {};  // UT1 - TAI, s (UT1 - UTC minus TAI - UTC)
};

// Reads the IERS finals file (IAU 2000 version, fixed columns) name into
// table. Returns true when its values are in table; otherwise one message
// names the file (and the line) and table.n = 0. See read_eop_file.cpp.
bool read_eop_file(const char* name, EopTable& table);

// Pole (radians) and UT1 - TAI (s) at a UTC instant, modified Julian day
// mjd plus fraction of day (any value), linearly interpolated; beyond the
// table's span the value of its nearest end. table.n must be >= 1.
void eop_at(const EopTable& table, int32_t mjd, double fraction, double& xp, double& yp, double& ut1_tai);

// ---- The prepared earth orientation of a pass ----------------------------

// Node spacing (days) and capacity (64 days) of the prepared window.
constexpr double kEarthNodesPerDay = 4.0;
constexpr int kEarthNodes = 257;

// The slowly varying parts of the earth orientation at one instant.
struct EarthNode {
  double npb[3][3] = {};   // GCRS to true equator and equinox of date
  double w[3][3] = {};     // polar motion: terrestrial = w (intermediate)
  double gast_era = 0.0;   // GAST - ERA, radians
  double ut1_tai = 0.0;    // UT1 - TAI, s
  double tai_utc = 0.0;    // TAI - UTC, s
  bool have_sun = false;   // sun and sun_distance computed
  double sun[3] = {};      // apparent geocentric sun, unit vector, true of date
  double sun_distance = 0.0;  // geometric earth-sun distance, AU
};

// The earth-orientation values of one pass. Value-initialised: none
// (UT1 = UTC, no polar motion, no prepared window: every instant is
// computed directly).
struct EarthOrientation {
  bool loaded = false;            // load_earth_orientation has run (per pass)
  bool have_eop = false;          // earth-orientation data in use
  const EopTable* eop = nullptr;  // the data, when have_eop
  int32_t nnodes = 0;             // prepared nodes, 0 or 2..kEarthNodes
  int32_t mjd0 = 0;               // modified Julian day (UTC 00:00) of node 0
  EarthNode node[kEarthNodes];    // node k at mjd0 + k / kEarthNodesPerDay
};

// Reads the IERS finals file named file (the settings' eop_file; empty:
// none) into table and points eo at it (have_eop); without a file, or
// after a failure (one message; a name holding a NUL character is one), eo
// has no data: UT1 = UTC, no pole. The prepared window is cleared.
void load_earth_orientation(const std::string& file, EopTable& table, EarthOrientation& eo);

// Prepares the nodes of eo from 00:00 UTC of day - days_before to 00:00 of
// day + days_after (at most 64 days) for the date (year, day of year).
// With data whose span does not contain the date, one message names the
// file and the pass continues without data (have_eop cleared). A date that
// is not plausible (year 1901-2099, day 1..366) prepares nothing.
void prepare_earth_orientation(EarthOrientation& eo, int32_t year, int32_t day, int32_t days_before,
                               int32_t days_after);

// Adds the sun to the prepared nodes around the UTC instants seconds_first
// to seconds_last of (year, day) (the nodes of the intervals that hold
// them, inside the window). The solar ephemeris is the costly part of a
// node (about 50 microseconds), so the window of a pass gets it only where
// scenes are. sun_position computes an instant without it directly.
void prepare_sun_nodes(EarthOrientation& eo, int32_t year, int32_t day, double seconds_first, double seconds_last);

// True when the prepared window of eo contains the UTC instants from
// seconds_first to seconds_last of (year, day).
bool earth_orientation_covers(const EarthOrientation& eo, int32_t year, int32_t day, double seconds_first,
                              double seconds_last);

// The node values at a UTC instant (modified Julian day plus fraction),
// computed directly; with_sun adds the sun. eop may be null (no data).
EarthNode earth_node(const EopTable* eop, int32_t mjd, double fraction, bool with_sun);

// TAI - UTC (s) at a UTC instant (modified Julian day and fraction of it)
// from ERFA's leap-second table; status 0, +1 (the table may be out of date
// for the date: its last value returned) or < 0 (no value: 0 returned).
double tai_minus_utc(int32_t mjd, double fraction, int& status);

// ---- Rotations ------------------------------------------------------------

// The rotation at one instant: r_ef = m r_in; the earth's angular velocity
// omega (rad/s, earth-fixed components), so v_ef = m v_in - omega x r_ef.
struct EarthRotation {
  double m[3][3] = {};
  double omega[3] = {};
};

// The rotation at (year, day of year, seconds UTC from 00:00 of that day;
// seconds may run past the day). A non-finite time gives NaN.
EarthRotation earth_rotation_at(const EarthOrientation& eo, int32_t year, int32_t day, double seconds);

// The rotation from the celestial reference frame (GCRS, the frame of the
// solar-system ephemerides) to the inertial frame at the same instant:
// x_inertial = c x_celestial (NPB).
void celestial_to_inertial(const EarthOrientation& eo, int32_t year, int32_t day, double seconds, double c[3][3]);

// Inertial state (km, km/s) to earth-fixed, and back; out may alias in.
void inertial_to_earth_fixed(const EarthRotation& rot, const double in[6], double out[6]);
void earth_fixed_to_inertial(const EarthRotation& rot, const double in[6], double out[6]);

// Unit vector toward the sun (apparent geocentric direction: light time and
// annual aberration) in the terrestrial frame at (year, day of year, UTC
// seconds of day, any value), and the geometric earth-sun distance (AU).
// Within 0.0002 degrees of a rigorous reduction 1980-2040 (with the same
// earth-orientation values). The double vector is rounded to float, which
// costs at most 6e-8 rad (3.4e-6 degrees). A non-finite time gives NaN.
void sun_position(const EarthOrientation& eo, int32_t year, int32_t day, double seconds, float sun[3],
                  double& distance);

}  // namespace scannav

#endif  // SCANNAV_COMPANION_EARTH_ORIENTATION_H
