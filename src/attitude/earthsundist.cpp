// earthsundist: earth-sun distance from the day of year.
//
// Given:   iday   int32, day of year (1 = 1 January; any value is used as is)
//          hours  double, hours of the day
// Returns: double, distance in astronomical units:
//            D = (iday + hours / 24) 0.9856003 - 3.4532868   (mean anomaly, deg)
//            1.00014 - 0.01671 cos(D 2 pi / 360) - 0.00014 cos(D 4 pi / 360)
// Notes:   Double arithmetic; the constants 0.9856003, 3.4532868, 1.00014,
//          0.01671, 0.00014, 2 pi and 4 pi enter as their nearest float
//          values widened to double. Perihelion near day 3 (about 0.9833 AU),
//          aphelion near day 185 (about 1.0167 AU). Also a host entry.
#include <cmath>
#include <numbers>

#include "src/attitude/attitude.h"

namespace scannav {

namespace {
// Nearest floats of the constants, widened to double.
constexpr double kDegPerDay = 0.9856003f;       // mean motion, deg/day
constexpr double kAnomalyAtDay0 = 3.4532868f;   // deg
constexpr double kMeanDistance = 1.00014f;      // AU
constexpr double kFirstHarmonic = 0.01671f;     // AU
constexpr double kSecondHarmonic = 0.00014f;    // AU
constexpr double kTwoPi = static_cast<float>(2.0 * std::numbers::pi);
constexpr double kFourPi = static_cast<float>(4.0 * std::numbers::pi);
constexpr double kHoursPerDay = 24.0;
constexpr double kDegreesPerTurn = 360.0;
}  // namespace

double earthsundist(int32_t iday, double hours) {
  const double d = (iday + hours / kHoursPerDay) * kDegPerDay - kAnomalyAtDay0;
  return kMeanDistance - kFirstHarmonic * std::cos(d * kTwoPi / kDegreesPerTurn) -
         kSecondHarmonic * std::cos(d * kFourPi / kDegreesPerTurn);
}

}  // namespace scannav
