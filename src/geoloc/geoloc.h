// Geolocation subsystem: per-pixel ground points and viewing and solar
// angles from the navigation blocks of a scene (beyond the host ABI of the
// scene navigation). Pure and reentrant: nothing is kept between calls,
// nothing is allocated; every routine works on caller memory and on the
// stack.
//
// Arrays: blocks (nlines); scan angles and pixel times (npix); outputs
// (npix, nlines), pixel fastest: pixel k (0-based) of line l (0-based) at
// [l * npix + k]. Units: km, s, degrees. The values of the option and flag
// bits and of the statuses are those of the public header
// scannav/geolocate.h (checked there at compile time by the entries).
#ifndef SCANNAV_GEOLOC_H
#define SCANNAV_GEOLOC_H

#include <atomic>
#include <cstdint>
#include <limits>

#include "scannav/records.h"

namespace scannav {

// ---- Capacities, options, flags, statuses ------------------------------------

constexpr int32_t kGeoMaxLines = SCANNAV_MAX_LINES;
constexpr int32_t kGeoMaxPixels = 8192;

constexpr int32_t kGeoAllLines = 1;  // options: geolocate lines with flag_nav too
constexpr int32_t kGeoGeoid = 2;     // options: the rays meet the geoid (or the host's heights above it)
constexpr int32_t kGeoKnownOptions = kGeoAllLines | kGeoGeoid;

constexpr uint8_t kPixNoEarth = 1;
constexpr uint8_t kPixLineUnusable = 2;
constexpr uint8_t kPixLineDegraded = 4;
constexpr uint8_t kPixSunUnusable = 8;
constexpr uint8_t kPixNoMotion = 16;
constexpr uint8_t kPixNoSurface = 32;  // the host's surface not met (geoid_heights_surface)

constexpr int32_t kGeoErrNull = -1;
constexpr int32_t kGeoErrLines = -2;
constexpr int32_t kGeoErrPixels = -3;
constexpr int32_t kGeoErrScan = -4;
constexpr int32_t kGeoErrPixelDt = -5;
constexpr int32_t kGeoErrOptions = -6;
constexpr int32_t kGeoErrStopped = -8;  // the host's heights stopped the run (-7: the C++ forms' size error)

// Pixels handled together: the stack arrays of a chunk (a few tens of kB).
constexpr int kGeoChunk = 256;

// The instruction sets the vectorised kernels are built for (geoloc_pixels,
// geoid_surface); every one gives the same values.
enum class GeoIsa { kBaseline, kAvx2, kAvx512 };

// The best of them that this processor (and its operating system) has.
GeoIsa geo_isa();

// Degrees per radian of the outputs' angles (180 / pi in double).
inline constexpr double kDegree = 57.295779513082320876798;
// Radians per degree of the hosts' scan angles (pi / 180 in double).
inline constexpr double kRadian = 0.017453292519943295769;
// Kilometres per metre (the hosts' heights are metres, the geometry km).
inline constexpr double kKm = 1e-3;
// The value of an output that is not computed.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Earth model of the outputs (the constants of init_constants), km.
struct GeoEllipsoid {
  double re;     // equatorial radius
  double omfsq;  // (1 - flattening)^2
  double zs;     // 1 / (1 - flattening): z scale that turns the ellipsoid into a sphere of radius re
};

// What the caller wants and where it goes. lat and lon are required, the
// other pointers may be null (not computed, not written).
struct GeoOutputs {
  double* lat;
  double* lon;
  double* sat_zen;
  double* sat_azi;
  double* sun_zen;
  double* sun_azi;
  uint8_t* pix_flags;
};

// The host's surface: height(context, lat, lon, h, n) writes h[i], metres,
// at the geodetic latitude lat[i] and longitude lon[i] (degrees) for i < n
// (1..kGeoChunk); a height it cannot give is NaN. It returns 0 to go on,
// any other value to stop the run: the first such value is kept in *stop
// (shared by the threads of a run, 0 until then), and no pixel or line is
// computed after it has been seen.
struct GeoHeights {
  int32_t (*height)(const void* context, const double* lat_deg, const double* lon_deg, double* height_m, int n);
  const void* context;
  std::atomic<int32_t>* stop;
};

// One line in double precision: the state at the line time and, when the
// line moves, the coefficients of x(tau) = x0 + tau (v + tau a) for its
// position and its sensor rows 1 and 3 (tau seconds from the line time).
struct GeoLine {
  bool usable = false;    // geolocated at all
  bool sun_ok = false;    // sun vector usable
  bool moves = false;     // a neighbour gives the motion
  bool flagged = false;   // flag_nav set (usable only through kGeoAllLines)
  uint8_t flags = 0;      // flags of every pixel of the line (degraded, sun)
  double p[3] = {};       // position, km
  double r1[3] = {};      // row 1 of the sensor matrix
  double r3[3] = {};      // row 3 of the sensor matrix
  double sun[3] = {};     // unit sun vector
  double v[9] = {};       // first-order coefficients: p, r1, r3 (per s)
  double a[9] = {};       // second-order coefficients (per s^2)
};

// A correction of a scene's navigation: angles added to every line's
// attitude (yaw, roll, pitch of the blocks' att_ang, degrees) and a time
// added to every line's time (s).
struct GeoCorrection {
  double yaw_deg = 0.0;
  double roll_deg = 0.0;
  double pitch_deg = 0.0;
  double time_s = 0.0;
};

// The ellipsoid of the outputs.
GeoEllipsoid geoloc_ellipsoid();

// Checks the arguments of a geolocation; 0 when they are sound, else the
// negative status.
int32_t geolocate_check(const navblk* blocks, int32_t nlines, const double* scan_deg, const double* pixel_dt,
                        int32_t npix, int32_t options, const GeoOutputs& out);

// The state of one block at its own time (no motion): usable, sun_ok, flags,
// p, r1, r3, sun.
GeoLine geoloc_line_state(const navblk& b, int32_t options, const GeoEllipsoid& e);

// Estimated time (s) from the line at p0 to the later line at p1 (km),
// from their distance and the circular orbital speed; NaN when it cannot be
// estimated.
double geoloc_line_interval(const double p0[3], const double p1[3]);

// The state of line l (0-based) of blocks with its motion from its usable,
// unflagged neighbours.
GeoLine geoloc_line(const navblk* blocks, int32_t nlines, int32_t l, int32_t options, const GeoEllipsoid& e);

// The same with the correction applied: the state at the corrected time,
// the sensor rows of the corrected attitude (kPixNoMotion in flags when the
// line has no usable neighbour to apply it with).
GeoLine geoloc_line_corrected(const navblk* blocks, int32_t nlines, int32_t l, int32_t options,
                              const GeoEllipsoid& e, const GeoCorrection& corr);

// Geolocates pixels [k0, k0 + n) (n <= kGeoChunk) of one usable line: cs,
// sn the cosines and sines of their scan angles, dt their times or null.
// Outputs at index `at` (the line's offset plus k0); returns the number of
// pixels flagged. isa: the kernel's build, one the processor has.
// With kGeoGeoid in options or heights given, the rays meet that surface
// (geoid_surface, geoid_heights_surface) instead of the ellipsoid.
int32_t geoloc_pixels(GeoIsa isa, const GeoLine& line, const GeoEllipsoid& e, const double* cs, const double* sn,
                      const double* dt, int n, const GeoOutputs& out, int64_t at, int32_t options = 0,
                      const GeoHeights* heights = nullptr);

// Geolocates lines [l0, l1) of a scene whose arguments have been checked;
// returns the number of pixels flagged. corr: a correction to apply, or
// null (then every value is that of the lines as they stand).
int32_t geolocate_lines(const navblk* blocks, int32_t nlines, int32_t l0, int32_t l1, const double* scan_deg,
                        const double* pixel_dt, int32_t npix, int32_t options, const GeoOutputs& out,
                        const GeoHeights* heights = nullptr, const GeoCorrection* corr = nullptr);

// Checks and geolocates a scene on the calling thread.
int32_t geolocate(const navblk* blocks, int32_t nlines, const double* scan_deg, const double* pixel_dt,
                  int32_t npix, int32_t options, const GeoOutputs& out, const GeoCorrection* corr = nullptr);

// The same, over nthreads threads (<= 0: the processors available).
int32_t geolocate_threads(const navblk* blocks, int32_t nlines, const double* scan_deg, const double* pixel_dt,
                          int32_t npix, int32_t options, const GeoOutputs& out, int nthreads,
                          const GeoHeights* heights = nullptr, const GeoCorrection* corr = nullptr);

// ---- The geoid and other surfaces ---------------------------------------------

// Geoid height (m) of the library's model at geodetic latitude lat_deg in
// [-90, 90] and longitude lon_deg (any finite value), degrees; NaN
// otherwise.
double geoid_model_height(double lat_deg, double lon_deg);

// Moves the ground points g (the rays' first intersections with the
// ellipsoid, chunk layout as in geoloc_pixels) of n pixels with look
// directions d to the foot points of the rays' intersections with the
// geoid, by the kernel's build isa (one the processor has).
void geoid_surface(GeoIsa isa, const GeoEllipsoid& e, double* g, const double* d, int n);

// The sixteen nodes of the geoid grid's stencils of n pixels, from the
// stencils' first nodes base: v[4 a + j][k] is row a, column j of pixel k.
void geoid_stencil(const int* base, int n, float (*v)[kGeoChunk]);

// The same by row loads and transposes: processors with AVX2 only.
void geoid_stencil_avx2(const int* base, int n, float (*v)[kGeoChunk]);

// The same for n pixels (1..kGeoStencilBlock) widened to double, by row
// loads: processors with AVX-512 only.
constexpr int kGeoStencilBlock = 64;
void geoid_stencil_rows(const int* base, int n, double (*v)[kGeoStencilBlock]);

// The same onto the host's heights (above the geoid when geoid is true);
// kPixNoSurface added to miss where the surface is not met, and to every
// pixel left when the run is stopped (see GeoHeights).
void geoid_heights_surface(const GeoEllipsoid& e, double* g, const double* d, int n, const GeoHeights& heights,
                           bool geoid, uint8_t* miss);

}  // namespace scannav

#endif  // SCANNAV_GEOLOC_H
