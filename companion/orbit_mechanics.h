// The companion orbit layer: mean elements, the numerical propagator, states
// and partial derivatives at the GPS times, the least-squares fit to the GPS
// positions, earth-fixed vectors and the elements file.
//
// Reach these declarations through companion.h, which includes this file
// (inside src/orbit the name "orbit.h" is the orbit subsystem's header).
//
// Frames
//   Inertial: the true equator and equinox of date, which turns into the
//     earth-fixed frame by the rotation of earth_rotation_at
//     (earth_orientation.h); the slow motion of the equator is neglected
//     within a pass and the frame is treated as inertial. The propagator's
//     step states are inertial. The earth's field is evaluated at the
//     earth-fixed position and turned back (it turns with the earth); the
//     sun and moon come from the celestial frame through
//     celestial_to_inertial.
//   Earth-fixed: that rotation; velocities include -omega x r with the
//     rotation's omega. GPS vectors, the states at the GPS times and the
//     partial derivatives are earth-fixed, so they compare directly.
// Force model of the propagator: the EGM2008 field to degree and order
//   (li, mi) up to 90 (geopotential.h, its own GM and radius), sun and moon
//   point masses (ERFA ephemerides), solar radiation pressure with the
//   earth's shadow (kOrbitRadiationCoefficient) and drag (cdrg).
// Units: km, km/s, seconds; angles in degrees unless a name says radians.
// Times
//   Step times: seconds from 00:00 of the epoch day (epoch year, epoch day);
//     step 1 is at the epoch, steps are kOrbitStepSeconds (60 s) apart, so
//     step k is at epoch seconds + 60 (k - 1) (values beyond 86400 run on
//     past midnight).
//   GPS times: seconds from 00:00 of the data day (data year, data day).
//   The two origins differ by whole days: 86400 (julian_day(data year, 1,
//   data day) - julian_day(epoch year, 1, epoch day)).
// Elements: double[6] mean elements in the order a (km), e, i, RAAN, argp,
//   M (degrees): the osculating elements with the J2 short-period terms
//   removed (note 1). Angles returned are in [0, 360).
// Array layouts (first index fastest, as the Fortran-style dimensions say):
//   states (6, n): double[6 n], entry k (1-based) at [6 (k - 1)], position x,
//     y, z (km) then velocity x, y, z (km/s);
//   partials (3, 6, n): double[18 n], d(position component c of entry k) /
//     d(element j) at [(c - 1) + 3 (j - 1) + 18 (k - 1)];
//   times (n), counts (n): one value per entry.
// Statuses: 0 success; 1 failure, with a message line naming the routine
//   and the fault. On failure an output is left as it was unless the routine
//   says otherwise. Counts are checked against the capacities first; arrays
//   must hold at least the counts passed.
//
// Notes
//   1. Mean elements: the average of the osculating elements over one nodal
//      period of the J2-only motion through the state, centred on the state's
//      time (this removes the J2 short-period terms, not only their first
//      order; at the nodes of a day of J2 motion the mean a holds to 1 mm
//      where the osculating a swings by 18 km). Internally
//      the averaging and the conversions use the non-singular set a, e cos
//      argp, e sin argp, i, RAAN, argp + M, so e = 0 and small e are regular.
//      The inclination must lie within [kOrbitMinInclination, 180 -
//      kOrbitMinInclination] degrees (the node must exist).
//   2. The sixth partial derivative and the sixth fit correction are on the
//      argument of latitude u = argp + M; the fifth is on argp with u held
//      fixed (so M changes by minus the argp correction). At small e the
//      position hardly depends on argp (by a e d(argp): 3.6 m for 0.03 deg at
//      e = 0.001), and an a-priori weight s0(5) of 4e5 per deg^2 keeps argp
//      near its starting value there. So start a fit from mean elements (the
//      elements file, state_to_mean_elements), not from osculating ones:
//      their eccentricity vectors differ by about 1e-3 in low orbits, which
//      at small e only argp could take up.

#ifndef SCANNAV_COMPANION_ORBIT_H
#define SCANNAV_COMPANION_ORBIT_H

#include <cstdint>
#include <cstdio>

#include "companion/constants.h"
#include "companion/earth_orientation.h"

namespace scannav {

// ---- Capacities and constants --------------------------------------------

constexpr int kOrbitStepCapacity = 16000;  // one-minute steps of one propagation
constexpr int kOrbitGpsCapacity = 16000;   // GPS vectors of one fit
constexpr int kOrbitElementCount = 6;      // a, e, i, RAAN, argp, M
constexpr double kOrbitStepSeconds = 60.0;  // s between propagator steps

// Constants of the mean-element definition (note 1: state_to_mean_elements
// takes ge and aj2 as arguments; the elements file's mean elements are
// defined with these, so stored files keep their meaning); aliases of
// companion/constants.h. The propagator's field uses the gravity model's own
// GM = 398600.4415 km^3/s^2 and radius 6378.1363 km (geopotential.h);
// kOrbitRe also gives the height of the drag model and the earth's radius of
// the shadow.
constexpr double kOrbitGe = constants::kGm;                    // gravitational constant, km^3/s^2
constexpr double kOrbitJ2 = constants::kJ2;                    // second zonal harmonic (EGM96)
constexpr double kOrbitRe = constants::kEquatorialRadius;      // reference radius of the harmonics, km
constexpr double kOrbitEarthRate = constants::kEarthRotationRate;  // earth rotation, rad/s
constexpr int kOrbitMaxDegree = 90;                  // degree of the earth's field held (EGM2008)
constexpr int kOrbitMaxOrder = 90;                   // order of the earth's field held
// Radiation pressure coefficient Cr A / m of the spacecraft (m^2/kg): a
// three-axis stabilised polar-orbiting spacecraft of about 1500-2000 kg
// with a mean sunlit cross-section (body and solar array) of 10-15 m^2 and
// Cr = 1.2-1.5 has 0.008-0.013; its effect on a one-day fit (tens of metres
// along the track over a day) is then right to about a third.
constexpr double kOrbitRadiationCoefficient = 0.01;
constexpr double kOrbitMinInclination = 0.01;        // deg, see note 1

// ---- Elements file ---------------------------------------------------------
// Direct-access file of 128-byte little-endian records (docs/elements-file.md):
// record 1 is a header, records 2, 3, ... hold one element set each, with a
// checksum. Record numbers below count from 1 and include the header.

constexpr int kElementsRecordBytes = 128;
constexpr int kElementsFirstSet = 2;          // record number of the first element set
constexpr int kElementsPathCapacity = 256;    // longest path, bytes

// Init flag of a record: 0 = elements determined from data spanning their
// epoch (or given by the user); 1 = provisional, carried forward beyond the
// data (prediction).
constexpr int32_t kElementsDetermined = 0;
constexpr int32_t kElementsProvisional = 1;

// An open elements file (the "unit" of write_element_record). Writes go to a
// temporary copy next to the file, which close_elements_file renames over the
// file in one step: a crash or a failed write leaves the file as it was, never
// a torn record. Destroying an ElementsFile that was not closed discards the
// copy. Fixed storage, no allocation.
struct ElementsFile {
  ElementsFile() = default;
  ~ElementsFile();
  ElementsFile(const ElementsFile&) = delete;
  ElementsFile& operator=(const ElementsFile&) = delete;

  std::FILE* copy = nullptr;                    // the temporary copy, open for update
  int32_t records = 0;                          // records in the copy, header included
  bool failed = false;                          // a write failed: the copy is not committed
  char path[kElementsPathCapacity] = {};        // the elements file (NUL-terminated)
  char temp[kElementsPathCapacity + 8] = {};    // its temporary copy (NUL-terminated)
};

// Opens the existing elements file name (blank-padded or NUL-terminated
// text of len bytes, after expand_env_path) for rewriting records.
// status: 0 open; 1 the file does not exist, is not writable or cannot be
// read, or the copy cannot be made; 2 the file is not a valid elements file
// (header, size or a record). No message is printed (the caller reports the
// failure).
void open_elements_file(const char* name, int32_t len, ElementsFile& unit, int32_t& status);

// Commits the records written since open_elements_file: flushes and syncs the
// copy and renames it over the file, and closes the unit. status: 0 done
// (also when the unit is not open); 1 not committed (message; the file keeps
// its old content): a write of the session failed, or the flush, sync or
// rename did.
void close_elements_file(ElementsFile& unit, int32_t& status);

// Finds the element set valid for the data: among the records of
// "$ELEMENTS/elements.dat", the one with the latest epoch at or before the
// data start (ties: a determined record before a provisional one, then the
// higher record number).
// Given:    data_year, data_day   date of the data (year, day of year)
//           data_start, data_end  s from 00:00 of the data day (end >= start)
// Given and returned: fit  the caller's no-fit switch; the lookup does not
//           depend on it and leaves it unchanged
// Returned: elements[6], cdrg (drag parameter, m^2/kg), epoch_year,
//           epoch_day, epoch_seconds (s of day), record (its number),
//           status: 0 found; 1 failure (message): ELEMENTS not set, the file
//           missing, empty, truncated, of a wrong size or corrupt, bad data
//           times, or no set at or before the data start.
void read_element_record(int32_t data_year, int32_t data_day, double data_start, double data_end, bool& fit,
                         double elements[6], double& cdrg, int32_t& epoch_year, int32_t& epoch_day,
                         double& epoch_seconds, int32_t& record, int32_t& status);

// Brings elements older than tdifmax at the data start up to the data: the
// elements are propagated (the propagator's force model with the field
// 21 x 21, drag by cdrg, no earth-orientation data) to the last
// one-minute step at or before the data start where the orbit crosses the
// equator northwards (its ascending node), turned into mean elements there and
// appended to "$ELEMENTS/elements.dat" as a provisional record.
// Given and returned: elements[6], epoch_year, epoch_day, epoch_seconds,
//           record: the new set, its epoch and record number on success
// Given:    cdrg (m^2/kg); data_year, data_day, data_start (s of day);
//           tdifmax (s, > 0): elements at most this old are left as they are
// Returned: status: 0 done (or nothing to do); 1 failure (message): the
//           propagation or the file write failed; the inputs are unchanged.
void append_element_record(double elements[6], double cdrg, int32_t& epoch_year, int32_t& epoch_day,
                           double& epoch_seconds, int32_t data_year, int32_t data_day, double data_start,
                           double tdifmax, int32_t& record, int32_t& status);

// Propagates mean elements over nstp one-minute steps from the epoch.
// Given:    eo      the pass's earth orientation
//           li, mi  degree and order of the earth's field, capped at
//                   kOrbitMaxDegree, the order at the degree (li below 2:
//                   central force only; negative li or mi: status 1)
//           iplt    unused (accepted for the caller's argument list)
//           elements[6] mean elements at the epoch
//           epoch_year, epoch_day, epoch_seconds (s from 00:00 UTC of the
//                   epoch day: the earth's rotation, sun and moon follow
//                   the date)
//           nstp    1..kOrbitStepCapacity
//           cdrg    drag parameter Cd A / m, m^2/kg (0: no drag); static
//                   exponential atmosphere rotating with the earth
// Returned: tsap(nstp) step times (s from 00:00 of the epoch day)
//           asap(6, nstp) inertial states at the steps (km, km/s)
//           status
// Accuracy: integration error a few centimetres over 6 hours
// (Adams-Bashforth-Moulton of order 8 at 30 s, started by
// Gragg-Bulirsch-Stoer steps).
void propagate_orbit(const EarthOrientation& eo, int32_t li, int32_t mi, int32_t iplt, const double elements[6], int32_t epoch_year,
                     int32_t epoch_day, double epoch_seconds, int32_t nstp, double cdrg, double* tsap,
                     double* asap, int32_t& status);

// Earth-fixed states at the GPS times, interpolated in the step states
// (8-point Lagrange interpolation; error below 1 mm at one-minute steps) and
// rotated by the hour angle.
// Given:    nstp (1..kOrbitStepCapacity), epoch_year, epoch_day, tsap(nstp),
//           asap(6, nstp) from propagate_orbit; ngps (0..kOrbitGpsCapacity);
//           data_year, data_day; gpsec(ngps) GPS times (s from 00:00 of the
//           data day), each within [tsap(1), tsap(nstp)]
// Returned: vecs(6, ngps) earth-fixed states at the GPS times; status (1 for
//           a count out of range or a GPS time outside the steps)
void propagate_orbit_partials(const EarthOrientation& eo, int32_t nstp, int32_t epoch_year, int32_t epoch_day, const double* tsap,
                              const double* asap, int32_t ngps, int32_t data_year, int32_t data_day,
                              const double* gpsec, double* vecs, int32_t& status);

// Partial derivatives of the earth-fixed positions at the GPS times with
// respect to the six mean elements at the epoch (note 2): the variational
// equations of the central and J2 terms integrated from the state of the
// mean elements, started by the derivatives of the state with respect to
// the mean elements (within 1% of those of the whole model over a day).
// Units: km per km, km per unit e, km per degree.
// Given:    ngps (0..kOrbitGpsCapacity), data_year, data_day, gpsec(ngps),
//           vecs(6, ngps) earth-fixed states at the GPS times,
//           elements[6] the mean elements, epoch_year, epoch_day,
//           epoch_seconds
// Returned: driv(3, 6, ngps); dvel(3, 6, ngps) the same for the earth-fixed
//           velocities (km/s per unit; not computed when dvel is null);
//           status (1 for a state that is not an ellipse or elements without
//           mean elements)
void state_partials(const EarthOrientation& eo, int32_t ngps, int32_t data_year, int32_t data_day, const double* gpsec, const double* vecs,
                    const double elements[6], int32_t epoch_year, int32_t epoch_day, double epoch_seconds,
                    double* driv, double* dvel, int32_t& status);

// Weighted least-squares corrections of the six elements from the position
// residuals (GPS minus computed): minimises the sum over vectors of
// w(k) |residual - driv c|^2 plus the sum of s0(j) (departure(j) + c(j))^2,
// departure the elements in use minus the a-priori ones (s0 weighs the
// total departure from the a-priori elements, not each iteration's step).
// Weights: w(k) = gps_weight(nsig(k), kGpsSigma4) per km^2 and position
// component: a solution of 4 satellites counts as kGpsSigma4 (10 m) per
// component, and its variance falls with the number tracked. With
// velocity partials dvel (not null) the GPS velocities are measurements too,
// weighted alike with kGpsVelocitySigma4 per component. A vector with
// nsig <= 0, a non-finite value or a non-zero rejected(k) gets no weight.
// Given:    ngps (0..kOrbitGpsCapacity), gps(6, ngps) earth-fixed GPS vectors,
//           nsig(ngps) tracking counts, rejected(ngps) or null (none),
//           vecs(6, ngps) computed states, driv(3, 6, ngps), dvel(3, 6, ngps)
//           or null (positions only), s0[6] a-priori
//           weights (per km^2, per unit e^2, per deg^2; >= 0), departure[6]
//           (km, -, deg; argp with u held, u = argp + M; angles within +-180)
// Returned: corrections[6] (a km, e, i, RAAN, argp deg, u = argp + M deg);
//           covariance[36] or null: (6, 6) inverse of the normal matrix, the
//           formal covariance of the elements (km^2, km deg, deg^2, ...);
//           status: one of the kFit statuses below (on failure a message,
//           corrections 0, the covariance not written)
constexpr double kGpsSigma4 = 0.010;  // km
constexpr double kGpsVelocitySigma4 = 2.0e-5;  // km/s
constexpr int32_t kGpsCountCap = 12;
constexpr int32_t kFitSolved = 0;
constexpr int32_t kFitCountOutOfRange = 1;  // ngps outside 0..kOrbitGpsCapacity
constexpr int32_t kFitBadPrior = 2;         // an s0 negative or not finite, or a departure not finite
constexpr int32_t kFitSingular = 3;         // normal equations that cannot be solved, corrections not finite
void fit_orbit_to_gps(int32_t ngps, const double* gps, const int32_t* nsig, const uint8_t* rejected, const double* vecs,
                      const double* driv, const double* dvel, const double s0[6], const double departure[6],
                      double corrections[6], double covariance[36], int32_t& status);

// Weight of one component of a GPS solution tracked by nsig satellites
// (per km^2, or per (km/s)^2 with the velocity's sigma4): counts above
// kGpsCountCap count as kGpsCountCap, a 4-satellite solution has the
// standard deviation sigma4 (km or km/s) and the variance falls as 1/nsig.
inline double gps_weight(int32_t nsig, double sigma4) {
  const int32_t n = nsig > kGpsCountCap ? kGpsCountCap : nsig;
  return n / (4.0 * sigma4 * sigma4);
}

// Post-fit screen of the GPS vectors: the residuals normalised by the
// weights, their robust scale, the vectors far outside it marked rejected.
// Given:    ngps, gps(6, ngps), nsig(ngps), vecs(6, ngps) the computed states
//           of the fitted orbit, velocities true when the fit used the GPS
//           velocities
// Given and returned: rejected(ngps) vectors left out (marks only added)
// Returned: work(3 ngps) scratch; result (below)
// A vector counts when nsig > 0 and its position and state are finite.
// Normalised residual of a component: sqrt(gps_weight) (g - p). Robust
// scale: 1.4826 x the median of their magnitudes over the counted vectors
// not yet rejected, floored at 1 (the weights' own sigma). A vector is
// rejected when a position component, or a finite velocity component,
// lies beyond kGpsRejectSigma scales.
constexpr double kGpsRejectSigma = 5.0;
struct GpsScreen {
  int32_t used = 0;          // vectors counted and not rejected after the screen
  int32_t rejected = 0;      // vectors rejected by this call
  double position_rms = 0.0;  // km: RMS of |g - p| over the vectors used after the screen
  double velocity_rms = 0.0;  // km/s: the same of the velocities (0 without velocities)
  double position_scale = 0.0, velocity_scale = 0.0;  // robust scales (normalised units)
};
void screen_gps_residuals(int32_t ngps, const double* gps, const int32_t* nsig, const double* vecs, bool velocities,
                          uint8_t* rejected, double* work, GpsScreen& result);

// Test of the a-priori elements against a fit made with them: the
// normalised departure of each element, z(j) = departure(j) / sqrt(1/s0(j)
// - P(j, j)), P the fit's covariance (the variance of the departure when
// the prior is consistent); elements with s0(j) = 0, or whose variance is
// not above 1e-6 / s0(j) (the data say nothing of them), have z = 0.
// Given:    s0[6], departure[6] (of the fitted elements from the a-priori
//           ones, the terms of fit_orbit_to_gps), covariance[36]
// Returned: z[6]; the result: the index 1..6 of the largest |z| beyond
//           kPriorRejectSigma, 0 when every |z| is within it (consistent)
constexpr double kPriorRejectSigma = 5.0;
int test_orbit_prior(const double s0[6], const double departure[6], const double covariance[36], double z[6]);

// Earth-fixed states at the steps: position and velocity rotated by the hour
// angle at each step time, velocity minus omega x r.
// Given:    epoch_year, epoch_day, tsap(nstp), asap(6, nstp) inertial,
//           nstp (1..kOrbitStepCapacity)
// Returned: ecef(6, nstp) (may alias asap); status
void propagate_orbit_vectors(const EarthOrientation& eo, int32_t epoch_year, int32_t epoch_day, const double* tsap, const double* asap,
                             int32_t nstp, double* ecef, int32_t& status);

// Mean elements of an inertial state (note 1).
// Given:    state[6] inertial position (km) and velocity (km/s)
//           ge (km^3/s^2) and aj2: the constants of the J2 motion averaged
//           current[6] the elements in use: their argp is kept when the mean
//           e is below 1e-10 (argp then has no meaning)
// Returned: mean[6] (may alias current); status: 1 for a state that is not a
//           bound orbit clear of the earth, an inclination outside the range
//           of note 1, or non-finite input
void state_to_mean_elements(const double state[6], double ge, double aj2, const double current[6], double mean[6],
                            int32_t& status);

// Writes one element set as record number record (kElementsFirstSet up to one
// past the last record: a record may be rewritten or appended, never leave a
// gap) of the open file unit.
// Given:    elements[6] (a > 0, 0 <= e < 1, finite), cdrg (m^2/kg),
//           epoch_year, epoch_day, seconds (s from 00:00 of the epoch day,
//           carried into the day when 86400 or more), record, init
//           (kElementsDetermined or kElementsProvisional)
// Returned: status: 1 (message) for a unit not open, a bad record number or
//           elements, or a failed write; the file is not changed then.
void write_element_record(ElementsFile& unit, const double elements[6], double cdrg, int32_t epoch_year,
                          int32_t epoch_day, double seconds, int32_t record, int32_t init, int32_t& status);

}  // namespace scannav

#endif  // SCANNAV_COMPANION_ORBIT_H
