// get_node: longitude and time of the descending-node crossing of a scene.
//
// Given:    constants  gconst: radeg (degrees per radian)
//           nlines     int32, scan lines
//           timref     double(3): reference year, day, seconds of day
//           time       double(nlines): s of each line after timref
//           pos        float(3, nlines): earth-fixed position, km
//           vel        float(3, nlines): earth-fixed velocity, km/s
// Returned: xlon_node  float, node longitude, degrees in (-180, 180]
//           tnode      double, node time, s from 00:00 of the timref day
//                      (may be negative or beyond 86400)
// Notes: 1. Crossing inside the scene (z_1 > 0 and z_N <= 0): k = first line
//           with z <= 0, i = k - 1; a = z_i / (z_i - z_k); the node is at
//           (1 - a) r_i + a r_k, its time a time(k) + (1 - a) time(i) +
//           timref(3). A line exactly on the equator is the node (a = 1),
//           also when it is the last line.
//        2. Node after the scene (otherwise, z_N > 0): from the last line's
//           r and v, h = r x v; the descending node lies along (h_y, -h_x, 0),
//           longitude atan2(-h_x, h_y); c = cos(angle r to node); tnode =
//           time(N) + |r| acos(c) / |v| + timref(3): the arc is travelled at
//           the line's speed.
//        3. Node before the scene (all other cases): as 2 from the first
//           line, tnode = time(1) - |r| acos(c) / |v| + timref(3).
//        4. Geometry in float, time sums in double. c is kept in [-1, 1], so
//           that rounding cannot make acos undefined at the node itself.
//        5. The node is undefined when nlines is outside 1..16000, or the
//           line used has a zero or non-finite position or velocity, or an
//           orbit plane that is the equator (h_x = h_y = 0): the message
//           "GET_NODE: node crossing undefined" (or the capacity message),
//           xlon_node = 0 and tnode = timref(3).
// Called: cross_product, message
#include <algorithm>
#include <cmath>

#include "base/array.h"
#include "companion/companion.h"
#include "src/orbit/orbit.h"

namespace scannav {

namespace {

// Float norm of a 3-vector.
float norm3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Keeps a longitude computed by atan2 inside (-180, 180].
float half_open_longitude(float lon) { return lon <= -180.0f ? lon + 360.0f : lon; }

// Node extrapolated along the orbit from line l; sign +1 forwards, -1 back.
// False when the geometry does not define a node.
bool node_from_line(float radeg, const View1<const double>& tm, const View2<const float>& p,
                    const View2<const float>& v, int l, double sign, float& xlon_node, double& dtime) {
  const float* r = p.col(l);
  const float* w = v.col(l);
  const float vmag = norm3(w);
  const float pmag = norm3(r);
  float on[3];
  cross_product(r, w, on);
  const float hxy = std::sqrt(on[0] * on[0] + on[1] * on[1]);
  if (!(std::isfinite(vmag) && std::isfinite(pmag) && std::isfinite(hxy) && vmag > 0.0f && pmag > 0.0f &&
        hxy > 0.0f))
    return false;
  xlon_node = half_open_longitude(std::atan2(-on[0], on[1]) * radeg);
  const float c = std::clamp((on[1] * r[0] - on[0] * r[1]) / (hxy * pmag), -1.0f, 1.0f);
  dtime = tm(l) + sign * static_cast<double>(pmag * std::acos(c) / vmag);
  return true;
}

}  // namespace

void get_node(const gconst& constants, int nlines, const double timref[3], const double* time, const float* pos,
              const float* vel, float& xlon_node, double& tnode) {
  xlon_node = 0.0f;
  tnode = timref[2];
  if (lines_beyond_capacity("GET_NODE", nlines)) return;
  if (nlines < 1) {
    message("GET_NODE: node crossing undefined");
    return;
  }
  const int n = nlines;
  const float radeg = static_cast<float>(constants.radeg);
  const View1<const double> tm(time, n);
  const View2<const float> p(pos, 3, n);
  const View2<const float> v(vel, 3, n);

  const float z1 = p(3, 1);
  const float zn = p(3, n);
  if (z1 > 0.0f && zn <= 0.0f) {
    int k = 2;
    while (!(p(3, k) <= 0.0f)) ++k;  // ends at n at the latest: z_n <= 0
    const int i = k - 1;
    const float a = p(3, i) / (p(3, i) - p(3, k));
    const float x = (1.0f - a) * p(1, i) + a * p(1, k);
    const float y = (1.0f - a) * p(2, i) + a * p(2, k);
    xlon_node = half_open_longitude(std::atan2(y, x) * radeg);
    tnode = double{a} * tm(k) + double{1.0f - a} * tm(i) + timref[2];  // time sums in double
    return;
  }
  const bool after = zn > 0.0f;
  double dtime = 0.0;
  if (!node_from_line(radeg, tm, p, v, after ? n : 1, after ? 1.0 : -1.0, xlon_node, dtime)) {
    xlon_node = 0.0f;
    message("GET_NODE: node crossing undefined");
    return;
  }
  tnode = dtime + timref[2];
}

}  // namespace scannav
