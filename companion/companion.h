// The companion layer: general time, vector, matrix, constants, sun and
// path routines that the navigation routines rely on.
//
// Conventions: 3-vectors are float[3]; 3 x 3 float matrices are float[9],
// column-major (element (i, j) at [(i-1) + 3(j-1)]); n x n double matrices
// are column-major with a leading dimension. No routine keeps state.
#ifndef SCANNAV_COMPANION_H
#define SCANNAV_COMPANION_H

#include <cstdint>

#include "base/paths.h"
#include "scannav/records.h"

namespace scannav {

// ---- Time -------------------------------------------------------------
// Leap rule throughout: a year divisible by 4 is a leap year (valid
// 1901-2099, where it agrees with the Gregorian calendar).

// Julian day number of a calendar date (the day that starts at noon of the
// date). The month may be any integer and is carried into the year
// (month 0 = December of the year before, 13 = January of the next); the day
// is counted on linearly from the first of that month, so it may be 0,
// negative or beyond the month's end. With month 1 the day is the day of
// year; with month 0 the result steps by one per day across year ends.
int32_t julian_day(int32_t year, int32_t month, int32_t day);

// Calendar date of a Julian day number (inverse of julian_day).
void julian_to_ymd(int32_t jd, int32_t& year, int32_t& month, int32_t& day);

// Year and day of year (1 = 1 January) of a Julian day number.
void julian_to_yday(int32_t jd, int32_t& year, int32_t& yday);

// ---- Vectors and matrices ---------------------------------------------

// c = a x b, right-handed, single precision. c must not alias a or b.
void cross_product(const float a[3], const float b[3], float c[3]);

// c = a . b for 3 x 3 single-precision matrices (left factor first).
// c must not alias a or b.
void matrix_multiply(const float a[9], const float b[9], float c[9]);

// Inverts the n x n double matrix a (leading dimension ndim, column-major)
// in place and sets x = a^-1 . b; b is not changed and may not alias x.
// Gauss-Jordan elimination with scaled partial pivoting. status: 0 success;
// 1 singular (a pivot, relative to its row's largest original element, is at
// most n times the double epsilon, or not finite): a and x are then
// unspecified but finite arithmetic never divides by zero; 2 n outside
// 1..kMaxInvertOrder or ndim < n (nothing is touched).
constexpr int kMaxInvertOrder = 16;
void invert_matrix(double* a, const double* b, int n, int ndim, double* x, int& status);

// y = m . x for an n x n double matrix (column-major, leading dimension n).
// y must not alias x.
void matrix_vector_multiply(const double* m, int n, const double* x, double* y);

// ---- Earth and sun ----------------------------------------------------

// Fills the constants: pi; degrees per radian; WGS-84 equatorial radius
// 6378.137 km and flattening 1/298.257; mean radius 6371 km; (1 - f)^2;
// earth rotation rate 7.29211585e-5 rad/s.
void init_constants(gconst& c);

// Greenwich mean sidereal angle, degrees in [0, 360), at year and day (day of
// year plus the fraction of the day, 1.0 = 1 January 00:00), UT1 taken as
// UTC. Earth-fixed X = cos(angle) x + sin(angle) y for inertial (x, y).
void greenwich_hour_angle(int32_t year, double day, double& angle);

// sun_position (the apparent sun in the terrestrial frame) is declared in
// companion/earth_orientation.h with the earth orientation it needs.

// Paths and strings (expand_env_path, trimmed_length, env_file_path):
// base/paths.h, included above.

}  // namespace scannav

#include "companion/orbit_mechanics.h"  // orbit mechanics and the elements file

#endif  // SCANNAV_COMPANION_H
