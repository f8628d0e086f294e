// Attitude subsystem: small matrix helpers, the attitude-angle convention,
// the axis rotation, the per-line sensor matrix and scan-ellipse
// coefficients, and the earth-sun distance.
//
// Conventions: 3-vectors are float[3]; 3 x 3 matrices are float[9],
// column-major (m(i, j) at [(i-1) + 3(j-1)]); double matrices are
// column-major with their first dimension as leading dimension. Angles are
// degrees. No output array may overlap an input array: every routine writes
// its results element by element while still reading its inputs.
#ifndef SCANNAV_ATTITUDE_H
#define SCANNAV_ATTITUDE_H

#include <cstdint>

#include "companion/earth_orientation.h"
#include "scannav/records.h"
#include "src/tlm.h"

namespace scannav {

// out = a . v, single precision. out must not overlap a or v.
void matvec(const float a[9], const float v[3], float out[3]);

// b = transpose of a. b must not overlap a.
void xpose(const float a[9], float b[9]);

// Length of v, single precision.
float vmag(const float v[3]);

// Unit vector toward the sun seen from the spacecraft at pos (km) moving
// at vel (km/s), both earth-fixed, from the geocentric unit vector sun_unit
// and the earth-sun distance (AU): parallax and the aberration of the
// velocity relative to the geocentre (earth_rate rad/s). Double arithmetic,
// rounded to float. sun_sc may alias sun_unit.
void sun_from_spacecraft(const float sun_unit[3], double distance, const float pos[3], const float vel[3],
                         double earth_rate, float sun_sc[3]);

// b (m x n) = transpose of a (n x m), doubles; nothing is written when
// n <= 0 or m <= 0. b must not overlap a.
void dxpose(const double* a, double* b, int n, int m);

// c (l x n) = a (l x m) . b (m x n), doubles; all zeros when m <= 0, nothing
// written when l <= 0 or n <= 0. c must not overlap a or b.
void dmatmp(const double* a, const double* b, double* c, int l, int m, int n);

// Attitude matrix X(yaw) . Y(roll) . Z(pitch) of ang = (yaw, roll, pitch),
// degrees: orbital-frame components to spacecraft-body components.
void euler(const float ang[3], float xm[9]);

// dmda(., ., k) = d euler(att) / d(angle k), per radian, from m = euler(att)
// (3 x 3 x 3 column-major, float); radeg degrees per radian.
void attitude_partials(const float att[3], const float m[9], double radeg, float dmda[27]);

// Matrix giving the components of a fixed vector in a frame turned by ang
// (degrees) about the axis u (not normalised); c supplies radeg.
void eaxis(const float u[3], float ang, const gconst& c, float m[9]);

// Sensor matrix smat (earth-fixed to tilted-sensor components) and the six
// scan-ellipse coefficients of one scan line, from the orbital-frame matrix
// attxfm, the attitude angles ang (degrees), the tilt (degrees), the
// earth-fixed position pos (km), the sensor alignment and tilt axis of ctl,
// and re, omfsq of c.
void ellxfm(const float attxfm[9], const float ang[3], float tilt, const float pos[3], const navctl& ctl,
            const gconst& c, float smat[9], float coef[6]);

// ellxfm with the tilt rotation tiltm = eaxis(ctl.tilt_axis, tilt) (float[9])
// given in place of the tilt.
void ellxfm_tilted(const float attxfm[9], const float ang[3], const float tiltm[9], const float pos[3],
                   const navctl& ctl, const gconst& c, float smat[9], float coef[6]);

// Earth-sun distance, astronomical units, at day of year iday and hours.
double earthsundist(int32_t iday, double hours);

// ---- Spacecraft-provided attitude --------------------------------------

// Screens the per-frame attitude of tlm (limits navqc att_lim, then signed
// jumps beyond att_rate per line between consecutive usable frames), setting
// entries of t.att.flag to 1, and spreads the surviving frames over the
// ntlm x nper scan lines (fitrng): att_ang (3, lines) float degrees,
// attangfl (lines) 0 usable. status -1 (with a message) when fewer than two
// frames survive the limits (att_ang, attangfl then untouched); unchanged
// otherwise. gaclac 1: GAC, 5 lines per frame.
void sc_att(int gaclac, tlm& t, const navqc& qc, float* att_ang, int32_t* attangfl, int& status);

// Completes words 4-27 and the attitude and tilt flags of the navigation
// blocks of lines 1..nlines from the orbital frames attxfm (3, 3, nlines),
// the attitude att_ang (3, nlines) and its flags, the line times (timref,
// time), positions pos (3, nlines) km and the tilt tiltpr (degrees) and
// tiltfl of every line; the sun vector from the pass's earth orientation eo.
void scpar(int nlines, const float* attxfm, const float* att_ang, const int32_t* attangfl, const double timref[3],
           const double* time, const float* pos, const float* tiltpr, const int32_t* tiltfl, const navctl& ctl,
           const gconst& c, const EarthOrientation& eo, navblk* blk);

}  // namespace scannav

#endif  // SCANNAV_ATTITUDE_H
