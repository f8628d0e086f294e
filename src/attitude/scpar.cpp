// scpar: the attitude words of the navigation blocks from the
// spacecraft-provided attitude.
//
// Given:    nlines    int32, scan lines, 0..16000
//           attxfm    float(3, 3, nlines), earth-fixed to orbital frame of
//                     every line (row 1: geodetic nadir)
//           att_ang   float(3, nlines), yaw, roll, pitch, degrees
//           attangfl  int32(nlines), 0 usable attitude
//           timref    double(3), reference year, day of year, seconds of day
//           time      double(nlines), s of every line after timref
//           pos       float(3, nlines), earth-fixed position, km
//           tiltpr    float(nlines), tilt angle, degrees
//           tiltfl    int32(nlines), 0 static, 1 no usable tilt, 2 moving
//           ctl       navctl: sen_align, tilt_axis (through ellxfm)
//           c         gconst: re, omfsq, radeg (through ellxfm)
//           eo        EarthOrientation of the pass (sun_position)
// Given and returned:
//           blk       navblk(nlines): written per line: nadir (row 1 of
//                     attxfm), sun_unit (earth-fixed unit vector to the sun
//                     at the line time), att_ang, sensor_mat, ell_coef
//                     (ellxfm), flag_att = attangfl, flag_tilt = tiltfl, and
//                     flag_nav = 1 when attangfl or tiltfl is 1 (a moving
//                     tilt, 2, does not set it)
// Notes:  1. The line's date and time: (int(timref(1)), int(timref(2)),
//            timref(3)) normalised by ydsadd with time(l) seconds added.
//         2. Words 1-3 and flag_orb, flag_sun, flag_earth, flag_time,
//            flag_qual are not touched; flag_nav is only ever set to 1.
//         3. nlines outside 1..16000: nothing is done.
//         4. The tilt rotation (eaxis) is formed again only when a line's
//            tilt differs from that of the line before.
// Called: ydsadd, sun_position, eaxis, ellxfm_tilted
#include <bit>
#include <cstdint>

#include "base/array.h"
#include "src/attitude/attitude.h"
#include "companion/companion.h"
#include "companion/earth_orientation.h"
#include "src/time/time.h"

namespace scannav {

void scpar(int nlines, const float* attxfm, const float* att_ang, const int32_t* attangfl, const double timref[3],
           const double* time, const float* pos, const float* tiltpr, const int32_t* tiltfl, const navctl& ctl,
           const gconst& c, const EarthOrientation& eo, navblk* blk) {
  if (nlines < 1 || nlines > kMaxLines) return;
  const int n = nlines;
  const View3<const float> xfm(attxfm, 3, 3, n);
  const View2<const float> ang(att_ang, 3, n);
  const View1<const int32_t> angfl(attangfl, n);
  const View1<const double> tm(time, n);
  const View2<const float> p(pos, 3, n);
  const View1<const float> tilt(tiltpr, n);
  const View1<const int32_t> tiltflag(tiltfl, n);
  const View1<navblk> b(blk, n);
  // The tilt rotation of the line before, kept while the tilt repeats bit
  // for bit (static tilt): eaxis depends on the tilt alone here.
  float tiltm[9];
  bool have_tiltm = false;
  uint32_t tiltm_key = 0;
  for (int l = 1; l <= n; ++l) {
    navblk& bl = b(l);
    int32_t iyr = static_cast<int32_t>(timref[0]);
    int32_t iday = static_cast<int32_t>(timref[1]);
    double sec = timref[2];
    for (int j = 1; j <= 3; ++j) bl.nadir[j - 1] = xfm(1, j, l);
    ydsadd(iyr, iday, sec, 0, tm(l));
    double rs = 0.0;  // earth-sun distance, not used
    sun_position(eo, iyr, iday, sec, bl.sun_unit, rs);
    bl.flag_tilt = tiltflag(l);
    bl.flag_att = angfl(l);
    if (angfl(l) == 1 || tiltflag(l) == 1) bl.flag_nav = 1;
    const uint32_t key = std::bit_cast<uint32_t>(tilt(l));
    if (!have_tiltm || key != tiltm_key) {
      eaxis(ctl.tilt_axis, tilt(l), c, tiltm);
      have_tiltm = true;
      tiltm_key = key;
    }
    ellxfm_tilted(xfm.slice(l), ang.col(l), tiltm, p.col(l), ctl, c, bl.sensor_mat, bl.ell_coef);
    for (int k = 1; k <= 3; ++k) bl.att_ang[k - 1] = ang(k, l);
  }
}

}  // namespace scannav
