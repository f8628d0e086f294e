// Frames and times of the companion orbit layer.
//
// hour_angle_at(year, day, seconds) -> double
//   Given:    year, day (of year) int32; seconds double, s from 00:00 of that
//             day (any finite value: it runs on across days)
//   Returned: the Greenwich hour angle, degrees
// inertial_to_earth_fixed(angle, in, out), earth_fixed_to_inertial(...)
//   Given:    angle double  hour angle, degrees
//             in[6] double  position km, velocity km/s
//   Returned: out[6] double (may alias in)
// day_difference(year1, day1, year0, day0) -> int32 whole days
// normalize_epoch(year, day, seconds): seconds into [0, 86400), whole days
//   carried into the date (either direction, across year ends); seconds that
//   are not finite or beyond 1e9 in size are left as they are
// Notes: 1. Earth-fixed X = c x + s y, Y = c y - s x, Z = z (c, s of the
//           angle); the velocity is rotated alike and -omega x R is added,
//           omega = kOrbitEarthRate about z: VX += omega Y, VY -= omega X.
// Called: greenwich_hour_angle, julian_day, julian_to_yday.
#include <cmath>

#include "companion/companion.h"
#include "companion/orbit_model.h"

namespace scannav {

namespace {
constexpr double kMaxSeconds = 1.0e9;  // |seconds| normalised (about 31 years)
}  // namespace

double hour_angle_at(int32_t year, int32_t day, double seconds) {
  double angle = 0.0;
  greenwich_hour_angle(year, day + seconds / kOrbitSecondsPerDay, angle);
  return angle;
}

void inertial_to_earth_fixed(double angle, const double in[6], double out[6]) {
  const double c = std::cos(angle / kOrbitRadeg), s = std::sin(angle / kOrbitRadeg);
  const double x = c * in[0] + s * in[1];
  const double y = c * in[1] - s * in[0];
  const double vx = c * in[3] + s * in[4] + kOrbitEarthRate * y;
  const double vy = c * in[4] - s * in[3] - kOrbitEarthRate * x;
  out[0] = x;
  out[1] = y;
  out[2] = in[2];
  out[3] = vx;
  out[4] = vy;
  out[5] = in[5];
}

void earth_fixed_to_inertial(double angle, const double in[6], double out[6]) {
  const double c = std::cos(angle / kOrbitRadeg), s = std::sin(angle / kOrbitRadeg);
  const double vx = in[3] - kOrbitEarthRate * in[1];  // rotated inertial velocity
  const double vy = in[4] + kOrbitEarthRate * in[0];
  const double x = c * in[0] - s * in[1];
  const double y = s * in[0] + c * in[1];
  out[3] = c * vx - s * vy;
  out[4] = s * vx + c * vy;
  out[0] = x;
  out[1] = y;
  out[2] = in[2];
  out[5] = in[5];
}

int32_t day_difference(int32_t year1, int32_t day1, int32_t year0, int32_t day0) {
  return julian_day(year1, 1, day1) - julian_day(year0, 1, day0);
}

void normalize_epoch(int32_t& year, int32_t& day, double& seconds) {
  if (!(std::fabs(seconds) < kMaxSeconds)) return;  // left for the caller's range check
  double whole = std::floor(seconds / kOrbitSecondsPerDay);
  seconds -= whole * kOrbitSecondsPerDay;
  if (seconds >= kOrbitSecondsPerDay) {  // a tiny negative remainder rounded up
    seconds -= kOrbitSecondsPerDay;
    whole += 1.0;
  }
  const int32_t jd = julian_day(year, 1, day) + static_cast<int32_t>(whole);
  julian_to_yday(jd, year, day);
}

}  // namespace scannav
