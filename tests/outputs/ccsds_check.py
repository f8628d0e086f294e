"""A strict reader of CCSDS Orbit and Attitude Ephemeris Messages in KVN.

Written from the standards, independently of the writer under test:
  CCSDS 502.0-B-2, Orbit Data Messages, section 5 (OEM version 2.0);
  CCSDS 504.0-B-2, Attitude Data Messages, section 4 (AEM version 2.0).

read_oem(text) and read_aem(text) return the header, the segments (metadata
and data lines) and raise CheckError naming the line and the rule broken:
keys out of their order, a required key missing or repeated, a key not of
the message, blocks not closed, a data line with the wrong number of fields,
an epoch that does not increase or lies outside START_TIME..STOP_TIME, a
value that is not a number or not in the unit of the message (km, km/s,
degrees, unit quaternions); and the lexical rules of KVN (502.0-B-2
section 6, 504.0-B-2 section 7): lines of printable ASCII of at most 254
characters, values in upper case without "=", numbers with digits on both
sides of a decimal point and never a negative zero ("-0.000"), a seconds
field of 60 only in a leap second (23:59:60 of a month's last day).
"""

import datetime as _dt
import math
import re


class CheckError(ValueError):
    pass


# (key, required) in the order the standard lays them out.
OEM_HEADER = [("CCSDS_OEM_VERS", True), ("CREATION_DATE", True), ("ORIGINATOR", True)]
OEM_META = [
    ("OBJECT_NAME", True), ("OBJECT_ID", True), ("CENTER_NAME", True), ("REF_FRAME", True),
    ("REF_FRAME_EPOCH", False), ("TIME_SYSTEM", True), ("START_TIME", True), ("USEABLE_START_TIME", False),
    ("USEABLE_STOP_TIME", False), ("STOP_TIME", True), ("INTERPOLATION", False),
    ("INTERPOLATION_DEGREE", False),
]
AEM_HEADER = [("CCSDS_AEM_VERS", True), ("CLASSIFICATION", False), ("CREATION_DATE", True),
              ("ORIGINATOR", True), ("MESSAGE_ID", False)]
AEM_META = [
    ("OBJECT_NAME", True), ("OBJECT_ID", True), ("CENTER_NAME", False), ("REF_FRAME_A", True),
    ("REF_FRAME_B", True), ("TIME_SYSTEM", True), ("START_TIME", True), ("USEABLE_START_TIME", False),
    ("USEABLE_STOP_TIME", False), ("STOP_TIME", True), ("ATTITUDE_TYPE", True), ("EULER_ROT_SEQ", False),
    ("ANGVEL_FRAME", False), ("INTERPOLATION_METHOD", False), ("INTERPOLATION_DEGREE", False),
]
# Values after the epoch of an AEM data line, by attitude type.
AEM_FIELDS = {
    "QUATERNION": 4, "QUATERNION/DERIVATIVE": 8, "QUATERNION/ANGVEL": 7, "EULER_ANGLE": 3,
    "EULER_ANGLE/DERIVATIVE": 6, "EULER_ANGLE/ANGVEL": 6, "SPIN": 4, "SPIN/NUTATION": 7,
    "SPIN/NUTATION_MOM": 7,
}
TIME_SYSTEMS = {"GMST", "GPS", "MET", "MRT", "SCLK", "TAI", "TCB", "TDB", "TCG", "TT", "UT1", "UTC"}

_EPOCH = re.compile(r"^(\d{4})-(?:(\d{2})-(\d{2})|(\d{3}))T(\d{2}):(\d{2}):(\d{2})(\.\d+)?Z?$")
_NUMBER = re.compile(r"^[+-]?\d+(\.\d+)?([eE][+-]?\d+)?$")
_MAX_LINE = 254
# Keys whose values are free text (mixed case allowed).
_FREE_TEXT = {"COMMENT"}


class Epoch(_dt.datetime):
    """A datetime that orders a leap second (seconds field 60) after the
    minute's 59th second and before the next day; it is held as the last
    microsecond before midnight plus the leap flag."""

    leap = 0.0

    def key(self):
        return (self.date(), self.hour, self.minute, self.second + self.leap, self.microsecond)

    def __lt__(self, other):
        return self.key() < other.key()

    def __le__(self, other):
        return self.key() <= other.key()

    def __gt__(self, other):
        return self.key() > other.key()

    def __ge__(self, other):
        return self.key() >= other.key()


def _epoch(date, h, mi, s, micro):
    if s == 60:
        e = Epoch(date.year, date.month, date.day, h, mi, 59, micro)
        e.leap = 1.0
        return e
    e = Epoch(date.year, date.month, date.day, h, mi, s)
    return e + _dt.timedelta(microseconds=micro)
_KEY = re.compile(r"^([A-Z][A-Z0-9_]*)\s*=\s*(.*?)\s*$")


def parse_epoch(text, where=""):
    m = _EPOCH.match(text)
    if not m:
        raise CheckError(f"{where}: not a CCSDS epoch: {text!r}")
    year = int(m.group(1))
    if m.group(4):
        day = int(m.group(4))
        if not 1 <= day <= 366:
            raise CheckError(f"{where}: day of year out of range: {text!r}")
        date = _dt.date(year, 1, 1) + _dt.timedelta(days=day - 1)
    else:
        try:
            date = _dt.date(year, int(m.group(2)), int(m.group(3)))
        except ValueError as e:
            raise CheckError(f"{where}: bad date {text!r}: {e}")
    h, mi, s = int(m.group(5)), int(m.group(6)), int(m.group(7))
    if h > 23 or mi > 59 or s > 60:
        raise CheckError(f"{where}: bad time of day {text!r}")
    if s == 60 and not (h == 23 and mi == 59 and (date + _dt.timedelta(days=1)).day == 1):
        raise CheckError(f"{where}: a seconds field of 60 outside a leap second: {text!r}")
    frac = m.group(8) or ""
    micro = int(round(float("0" + frac) * 1e6)) if frac else 0
    if micro >= 1000000:
        raise CheckError(f"{where}: fraction of a second out of range: {text!r}")
    return _epoch(date, h, mi, s, micro)


def parse_number(text, where):
    if not _NUMBER.match(text):
        raise CheckError(f"{where}: not a number (digits on both sides of the point): {text!r}")
    v = float(text)
    if not math.isfinite(v):
        raise CheckError(f"{where}: not finite: {text!r}")
    if v == 0.0 and text.startswith("-"):
        raise CheckError(f"{where}: a negative zero: {text!r}")
    return v


def _lexical(text):
    """The rules of every line: printable ASCII, at most 254 characters."""
    for n, line in enumerate(text.splitlines(), 1):
        if len(line) > _MAX_LINE:
            raise CheckError(f"line {n}: {len(line)} characters, more than {_MAX_LINE}")
        bad = [c for c in line if not " " <= c <= "~"]
        if bad:
            raise CheckError(f"line {n}: a character that is not printable ASCII: {bad[0]!r}")


def _value_rules(key, value, n):
    """A value in upper case and without "=" (free text excepted)."""
    if "=" in value:
        raise CheckError(f"line {n}: {key} value holds '=': {value!r}")
    if key not in _FREE_TEXT and value != value.upper():
        raise CheckError(f"line {n}: {key} value not in upper case: {value!r}")


class _Lines:
    """Numbered non-blank lines of a message."""

    def __init__(self, text):
        _lexical(text)
        self.items = [(n + 1, line.strip()) for n, line in enumerate(text.splitlines()) if line.strip()]
        self.k = 0

    def peek(self):
        return self.items[self.k] if self.k < len(self.items) else (None, None)

    def take(self):
        item = self.peek()
        self.k += 1
        return item

    def skip_comments(self):
        comments = []
        while self.peek()[1] is not None and self.peek()[1].startswith("COMMENT"):
            comments.append(self.take()[1][len("COMMENT"):].strip())
        return comments


def _keyed_block(lines, layout, end, what):
    """Reads key = value lines in the order of layout until the line end
    (exclusive; None for a block that ends at the first line that is not of
    the layout). Returns the dict."""
    values = {}
    position = 0
    keys = [k for k, _ in layout]
    while True:
        n, line = lines.peek()
        if line is None:
            if end is None:
                break
            raise CheckError(f"{what}: ends before {end}")
        if end is not None and line == end:
            lines.take()
            break
        if line.startswith("COMMENT"):
            if values and what.endswith("header") and position > 0:
                raise CheckError(f"line {n}: COMMENT after the first header key other than the version")
            if what.endswith("metadata") and values:
                raise CheckError(f"line {n}: COMMENT inside metadata after its first key")
            lines.take()
            continue
        m = _KEY.match(line)
        if not m:
            if end is None:
                break
            raise CheckError(f"line {n}: not a key = value line in the {what}: {line!r}")
        key, value = m.group(1), m.group(2)
        _value_rules(key, value, n)
        if key not in keys:
            if end is None:
                break
            raise CheckError(f"line {n}: {key} is not a key of the {what}")
        index = keys.index(key)
        if key in values:
            raise CheckError(f"line {n}: {key} repeated")
        if index < position:
            raise CheckError(f"line {n}: {key} out of order")
        if value == "":
            raise CheckError(f"line {n}: {key} has no value")
        position = index
        values[key] = (value, n)
        lines.take()
    for key, required in layout:
        if required and key not in values:
            raise CheckError(f"{what}: required key {key} missing")
    return {k: v for k, (v, _) in values.items()}


def _times(meta, where):
    t = {k: parse_epoch(meta[k], f"{where} {k}") for k in
         ("START_TIME", "STOP_TIME", "USEABLE_START_TIME", "USEABLE_STOP_TIME") if k in meta}
    if t["STOP_TIME"] < t["START_TIME"]:
        raise CheckError(f"{where}: STOP_TIME before START_TIME")
    for k in ("USEABLE_START_TIME", "USEABLE_STOP_TIME"):
        if k in t and not t["START_TIME"] <= t[k] <= t["STOP_TIME"]:
            raise CheckError(f"{where}: {k} outside START_TIME..STOP_TIME")
    if meta["TIME_SYSTEM"] not in TIME_SYSTEMS:
        raise CheckError(f"{where}: TIME_SYSTEM {meta['TIME_SYSTEM']} unknown")
    return t


def _data_line(line, n, count):
    fields = line.split()
    if len(fields) != count + 1:
        raise CheckError(f"line {n}: {len(fields) - 1} values after the epoch, {count} expected")
    return parse_epoch(fields[0], f"line {n}"), [parse_number(f, f"line {n}") for f in fields[1:]]


def _check_epochs(data, t, where):
    previous = None
    for epoch, _, n in data:
        if not t["START_TIME"] <= epoch <= t["STOP_TIME"]:
            raise CheckError(f"line {n}: epoch outside START_TIME..STOP_TIME of {where}")
        if previous is not None and not epoch > previous:
            raise CheckError(f"line {n}: epoch does not increase")
        previous = epoch
    if not data:
        raise CheckError(f"{where}: no data lines")


def _version(header, key):
    if header[key] != "2.0":
        raise CheckError(f"{key} = {header[key]}, 2.0 expected")


def _header(lines, kind, layout):
    """The header of a message of kind (OEM, AEM), its version 2.0."""
    key = f"CCSDS_{kind}_VERS"
    first = lines.peek()[1]
    if first is None or not first.startswith(key):
        raise CheckError(f"the first line is not {key}")
    header = _keyed_block(lines, layout, None, f"{kind} header")
    _version(header, key)
    parse_epoch(header["CREATION_DATE"], "CREATION_DATE")
    return header


def _metadata(lines, layout, what):
    """A META_START ... META_STOP block."""
    n, line = lines.take()
    if line != "META_START":
        raise CheckError(f"line {n}: META_START expected, got {line!r}")
    return _keyed_block(lines, layout, "META_STOP", what)


def read_oem(text):
    """The OEM 2.0 in text: (header, [segment]) with segment = {"meta":
    dict, "times": dict of datetimes, "data": [(epoch, [x, y, z, vx, vy,
    vz]), ...]} (km, km/s)."""
    lines = _Lines(text)
    header = _header(lines, "OEM", OEM_HEADER)
    segments = []
    while lines.peek()[1] is not None:
        meta = _metadata(lines, OEM_META, "OEM metadata")
        if "INTERPOLATION" in meta:
            if "INTERPOLATION_DEGREE" not in meta:
                raise CheckError("INTERPOLATION without INTERPOLATION_DEGREE")
            if not re.fullmatch(r"\d+", meta["INTERPOLATION_DEGREE"]):
                raise CheckError("INTERPOLATION_DEGREE is not a positive integer")
        where = f"segment {len(segments) + 1}"
        t = _times(meta, where)
        lines.skip_comments()
        data = []
        while lines.peek()[1] is not None and lines.peek()[1] not in ("META_START", "COVARIANCE_START"):
            n, line = lines.take()
            if line.startswith("COMMENT"):
                raise CheckError(f"line {n}: COMMENT among the data lines")
            fields = line.split()
            if len(fields) not in (7, 10):
                raise CheckError(f"line {n}: {len(fields) - 1} values after the epoch, 6 or 9 expected")
            epoch, values = _data_line(line, n, len(fields) - 1)
            r = math.hypot(*values[0:3])
            v = math.hypot(*values[3:6])
            # Units: km and km/s for an earth orbiter.
            if not (6300.0 < r < 500000.0 and v < 12.0):
                raise CheckError(f"line {n}: |r| = {r} km, |v| = {v} km/s: not km and km/s of an orbit")
            data.append((epoch, values, n))
        if lines.peek()[1] == "COVARIANCE_START":
            lines.take()
            while lines.peek()[1] not in (None, "COVARIANCE_STOP"):
                lines.take()
            if lines.take()[1] != "COVARIANCE_STOP":
                raise CheckError("COVARIANCE_START without COVARIANCE_STOP")
        _check_epochs(data, t, where)
        segments.append({"meta": meta, "times": t, "data": [(e, v) for e, v, _ in data]})
    if not segments:
        raise CheckError("no segment")
    return header, segments


def read_aem(text):
    """The AEM 2.0 in text: (header, [segment]), segments as for read_oem
    with data values as the attitude type lays them out (degrees for
    angles)."""
    lines = _Lines(text)
    header = _header(lines, "AEM", AEM_HEADER)
    segments = []
    while lines.peek()[1] is not None:
        meta = _metadata(lines, AEM_META, "AEM metadata")
        kind = meta["ATTITUDE_TYPE"]
        if kind not in AEM_FIELDS:
            raise CheckError(f"ATTITUDE_TYPE {kind} unknown")
        if kind.startswith("EULER_ANGLE"):
            seq = meta.get("EULER_ROT_SEQ")
            if seq is None:
                raise CheckError("EULER_ANGLE segment without EULER_ROT_SEQ")
            if not (re.fullmatch(r"[XYZ]{3}", seq) and seq[0] != seq[1] and seq[1] != seq[2]):
                raise CheckError(f"EULER_ROT_SEQ {seq} is not a sequence of three rotations")
        where = f"segment {len(segments) + 1}"
        t = _times(meta, where)
        n, line = lines.take()
        if line != "DATA_START":
            raise CheckError(f"line {n}: DATA_START expected, got {line!r}")
        lines.skip_comments()
        data = []
        while True:
            n, line = lines.take()
            if line is None:
                raise CheckError("DATA_START without DATA_STOP")
            if line == "DATA_STOP":
                break
            if line.startswith("COMMENT"):
                raise CheckError(f"line {n}: COMMENT among the data lines")
            epoch, values = _data_line(line, n, AEM_FIELDS[kind])
            if kind.startswith("QUATERNION") and abs(math.sqrt(sum(q * q for q in values[:4])) - 1.0) > 1e-6:
                raise CheckError(f"line {n}: quaternion not of unit length")
            if kind.startswith("EULER_ANGLE") and not all(-360.0 <= a <= 360.0 for a in values[:3]):
                raise CheckError(f"line {n}: Euler angle not in degrees")
            data.append((epoch, values, n))
        _check_epochs(data, t, where)
        segments.append({"meta": meta, "times": t, "data": [(e, v) for e, v, _ in data]})
    if not segments:
        raise CheckError("no segment")
    return header, segments
