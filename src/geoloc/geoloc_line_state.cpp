// geoloc_line_state: one navigation block in double precision at its own
// time, with what makes it usable.
//
// Given:    b        navblk   the line's block: words 1-3 (position, km,
//                             earth-fixed), 7-9 (unit sun vector), 13-21
//                             (sensor matrix, column-major: row i is
//                             sensor_mat[i-1], [i+2], [i+5]), flag words
//           options  int32_t  kGeoAllLines: a line with flag_nav is used
//           e        GeoEllipsoid
// Returned: GeoLine  p, r1, r3 (words widened exactly to double), sun (the
//                    sun vector normalised in double), usable, sun_ok,
//                    flagged (flag_nav set), flags; no motion (moves false, v and a zero).
//
// Notes:
// 1. Not usable: flag_nav set without kGeoAllLines; a word of 1-3 or 13-21
//    not finite; a position not outside the ellipsoid, or beyond kMaxRange
//    from the earth's centre (far beyond any orbit of the earth, where the
//    rounding of a ray's intersection, 1e-16 of the distance, would exceed
//    the earth).
// 2. Degraded (kPixLineDegraded in flags): flag_qual set, flag_tilt 2
//    (tilt moving), or flag_nav set on a line used through kGeoAllLines.
// 3. Sun unusable (kPixSunUnusable in flags, sun_ok false): a word of 7-9
//    not finite, or the vector's length outside 0.9..1.1.
//
// Called: std::isfinite, std::sqrt.
#include <cmath>

#include "src/geoloc/geoloc.h"

namespace scannav {

namespace {

constexpr int32_t kTiltMoving = 2;       // flag_tilt: tilt moving
constexpr double kSunLengthTolerance = 0.1;  // accepted |length - 1| of the sun vector
constexpr double kMaxRange = 1e6;            // km, farthest position used (note 1)

bool finite3(const double v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

GeoLine geoloc_line_state(const navblk& b, int32_t options, const GeoEllipsoid& e) {
  GeoLine s;
  for (int c = 0; c < 3; ++c) {
    s.p[c] = b.orb_pos[c];
    s.r1[c] = b.sensor_mat[3 * c];
    s.r3[c] = b.sensor_mat[2 + 3 * c];
    s.sun[c] = b.sun_unit[c];
  }
  bool finite = finite3(s.p);
  for (int j = 0; j < 9; ++j) finite = finite && std::isfinite(b.sensor_mat[j]);
  const double zs = s.p[2] * e.zs;
  const double r2 = s.p[0] * s.p[0] + s.p[1] * s.p[1] + zs * zs;
  const bool outside = r2 > e.re * e.re && r2 < kMaxRange * kMaxRange;
  const bool nav_ok = b.flag_nav == 0 || (options & kGeoAllLines) != 0;
  s.usable = finite && outside && nav_ok;
  s.flagged = b.flag_nav != 0;
  if (b.flag_qual != 0 || b.flag_tilt == kTiltMoving || b.flag_nav != 0) s.flags |= kPixLineDegraded;
  const double len = std::sqrt(s.sun[0] * s.sun[0] + s.sun[1] * s.sun[1] + s.sun[2] * s.sun[2]);
  s.sun_ok = finite3(s.sun) && std::fabs(len - 1.0) <= kSunLengthTolerance;
  if (s.sun_ok) {
    for (double& c : s.sun) c /= len;
  } else {
    s.flags |= kPixSunUnusable;
  }
  return s;
}

}  // namespace scannav
