"""The numpy dtypes against the compiler's layouts of the records, the frames
file (round trip and refusals) and the plain entries against independent
calendar arithmetic (Python's datetime)."""

import datetime as dt
import struct

import numpy as np
import pytest

import scannav
from scannav import _scannav

DTYPES = {"nav_frame": scannav.NAV_FRAME_DTYPE, "navblk": scannav.NAVBLK_DTYPE,
          "navctl": scannav.NAVCTL_DTYPE, "navqc": scannav.NAVQC_DTYPE, "orbit_table": scannav.ORBIT_TABLE_DTYPE}


@pytest.mark.parametrize("record", sorted(DTYPES))
def test_dtype_matches_the_record_field_by_field(record):
    layout = _scannav._layouts()[record]
    dtype = DTYPES[record]
    assert dtype.itemsize == layout["size"]
    assert sorted(dtype.names) == sorted(layout["fields"])
    for name, (offset, size) in layout["fields"].items():
        field, got_offset = dtype.fields[name][:2]
        assert (got_offset, field.itemsize) == (offset, size), name


def test_orbit_table_dtype_reads_the_table_initnav_fills(lac_pass, short_tmp):
    # The bytes of the library's table through the dtype: the same times,
    # positions, count and date as the table's own views.
    from conftest import copy_pass, navigator_for
    d = copy_pass(lac_pass, short_tmp("orbit") / "p")
    frames = scannav.read_frames(d / "frames.dat")
    orbit = navigator_for(d).initnav(frames)
    table = orbit._table.table_bytes.view(scannav.ORBIT_TABLE_DTYPE)[0]
    n = int(table["nvec"])
    assert (n, int(table["orbyear"]), int(table["orbday"])) == (orbit.nvec, orbit.year, orbit.day)
    np.testing.assert_array_equal(table["orbtime"][:n], orbit.times)
    np.testing.assert_array_equal(table["orbpos"][:n], orbit.positions)


def test_two_index_frame_fields_keep_the_frames_order():
    # sun_ang[k-1, c-1] and earth_pw[k-1, c-1] lie where the record's macros put (c, k).
    for (name, c, k), offset in _scannav._layouts()["nav_frame"]["elements"].items():
        field, base = scannav.NAV_FRAME_DTYPE.fields[name][:2]
        assert base + ((k - 1) * field.shape[1] + (c - 1)) * 4 == offset, (name, c, k)


def test_big_endian_fields_read_as_the_frame_holds_them():
    raw = bytearray(1208)
    raw[189:191] = struct.pack(">h", 2008)
    raw[196:200] = struct.pack(">i", 86_399_999)
    raw[8:10] = struct.pack("<h", 2008)
    f = np.frombuffer(bytes(raw), scannav.NAV_FRAME_DTYPE)[0]
    assert f["gps_year"] == 2008 and f["sens_msec"][0] == 86_399_999 and f["tag_year"] == 2008


def test_frames_file_round_trip(lac_pass, tmp_path):
    frames = scannav.read_frames(lac_pass / "frames.dat")
    assert frames.dtype == scannav.NAV_FRAME_DTYPE and len(frames) == 1500
    scannav.write_frames(tmp_path / "copy.dat", frames)
    assert (tmp_path / "copy.dat").read_bytes() == (lac_pass / "frames.dat").read_bytes()
    gac = frames[:4].copy()
    gac["dtype"] = 15
    scannav.write_frames(tmp_path / "gac.dat", gac)
    assert struct.unpack_from("<i", (tmp_path / "gac.dat").read_bytes(), 28)[0] == 5


def header(magic=b"SCANNAV FRAMES  ", version=1, size=1208, count=1, lpf=1):
    return magic + struct.pack("<4i", version, size, count, lpf) + bytes(32)


@pytest.mark.parametrize("content, text", [
    (header(magic=b"SCANNAV FRAMEZ  ") + bytes(1208), "not a frames file"),
    (header(version=2) + bytes(1208), "version"),
    (header(size=1200) + bytes(1208), "frame size"),
    (header(count=-1), "bad frame count"),
    (header(lpf=2) + bytes(1208), "lines per frame"),
    (header(count=2) + bytes(1208), "truncated"),
    (header() + bytes(1209), "trailing bytes"),
    (header()[:40], "shorter than the 64-byte header"),
])
def test_frames_file_refusals(content, text, tmp_path):
    (tmp_path / "f.dat").write_bytes(content)
    with pytest.raises(ValueError, match=text):
        scannav.read_frames(tmp_path / "f.dat")


@pytest.mark.parametrize("year, month, day, sec", [
    (2000, 1, 1, 0.0), (2000, 3, 1, 43200.0), (2004, 12, 31, 86399.5), (1999, 12, 31, 1.0), (2008, 6, 15, 36000.0),
])
def test_calendar_helpers_against_datetime(year, month, day, sec):
    date = dt.date(year, month, day)
    doy = date.timetuple().tm_yday
    assert scannav.ymd2day(year, month, day) == doy
    assert scannav.yd2ymd(year, doy) == (month, day)
    assert scannav.leapchk(year) == (year % 4 == 0)
    # Day number: Julian day number of the civil date (2451545 = 1 January
    # 2000) plus the fraction of the day.
    jd = date.toordinal() - dt.date(2000, 1, 1).toordinal() + 2451545 + sec / 86400.0
    assert scannav.yds2jul(year, doy, sec) == jd
    y, d, s = scannav.jul2yds(jd)
    assert (y, d) == (year, doy) and abs(s - sec) < 1e-4
    later = dt.datetime(year, month, day) + dt.timedelta(seconds=sec) + dt.timedelta(days=400, seconds=-90000.25)
    y, d, s = scannav.ydsadd(year, doy, sec, 400, -90000.25)
    assert (y, d) == (later.year, later.timetuple().tm_yday)
    assert s == pytest.approx(later.hour * 3600 + later.minute * 60 + later.second + later.microsecond * 1e-6,
                              abs=1e-6)


@pytest.mark.parametrize("code", [(0, 0, 0, 0), (100, 3 * 128 + 45, 517, 1023), (1234, 127, 1023, 1023)])
def test_sctime_against_datetime(code):
    # Day count w1 * 8 + w2 / 128 from 13 January 1993; ms from the low 7
    # bits of w2 and the 10-bit words w3, w4.
    w1, w2, w3, w4 = code
    date = dt.date(1993, 1, 13) + dt.timedelta(days=w1 * 8 + w2 // 128)
    msec = ((w2 % 128) * 1024 + w3) * 1024 + w4
    assert scannav.sctime(np.array(code, np.int16)) == (date.year, date.timetuple().tm_yday, msec)


def test_eci2ecef_keeps_the_radius_and_the_axis():
    # A rotation about the pole: radius and z unchanged; the velocity gets -omega x r.
    state = np.array([[7000.0, 0.0, 100.0, 0.0, 7.5, 0.0], [0.0, 0.0, 7000.0, 1.0, 0.0, 0.0]])
    out = scannav.eci2ecef(2451545.0, state)
    assert out.shape == (2, 6)
    np.testing.assert_allclose(np.linalg.norm(out[:, :3], axis=1), np.linalg.norm(state[:, :3], axis=1), rtol=1e-14)
    np.testing.assert_array_equal(out[:, 2], state[:, 2])
    speed_in = 7.5 - 7.29211585e-5 * 7000.0  # the in-plane speed relative to the rotating earth
    assert np.linalg.norm(out[0, 3:5]) == pytest.approx(speed_in, rel=1e-12)
    with pytest.raises(ValueError, match="last dimension must be 6"):
        scannav.eci2ecef(2451545.0, np.zeros((2, 5)))


def test_intpos_reproduces_a_cubic():
    # The cubic Hermite through the states of a cubic is that cubic.
    p = lambda t: np.array([1.0 + t + t**2 - t**3 / 8, 2.0 * t, 3.0 - t**2])
    v = lambda t: np.array([1.0 + 2 * t - 3 * t**2 / 8, 2.0, -2.0 * t])
    pos, vel = scannav.intpos(0.0, p(0), v(0), 2.0, p(2), v(2), 0.5)
    np.testing.assert_allclose(pos, p(0.5), rtol=1e-6)
    np.testing.assert_allclose(vel, v(0.5), rtol=1e-6)


def test_housekeeping_blocks_of_the_wrong_size_are_refused():
    values, states = scannav.conv_ins(bytes(88))
    assert values.shape == (32,) and values.dtype == np.float32 and states.shape == (22,)
    assert set(np.unique(states)) <= {0, 1}
    with pytest.raises(ValueError, match="88 needed"):
        scannav.conv_ins(bytes(87))
    values, states = scannav.conv_soh(bytes(632))
    assert values.shape == (40,) and np.isnan(values[38:]).all() and np.isfinite(values[:38]).all()
    with pytest.raises(ValueError, match="632 needed"):
        scannav.conv_soh(bytes(631))


def test_getorbit_from_the_passs_elements(lac_pass, monkeypatch):
    # The simulator's two-line element file, found through NORAD.
    monkeypatch.setenv("NORAD", str(lac_pass))
    orbit, line1, line2 = scannav.getorbit(2008, 167, 36_000_000)
    assert line1.startswith("1 99999U") and line2.startswith("2 99999")
    # A day later the count has grown by the mean motion (revolutions per
    # day, line 2 columns 53-63), truncated one way or the other.
    later, _, _ = scannav.getorbit(2008, 168, 36_000_000)
    motion = float(line2[52:63])
    assert later - orbit in (int(motion), int(motion) + 1)
    with pytest.raises(scannav.ScannavError, match="status 1"):
        scannav.getorbit(1990, 1, 0)
