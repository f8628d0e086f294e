// ellxfm: sensor matrix and scan-ellipse coefficients of one scan line.
//
// Given:    attxfm  float[9], 3 x 3 column-major, earth-fixed to orbital frame
//           ang     float[3], yaw, roll, pitch (degrees)
//           tilt    float, sensor tilt (degrees)
//           pos     float[3], earth-fixed spacecraft position (km)
//           ctl     navctl: sen_align (3 x 3 sensor alignment, body to
//                   untilted sensor), tilt_axis (3, tilt rotation axis)
//           c       gconst: re (equatorial radius, km), omfsq ((1 - f)^2),
//                   radeg (for eaxis)
// Returned: smat    float[9], 3 x 3 column-major, earth-fixed to tilted
//                   sensor: eaxis(tilt_axis, tilt) . sen_align .
//                   euler(ang) . attxfm
//           coef    float[6], scan-ellipse coefficients (km^0, km^0, km^0,
//                   km, km, km^2), with rd = 1 / omfsq, s = smat, p = pos:
//                     1: 1 + (rd - 1) s(1,3)^2
//                     2: 2 (rd - 1) s(1,3) s(3,3)
//                     3: 1 + (rd - 1) s(3,3)^2
//                     4: 2 (rd s(1,3) p(3) + (s(1,1) p(1) + s(1,2) p(2)))
//                     5: 2 (rd s(3,3) p(3) + (s(3,1) p(1) + s(3,2) p(2)))
//                     6: rd p(3)^2 + (p(1)^2 + p(2)^2) - re^2
// Notes:  1. Meaning: for a look direction d = A (row 1 of smat) + C (row 3
//            of smat), the scan plane of the sensor, pos + t d lies on the
//            ellipsoid x^2 + y^2 + z^2 / omfsq = re^2 exactly when
//            (coef1 A^2 + coef2 A C + coef3 C^2) t^2 + (coef4 A + coef5 C) t
//            + coef6 = 0, given orthonormal rows of smat (orthonormal attxfm
//            and sen_align, unit tilt_axis).
//         2. Precision: the matrices are single precision; in the
//            coefficients the products s p, p(3)^2 and p(1)^2 + p(2)^2 are
//            formed in float and widened, everything else is double, and
//            the results are rounded to float.
//         3. Inputs are not checked: a zero or non-finite position or axis
//            propagates into the outputs. The working matrices are local;
//            smat and coef must not overlap the inputs.
//         4. ellxfm_tilted takes the tilt rotation tiltm = eaxis(tilt_axis,
//            tilt), float[9], in place of the tilt (tilt_axis and radeg are
//            then not read), for callers whose lines share a tilt; ellxfm is
//            eaxis followed by ellxfm_tilted.
// Called: euler, matrix_multiply, eaxis
#include <algorithm>

#include "base/array.h"
#include "src/attitude/attitude.h"
#include "companion/companion.h"

namespace scannav {

namespace {

// rd s(i,3) p(3) + (s(i,1) p(1) + s(i,2) p(2)), the products s p in float.
double ray_term(const View2<const float>& s, int i, const float pos[3], double rd) {
  const double sp3 = static_cast<double>(s(i, 3) * pos[2]);
  const double sp12 = static_cast<double>(s(i, 1) * pos[0]) + static_cast<double>(s(i, 2) * pos[1]);
  return rd * sp3 + sp12;
}

}  // namespace

void ellxfm(const float attxfm[9], const float ang[3], float tilt, const float pos[3], const navctl& ctl,
            const gconst& c, float smat[9], float coef[6]) {
  float tiltm[9];
  eaxis(ctl.tilt_axis, tilt, c, tiltm);
  ellxfm_tilted(attxfm, ang, tiltm, pos, ctl, c, smat, coef);
}

void ellxfm_tilted(const float attxfm[9], const float ang[3], const float tiltm[9], const float pos[3],
                   const navctl& ctl, const gconst& c, float smat[9], float coef[6]) {
  const double rd = 1.0 / c.omfsq;
  float sm1[9];
  float sm2[9];
  float sm3[9];
  euler(ang, sm1);
  matrix_multiply(sm1, attxfm, sm2);         // earth-fixed to body
  matrix_multiply(ctl.sen_align, sm2, sm1);  // to the untilted sensor
  matrix_multiply(tiltm, sm1, sm3);          // to the tilted sensor
  std::copy(sm3, sm3 + 9, smat);

  const auto s = mat3(static_cast<const float*>(sm3));
  const double s13 = s(1, 3);
  const double s33 = s(3, 3);
  const double p3sq = static_cast<double>(pos[2] * pos[2]);                     // float, widened
  const double p12sq = static_cast<double>(pos[0] * pos[0] + pos[1] * pos[1]);  // float, widened
  coef[0] = static_cast<float>(1.0 + (rd - 1.0) * (s13 * s13));
  coef[1] = static_cast<float>(2.0 * (rd - 1.0) * s13 * s33);
  coef[2] = static_cast<float>(1.0 + (rd - 1.0) * (s33 * s33));
  coef[3] = static_cast<float>(2.0 * ray_term(s, 1, pos, rd));
  coef[4] = static_cast<float>(2.0 * ray_term(s, 3, pos, rd));
  coef[5] = static_cast<float>(rd * p3sq + p12sq - c.re * c.re);
}

}  // namespace scannav
