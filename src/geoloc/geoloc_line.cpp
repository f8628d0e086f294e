// geoloc_line: one scan line of a scene in double precision, with its
// motion from its neighbours for pixel times.
//
// Given:    blocks   navblk[nlines]  the scene's blocks, in time order
//           nlines   int32_t         1..16000
//           l        int32_t         the line, 0-based
//           options  int32_t         kGeoAllLines or 0
//           e        GeoEllipsoid
// Returned: GeoLine  the line's state (geoloc_line_state) and, when a
//                    neighbour gives the motion (note 1), moves = true with
//                    v, a: x(tau) = x0 + tau (v + tau a) for x = position
//                    (km), row 1, row 3 of the sensor matrix, tau s from
//                    the line time.
//
// Notes:
// 1. A neighbour (line l - 1 or l + 1) is used when it is usable itself,
//    is not flagged (flag_nav, a line used only through kGeoAllLines: its
//    state is not trusted to move another line), and its estimated distance
//    in time (geoloc_line_interval) lies in 1 ms..10 s. A line without a
//    neighbour so used does not move (pixel times then flag kPixNoMotion).
//    With both neighbours x(tau) is the quadratic through the three lines
//    (error of third order: below 1 mm over the scan of a line in low
//    orbit); with one, the straight line through two.
// 2. Rows interpolated element by element stay orthonormal to second
//    order in the rotation between the lines (about 1e-8 for 0.01 degrees):
//    the direction of a look vector is then exact to third order, and the
//    intersection does not need unit vectors.
//
// Called: geoloc_line_state, geoloc_line_interval.
#include <cmath>

#include "src/geoloc/geoloc.h"

namespace scannav {

namespace {

constexpr double kMinInterval = 1.0e-3;  // s: a neighbour closer in time is a repeat
constexpr double kMaxInterval = 10.0;    // s: a neighbour farther off is across a gap

// The nine interpolated components of a line: position, row 1, row 3.
void components(const GeoLine& s, double x[9]) {
  for (int c = 0; c < 3; ++c) {
    x[c] = s.p[c];
    x[3 + c] = s.r1[c];
    x[6 + c] = s.r3[c];
  }
}

// Signed time (s) from the line s to its neighbour n (the later line when
// later, else the earlier), or 0 when n does not give the motion (note 1).
// The neighbour's own usability decides: the line s is usable already.
double neighbour_interval(const GeoLine& s, const GeoLine& n, bool later) {
  if (!n.usable || n.flagged) return 0.0;
  const double dt = later ? geoloc_line_interval(s.p, n.p) : geoloc_line_interval(n.p, s.p);
  if (!(dt >= kMinInterval && dt <= kMaxInterval)) return 0.0;
  return later ? dt : -dt;
}

}  // namespace

GeoLine geoloc_line(const navblk* blocks, int32_t nlines, int32_t l, int32_t options, const GeoEllipsoid& e) {
  GeoLine s = geoloc_line_state(blocks[l], options, e);
  if (!s.usable) return s;
  GeoLine prev, next;
  double tm = 0.0, tp = 0.0;  // times of the previous (negative) and next lines, s
  if (l > 0) {
    prev = geoloc_line_state(blocks[l - 1], options, e);
    tm = neighbour_interval(s, prev, false);
  }
  if (l + 1 < nlines) {
    next = geoloc_line_state(blocks[l + 1], options, e);
    tp = neighbour_interval(s, next, true);
  }
  if (tm == 0.0 && tp == 0.0) return s;
  double x0[9], xm[9], xp[9];
  components(s, x0);
  components(prev, xm);
  components(next, xp);
  for (int j = 0; j < 9; ++j) {
    const double dm = tm != 0.0 ? (xm[j] - x0[j]) / tm : 0.0;  // slope to the previous line
    const double dp = tp != 0.0 ? (xp[j] - x0[j]) / tp : 0.0;  // slope to the next line
    if (tm != 0.0 && tp != 0.0) {
      s.a[j] = (dp - dm) / (tp - tm);
      s.v[j] = dp - tp * s.a[j];
    } else {
      s.v[j] = tp != 0.0 ? dp : dm;
    }
  }
  s.moves = true;
  return s;
}

}  // namespace scannav
