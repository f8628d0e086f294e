// sunwgt: weighted sun direction of every scan line from the sun sensors.
//
// Given:    sun_bod3  float(3, 3, 16000), unit sun vector (., s, l) of
//                     sensor s at line l, body frame
//           sunproc   per sensor s: val(2, 16000) smoothed readings r1, r2,
//                     flag(16000), 0 = sensor has a value at the line
//           nlines    int, scan lines, 0..16000
// Returned: sun_bod   float(3, 16000), sum over the sensors with a value of
//                     w_s sun_bod3(., s, l), divided by the sum of the w_s
//                     when that is positive (not renormalised)
//           sunbodfl  int32(16000): 0, or 1 when the weights of line l do
//                     not sum to a positive value (no sensor, or negative
//                     weights prevailing); sun_bod then holds the plain sum
// Notes:    w_s = 1.9 - sqrt(r1^2 + r2^2), single precision: readings near
//           the centre of the field of view weigh more; a negative weight
//           (readings beyond 1.9 from the centre) enters the sum as it is.
//           Sensors are added in the order 1, 2, 3.
// Called:   none
#include <cmath>

#include "base/array.h"
#include "src/attitude/sensors.h"

namespace scannav {

namespace {
constexpr float kWeightCentre = 1.9f;  // reading units
}  // namespace

void sunwgt(const sun_vectors& sun_bod3, const sun_smoothed& sunproc, int nlines, float* sun_bod,
            int32_t* sunbodfl) {
  const View2<float> sb(sun_bod, 3, kMaxLines);
  const View1<int32_t> fl(sunbodfl, kMaxLines);
  for (int l = 1; l <= nlines; ++l) {
    for (int c = 1; c <= 3; ++c) sb(c, l) = 0.0f;
    fl(l) = 0;
    float sumwgt = 0.0f;
    for (int s = 1; s <= kSunSensors; ++s) {
      const sunproc_sensor& sp = sunproc(s);
      if (sp.flag(l) != 0) continue;
      const float w = kWeightCentre - std::sqrt(sp.val(1, l) * sp.val(1, l) + sp.val(2, l) * sp.val(2, l));
      for (int c = 1; c <= 3; ++c) sb(c, l) += w * sun_bod3(c, s, l);
      sumwgt += w;
    }
    if (sumwgt > 0.0f) {
      for (int c = 1; c <= 3; ++c) sb(c, l) /= sumwgt;
    } else {
      fl(l) = 1;
    }
  }
}

}  // namespace scannav
