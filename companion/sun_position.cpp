// sun_position: unit vector toward the sun in the earth-fixed frame, and the
// earth-sun distance.
//
// Given:    year      int32      calendar year (1950-2050 for the stated accuracy)
//           day       int32      day of year (1 = 1 January); counted on
//                                linearly, so it may lie outside 1..366
//           seconds   double     seconds of day (UTC); any value, counted on
//                                linearly from 00:00 of the day
// Returned: sun       float[3]   unit vector toward the sun, earth-fixed
//                                (Greenwich meridian in X-Z, Z to the north pole)
//           distance  double     earth-sun distance, astronomical units
//
// Notes: 1. Low-precision solar ephemeris of the astronomical almanacs, with
//           n the days since 2000 January 1 12:00 UT:
//             mean longitude  L = 280.460 + 0.9856474 n        (deg, includes
//                                                               aberration)
//             mean anomaly    g = 357.528 + 0.9856003 n        (deg)
//             ecliptic long.  lambda = L + 1.915 sin g + 0.020 sin 2g
//             obliquity       eps = 23.439 - 0.0000004 n       (deg)
//             distance        R = 1.00014 - 0.01671 cos g - 0.00014 cos 2g (AU)
//           Ecliptic latitude is taken as 0. The direction is good to about
//           0.01 deg over 1950-2050, the distance to about 1e-4 AU.
//        2. The equatorial vector (cos lambda, cos eps sin lambda,
//           sin eps sin lambda) is turned into the earth-fixed frame by the
//           Greenwich mean sidereal angle g0: X = cos(g0) x + sin(g0) y,
//           Y = -sin(g0) x + cos(g0) y, Z = z. Using the mean rather than the
//           apparent sidereal angle costs at most 0.005 deg.
//        3. Computed in double; the vector is normalised in double and then
//           rounded to float. A non-finite time gives NaN outputs.
// Called: julian_day, greenwich_hour_angle, exact_fmod.
#include <cmath>
#include <numbers>

#include "companion/companion.h"
#include "companion/exact_fmod.h"

namespace scannav {

namespace {
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr int32_t kJulianDayJ2000 = 2451545;  // day of 2000 January 1 12:00

// Almanac coefficients (degrees, degrees per day, AU).
constexpr double kMeanLongitude0 = 280.460;
constexpr double kMeanLongitudeRate = 0.9856474;
constexpr double kMeanAnomaly0 = 357.528;
constexpr double kMeanAnomalyRate = 0.9856003;
constexpr double kEquationOfCentre1 = 1.915;
constexpr double kEquationOfCentre2 = 0.020;
constexpr double kObliquity0 = 23.439;
constexpr double kObliquityRate = -0.0000004;
constexpr double kDistance0 = 1.00014;
constexpr double kDistance1 = -0.01671;
constexpr double kDistance2 = -0.00014;

// An angle in degrees reduced to [0, 360), then in radians.
double reduced_radians(double degrees) { return exact_fmod(degrees, 360.0) * kRadiansPerDegree; }
}  // namespace

void sun_position(int32_t year, int32_t day, double seconds, float sun[3], double& distance) {
  const double day_fraction = seconds / kSecondsPerDay;
  // Days since 2000 January 1 12:00: a whole part from the day numbers and
  // the fraction, 00:00 being half a day before the day number's noon.
  const double n = static_cast<double>(julian_day(year, 1, day) - kJulianDayJ2000) + (day_fraction - 0.5);

  const double mean_longitude = reduced_radians(kMeanLongitude0 + kMeanLongitudeRate * n);
  const double g = reduced_radians(kMeanAnomaly0 + kMeanAnomalyRate * n);
  const double lambda =
      mean_longitude + (kEquationOfCentre1 * std::sin(g) + kEquationOfCentre2 * std::sin(2.0 * g)) * kRadiansPerDegree;
  const double eps = (kObliquity0 + kObliquityRate * n) * kRadiansPerDegree;
  distance = kDistance0 + kDistance1 * std::cos(g) + kDistance2 * std::cos(2.0 * g);

  // Equatorial (true of date) unit vector.
  const double x = std::cos(lambda);
  const double y = std::cos(eps) * std::sin(lambda);
  const double z = std::sin(eps) * std::sin(lambda);

  double gha = 0.0;
  greenwich_hour_angle(year, static_cast<double>(day) + day_fraction, gha);
  const double c = std::cos(gha * kRadiansPerDegree);
  const double s = std::sin(gha * kRadiansPerDegree);
  const double ex = c * x + s * y;
  const double ey = -s * x + c * y;
  const double norm = std::sqrt(ex * ex + ey * ey + z * z);
  sun[0] = static_cast<float>(ex / norm);  // double to float here
  sun[1] = static_cast<float>(ey / norm);
  sun[2] = static_cast<float>(z / norm);
}

}  // namespace scannav
