// attcmp: attitude of every scan line of a scene from the attitude sensors.
//
// Given:    nlines     int32, scan lines of the scene (0..16000)
//           gaclac     int32, 1 GAC (5 lines per frame), else LAC
//           pos, vel   float(3, nlines): earth-fixed position (km) and
//                      velocity (km/s) of every line
//           timref     double(3): reference year, day of year, seconds of day
//           time       double(nlines): seconds of every line after timref
//           ctl, qc    navctl (prtlvl, nyawmax, yawtol, sensor mounting and
//                      fit parameters), navqc (sensor limits and rates)
//           attxfm     float(3, 3, nlines): earth-fixed to orbital frame
// Given and returned:
//           telemetry  tlm: the sensor preprocessing flags samples in it
//           blk        navblk(nlines): flag_orb read; nadir, sun_unit,
//                      att_ang, sensor_mat, ell_coef written; flag_sun,
//                      flag_earth, flag_att, flag_qual, flag_nav only set to
//                      1, flag_tilt overwritten with the tilt flag
//           w          the stage's storage (attcmp_pieces; its earth
//                      orientation gives the sun vectors)
// Returned: tiltpr     float(nlines): tilt angle, degrees
//           tiltfl     int32(nlines): tilt flag (0 static, 1 none, 2 moving)
// Notes: 1. Forward pass l = 1..nlines, then backward pass l = nlines-1..1
//           from the filter state the forward pass left; each backward
//           estimate is merged with the forward one by their variances,
//           in float: V = 1 / (1/F + 1/B), a = (a_f B + a_b F) / (F + B).
//           The last line keeps its forward estimate.
//           The filter's sun reference is the sun as the sensors see
//           it (sun_from_spacecraft: from the spacecraft, with the line's
//           earth-sun distance, and aberrated by the spacecraft's
//           velocity); sun_unit stays geocentric.
//        2. Lines with flag_orb set are not estimated and keep the att_ang
//           they came with; the time step of the next line is still to the
//           line before it. The first estimated line restarts the filter
//           (time step 0), as does any line with its predecessor's time.
//        3. A line is of degraded quality (flag_att and flag_qual set) when
//           its final yaw variance is not below 1e-6 rad^2 or its yaw is not
//           within +-6 degrees; a NaN variance or yaw counts as degraded.
//        4. prtlvl > 1: sun_bod.out (after the sun preprocessing) and
//           nad_bod.out (after the backward pass) in the working directory,
//           one line per scan line: 2 blanks, 3F12.7, I7. A file that
//           cannot be created is reported and skipped.
//        5. A line whose words 4-27 are not all finite after ellxfm (an
//           attitude the filter could not give: its covariance overflows
//           single precision over long unmeasured steps, and the merge
//           of two infinite variances is NaN) gets flag_nav and flag_att
//           set: its words must not pass for a navigated line.
//        6. w.estimator = SCANNAV_ATTITUDE_SMOOTHER (with w.smoother): the
//           attitude smoother (attsmooth) over the scene in place of the
//           forward and backward passes; the preprocessing, the sun vectors
//           and the sensor flags, the tilt, ellxfm and the checks of note 5
//           are the same. Its last line is judged with the others.
//        7. nlines < 0 is taken as 0. nlines > 16000: message, and lines
//           1..16000 get flag_nav and flag_att set, tilt 0 with flag 1.
// Called: suncomp, earcomp, tiltcomp, ydsadd, sun_position,
//         sun_from_spacecraft, attdet, attsmooth, ellxfm,
//         lines_beyond_capacity, Line
#include <cmath>
#include <cstdio>

#include "src/attitude/attitude.h"
#include "src/attitude/attitude_driver.h"
#include "src/attitude/smoother.h"
#include "companion/companion.h"
#include "companion/earth_orientation.h"
#include "base/message.h"
#include "src/orbit/orbit.h"
#include "src/time/time.h"

namespace scannav {

namespace {

// Everything attcmp reads about the scene, and its outputs.
struct Scene {
  int nlines;
  View2<const float> pos, vel;
  View3<const float> attxfm;
  View1<const double> time;
  const double* timref;
  const navctl& ctl;
  View1<navblk> blk;
};

// Writes vectors v(3, .) and flags fl(.) of lines 1..nlines to the file
// name: two blanks, three F12.7, one I7 per line.
void write_body_file(const char* name, const Array2<float, 3, kMaxLines>& v,
                     const Array1<int32_t, kMaxLines>& fl, int nlines) {
  std::FILE* out = std::fopen(name, "w");
  if (out == nullptr) {
    Line().text(" ATTCMP: cannot create ").text(name).put();
    return;
  }
  for (int l = 1; l <= nlines; ++l) {
    Line().text("  ").f(v(1, l), 12, 7).f(v(2, l), 12, 7).f(v(3, l), 12, 7).i(fl(l), 7).write(out);
  }
  std::fclose(out);
}

// True when the attitude of a line is poorly determined: yaw variance
// (rad^2) not below the limit, or yaw (degrees) beyond +-6 degrees.
bool poorly_determined(float yaw_variance, float yaw) {
  return !(yaw_variance < kYawVarianceLimit && std::fabs(yaw) <= kYawLimit);
}

void flag_quality(navblk& b) {
  b.flag_qual = 1;
  b.flag_att = 1;
}

// One filter step for line l into block b (sun_unit in, att_ang out). The
// sun measurement's reference is the sun as the spacecraft sees it.
void estimate_line(const Scene& s, int l, navblk& b, const attcmp_pieces& w) {
  attcmp_storage& a = w.att;
  attdet(b, a.sun_seen.col(l), s.ctl, a.nad_bod.col(l), s.attxfm.slice(l), &s.pos(1, l), &s.vel(1, l), &a.widphse(1, l, 1),
         a.widphfl(l, 1), &a.widphse(1, l, 2), a.widphfl(l, 2), a.sun_bod.col(l), a.sunbodfl(l), a.att_prev,
         a.delta_t, a.covar, w.filter, w.constants, w.calcom);
}

// Sun vector, nadir axis and sensor flags of line l.
void line_geometry(const Scene& s, int l, const attcmp_pieces& w) {
  attcmp_storage& a = w.att;
  navblk& b = s.blk(l);
  a.year = static_cast<int32_t>(s.timref[0]);  // truncation
  a.day = static_cast<int32_t>(s.timref[1]);
  a.sec = s.timref[2];
  ydsadd(a.year, a.day, a.sec, a.delday, s.time(l));
  sun_position(w.earth, a.year, a.day, a.sec, b.sun_unit, a.rs);
  sun_from_spacecraft(b.sun_unit, a.rs, &s.pos(1, l), &s.vel(1, l), w.constants.earth_rate, a.sun_seen.col(l));
  for (int j = 1; j <= 3; ++j) b.nadir[j - 1] = s.attxfm(1, j, l);
  if (a.widphfl(l, 1) != 0 && a.widphfl(l, 2) != 0) b.flag_earth = 1;
  if (a.sunbodfl(l) != 0) b.flag_sun = 1;
}

// Line l's geometry, then its forward estimate unless it has no orbit.
void forward_line(const Scene& s, int l, const attcmp_pieces& w) {
  attcmp_storage& a = w.att;
  navblk& b = s.blk(l);
  line_geometry(s, l, w);
  if (b.flag_orb != 0) return;
  if (a.first == 1) {
    a.delta_t = 0.0f;
    a.first = 0;
  } else {
    a.delta_t = static_cast<float>(s.time(l) - s.time(l - 1));
  }
  estimate_line(s, l, b, w);
  for (int k = 1; k <= 3; ++k) {
    a.att_prev[k - 1] = b.att_ang[k - 1];
    a.covpass1(k, l) = a.covar[k - 1];
  }
}

// Backward estimate of line l merged with its forward one.
void backward_line(const Scene& s, int l, const attcmp_pieces& w) {
  attcmp_storage& a = w.att;
  navblk& b = s.blk(l);
  if (b.flag_orb != 0) return;
  for (int j = 0; j < 3; ++j) a.navblk1.sun_unit[j] = b.sun_unit[j];
  a.delta_t = static_cast<float>(s.time(l) - s.time(l + 1));
  estimate_line(s, l, a.navblk1, w);
  for (int k = 1; k <= 3; ++k) {
    a.att_prev[k - 1] = a.navblk1.att_ang[k - 1];
    const float f = a.covpass1(k, l);  // forward variance
    const float v = a.covar[k - 1];    // backward variance
    a.covpass1(k, l) = 1.0f / (1.0f / f + 1.0f / v);
    b.att_ang[k - 1] = (b.att_ang[k - 1] * v + a.navblk1.att_ang[k - 1] * f) / (f + v);
  }
  if (poorly_determined(a.covpass1(1, l), b.att_ang[0])) flag_quality(b);
}

bool all_finite(const float* v, int n) {
  for (int k = 0; k < n; ++k) {
    if (!std::isfinite(v[k])) return false;
  }
  return true;
}

// True when words 4-27 of a block (nadir, sun, attitude, sensor matrix,
// ellipse) are all finite.
bool finite_geometry(const navblk& b) {
  return all_finite(b.nadir, 3) && all_finite(b.sun_unit, 3) && all_finite(b.att_ang, 3) &&
         all_finite(b.sensor_mat, 9) && all_finite(b.ell_coef, 6);
}

// Tilt flags into the block, the sensor matrix and scan ellipse, and the
// failure flags of a line left without a finite geometry (note 5).
void finish_line(const Scene& s, int l, const float* tiltpr, const int32_t* tiltfl, const gconst& c) {
  navblk& b = s.blk(l);
  const int32_t fl = tiltfl[l - 1];
  b.flag_tilt = fl;
  if (fl == 1) {
    b.flag_nav = 1;
  } else if (fl == 2) {
    b.flag_qual = 1;
  }
  ellxfm(s.attxfm.slice(l), b.att_ang, tiltpr[l - 1], &s.pos(1, l), s.ctl, c, b.sensor_mat, b.ell_coef);
  if (!finite_geometry(b)) {
    b.flag_nav = 1;
    b.flag_att = 1;
  }
}

// The attitude smoother over the scene (estimator 1) in place of the
// forward-backward filter.
void smoothed_attitude(const Scene& s, int gaclac, const tlm& telemetry, const navqc& qc, const attcmp_pieces& w) {
  attcmp_storage& a = w.att;
  const SmootherScene sm{s.nlines,
                         gaclac,
                         s.time.data(),
                         s.pos.data(),
                         s.vel.data(),
                         s.attxfm.data(),
                         a.sun_seen.data(),
                         a.sun_bod.data(),
                         a.sunbodfl.data(),
                         a.widphse.data(),
                         a.widphfl.data(),
                         telemetry.att,
                         qc.att_lim,
                         s.ctl,
                         w.constants};
  attsmooth(sm, s.blk.data(), a.nad_bod.data(), a.nadbodfl.data(), *w.smoother, w.calcom);
}

// A scene beyond the line capacity: every line that fits is flagged.
void refuse_scene(navblk* blk, float* tiltpr, int32_t* tiltfl) {
  for (int l = 0; l < kMaxLines; ++l) {
    blk[l].flag_nav = 1;
    blk[l].flag_att = 1;
    tiltpr[l] = 0.0f;
    tiltfl[l] = 1;
  }
}

}  // namespace

void attcmp(int nlines, int gaclac, tlm& telemetry, const float* pos, const float* vel, const double timref[3],
            const double* time, const navctl& ctl, const navqc& qc, const float* attxfm, navblk* blk,
            float* tiltpr, int32_t* tiltfl, const attcmp_pieces& w) {
  if (lines_beyond_capacity("ATTCMP", nlines)) {
    refuse_scene(blk, tiltpr, tiltfl);
    return;
  }
  const int n = nlines > 0 ? nlines : 0;
  const int dim = n > 0 ? n : 1;  // views of an empty scene are never indexed
  const Scene s{n,
                View2<const float>(pos, 3, dim),
                View2<const float>(vel, 3, dim),
                View3<const float>(attxfm, 3, 3, dim),
                View1<const double>(time, dim),
                timref,
                ctl,
                View1<navblk>(blk, dim)};
  attcmp_storage& a = w.att;

  suncomp(telemetry, time, n, gaclac, qc, ctl, a.sun_bod.data(), a.sunbodfl.data(), w.sun, w.fit);
  if (ctl.prtlvl > 1) write_body_file("sun_bod.out", a.sun_bod, a.sunbodfl, n);
  earcomp(telemetry, time, n, gaclac, qc, ctl, a.widphse.data(), a.widphfl.data(), w.ear, w.fit);
  tiltcomp(n, telemetry, timref, time, gaclac, qc, tiltpr, tiltfl, w.tilt, w.fit);

  if (w.estimator == SCANNAV_ATTITUDE_SMOOTHER && w.smoother != nullptr) {
    for (int l = 1; l <= n; ++l) line_geometry(s, l, w);
    smoothed_attitude(s, gaclac, telemetry, qc, w);
  } else {
    a.first = 1;
    for (int l = 1; l <= n; ++l) forward_line(s, l, w);
    if (n >= 1 && poorly_determined(a.covar[0], s.blk(n).att_ang[0])) flag_quality(s.blk(n));
    for (int l = n - 1; l >= 1; --l) backward_line(s, l, w);
  }

  if (ctl.prtlvl > 1) {
    for (int l = 1; l <= n; ++l) a.nadbodfl(l) = (a.widphfl(l, 1) != 0 && a.widphfl(l, 2) != 0) ? 1 : 0;
    write_body_file("nad_bod.out", a.nad_bod, a.nadbodfl, n);
  }
  for (int l = 1; l <= n; ++l) finish_line(s, l, tiltpr, tiltfl, w.constants);
}

}  // namespace scannav
