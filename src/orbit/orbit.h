// Orbit subsystem: orbit interpolation to the scan lines, node crossing and
// orbital frame of each line.
//
// Per-line arrays are caller memory: times double (nlines), positions and
// velocities float (3, nlines) column-major (line l's vector at
// [3(l-1)] .. [3(l-1)+2]), matrices float (3, 3, nlines). Positions km,
// velocities km/s, times s; all earth-fixed. No routine here keeps storage
// between calls. Counts above SCANNAV_MAX_LINES are refused with a message and
// nothing is read or written beyond that capacity.
#ifndef SCANNAV_ORBIT_H
#define SCANNAV_ORBIT_H

#include <cstdint>
#include <string_view>

#include "base/message.h"
#include "scannav/records.h"

namespace scannav {

// Spacecraft position and velocity of every scan line by cubic Hermite
// interpolation of the orbit table. orbfl(l): 0 interpolated, 1 no orbit
// (position and velocity 0).
void orb_interp(const orbit_table& table, int nlines, const double timref[3], const double* time, float* pos,
                float* vel, int32_t* orbfl);

// Cubic Hermite interpolation at time t between the states (t0, P0, V0) and
// (t1, P1, V1); extrapolates outside [t0, t1].
void intpos(double t0, const float P0[3], const float V0[3], double t1, const float P1[3], const float V1[3],
            double t, float position[3], float velocity[3]);

// Longitude (degrees, (-180, 180]) and time (s from 00:00 of the reference
// day) of the descending-node crossing of a scene.
void get_node(const gconst& constants, int nlines, const double timref[3], const double* time, const float* pos,
              const float* vel, float& xlon_node, double& tnode);

// Orbital reference frame of every line: rows geodetic nadir x, y = z x x,
// z along (inertial velocity x nadir), as earth-fixed unit vectors.
void cmpaxm(const gconst& constants, int nlines, const float* pos, const float* vel, float* attxfm);

// ---- Shared pieces ----------------------------------------------------

// One cubic Hermite segment: the polynomial in x = (t - t_start) / dt that
// matches position and velocity at both ends. C is the precision in which the
// coefficients are stored (double in orb_interp, float in intpos); they are
// always formed in double.
template <class C>
struct HermiteSegment {
  double dt;                     // segment length, s
  C a0[3], a1[3], a2[3], a3[3];  // km
};

// Coefficients from the end states p0, v0 (at x = 0) and p1, v1 (at x = 1),
// km and km/s, over dt seconds.
template <class C, class S>
void hermite_coefficients(const S p0[3], const S v0[3], const S p1[3], const S v1[3], double dt,
                          HermiteSegment<C>& h) {
  h.dt = dt;
  for (int c = 0; c < 3; ++c) {
    const double P0 = p0[c], V0 = v0[c], P1 = p1[c], V1 = v1[c];
    h.a0[c] = static_cast<C>(P0);
    h.a1[c] = static_cast<C>(V0 * dt);
    h.a2[c] = static_cast<C>(3.0 * P1 - 3.0 * P0 - 2.0 * V0 * dt - V1 * dt);
    h.a3[c] = static_cast<C>(2.0 * P0 - 2.0 * P1 + V0 * dt + V1 * dt);
  }
}

// Position (km) and velocity (km/s) at x, evaluated in double and rounded to
// float on storing.
template <class C>
void hermite_evaluate(const HermiteSegment<C>& h, double x, float position[3], float velocity[3]) {
  for (int c = 0; c < 3; ++c) {
    const double a0 = h.a0[c], a1 = h.a1[c], a2 = h.a2[c], a3 = h.a3[c];
    position[c] = static_cast<float>(a0 + a1 * x + a2 * x * x + a3 * x * x * x);
    velocity[c] = static_cast<float>((a1 + 2.0 * a2 * x + 3.0 * a3 * x * x) / h.dt);
  }
}

// True, after printing "<ROUTINE>: scan lines beyond capacity, nlines = n",
// when nlines exceeds SCANNAV_MAX_LINES.
inline bool lines_beyond_capacity(std::string_view routine, int nlines) {
  if (nlines <= SCANNAV_MAX_LINES) return false;
  Line().text(routine).text(": scan lines beyond capacity, nlines =").item(nlines).put();
  return true;
}

}  // namespace scannav

#endif  // SCANNAV_ORBIT_H
