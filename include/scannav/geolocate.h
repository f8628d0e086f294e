/*
 * scannav per-pixel geolocation: the bits of pix_flags, the options and the
 * statuses of scannav_geolocate (usable from C), and its C++ forms on
 * std::span, one on the calling thread and one over several threads.
 *
 * From the navigation blocks of a scene and the host's scan angle of every
 * pixel, geolocate gives per pixel the geodetic latitude and longitude of
 * the ground point on the library's ellipsoid (equatorial radius
 * 6378.137 km, flattening 1/298.257), the viewing (satellite) zenith and
 * azimuth and the solar zenith and azimuth at that point. Everything is
 * computed in double precision from block words 1-3 (position), 7-9 (sun
 * vector) and 13-21 (sensor matrix), never from the single-precision
 * scan-ellipse coefficients.
 *
 * Geometry. The look direction of a pixel at scan angle theta is
 * cos(theta) (row 1 of the sensor matrix) + sin(theta) (row 3), from the
 * spacecraft position; the ground point is the first intersection of that
 * ray with the ellipsoid x^2 + y^2 + z^2 / (1 - f)^2 = re^2 (or, with
 * SCANNAV_GEO_GEOID, with the geoid; with the C++ form that takes the
 * host's heights, with that surface).
 *   lat      geodetic latitude, degrees, [-90, 90]
 *   lon      longitude, degrees east, (-180, 180]
 *   sat_zen  zenith angle of the spacecraft seen from the ground point
 *            (about the ellipsoid normal), degrees, [0, 180]
 *   sat_azi  its azimuth, degrees clockwise from north, [0, 360); 0 when
 *            the spacecraft is at the zenith
 *   sun_zen, sun_azi  the same for the block's sun direction (words 7-9,
 *            a geocentric direction: the solar parallax of at most 8.8
 *            arcseconds between the earth's centre and the ground point is
 *            not applied)
 * Accuracy against an exact intersection and an exact geodetic conversion
 * of the same words: ground points within 1 mm (the pointwise error is a
 * few nanometres up to local zenith angles of 85 degrees; it grows as the
 * ray grazes the limb), angles within 1e-9 degrees.
 *
 * Pixel times. pixel_dt (optional) gives each pixel's time in seconds
 * from its line's time. The position and the sensor rows of the line are
 * then taken at that time from the quadratic through the line and its two
 * neighbours (the straight line through one neighbour at the ends of the
 * scene). Blocks carry no time, so the time between two lines is estimated
 * from the distance between their positions and the circular orbital speed
 * at their radius; for near-circular orbits (eccentricity up to 0.002) the
 * motion applied to a pixel is within 0.3 % (plus the 0.25 m quantisation
 * of the single-precision positions over the distance of two lines) of the
 * true motion, e.g. 0.5 m over 25 ms. Lines must be in time order. A
 * neighbour is used only if it is usable itself and lies between 1 ms and
 * 10 s from the line.
 */
#ifndef SCANNAV_GEOLOCATE_H
#define SCANNAV_GEOLOCATE_H

#include <stdint.h>

#include "scannav/records.h"
#include "scannav/scannav.h"

/* Capacity: pixels of a scan line. */
#define SCANNAV_MAX_PIXELS 8192

/* ---- options (bits) ----------------------------------------------------- */
/* Geolocate every line, also those whose flag_nav is set (their pixels get
 * SCANNAV_PIX_LINE_DEGRADED); lines whose words are unusable stay flagged. */
#define SCANNAV_GEO_ALL_LINES 1
/* The rays meet the geoid instead of the ellipsoid: the surface at the
 * geoid height N(lat, lon) of scannav_geoid_height above the ellipsoid
 * (with the C++ form that takes the host's heights: those heights above
 * the geoid). Latitude and longitude stay geodetic on the ellipsoid (those
 * of the surface point); the angles are taken at the surface point, about
 * its vertical. Ground points within 1 mm of the exact intersection with
 * that surface up to viewing zeniths of 80 degrees (0.5 mm; a second-order
 * step from the ellipsoid point with the geoid's slope there); the error
 * grows nearer the limb (about 4 mm at 85 degrees). A ray that misses the ellipsoid is counted
 * as missing the earth also with this bit. Any bit not defined here is an
 * argument error, SCANNAV_GEO_ERR_OPTIONS. */
#define SCANNAV_GEO_GEOID 2

/* ---- pix_flags (bits, one byte per pixel) ------------------------------- */
/* The ray misses the earth: every output of the pixel is NaN. */
#define SCANNAV_PIX_NO_EARTH 1
/* The line is not usable: its flag_nav is set (without
 * SCANNAV_GEO_ALL_LINES), or its position or sensor matrix is not finite,
 * or its position is not outside the ellipsoid or lies beyond 1e6 km from
 * the earth's centre. Every output is NaN; no
 * other bit is set. */
#define SCANNAV_PIX_LINE_UNUSABLE 2
/* The line is degraded: flag_qual set or the tilt moving (flag_tilt 2), or
 * flag_nav set and the line geolocated through SCANNAV_GEO_ALL_LINES. The
 * outputs are computed. */
#define SCANNAV_PIX_LINE_DEGRADED 4
/* The line's sun vector is not finite or not of unit length (within 10 %):
 * sun_zen and sun_azi are NaN, the other outputs are computed. */
#define SCANNAV_PIX_SUN_UNUSABLE 8
/* pixel_dt is given and not 0 for the pixel, but the line has no usable
 * neighbour: the pixel is located at its line's time. */
#define SCANNAV_PIX_NO_MOTION 16
/* The C++ form with the host's heights: the ray's intersection with that
 * surface was not found (a height that is not finite, or no convergence
 * within 50 steps: steep terrain at a grazing angle). Every output is NaN. */
#define SCANNAV_PIX_NO_SURFACE 32

/* ---- statuses ------------------------------------------------------------
 * A call returns the number of pixels whose pix_flags is not 0 (counted
 * also when pix_flags is NULL), or one of these negative values, and then
 * writes nothing. */
#define SCANNAV_GEO_ERR_NULL (-1)      /* blocks, scan_deg, lat or lon NULL */
#define SCANNAV_GEO_ERR_LINES (-2)     /* nlines not in 1..16000 */
#define SCANNAV_GEO_ERR_PIXELS (-3)    /* npix not in 1..8192 */
#define SCANNAV_GEO_ERR_SCAN (-4)      /* a scan angle is not finite */
#define SCANNAV_GEO_ERR_PIXEL_DT (-5)  /* a pixel time is not finite */
#define SCANNAV_GEO_ERR_OPTIONS (-6)   /* options has a bit not defined above, or the reserved one */
#define SCANNAV_GEO_ERR_SIZE (-7)      /* C++ forms: an output span shorter than nlines x npix, or
                                          pixel_dt neither empty nor npix long */
#define SCANNAV_GEO_ERR_STOPPED (-8)   /* the forms with the host's heights: the heights function
                                          stopped the call (a non-zero status, or in C++ an
                                          exception); the outputs, partly written, are not to be
                                          used */
#define SCANNAV_GEO_ERR_CORRECTION (-9) /* a value of the correction is not finite (the forms with a
                                            scannav_correction) */

#ifdef __cplusplus
#include <functional>
#include <span>

namespace scannav {

// The outputs of a geolocation, each of nlines x npix values, pixel
// fastest (element [l * npix + k] is pixel k of line l). lat and lon are
// required; every other span may be empty, and is then not computed. Spans
// may be longer than nlines x npix: the rest is not touched. No output may
// overlap another or the inputs.
struct GeolocateOutputs {
  std::span<double> lat, lon;
  std::span<double> sat_zen, sat_azi, sun_zen, sun_azi;
  std::span<uint8_t> pix_flags;
};

// Geolocates every pixel of every line on the calling thread. blocks: the
// scene's lines (nlines = blocks.size()); scan_deg: the npix scan angles,
// degrees; pixel_dt: empty, or the npix pixel times (s from the line time);
// options: SCANNAV_GEO_* bits. Returns as scannav_geolocate (flagged
// pixels, or a negative SCANNAV_GEO_ERR_*). Reentrant, allocates nothing,
// throws nothing.
SCANNAV_API int32_t geolocate(std::span<const navblk> blocks, std::span<const double> scan_deg,
                              std::span<const double> pixel_dt, int32_t options,
                              const GeolocateOutputs& out) noexcept;

// The same, the lines split into nthreads contiguous ranges geolocated side
// by side (nthreads <= 0: one per processor the process may run on; at most
// 256). The results are identical to those of geolocate. Threads are
// started and joined within the call (POSIX threads; no allocation through
// operator new); a thread that cannot be started leaves its range to the
// calling thread.
SCANNAV_API int32_t geolocate_threads(std::span<const navblk> blocks, std::span<const double> scan_deg,
                                      std::span<const double> pixel_dt, int32_t options,
                                      const GeolocateOutputs& out, int nthreads = 0) noexcept;

// geolocate and geolocate_threads with a correction of the navigation
// applied (scannav_correction, scannav.h): the same statuses; the values
// without it are those of the forms above.
SCANNAV_API int32_t geolocate(std::span<const navblk> blocks, std::span<const double> scan_deg,
                              std::span<const double> pixel_dt, int32_t options,
                              const scannav_correction& correction, const GeolocateOutputs& out) noexcept;
SCANNAV_API int32_t geolocate_threads(std::span<const navblk> blocks, std::span<const double> scan_deg,
                                      std::span<const double> pixel_dt, int32_t options,
                                      const scannav_correction& correction, const GeolocateOutputs& out,
                                      int nthreads = 0) noexcept;

// The host's surface: its height in metres at a geodetic latitude and
// longitude in degrees ([-90, 90], (-180, 180]), above the library's
// ellipsoid, or above the geoid when SCANNAV_GEO_GEOID is set (a digital
// elevation model of orthometric heights, say). A height that is not
// finite (outside the model, say) leaves the pixel unlocated with
// SCANNAV_PIX_NO_SURFACE. An exception thrown by the function stops the
// call, which returns SCANNAV_GEO_ERR_STOPPED (the function is not called
// again; the exception goes no further, so a host that needs its reason
// keeps it).
using SurfaceHeights = std::function<double(double lat_deg, double lon_deg)>;

// The same surface asked for a batch of points at a time: the function
// writes heights_m[i] at lat_deg[i], lon_deg[i] for every i (the three
// spans of one length, 1 to 256; the spans are valid during the call
// only). A height that is not finite leaves that pixel unlocated with
// SCANNAV_PIX_NO_SURFACE; an exception thrown by the function stops the
// call as for SurfaceHeights.
using SurfaceHeightsBatch = std::function<void(std::span<const double> lat_deg, std::span<const double> lon_deg,
                                               std::span<double> heights_m)>;

// geolocate with the rays meeting the host's surface: a root of height -
// heights along each ray by secant steps from the ellipsoid point, met to
// 0.1 mm along the ray (where the ray crosses steep terrain more than once,
// the root reached from there, hidden ground not being detected). The
// pixels are taken in runs of up to 256 of one line; each step asks for the
// heights of the run's pixels still iterating (about three steps on smooth
// terrain), through one call of a batch form or one call per point of
// SurfaceHeights, on the calling thread. Otherwise as geolocate (same
// statuses and flags, plus SCANNAV_PIX_NO_SURFACE and
// SCANNAV_GEO_ERR_STOPPED); an empty heights is SCANNAV_GEO_ERR_NULL.
SCANNAV_API int32_t geolocate(std::span<const navblk> blocks, std::span<const double> scan_deg,
                              std::span<const double> pixel_dt, int32_t options, const SurfaceHeights& heights,
                              const GeolocateOutputs& out) noexcept;
SCANNAV_API int32_t geolocate(std::span<const navblk> blocks, std::span<const double> scan_deg,
                              std::span<const double> pixel_dt, int32_t options, const SurfaceHeightsBatch& heights,
                              const GeolocateOutputs& out) noexcept;

// The same over nthreads threads, as geolocate_threads (identical results
// to those of geolocate with these heights). heights is then called from
// every thread at once, each call with points of its own: it must be safe
// to call concurrently (a function that only reads a model loaded before
// the call is; one that caches, counts or loads tiles on demand needs its
// own locking). An exception on one thread stops them all (each at its
// next call of heights or its next line).
SCANNAV_API int32_t geolocate_threads(std::span<const navblk> blocks, std::span<const double> scan_deg,
                                      std::span<const double> pixel_dt, int32_t options,
                                      const SurfaceHeights& heights, const GeolocateOutputs& out,
                                      int nthreads = 0) noexcept;
SCANNAV_API int32_t geolocate_threads(std::span<const navblk> blocks, std::span<const double> scan_deg,
                                      std::span<const double> pixel_dt, int32_t options,
                                      const SurfaceHeightsBatch& heights, const GeolocateOutputs& out,
                                      int nthreads = 0) noexcept;

// Geoid height (m) above the library's ellipsoid at geodetic latitude and
// longitude (degrees): as scannav_geoid_height (scannav.h).
SCANNAV_API double geoid_height(double lat_deg, double lon_deg) noexcept;

}  // namespace scannav
#endif /* __cplusplus */

#endif /* SCANNAV_GEOLOCATE_H */
