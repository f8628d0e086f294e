"""Numpy forms of the library's boundary records.

``NAV_FRAME_DTYPE`` is the 1208-byte raw navigation frame, field by field
(little-endian, except the sensor sample times ``sens_msec`` and the GPS
year ``gps_year``, which are big-endian in the frame); bytes it does not name
are the host's. Two-index fields keep the frame's order: ``sun_ang[k-1, c-1]``
is reading c (1, 2) of sun sensor k (1..3), ``earth_pw[k-1, c-1]`` the phase
(c = 1) or width (c = 2) of horizon scanner k, degrees. The tilt telemetry
of the five line slots j = 1..5 are the fields ``tilt_tlmj`` (two readings)
and ``tilt_bitsj`` (three state bits).

``NAVBLK_DTYPE`` is one navigation block (35 four-byte words);
``sensor_mat`` holds the 3 x 3 sensor matrix column by column (element
(i, j) at index (i-1) + 3 (j-1)). ``NAVCTL_DTYPE`` and ``NAVQC_DTYPE`` are
the control and quality-control parameters that initnav reads.
``ORBIT_TABLE_DTYPE`` is the host's orbit table (896012 bytes): times (s
from 00:00 of ``orbyear``, ``orbday``), earth-fixed positions (km) and
velocities (km/s) of 16000 entries, of which ``nvec`` are valid.

The vocabulary of the outputs (flag names and meanings, pixel flags, tilt
states, the ellipsoid) is the library's own (scannav/vocabulary.h), read
from the compiled module: every writer of the package takes it from here.
"""

import numpy as np

from . import _scannav

__all__ = ["NAV_FRAME_DTYPE", "NAVBLK_DTYPE", "NAVCTL_DTYPE", "NAVQC_DTYPE", "ORBIT_TABLE_DTYPE", "FLAG_NAMES",
           "FLAG_WORD_NUMBERS", "FLAG_MEANINGS", "QUALITY_FLAG_MEANINGS", "PIXEL_FLAGS", "TILT_STATES",
           "TILT_RANGE_STATES", "ELLIPSOID"]

NAV_FRAME_BYTES = 1208

_TILT_SLOTS = 5
_frame_fields = [
    ("frmfl", "<i4", 0),
    ("mframe_word", "<i2", 4),
    ("dtype", "<i2", 6),
    ("tag_year", "<i2", 8),
    ("tag_day", "<i2", 10),
    ("tag_msec", "<i4", 12),
    ("gps_pos", ("<f4", (3,)), 16),
    ("gps_vel", ("<f4", (3,)), 28),
    ("acs_att", ("<f4", (3,)), 40),
    ("sun_ang", ("<f4", (3, 2)), 52),
    ("earth_pw", ("<f4", (2, 2)), 76),
    ("gps_fsec", "<f4", 96),
    ("sun_stat", ("i1", (3,)), 176),
    ("gps_nsv", "i1", 187),
    ("gps_year", ">i2", 189),
    ("gps_month", "i1", 191),
    ("gps_day", "i1", 192),
    ("gps_hour", "i1", 193),
    ("gps_minute", "i1", 194),
    ("gps_second", "i1", 195),
    ("sens_msec", (">i4", (5,)), 196),
]
_frame_fields += [("tilt_tlm%d" % j, ("<f4", (2,)), 140 + 160 * j) for j in range(1, _TILT_SLOTS + 1)]
_frame_fields += [("tilt_bits%d" % j, ("i1", (3,)), 999 + 32 * j) for j in range(1, _TILT_SLOTS + 1)]
_frame_fields += [("nav_flags", ("<i4", (8,)), 1176)]


def _record(fields, itemsize):
    return np.dtype({
        "names": [f[0] for f in fields],
        "formats": [f[1] for f in fields],
        "offsets": [f[2] for f in fields],
        "itemsize": itemsize,
    })


NAV_FRAME_DTYPE = _record(_frame_fields, NAV_FRAME_BYTES)

_VOCABULARY = _scannav._vocabulary()

#: Names of the eight flag words (words 28-35 of a navigation block).
FLAG_NAMES = tuple(w[0] for w in _VOCABULARY["flag_words"])

#: The 1-based word of the navigation block of each flag word.
FLAG_WORD_NUMBERS = {w[0]: w[1] for w in _VOCABULARY["flag_words"]}

#: What a non-zero value of each flag word means (the text of records.h).
FLAG_MEANINGS = {w[0]: w[3] for w in _VOCABULARY["flag_words"]}

#: CF flag meanings of the navigation_quality bits (bit k: flag word k non-zero).
QUALITY_FLAG_MEANINGS = tuple(w[2] for w in _VOCABULARY["flag_words"])

#: The bits of the per-pixel geolocation flags by CF meaning, in bit order.
PIXEL_FLAGS = {name: mask for name, mask, _ in _VOCABULARY["pixel_flags"]}

#: The values of flag_tilt and of a tilt range's state, by value: CF meaning.
TILT_STATES = dict(_VOCABULARY["tilt_states"])
TILT_RANGE_STATES = dict(_VOCABULARY["tilt_range_states"])

#: The library's earth ellipsoid: equatorial radius (km) and inverse
#: flattening (298.257, not WGS 84's 298.257223563).
ELLIPSOID = dict(_VOCABULARY["ellipsoid"])

NAVBLK_DTYPE = _record(
    [("orb_pos", ("<f4", (3,)), 0), ("nadir", ("<f4", (3,)), 12), ("sun_unit", ("<f4", (3,)), 24),
     ("att_ang", ("<f4", (3,)), 36), ("sensor_mat", ("<f4", (9,)), 48), ("ell_coef", ("<f4", (6,)), 84)]
    + [(name, "<i4", 108 + 4 * k) for k, name in enumerate(FLAG_NAMES)],
    140)

NAVCTL_DTYPE = _record(
    [("attsrc", "<i4", 0), ("nyawmax", "<i4", 4), ("yawtol", "<f4", 8), ("es_nfpts", "<i4", 12),
     ("es_nskip", "<i4", 16), ("ss_nfpts", "<i4", 20), ("ss_nskip", "<i4", 24), ("sen_align", ("<f4", (9,)), 28),
     ("tilt_axis", ("<f4", (3,)), 64), ("ctl_spare", ("<f4", (3,)), 76), ("tilt_ang1", "<f4", 88),
     ("tilt_ang2", "<f4", 92), ("ss_mat", ("<f4", (27,)), 96), ("ss_scale", ("<f4", (6,)), 204),
     ("ss_offset", ("<f4", (6,)), 228), ("es_mat", ("<f4", (18,)), 252), ("es_cone", ("<f4", (2,)), 324),
     ("es_bias", ("<f4", (4,)), 332), ("prtlvl", "<i4", 348)],
    352)

NAVQC_DTYPE = _record(
    [("ss_lim", ("<f4", (4,)), 0), ("ss_rate", ("<f4", (2,)), 16), ("es_lim", ("<f4", (4,)), 24),
     ("es_rate", ("<f4", (2,)), 40), ("yr_min", "<i4", 48), ("yr_max", "<i4", 52), ("qc_spare", ("<f4", (2,)), 56),
     ("att_lim", ("<f4", (6,)), 64), ("att_rate", ("<f4", (3,)), 88)],
    100)

_ORBIT_ENTRIES = _scannav.ORBIT_ENTRIES
ORBIT_TABLE_DTYPE = _record(
    [("orbtime", ("<f8", (_ORBIT_ENTRIES,)), 0), ("orbpos", ("<f8", (_ORBIT_ENTRIES, 3)), 8 * _ORBIT_ENTRIES),
     ("orbvel", ("<f8", (_ORBIT_ENTRIES, 3)), 32 * _ORBIT_ENTRIES), ("nvec", "<i4", 56 * _ORBIT_ENTRIES),
     ("orbyear", "<i4", 56 * _ORBIT_ENTRIES + 4), ("orbday", "<i4", 56 * _ORBIT_ENTRIES + 8)],
    56 * _ORBIT_ENTRIES + 12)
