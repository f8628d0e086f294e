/*
 * scannav host entries: the C ABI.
 *
 * Every argument is passed by pointer, in the documented order. Types:
 * int32_t (integer), int16_t, int8_t (1-byte integer and logical), float
 * (real 4), double (real 8). Text arguments are blank-padded fixed-width
 * buffers without a terminating NUL.
 *
 * Each entry is also exported with a trailing underscore (sctime_, ...), so a
 * host compiled with gfortran links to it directly; text arguments of those
 * aliases take their hidden lengths at the end, as gfortran passes them.
 *
 * No entry throws or aborts on bad input; entries without a status argument
 * document what they do with values outside their domain.
 *
 * Every entry first sets its outputs to a "nothing done" state (zelnav:
 * nlines = 0; initnav: status -1; getorbit: status 1, orbit 0, blank
 * lines; real outputs of the other entries NaN, their integer outputs 0),
 * so a call that fails leaves nothing of an earlier call behind. An
 * internal error (an exception inside the library, such as the working
 * storage that cannot be allocated) prints one message and leaves the
 * outputs in that state; initnav and getorbit then return the statuses
 * SCANNAV_INITNAV_INTERNAL_ERROR and SCANNAV_GETORBIT_INTERNAL_ERROR.
 * Exceptions to the reset, stated at the entries: ydsadd (in/out
 * arguments, unchanged on failure) and channels 39-40 of conv_soh.
 *
 * The library is not reentrant: the C entries share one process-wide working
 * storage and must be called from one thread at a time.
 */
#ifndef SCANNAV_SCANNAV_H
#define SCANNAV_SCANNAV_H

#include <stddef.h>
#include <stdint.h>

#include "scannav/records.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define SCANNAV_API __attribute__((visibility("default")))
#else
#define SCANNAV_API
#endif

/* Statuses of an internal error (one message printed). */
#define SCANNAV_INITNAV_INTERNAL_ERROR (-2)
#define SCANNAV_GETORBIT_INTERNAL_ERROR 3

/* ---- Messages -------------------------------------------------------------
 * The library prints its messages one line at a time, by default on
 * standard output followed by a newline. A host routes them elsewhere with
 * a sink: sink(text, user) receives each line without its newline,
 * NUL-terminated, valid during the call only (lines are cut at 2047 bytes);
 * user is the pointer given here. The sink is process-wide (the C entries
 * and every scannav::Navigator without a sink of its own) and may be called
 * from any thread that calls the library. A null sink restores standard
 * output. C only (no trailing-underscore alias).
 */
typedef void (*scannav_message_sink)(const char* text, void* user);
SCANNAV_API void scannav_set_message_sink(scannav_message_sink sink, void* user);

/* ---- Attitude estimator ----------------------------------------------------
 * The estimator of the sensor-attitude path (navctl attsrc != 0) of the C
 * entries' scenes (zelnav), process-wide like the message sink (the values
 * are those of records.h):
 *   SCANNAV_ATTITUDE_DESCRIBED  0  the forward-backward attitude filter
 *                                  (the default)
 *   SCANNAV_ATTITUDE_SMOOTHER   1  the attitude smoother: a momentum-bias
 *                                  state model over the scene, forward
 *                                  filter and backward (Rauch-Tung-
 *                                  Striebel) pass, with the on-board
 *                                  attitude as a further measurement and
 *                                  noises estimated from the scene; lines
 *                                  whose smoothed 1-sigma of yaw, roll or
 *                                  pitch is above 0.02 degrees get
 *                                  flag_att and flag_qual
 * estimator is passed by value. Returns the previous choice, or -1 for an
 * unknown value (the choice is then unchanged). The spacecraft-attitude
 * path (attsrc 0) is the same under either. C only (no trailing-underscore
 * alias; Fortran calls it through bind(C)).
 */
SCANNAV_API int32_t scannav_set_attitude_estimator(int32_t estimator);

/* ---- Pass initialisation ----------------------------------------------
 * Call initnav once per pass, before navigating its scenes; keep navctl,
 * navqc and the orbit table for every scene of the pass.
 *
 * Settings: the C entries read the environment variables named here (and
 * SCANNAV_EOP, the IERS finals file of the earth orientation;
 * SCANNAV_ELEMENTS_LOCK_TIMEOUT, the longest wait for the elements file's
 * lock, s, default 60) at every call; they are the members of
 * scannav::Settings (scannav/settings.h) that a C++ navigator takes instead.
 *
 * Files (directories named by environment variables):
 *   $NAVCTL/navctl.dat   control parameters, 88 values
 *   $NAVQC/navqc.dat     quality-control parameters, 25 values
 *   $ORBCTL/orbctl.nml   orbit control group &orbctl (name = value list,
 *                        closed by '/'); read and echoed at every call;
 *                        variables it leaves out keep their values from
 *                        the previous call in the process
 *   $ELEMENTS/elements.dat  stored mean elements: read, extended and
 *                        rewritten with the refined elements
 * Messages go to standard output. The old-elements notice names the
 * elements-file distributor and the operator's contact from the environment
 * variables SCANNAV_ELEMENTS_SOURCE and SCANNAV_OPERATOR_CONTACT.
 */

/* Prepares a pass: loads the constants, reads navctl and navqc, determines
 * the orbit of the pass from the stored elements and the GPS vectors of the
 * frames.
 *   frames   in   nframes frames of the pass (1208 bytes each)
 *   nframes  in   number of frames, at least 1
 *   ctl      out  control parameters (words read before a failure are set)
 *   qc       out  quality-control parameters (likewise)
 *   table    out  earth-fixed orbit at one-minute steps, times from 00:00 of
 *                 (orbyear, orbday); nvec = 0 when no orbit could be made,
 *                 unchanged when navctl.dat, navqc.dat or the element lookup
 *                 fails
 *   status   out  0 success; -1 navctl.dat or navqc.dat incomplete or
 *                 missing, or a null argument; -2 internal error (message
 *                 printed, nvec = 0); 1 no orbit (no frames, the
 *                 orbit control file missing or malformed, no valid or too
 *                 old elements, too many steps) or a fit that did not
 *                 converge in 10 iterations (the table then holds the orbit
 *                 of the last elements)
 */
SCANNAV_API void initnav(const nav_frame* frames, const int32_t* nframes, navctl* ctl, navqc* qc,
                         orbit_table* table, int32_t* status);

/* ---- Scene navigation ---------------------------------------------------
 * zelnav navigates one scene: from the scene's navigation telemetry frames
 * to one navigation block per scan line (navblk: position, nadir and sun
 * vectors, yaw, roll, pitch, sensor matrix, scan-ellipse coefficients, eight
 * flag words), the tilt of every line and the scene's tilt ranges, and the
 * descending-node crossing. Call it once per scene after initnav has filled
 * navctl, navqc and the orbit table of the pass. There is no status: the
 * outcome is in the flag words (flag_nav = 1: the line must not be used).
 *
 *   navqc      in   quality-control parameters of the pass
 *   navctl     in   control parameters; attsrc 0 takes the spacecraft's own
 *                   attitude, any other value determines it from the earth
 *                   and sun sensors; prtlvl > 0 writes zelnav.out, navblk.out
 *                   and tilt.out in the working directory (created or
 *                   replaced, also when the scene fails)
 *   frames     in   the scene's minor frames (nframes records of 1208 bytes);
 *                   the first frame's dtype (15) makes the scene GAC, 5 scan
 *                   lines per frame, else LAC, 1 line per frame
 *   nframes    in   number of frames
 *   table      in   orbit table of the pass
 *   nlines     out  number of scan lines, nframes x lines per frame; 0 from
 *                   the start of the call until the scene is navigated, and
 *                   after an internal error (message printed)
 *   navblk     out  navigation blocks, an array of SCANNAV_MAX_LINES blocks:
 *                   blocks 1..nlines are written, never more than 16000.
 *                   Words 28-35 start as the nav_flags of the line's frame;
 *                   the library then sets flags to 1 (flag_att and flag_tilt
 *                   take the attitude and tilt flags of the line)
 *   tiltblk    out  tilt of lines 1..nlines (degrees) and the tilt ranges
 *   xlon_node  out  longitude of the descending node, degrees (-180, 180]
 *   tnode_ms   out  node time, ms from 00:00 of the reference day (may be
 *                   negative or beyond one day)
 *
 * Failures, each with its message on standard output:
 *   - bad time tags: every line flag_nav = flag_time = 1;
 *   - first or last line outside the orbit table: every line flag_nav =
 *     flag_orb = 1;
 *   in both cases the node, words 1-27 and the tilt keep what the caller
 *   passed;
 *   - nframes < 1: nlines = 0, nothing else written;
 *   - more than 16000 scan lines: the scene is refused, nlines = 16000 and
 *     every block 1..16000 gets its frame's flags plus flag_nav = flag_time
 *     = 1; the node, words 1-27 and tiltblk keep what the caller passed.
 * A null pointer: nothing is written. */
SCANNAV_API void zelnav(const navqc* navqc, const navctl* navctl, const nav_frame* frames, const int32_t* nframes,
                        const orbit_table* table, int32_t* nlines, navblk* navblk, tiltblk* tiltblk,
                        float* xlon_node, int32_t* tnode_ms);

/* ---- Calendar and time conversions ------------------------------------
 * Leap rule: a year divisible by 4 is a leap year (no century rule).
 * Day of year 1 = 1 January. A day number is the Julian day number of the
 * civil date plus the fraction of the day since midnight (seconds / 86400).
 */

/* True (1) when year is divisible by 4, else 0. */
SCANNAV_API int8_t leapchk(const int32_t* year);

/* Day of year of a date. month outside 1..12 is clamped to 1..12 (the day
 * of month is not checked and counts on linearly). */
SCANNAV_API void ymd2day(const int32_t* year, const int32_t* month, const int32_t* dom,
                         int32_t* doy);

/* Month and day of month of a day of year. A day of year <= 31 is returned
 * as January's day unchanged (also when <= 0); one beyond the year's end
 * (365 or 366) is taken as December's day, counted on past the 31st. */
SCANNAV_API void yd2ymd(const int32_t* year, const int32_t* doy, int32_t* month, int32_t* dom);

/* Day number of year, day of year (any integer, counted on linearly) and
 * seconds of day. */
SCANNAV_API void yds2jul(const int32_t* year, const int32_t* doy, const double* sec, double* jd);

/* Year, day of year and seconds of day of a day number. */
SCANNAV_API void jul2yds(const double* jd, int32_t* year, int32_t* doy, double* sec);

/* Adds days and seconds (either may be negative or of any size) to year,
 * day of year and seconds of day, in place; the result has seconds in
 * [0, 86400) and the day of year counted within the resulting year. On an
 * internal error the three are left unchanged. */
SCANNAV_API void ydsadd(int32_t* year, int32_t* doy, double* sec, const int32_t* days,
                        const double* secs);

/* Year, day of year and milliseconds of day of the spacecraft's four-word
 * time code: day count w1*8 + w2/128 from 13 January 1993, milliseconds from
 * the low 7 bits of w2 and the 10-bit words w3 and w4. */
SCANNAV_API void sctime(const int16_t code[4], int32_t* year, int32_t* doy, int32_t* msec);

/* ---- Orbit number from NORAD two-line elements -----------------------
 * Element files: $NORAD/selDDDYY.dat (NORAD names the directory; DDD the
 * day of year, three digits; YY the year less 1900 up to 1999, less 2000
 * from 2000 on), text lines of up to 69 characters in the two-line element
 * format. The spacecraft's set is the one whose catalogue number (line 1,
 * columns 3-7) equals the setting SCANNAV_NORAD_ID: exactly five digits
 * (leading zeros allowed); when the variable is not set, 99999 is used.
 */

/* Revolution (orbit) number at a time.
 *   year    year, 1901..2099
 *   day     day of year
 *   msec    milliseconds of day
 *   orbit   out: revolution number (truncated toward zero); 0 unless
 *           status is 0
 *   status  out: 0 success;
 *           1 no element file dated within the 30 days up to the requested
 *             day, the spacecraft not in the file, the file unreadable (a
 *             line longer than 69 characters, a truncated line or a field
 *             that cannot be read in any element set), SCANNAV_NORAD_ID not
 *             five digits, or the year outside 1901..2099;
 *           2 the element set gives no orbit: mean motion <= 1e-10 rev/day,
 *             eccentricity outside [0, 1), epoch day outside [0, 367) or a
 *             period or count that is not a finite positive number;
 *           3 internal error (message printed)
 *   line1   out: 69 characters, blank padded, no NUL: the last line examined
 *           as the first line of a set (the spacecraft's on success)
 *   line2   out: 69 characters: the line read after it
 * Messages on standard output say which failure occurred. The newest file
 * of the 30 days is used; days before 1 January continue from 31 December
 * of the year before (day 366 in a year divisible by 4). */
SCANNAV_API void getorbit(const int32_t* year, const int32_t* day, const int32_t* msec,
                          int32_t* orbit, int32_t* status, char line1[69], char line2[69]);

/* The gfortran form of getorbit: line1_len and line2_len are the hidden
 * lengths of the two texts; each text receives the 69 characters, cut to its
 * length or blank padded beyond 69. */
SCANNAV_API void getorbit_(const int32_t* year, const int32_t* day, const int32_t* msec,
                           int32_t* orbit, int32_t* status, char* line1, char* line2,
                           size_t line1_len, size_t line2_len);

/* ---- Earth-fixed conversion ---------------------------------------------- */

/* Earth-fixed state of an inertial state vector.
 *   jd    day number: Julian day number of the civil date plus the fraction
 *         of the day since midnight (2451545.5 = 1 January 2000, 12:00 UTC)
 *   eci   inertial position x, y, z (km) and velocity (km/s)
 *   ecef  out: earth-fixed position (km) and velocity (km/s), rotated by the
 *         Greenwich mean sidereal angle (UT1 taken as UTC); the velocity
 *         includes -omega x r of the earth's rotation (7.29211585e-5 rad/s)
 * eci and ecef may be the same array. The first call also fills the
 * library's constants. */
SCANNAV_API void eci2ecef(const double* jd, const double eci[6], double ecef[6]);

/* ---- Housekeeping conversion -----------------------------------------
 * Table-driven conversion of housekeeping telemetry to engineering values.
 * Blocks are raw bytes, big-endian fields. The units of each channel are the
 * host's to interpret by channel number. The block buffers carry no length:
 * a buffer shorter than the size stated below is the caller's to avoid (the
 * entries read every byte position their tables name).
 * With a null pointer among the arguments an entry writes nothing.
 */

/* Instrument housekeeping block to engineering values.
 *   block   in   88 bytes: 44 big-endian 16-bit words, of which only the low
 *                (second) byte of each is used.
 *   values  out  32 floats: analog channels 1..32, raw low byte times the
 *                channel's scale plus its offset (single precision).
 *   states  out  22 one-byte integers: status bits 1..22, each 0 or 1. */
SCANNAV_API void conv_ins(const uint8_t block[88], float values[32], int8_t states[22]);

/* Attitude-control state-of-health block to engineering values.
 *   block   in   at least 632 bytes (byte positions 1..632 are read).
 *   values  in/out 40 floats: channels 1..38 in engineering units (single
 *                precision; IEEE fields scaled without offset, integer fields
 *                scaled and offset); values[38] and values[39] (channels 39
 *                and 40) have no reader and keep what the caller passed in.
 *   states  out  40 one-byte integers: status fields 1..40; channels 1..3
 *                are 2-bit fields (0..3), the others whole bytes, whose values
 *                0x80..0xFF come out as -128..-1 (the byte's bit pattern). */
SCANNAV_API void conv_soh(const uint8_t* block, float values[40], int8_t states[40]);

/* ---- Orbit interpolation ----------------------------------------------- */

/* Position (km) and velocity (km/s) at time t by the cubic that matches the
 * states (t0, p0, v0) and (t1, p1, v1) in position and velocity (cubic
 * Hermite interpolation). Arguments:
 *   t0        time of the first state, s (any origin, the same for t1, t)
 *   p0, v0    first position (km) and velocity (km/s), 3 components each
 *   t1        time of the second state, s
 *   p1, v1    second position and velocity
 *   t         time wanted, s
 *   position  out: position at t, km
 *   velocity  out: velocity at t, km/s
 * t outside [t0, t1] extrapolates the cubic; t1 < t0 is allowed. When
 * t1 - t0 is zero or not finite, position and velocity are set to zero.
 * Outputs may be the same arrays as inputs. A null pointer: nothing is
 * written. */
SCANNAV_API void intpos(const double* t0, const float p0[3], const float v0[3], const double* t1,
                        const float p1[3], const float v1[3], const double* t, float position[3],
                        float velocity[3]);

/* ---- Matrix helpers ---------------------------------------------------- */

/* b = transpose of the 3 x 3 matrix a (column-major). a and b must not
 * overlap. */
SCANNAV_API void xpose(const float a[9], float b[9]);

/* Earth-sun distance, astronomical units, at day of year iday and hours of
 * day. */
SCANNAV_API double earthsundist(const int32_t* iday, const double* hours);

/* ---- Per-pixel geolocation -------------------------------------------
 * Unlike the entries above, counts and options are passed by value (a
 * Fortran host calls it through the bind(C) interface of the module
 * scannav_geolocation, include/scannav/scannav_geolocate.f90), and the
 * routine is pure and reentrant: it keeps nothing between calls, shares no
 * storage, allocates nothing and may be called from any number of threads.
 * The bits of options and pix_flags, the statuses and the accuracy are in
 * scannav/geolocate.h.
 *   blocks     in   nlines consecutive navigation blocks of a scene, in time
 *                   order (words 1-3, 7-9, 13-21 and the flag words are read)
 *   nlines     in   1..16000
 *   scan_deg   in   npix scan angles, degrees (finite): the look direction
 *                   is cos(a) (row 1 of sensor_mat) + sin(a) (row 3)
 *   pixel_dt   in   NULL, or npix pixel times, s from the line's time
 *   npix       in   1..8192
 *   options    in   SCANNAV_GEO_* bits (0: lines with flag_nav are flagged)
 *   lat, lon   out  geodetic latitude, longitude, degrees, (nlines, npix)
 *                   arrays, pixel fastest
 *   sat_zen, sat_azi, sun_zen, sun_azi
 *              out  viewing and solar zenith and azimuth, degrees, the same
 *                   arrays; each may be NULL and is then not computed
 *   pix_flags  out  SCANNAV_PIX_* bits of every pixel; may be NULL
 * Returns the number of pixels with a flag bit set, or a negative status
 * for an argument error (nothing written then). Outputs must not overlap. */
SCANNAV_API int32_t scannav_geolocate(const navblk* blocks, int32_t nlines, const double* scan_deg,
                                      const double* pixel_dt, int32_t npix, int32_t options, double* lat,
                                      double* lon, double* sat_zen, double* sat_azi, double* sun_zen,
                                      double* sun_azi, uint8_t* pix_flags);

/* The host's surface for scannav_geolocate_heights: writes height_m[i],
 * metres, at the geodetic latitude lat_deg[i] and longitude lon_deg[i]
 * (degrees, [-90, 90] and (-180, 180]) for i < n (1..256), above the
 * library's ellipsoid, or above the geoid with SCANNAV_GEO_GEOID; a height
 * it cannot give is NaN (that pixel then gets SCANNAV_PIX_NO_SURFACE).
 * Returns 0 to go on; any other value stops the call (a tile that cannot
 * be read, say). user is the host's pointer given to the call. */
typedef int32_t (*scannav_heights_fn)(void* user, const double* lat_deg, const double* lon_deg, double* height_m,
                                      int32_t n);

/* scannav_geolocate with the rays meeting the host's surface (the method
 * and accuracy of the C++ form with heights, scannav/geolocate.h), heights
 * called on the calling thread. Arguments as for scannav_geolocate, and
 *   heights        in   the host's surface (NULL: SCANNAV_GEO_ERR_NULL)
 *   user           in   passed to heights as it is
 *   heights_status out  when not NULL: 0, or the value with which heights
 *                       stopped the call
 * Returns as scannav_geolocate, or SCANNAV_GEO_ERR_STOPPED when heights
 * stopped the call: heights is not called again, and the outputs, partly
 * written, are not to be used. */
SCANNAV_API int32_t scannav_geolocate_heights(const navblk* blocks, int32_t nlines, const double* scan_deg,
                                              const double* pixel_dt, int32_t npix, int32_t options,
                                              scannav_heights_fn heights, void* user, int32_t* heights_status,
                                              double* lat, double* lon, double* sat_zen, double* sat_azi,
                                              double* sun_zen, double* sun_azi, uint8_t* pix_flags);

/* ---- Geoid -----------------------------------------------------------
 * Height of the geoid above the library's ellipsoid (equatorial radius
 * 6378.137 km, flattening 1/298.257), metres, at geodetic latitude lat_deg
 * in [-90, 90] and longitude lon_deg (degrees east, any finite value):
 * EGM2008 to degree and order 90 with the ellipsoid's own normal field
 * removed and the zero-degree term (-0.435 m) applied, interpolated from a
 * grid of 0.25 degree compiled into the library (within 5 mm of the
 * degree-90 synthesis; the degree-90 model itself stands within a few
 * metres of the full EGM2008 geoid). NaN for a non-finite argument or a
 * latitude outside [-90, 90]. Pure and reentrant. */
SCANNAV_API double scannav_geoid_height(double lat_deg, double lon_deg);

/* ---- Assessment against the coastlines ------------------------------
 * Where the shoreline database is looked for when the host names none and
 * SCANNAV_GSHHG is not set: the full-resolution binned GSHHG file as
 * Debian's gmt-gshhg-full installs it (gmt-gshhg-high: _h.nc). */
#define SCANNAV_GSHHG_DEFAULT "/usr/share/gmt-gshhg/binned_GSHHS_f.nc"

/* A correction of a scene's navigation: angles added to every line's
 * attitude (the yaw, roll, pitch of navblk att_ang, degrees) and a time
 * added to every line's time (s): position and attitude are taken at the
 * corrected time along the scene. */
typedef struct scannav_correction {
  double yaw_deg;
  double roll_deg;
  double pitch_deg;
  double time_offset_s;
} scannav_correction;

/* Statuses of scannav_assess_navigation (also in its result). */
#define SCANNAV_ASSESS_OK 0              /* the four corrections were fitted */
#define SCANNAV_ASSESS_TOO_FEW_CHIPS 1   /* too few coastline chips: no corrections (NaN) */
#define SCANNAV_ASSESS_ERR_NULL (-1)     /* blocks, scan_deg, image or result NULL */
#define SCANNAV_ASSESS_ERR_LINES (-2)    /* nlines not in 1..16000 */
#define SCANNAV_ASSESS_ERR_PIXELS (-3)   /* npix not in 1..8192 */
#define SCANNAV_ASSESS_ERR_SCAN (-4)     /* a scan angle not finite */
#define SCANNAV_ASSESS_ERR_PIXEL_DT (-5) /* a pixel time not finite */
#define SCANNAV_ASSESS_ERR_IMAGE (-8)    /* the image is not nlines x npix */
#define SCANNAV_ASSESS_ERR_DATABASE (-9) /* the shoreline database missing or unreadable */
#define SCANNAV_ASSESS_ERR_NOT_BUILT (-10) /* the library was built without the assessment */

/* Why a chip was not used (scannav_chip reason; 0: used in the fit). */
#define SCANNAV_CHIP_USED 0
#define SCANNAV_CHIP_NO_DATA 1       /* NaN in the image chip */
#define SCANNAV_CHIP_LOW_CONTRAST 2  /* the image chip is constant */
#define SCANNAV_CHIP_POOR_MATCH 3    /* correlation peak too low, or of the minority's sign (cloud) */
#define SCANNAV_CHIP_AT_EDGE 4       /* the peak at the edge of the search */
#define SCANNAV_CHIP_OUTLIER 5       /* rejected by the fit's residuals */
#define SCANNAV_CHIP_NO_GEOMETRY 6   /* the chip's centre not geolocated */

/* The result of an assessment. sigma: 1 sigma of yaw, roll, pitch
 * (degrees) and time (s); correlation: their correlation matrix, row-major
 * 4 x 4 in that order; residual_m: RMS of the used chips' residual
 * displacements after the fit (metres). With any status but
 * SCANNAV_ASSESS_OK the correction, sigma, correlation and residual_m are
 * NaN and message says why (NUL-terminated). */
typedef struct scannav_assessment {
  int32_t status;
  scannav_correction correction;
  double sigma[4];
  double correlation[16];
  int32_t chips_found;
  int32_t chips_used;
  int32_t chips_rejected;
  double residual_m;
  char message[256];
} scannav_assessment;

/* One chip: its centre (0-based line and pixel), navigated position
 * (degrees), the displacement measured (metres along and across the track:
 * where the navigation must move the chip's pixels to match the image),
 * the normalised correlation at the match and the reason it was not used
 * (SCANNAV_CHIP_*). */
typedef struct scannav_chip {
  int32_t line;
  int32_t pixel;
  double lat;
  double lon;
  double along_m;
  double across_m;
  double correlation;
  int32_t reason;
} scannav_chip;

/* Assesses the navigation of a scene against the coastlines of one image
 * channel and fits the corrections of yaw, roll, pitch and time.
 *   database    in   the binned shoreline file; NULL or "": $SCANNAV_GSHHG,
 *                    else SCANNAV_GSHHG_DEFAULT
 *   blocks, nlines, scan_deg, pixel_dt, npix  in  as scannav_geolocate
 *   image       in   image_lines x image_pixels floats, pixel fastest, in
 *                    any unit in which land and water differ (a thermal or
 *                    near-infrared channel); NaN: no data. Its shape must
 *                    be nlines x npix.
 *   result      out  the assessment (always written unless NULL)
 *   chips       out  up to max_chips chips (may be NULL with max_chips 0)
 *   nchips      out  chips written (may be NULL)
 * Returns result->status. Reentrant: the database is opened and read
 * within the call. */
SCANNAV_API int32_t scannav_assess_navigation(const char* database, const navblk* blocks, int32_t nlines,
                                              const double* scan_deg, const double* pixel_dt, int32_t npix,
                                              const float* image, int32_t image_lines, int32_t image_pixels,
                                              scannav_assessment* result, scannav_chip* chips, int32_t max_chips,
                                              int32_t* nchips);

/* scannav_geolocate with a correction applied (NULL: none, the values of
 * scannav_geolocate bit for bit). Pixels of a line that has no usable
 * neighbour to apply it with are located uncorrected and flagged
 * SCANNAV_PIX_NO_MOTION. A correction with a value that is not finite is
 * the argument error SCANNAV_GEO_ERR_CORRECTION (nothing written). */
SCANNAV_API int32_t scannav_geolocate_corrected(const navblk* blocks, int32_t nlines, const double* scan_deg,
                                                const double* pixel_dt, int32_t npix, int32_t options,
                                                const scannav_correction* correction, double* lat, double* lon,
                                                double* sat_zen, double* sat_azi, double* sun_zen, double* sun_azi,
                                                uint8_t* pix_flags);

#ifdef __cplusplus
}
#endif

#endif /* SCANNAV_SCANNAV_H */
