/*
 * scannav boundary records: the memory the host allocates and passes to the
 * library entries. Their byte layouts are binding; every size and every
 * field offset is checked at compile time at the end of this header.
 *
 * Array conventions. The navigation formulas index arrays from 1 with the
 * first index varying fastest. Small matrices are stored flat in that order:
 * element (i, j) of a 3 x 3 matrix m is m[(i-1) + 3*(j-1)], element (i, j, k)
 * of a stack of them is m[(i-1) + 3*(j-1) + 9*(k-1)]. Lists of vectors are C
 * arrays with the dimensions reversed: element (c, i) of a (3, 16000) array
 * is a[i-1][c-1].
 *
 * Usable from C (C11) and C++.
 */
#ifndef SCANNAV_RECORDS_H
#define SCANNAV_RECORDS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Capacities, fixed at build time. */
#define SCANNAV_MAX_LINES 16000       /* scan lines of a scene */
#define SCANNAV_MAX_FRAMES 16000      /* minor frames of a scene or pass */
#define SCANNAV_MAX_TILT_RANGES 20    /* tilt ranges reported per scene */
#define SCANNAV_GAC_LINES_PER_FRAME 5 /* lines per frame of GAC data; LAC has 1 */
#define SCANNAV_DTYPE_GAC 15          /* nav_frame dtype value marking GAC data */
#define SCANNAV_ORBIT_ENTRIES 16000   /* capacity of the orbit table */

/* Attitude estimators of the sensor-attitude path (scannav.h:
   scannav_set_attitude_estimator). */
#define SCANNAV_ATTITUDE_DESCRIBED 0  /* the forward-backward filter (default) */
#define SCANNAV_ATTITUDE_SMOOTHER 1   /* the attitude smoother */

/* ------------------------------------------------------------------------ */
/* nav_frame: one minor frame of raw navigation telemetry, 1208 bytes.       */
/* Integers are little-endian two's complement, reals IEEE 754 single        */
/* precision, except the sensor sample times and the GPS year (big-endian).  */
/* Bytes not listed are the host's and are never read.                       */
/* ------------------------------------------------------------------------ */

#define NAV_FRAME_BYTES 1208

typedef struct nav_frame {
  uint8_t raw[NAV_FRAME_BYTES];
} nav_frame;

/* Byte offsets (0-based) of the fields. Indexes c, k, j, m are 1-based. */
#define NAV_FRAME_FRMFL 0              /* int32: 0 = frame data usable      */
#define NAV_FRAME_MFRAME_WORD 4        /* int16: minor-frame word           */
#define NAV_FRAME_DTYPE 6              /* int16: 15 = GAC                   */
#define NAV_FRAME_TAG_YEAR 8           /* int16: time tag year              */
#define NAV_FRAME_TAG_DAY 10           /* int16: time tag day of year       */
#define NAV_FRAME_TAG_MSEC 12          /* int32: time tag ms of day         */
#define NAV_FRAME_GPS_POS(c) (16 + 4 * ((c) - 1))            /* real 4, c = 1..3 */
#define NAV_FRAME_GPS_VEL(c) (28 + 4 * ((c) - 1))            /* real 4, c = 1..3 */
#define NAV_FRAME_ACS_ATT(c) (40 + 4 * ((c) - 1))            /* real 4, yaw, roll, pitch, deg */
#define NAV_FRAME_SUN_ANG(c, k) (52 + 8 * ((k) - 1) + 4 * ((c) - 1)) /* real 4, c = 1..2, k = 1..3 */
#define NAV_FRAME_EARTH_PW(c, k) (76 + 8 * ((k) - 1) + 4 * ((c) - 1)) /* real 4, c = 1 phase, 2 width, k = 1..2 */
#define NAV_FRAME_GPS_FSEC 96          /* real 4: seconds added to the GPS clock */
#define NAV_FRAME_SUN_STAT(k) (175 + (k)) /* int8, k = 1..3: 3 = valid sample */
#define NAV_FRAME_GPS_NSV 187          /* int8: GPS solution count byte     */
#define NAV_FRAME_GPS_YEAR 189         /* int16 big-endian                  */
#define NAV_FRAME_GPS_MONTH 191        /* int8                              */
#define NAV_FRAME_GPS_DAY 192          /* int8                              */
#define NAV_FRAME_GPS_HOUR 193         /* int8                              */
#define NAV_FRAME_GPS_MINUTE 194       /* int8                              */
#define NAV_FRAME_GPS_SECOND 195       /* int8                              */
#define NAV_FRAME_SENS_MSEC(k) (196 + 4 * ((k) - 1)) /* int32 big-endian, k = 1..3 sun, 4..5 earth */
#define NAV_FRAME_TILT_TLM(c, j) (160 * (j) + 140 + 4 * ((c) - 1)) /* real 4, c = 1..2, slot j = 1..5 */
#define NAV_FRAME_TILT_BITS(b, j) (999 + 32 * (j) + ((b) - 1))     /* int8, bit b = 1..3, slot j = 1..5 */
#define NAV_FRAME_NAV_FLAGS(m) (1176 + 4 * ((m) - 1))              /* int32, m = 1..8 */

static inline uint32_t nav_frame_u32le(const nav_frame* f, int off) {
  const uint8_t* p = f->raw + off;
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static inline uint32_t nav_frame_u32be(const nav_frame* f, int off) {
  const uint8_t* p = f->raw + off;
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}
static inline int32_t nav_frame_i32le(const nav_frame* f, int off) {
  uint32_t u = nav_frame_u32le(f, off);
  int32_t v;
  memcpy(&v, &u, sizeof v);
  return v;
}
static inline int32_t nav_frame_i32be(const nav_frame* f, int off) {
  uint32_t u = nav_frame_u32be(f, off);
  int32_t v;
  memcpy(&v, &u, sizeof v);
  return v;
}
static inline int16_t nav_frame_i16le(const nav_frame* f, int off) {
  uint16_t u = (uint16_t)(f->raw[off] | f->raw[off + 1] << 8);
  int16_t v;
  memcpy(&v, &u, sizeof v);
  return v;
}
static inline int16_t nav_frame_i16be(const nav_frame* f, int off) {
  uint16_t u = (uint16_t)(f->raw[off] << 8 | f->raw[off + 1]);
  int16_t v;
  memcpy(&v, &u, sizeof v);
  return v;
}
static inline int8_t nav_frame_i8(const nav_frame* f, int off) {
  int8_t v;
  memcpy(&v, f->raw + off, 1);
  return v;
}
static inline float nav_frame_r4le(const nav_frame* f, int off) {
  uint32_t u = nav_frame_u32le(f, off);
  float v;
  memcpy(&v, &u, sizeof v);
  return v;
}

/* Field accessors. */
static inline int32_t nav_frame_frmfl(const nav_frame* f) { return nav_frame_i32le(f, NAV_FRAME_FRMFL); }
static inline int16_t nav_frame_mframe_word(const nav_frame* f) { return nav_frame_i16le(f, NAV_FRAME_MFRAME_WORD); }
static inline int16_t nav_frame_dtype(const nav_frame* f) { return nav_frame_i16le(f, NAV_FRAME_DTYPE); }
static inline int16_t nav_frame_tag_year(const nav_frame* f) { return nav_frame_i16le(f, NAV_FRAME_TAG_YEAR); }
static inline int16_t nav_frame_tag_day(const nav_frame* f) { return nav_frame_i16le(f, NAV_FRAME_TAG_DAY); }
static inline int32_t nav_frame_tag_msec(const nav_frame* f) { return nav_frame_i32le(f, NAV_FRAME_TAG_MSEC); }
static inline float nav_frame_gps_pos(const nav_frame* f, int c) { return nav_frame_r4le(f, NAV_FRAME_GPS_POS(c)); }
static inline float nav_frame_gps_vel(const nav_frame* f, int c) { return nav_frame_r4le(f, NAV_FRAME_GPS_VEL(c)); }
static inline float nav_frame_acs_att(const nav_frame* f, int c) { return nav_frame_r4le(f, NAV_FRAME_ACS_ATT(c)); }
static inline float nav_frame_sun_ang(const nav_frame* f, int c, int k) { return nav_frame_r4le(f, NAV_FRAME_SUN_ANG(c, k)); }
static inline float nav_frame_earth_pw(const nav_frame* f, int c, int k) { return nav_frame_r4le(f, NAV_FRAME_EARTH_PW(c, k)); }
static inline float nav_frame_gps_fsec(const nav_frame* f) { return nav_frame_r4le(f, NAV_FRAME_GPS_FSEC); }
static inline int8_t nav_frame_sun_stat(const nav_frame* f, int k) { return nav_frame_i8(f, NAV_FRAME_SUN_STAT(k)); }
static inline int8_t nav_frame_gps_nsv(const nav_frame* f) { return nav_frame_i8(f, NAV_FRAME_GPS_NSV); }
static inline int16_t nav_frame_gps_year(const nav_frame* f) { return nav_frame_i16be(f, NAV_FRAME_GPS_YEAR); }
static inline int8_t nav_frame_gps_month(const nav_frame* f) { return nav_frame_i8(f, NAV_FRAME_GPS_MONTH); }
static inline int8_t nav_frame_gps_day(const nav_frame* f) { return nav_frame_i8(f, NAV_FRAME_GPS_DAY); }
static inline int8_t nav_frame_gps_hour(const nav_frame* f) { return nav_frame_i8(f, NAV_FRAME_GPS_HOUR); }
static inline int8_t nav_frame_gps_minute(const nav_frame* f) { return nav_frame_i8(f, NAV_FRAME_GPS_MINUTE); }
static inline int8_t nav_frame_gps_second(const nav_frame* f) { return nav_frame_i8(f, NAV_FRAME_GPS_SECOND); }
static inline int32_t nav_frame_sens_msec(const nav_frame* f, int k) { return nav_frame_i32be(f, NAV_FRAME_SENS_MSEC(k)); }
static inline float nav_frame_tilt_tlm(const nav_frame* f, int c, int j) { return nav_frame_r4le(f, NAV_FRAME_TILT_TLM(c, j)); }
static inline int8_t nav_frame_tilt_bits(const nav_frame* f, int b, int j) { return nav_frame_i8(f, NAV_FRAME_TILT_BITS(b, j)); }
static inline int32_t nav_frame_nav_flags(const nav_frame* f, int m) { return nav_frame_i32le(f, NAV_FRAME_NAV_FLAGS(m)); }

/* ------------------------------------------------------------------------ */
/* navblk: the navigation block of one scan line, 35 four-byte words.        */
/* The block of line l follows that of line l - 1 (140 bytes a line).        */
/* ------------------------------------------------------------------------ */
typedef struct navblk {
  float orb_pos[3];    /* words 1-3: spacecraft position, km, orbit-table frame */
  float nadir[3];      /* words 4-6: unit vector toward the geodetic nadir */
  float sun_unit[3];   /* words 7-9: unit vector toward the sun, earth-fixed */
  float att_ang[3];    /* words 10-12: yaw, roll, pitch, degrees */
  float sensor_mat[9]; /* words 13-21: sensor orientation matrix (3, 3) */
  float ell_coef[6];   /* words 22-27: scan-path ellipse coefficients */
  int32_t flag_nav;    /* word 28: navigation failure, 1 = do not use */
  int32_t flag_orb;    /* word 29: orbit unavailable */
  int32_t flag_sun;    /* word 30: sun sensor data unusable */
  int32_t flag_earth;  /* word 31: earth sensor data unusable */
  int32_t flag_att;    /* word 32: attitude unusable */
  int32_t flag_time;   /* word 33: scan-line time unusable */
  int32_t flag_tilt;   /* word 34: 0 static tilt, 1 no usable tilt, 2 moving */
  int32_t flag_qual;   /* word 35: degraded quality */
} navblk;

/* ------------------------------------------------------------------------ */
/* tiltblk: tilt of every line and the scene's tilt ranges, 64124 bytes.     */
/* ------------------------------------------------------------------------ */
typedef struct tiltblk {
  float tilt[SCANNAV_MAX_LINES];                  /* tilt angle of each line, degrees */
  int32_t ntlts;                                  /* number of tilt ranges, 1..20 */
  int16_t range_flag[SCANNAV_MAX_TILT_RANGES];    /* 0, 1, 2 static states, 3 moving */
  int16_t tilt_range[SCANNAV_MAX_TILT_RANGES][2]; /* [r-1][0] first line, [r-1][1] last line */
} tiltblk;

/* ------------------------------------------------------------------------ */
/* navctl: control parameters, 88 four-byte words (I int32, R real 4).       */
/* ------------------------------------------------------------------------ */
typedef struct navctl {
  int32_t attsrc;       /* 1: 0 spacecraft attitude, else sensor attitude */
  int32_t nyawmax;      /* 2: maximum number of yaw iterations */
  float yawtol;         /* 3: yaw convergence tolerance, degrees */
  int32_t es_nfpts;     /* 4: earth sensor running fit, fit points */
  int32_t es_nskip;     /* 5: earth sensor running fit, points skipped */
  int32_t ss_nfpts;     /* 6: sun sensor running fit, fit points */
  int32_t ss_nskip;     /* 7: sun sensor running fit, points skipped */
  float sen_align[9];   /* 8-16: sensor alignment matrix (3, 3) */
  float tilt_axis[3];   /* 17-19: tilt rotation axis */
  float ctl_spare[3];   /* 20-22: not used */
  float tilt_ang1;      /* 23: tilt angle of tilt state 1, degrees */
  float tilt_ang2;      /* 24: tilt angle of tilt state 2, degrees */
  float ss_mat[27];     /* 25-51: sun sensor mounting matrices (3, 3, 3) */
  float ss_scale[6];    /* 52-57: sun sensor angle scales (2, 3) */
  float ss_offset[6];   /* 58-63: sun sensor angle offsets (2, 3) */
  float es_mat[18];     /* 64-81: earth scanner mounting matrices (3, 3, 2) */
  float es_cone[2];     /* 82-83: scan-cone half-angles, degrees */
  float es_bias[4];     /* 84-87: horizon-crossing biases (scanner, crossing), degrees */
  int32_t prtlvl;       /* 88: diagnostic output level */
} navctl;

/* ------------------------------------------------------------------------ */
/* navqc: quality-control parameters, 25 four-byte words.                    */
/* ------------------------------------------------------------------------ */
typedef struct navqc {
  float ss_lim[4];      /* 1-4: (2, 2) lowest, highest of sun angle 1, then 2 */
  float ss_rate[2];     /* 5-6: largest change per line of sun angles 1, 2 */
  float es_lim[4];      /* 7-10: (2, 2) lowest, highest width, then phase, deg */
  float es_rate[2];     /* 11-12: largest change per line of width, phase */
  int32_t yr_min;       /* 13: lowest valid time-tag year */
  int32_t yr_max;       /* 14: highest valid time-tag year */
  float qc_spare[2];    /* 15-16: not used */
  float att_lim[6];     /* 17-22: (2, 3) lowest, highest yaw, roll, pitch, deg */
  float att_rate[3];    /* 23-25: largest change per line of yaw, roll, pitch, deg */
} navqc;

/* ------------------------------------------------------------------------ */
/* orbit_table: earth-fixed orbit of the pass at one-minute steps.           */
/* Packed on 4 bytes so that the record is exactly its fields, 896012 bytes. */
/* ------------------------------------------------------------------------ */
#pragma pack(push, 4)
typedef struct orbit_table {
  double orbtime[SCANNAV_ORBIT_ENTRIES];    /* s from 00:00 of (orbyear, orbday) */
  double orbpos[SCANNAV_ORBIT_ENTRIES][3];  /* earth-fixed position, km */
  double orbvel[SCANNAV_ORBIT_ENTRIES][3];  /* earth-fixed velocity, km/s */
  int32_t nvec;                             /* valid entries, 0 when no orbit */
  int32_t orbyear;                          /* reference date: year */
  int32_t orbday;                           /* reference date: day of year */
} orbit_table;
#pragma pack(pop)

/* ------------------------------------------------------------------------ */
/* gconst: constants, seven 8-byte reals.                                    */
/* ------------------------------------------------------------------------ */
/* The earth ellipsoid of the library (re and 1 / flat of gconst): the     */
/* WGS-84 equatorial radius with the flattening rounded to 1/298.257.       */
#define SCANNAV_EARTH_RADIUS_KM 6378.137            /* equatorial radius, km */
#define SCANNAV_EARTH_INVERSE_FLATTENING 298.257    /* 1 / flattening */
typedef struct gconst {
  double pi;         /* pi */
  double radeg;      /* degrees per radian */
  double re;         /* earth equatorial radius, km */
  double rmean;      /* earth mean radius, km */
  double flat;       /* earth flattening */
  double omfsq;      /* (1 - flat)^2 */
  double earth_rate; /* earth rotation rate, rad/s */
} gconst;

/* ------------------------------------------------------------------------ */
/* Layout checks.                                                            */
/* ------------------------------------------------------------------------ */
#ifdef __cplusplus
#define SCANNAV_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define SCANNAV_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

SCANNAV_STATIC_ASSERT(sizeof(nav_frame) == 1208, "nav_frame is 1208 bytes");
SCANNAV_STATIC_ASSERT(NAV_FRAME_GPS_POS(3) == 24 && NAV_FRAME_GPS_VEL(3) == 36, "gps_pos, gps_vel");
SCANNAV_STATIC_ASSERT(NAV_FRAME_ACS_ATT(1) == 40 && NAV_FRAME_ACS_ATT(3) == 48, "acs_att");
SCANNAV_STATIC_ASSERT(NAV_FRAME_SUN_ANG(1, 1) == 52 && NAV_FRAME_SUN_ANG(2, 1) == 56 &&
                      NAV_FRAME_SUN_ANG(1, 3) == 68 && NAV_FRAME_SUN_ANG(2, 3) == 72, "sun_ang");
SCANNAV_STATIC_ASSERT(NAV_FRAME_EARTH_PW(1, 1) == 76 && NAV_FRAME_EARTH_PW(2, 1) == 80 &&
                      NAV_FRAME_EARTH_PW(1, 2) == 84 && NAV_FRAME_EARTH_PW(2, 2) == 88, "earth_pw");
SCANNAV_STATIC_ASSERT(NAV_FRAME_SUN_STAT(1) == 176 && NAV_FRAME_SUN_STAT(3) == 178, "sun_stat");
SCANNAV_STATIC_ASSERT(NAV_FRAME_SENS_MSEC(1) == 196 && NAV_FRAME_SENS_MSEC(3) == 204 &&
                      NAV_FRAME_SENS_MSEC(4) == 208 && NAV_FRAME_SENS_MSEC(5) == 212, "sens_msec");
SCANNAV_STATIC_ASSERT(NAV_FRAME_TILT_TLM(1, 1) == 300 && NAV_FRAME_TILT_TLM(2, 1) == 304 &&
                      NAV_FRAME_TILT_TLM(1, 2) == 460 && NAV_FRAME_TILT_TLM(1, 3) == 620 &&
                      NAV_FRAME_TILT_TLM(1, 4) == 780 && NAV_FRAME_TILT_TLM(2, 5) == 944, "tilt_tlm");
SCANNAV_STATIC_ASSERT(NAV_FRAME_TILT_BITS(1, 1) == 1031 && NAV_FRAME_TILT_BITS(3, 1) == 1033 &&
                      NAV_FRAME_TILT_BITS(1, 2) == 1063 && NAV_FRAME_TILT_BITS(1, 3) == 1095 &&
                      NAV_FRAME_TILT_BITS(1, 4) == 1127 && NAV_FRAME_TILT_BITS(3, 5) == 1161, "tilt_bits");
SCANNAV_STATIC_ASSERT(NAV_FRAME_NAV_FLAGS(1) == 1176 && NAV_FRAME_NAV_FLAGS(8) + 4 == NAV_FRAME_BYTES, "nav_flags");

SCANNAV_STATIC_ASSERT(sizeof(navblk) == 140, "navblk is 35 words");
SCANNAV_STATIC_ASSERT(offsetof(navblk, orb_pos) == 0 && offsetof(navblk, nadir) == 12 &&
                      offsetof(navblk, sun_unit) == 24 && offsetof(navblk, att_ang) == 36 &&
                      offsetof(navblk, sensor_mat) == 48 && offsetof(navblk, ell_coef) == 84, "navblk words 1-27");
SCANNAV_STATIC_ASSERT(offsetof(navblk, flag_nav) == 108 && offsetof(navblk, flag_orb) == 112 &&
                      offsetof(navblk, flag_sun) == 116 && offsetof(navblk, flag_earth) == 120 &&
                      offsetof(navblk, flag_att) == 124 && offsetof(navblk, flag_time) == 128 &&
                      offsetof(navblk, flag_tilt) == 132 && offsetof(navblk, flag_qual) == 136, "navblk words 28-35");

SCANNAV_STATIC_ASSERT(sizeof(tiltblk) == 64124, "tiltblk is 64124 bytes");
SCANNAV_STATIC_ASSERT(offsetof(tiltblk, tilt) == 0 && offsetof(tiltblk, ntlts) == 64000 &&
                      offsetof(tiltblk, range_flag) == 64004 && offsetof(tiltblk, tilt_range) == 64044, "tiltblk");

#define SCANNAV_WORD(w) (4 * ((w) - 1))
SCANNAV_STATIC_ASSERT(sizeof(navctl) == 88 * 4, "navctl is 88 words");
SCANNAV_STATIC_ASSERT(offsetof(navctl, attsrc) == SCANNAV_WORD(1) && offsetof(navctl, nyawmax) == SCANNAV_WORD(2) &&
                      offsetof(navctl, yawtol) == SCANNAV_WORD(3) && offsetof(navctl, es_nfpts) == SCANNAV_WORD(4) &&
                      offsetof(navctl, es_nskip) == SCANNAV_WORD(5) && offsetof(navctl, ss_nfpts) == SCANNAV_WORD(6) &&
                      offsetof(navctl, ss_nskip) == SCANNAV_WORD(7) && offsetof(navctl, sen_align) == SCANNAV_WORD(8) &&
                      offsetof(navctl, tilt_axis) == SCANNAV_WORD(17) && offsetof(navctl, ctl_spare) == SCANNAV_WORD(20) &&
                      offsetof(navctl, tilt_ang1) == SCANNAV_WORD(23) && offsetof(navctl, tilt_ang2) == SCANNAV_WORD(24) &&
                      offsetof(navctl, ss_mat) == SCANNAV_WORD(25) && offsetof(navctl, ss_scale) == SCANNAV_WORD(52) &&
                      offsetof(navctl, ss_offset) == SCANNAV_WORD(58) && offsetof(navctl, es_mat) == SCANNAV_WORD(64) &&
                      offsetof(navctl, es_cone) == SCANNAV_WORD(82) && offsetof(navctl, es_bias) == SCANNAV_WORD(84) &&
                      offsetof(navctl, prtlvl) == SCANNAV_WORD(88), "navctl words");

SCANNAV_STATIC_ASSERT(sizeof(navqc) == 25 * 4, "navqc is 25 words");
SCANNAV_STATIC_ASSERT(offsetof(navqc, ss_lim) == SCANNAV_WORD(1) && offsetof(navqc, ss_rate) == SCANNAV_WORD(5) &&
                      offsetof(navqc, es_lim) == SCANNAV_WORD(7) && offsetof(navqc, es_rate) == SCANNAV_WORD(11) &&
                      offsetof(navqc, yr_min) == SCANNAV_WORD(13) && offsetof(navqc, yr_max) == SCANNAV_WORD(14) &&
                      offsetof(navqc, qc_spare) == SCANNAV_WORD(15) && offsetof(navqc, att_lim) == SCANNAV_WORD(17) &&
                      offsetof(navqc, att_rate) == SCANNAV_WORD(23), "navqc words");

SCANNAV_STATIC_ASSERT(sizeof(orbit_table) == 16000 * 8 * 7 + 12, "orbit_table is its fields");
SCANNAV_STATIC_ASSERT(offsetof(orbit_table, orbtime) == 0 && offsetof(orbit_table, orbpos) == 128000 &&
                      offsetof(orbit_table, orbvel) == 512000 && offsetof(orbit_table, nvec) == 896000 &&
                      offsetof(orbit_table, orbyear) == 896004 && offsetof(orbit_table, orbday) == 896008,
                      "orbit_table fields");

SCANNAV_STATIC_ASSERT(sizeof(gconst) == 56, "gconst is seven doubles");
SCANNAV_STATIC_ASSERT(offsetof(gconst, pi) == 0 && offsetof(gconst, radeg) == 8 && offsetof(gconst, re) == 16 &&
                      offsetof(gconst, rmean) == 24 && offsetof(gconst, flat) == 32 &&
                      offsetof(gconst, omfsq) == 40 && offsetof(gconst, earth_rate) == 48, "gconst fields");

#undef SCANNAV_WORD
#undef SCANNAV_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* SCANNAV_RECORDS_H */
