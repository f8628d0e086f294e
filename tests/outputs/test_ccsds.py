"""navpass's orbit and attitude messages against the strict reader of the
standards, and read back against the other outputs."""

import math
import re

import numpy as np
import pytest

from ccsds_check import CheckError, parse_epoch, read_aem, read_oem
from conftest import Pass, run_navpass


def text(path):
    with open(path) as f:
        return f.read()


def test_oem_passes_the_checker_and_matches_the_orbit_table(lac, gac):
    netCDF4 = pytest.importorskip("netCDF4")
    for p in (lac, gac):
        header, segments = read_oem(text(p.oem))
        assert len(segments) == 1
        meta = segments[0]["meta"]
        assert (meta["CENTER_NAME"], meta["REF_FRAME"], meta["TIME_SYSTEM"]) == ("EARTH", "ITRF", "UTC")
        assert (meta["INTERPOLATION"], meta["INTERPOLATION_DEGREE"]) == ("HERMITE", "3")
        data = segments[0]["data"]
        with netCDF4.Dataset(p.netcdf) as nc:
            orb = nc["orbit"]
            day0 = parse_epoch(orb["time"].units.split("since ")[1].replace(" ", "T"))
            times, pos, vel = orb["time"][:], orb["position"][:], orb["velocity"][:]
        assert len(data) == len(times)
        for (epoch, values), t, r, v in zip(data, times, pos, vel):
            assert abs((epoch - day0).total_seconds() - t) < 1e-6
            np.testing.assert_allclose(values[:3], r, rtol=0, atol=1e-6)   # km, 1 mm
            np.testing.assert_allclose(values[3:], v, rtol=0, atol=1e-12)  # km/s
        assert segments[0]["times"]["START_TIME"] == data[0][0]
        assert segments[0]["times"]["STOP_TIME"] == data[-1][0]


def frame_rotation(axis, deg):
    """The frame rotation R_axis(deg) of the AEM's rotation sequences:
    components in a frame turned by deg about the axis."""
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    if axis == "X":
        return np.array([[1, 0, 0], [0, c, s], [0, -s, c]])
    if axis == "Y":
        return np.array([[c, 0, -s], [0, 1, 0], [s, 0, c]])
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1]])


def block_attitude_matrix(yaw, roll, pitch):
    """The attitude matrix X(yaw) Y(roll) Z(pitch) of the navigation block,
    written out from its definition (records of the library)."""
    def rad(a):
        return math.cos(math.radians(a)), math.sin(math.radians(a))
    c1, s1 = rad(yaw)
    c2, s2 = rad(roll)
    c3, s3 = rad(pitch)
    x = np.array([[1, 0, 0], [0, c1, s1], [0, -s1, c1]])
    y = np.array([[c2, 0, s2], [0, 1, 0], [-s2, 0, c2]])
    z = np.array([[c3, -s3, 0], [s3, c3, 0], [0, 0, 1]])
    return x @ y @ z


def quaternion_matrix(q1, q2, q3, qc):
    """Rotation matrix (frame A to frame B) of a quaternion, scalar last."""
    q = np.array([q1, q2, q3])
    cross = np.array([[0, -q3, q2], [q3, 0, -q1], [-q2, q1, 0]])
    return (qc * qc - q @ q) * np.eye(3) + 2 * np.outer(q, q) - 2 * qc * cross


def test_aem_passes_the_checker_and_reads_back(lac, gac):
    netCDF4 = pytest.importorskip("netCDF4")
    for p in (lac, gac):
        # The two segments in messages of their own (the default).
        _, (quat,) = read_aem(text(p.aem))
        _, (euler,) = read_aem(text(p.body_aem))
        for segment in (quat, euler):
            assert (segment["meta"]["INTERPOLATION_METHOD"], segment["meta"]["INTERPOLATION_DEGREE"]) == ("LINEAR", "1")
        assert (quat["meta"]["ATTITUDE_TYPE"], quat["meta"]["REF_FRAME_A"], quat["meta"]["REF_FRAME_B"]) == (
            "QUATERNION", "ITRF", "INSTRUMENT_1")
        assert (euler["meta"]["ATTITUDE_TYPE"], euler["meta"]["EULER_ROT_SEQ"]) == ("EULER_ANGLE", "ZYX")
        rows = [r for r in p.csv_rows() if int(r["flag_nav"]) == 0]
        with netCDF4.Dataset(p.netcdf) as nc:
            keep = nc["navigation/flag_nav"][:] == 0
            t0 = parse_epoch(nc["scan_time"].units.split("since ")[1].replace(" ", "T"))
            us = nc["scan_time"][:][keep]
        assert len(quat["data"]) == len(euler["data"]) == len(rows) == len(us)
        d = np.diag([1.0, -1.0, -1.0])  # axes 2 and 3 reversed: the message's frames
        for (te, q), (tq, a), row, u in zip(quat["data"], euler["data"], rows, us):
            assert te == tq and abs((te - t0).total_seconds() * 1e6 - u) < 0.5
            smat = np.array([[float(row[f"s{i}{j}"]) for j in (1, 2, 3)] for i in (1, 2, 3)])
            # Single-precision matrix: orthonormal to about 1e-7.
            np.testing.assert_allclose(quaternion_matrix(*q), smat, rtol=0, atol=2e-6)
            yaw, roll, pitch = (float(row[k]) for k in ("yaw", "roll", "pitch"))
            np.testing.assert_allclose(a, [pitch, roll, yaw], rtol=0, atol=1e-7)
            seq = frame_rotation("X", a[2]) @ frame_rotation("Y", a[1]) @ frame_rotation("Z", a[0])
            # The message's angles have 7 decimals (1.7e-9 rad).
            np.testing.assert_allclose(d @ seq @ d, block_attitude_matrix(yaw, roll, pitch), rtol=0, atol=5e-9)


GOOD_AEM = """CCSDS_AEM_VERS = 2.0
COMMENT a test
CREATION_DATE = 2026-01-01T00:00:00
ORIGINATOR = TEST
META_START
OBJECT_NAME = SAT
OBJECT_ID = 2000-001A
REF_FRAME_A = ITRF
REF_FRAME_B = SC_BODY_1
TIME_SYSTEM = UTC
START_TIME = 2008-06-15T10:00:00.000
STOP_TIME = 2008-06-15T10:00:02.000
ATTITUDE_TYPE = QUATERNION
META_STOP
DATA_START
2008-06-15T10:00:00.000 0 0 0 1
2008-06-15T10:00:01.000 0 0 0.6 0.8
2008-06-15T10:00:02.000 0.6 0 0 0.8
DATA_STOP
"""

GOOD_OEM = """CCSDS_OEM_VERS = 2.0
CREATION_DATE = 2026-001T00:00:00
ORIGINATOR = TEST
META_START
OBJECT_NAME = SAT
OBJECT_ID = 2000-001A
CENTER_NAME = EARTH
REF_FRAME = ITRF
TIME_SYSTEM = UTC
START_TIME = 2008-06-15T10:00:00
STOP_TIME = 2008-06-15T10:01:00
INTERPOLATION = HERMITE
INTERPOLATION_DEGREE = 3
META_STOP
2008-06-15T10:00:00 7000.0 0 0 0 7.5 0
2008-06-15T10:01:00 6996.0 450.0 0 -0.48 7.48 0
"""


def test_checker_accepts_the_reference_messages():
    assert len(read_aem(GOOD_AEM)[1][0]["data"]) == 3
    assert len(read_oem(GOOD_OEM)[1][0]["data"]) == 2


@pytest.mark.parametrize("reader, good, old, new, why", [
    (read_aem, GOOD_AEM, "CCSDS_AEM_VERS = 2.0", "CCSDS_AEM_VERS = 1.0", "2.0 expected"),
    (read_aem, GOOD_AEM, "ORIGINATOR = TEST\n", "", "ORIGINATOR missing"),
    (read_aem, GOOD_AEM, "REF_FRAME_A = ITRF\nREF_FRAME_B = SC_BODY_1",
     "REF_FRAME_B = SC_BODY_1\nREF_FRAME_A = ITRF", "out of order"),
    (read_aem, GOOD_AEM, "TIME_SYSTEM = UTC", "TIME_SYSTEM = UTC\nTIME_SYSTEM = UTC", "repeated"),
    (read_aem, GOOD_AEM, "ATTITUDE_TYPE = QUATERNION", "ATTITUDE_TYPE = QUATERNION\nQUATERNION_TYPE = LAST",
     "not a key"),
    (read_aem, GOOD_AEM, "DATA_STOP\n", "", "without DATA_STOP"),
    (read_aem, GOOD_AEM, "0 0 0.6 0.8", "0 0 0.6", "3 values after the epoch, 4 expected"),
    (read_aem, GOOD_AEM, "0 0 0.6 0.8", "0 0 0.6 0.9", "unit length"),
    (read_aem, GOOD_AEM, "10:00:01.000", "10:00:00.000", "does not increase"),
    (read_aem, GOOD_AEM, "10:00:02.000 0.6", "10:00:03.000 0.6", "outside START_TIME"),
    (read_aem, GOOD_AEM, "ATTITUDE_TYPE = QUATERNION\nMETA_STOP\nDATA_START\n2008-06-15T10:00:00.000 0 0 0 1\n"
     "2008-06-15T10:00:01.000 0 0 0.6 0.8\n2008-06-15T10:00:02.000 0.6 0 0 0.8",
     "ATTITUDE_TYPE = EULER_ANGLE\nMETA_STOP\nDATA_START\n2008-06-15T10:00:00.000 0 0 0", "EULER_ROT_SEQ"),
    (read_aem, GOOD_AEM, "2008-06-15T10:00:00.000 0 0 0 1", "2008/06/15T10:00:00.000 0 0 0 1", "not a CCSDS epoch"),
    (read_oem, GOOD_OEM, "CENTER_NAME = EARTH\n", "", "CENTER_NAME missing"),
    (read_oem, GOOD_OEM, "INTERPOLATION_DEGREE = 3\n", "", "without INTERPOLATION_DEGREE"),
    (read_oem, GOOD_OEM, " 7.5 0\n", " 7.5\n", "5 values"),
    (read_oem, GOOD_OEM, "7000.0 0 0 0 7.5 0", "7000000.0 0 0 0 7500 0", "not km and km/s"),
    (read_oem, GOOD_OEM, "10:01:00 6996.0", "09:59:00 6996.0", "outside START_TIME"),
    (read_oem, GOOD_OEM, "META_START\n", "", "META_START expected"),
    (read_oem, GOOD_OEM, "7000.0 0 0 0 7.5 0", "7000.0 0 0 0 7.5 nan", "not a number"),
    # The lexical rules of KVN.
    (read_oem, GOOD_OEM, "OBJECT_NAME = SAT", "OBJECT_NAME = Sat", "not in upper case"),
    (read_aem, GOOD_AEM, "OBJECT_ID = 2000-001A", "OBJECT_ID = A=B", "holds '='"),
    (read_oem, GOOD_OEM, "7000.0 0 0 0 7.5 0", "7000.0 -0.000 0 0 7.5 0", "negative zero"),
    (read_aem, GOOD_AEM, "0 0 0.6 0.8", "0 0 .6 0.8", "digits on both sides"),
    (read_aem, GOOD_AEM, "0 0 0.6 0.8", "0 0 0.6 0.8.", "digits on both sides"),
    (read_oem, GOOD_OEM, "7000.0 0 0 0 7.5 0", "7000. 0 0 0 7.5 0", "digits on both sides"),
    (read_aem, GOOD_AEM, "COMMENT a test", "COMMENT " + "x" * 250, "more than 254"),
    (read_aem, GOOD_AEM, "COMMENT a test", "COMMENT caf\u00e9", "not printable ASCII"),
    (read_aem, GOOD_AEM, "COMMENT a test", "COMMENT a\ttab", "not printable ASCII"),
    (read_aem, GOOD_AEM, "2008-06-15T10:00:00.000 0 0 0 1", "2008-06-15T10:00:60.000 0 0 0 1",
     "outside a leap second"),
])
def test_checker_rejects(reader, good, old, new, why):
    assert old in good
    with pytest.raises(CheckError, match=re.escape(why)):
        reader(good.replace(old, new, 1))


def test_checker_orders_a_leap_second():
    # 23:59:60 of a month's last day lies after 23:59:59 and before midnight.
    leap = GOOD_AEM.replace("2008-06-15T10:00:00.000", "2008-12-31T23:59:59.500").replace(
        "2008-06-15T10:00:01.000", "2008-12-31T23:59:60.500").replace(
        "2008-06-15T10:00:02.000", "2009-01-01T00:00:00.500")
    _, (segment,) = read_aem(leap)
    assert [e.key()[3] for e, _ in segment["data"]] == [59, 60, 0]
    swapped = leap.replace("2008-12-31T23:59:60.500 0 0", "2009-01-01T00:00:00.100 0 0")
    with pytest.raises(CheckError, match="does not increase"):
        read_aem(swapped.replace("2009-01-01T00:00:00.500 0.6", "2008-12-31T23:59:60.700 0.6"))


@pytest.mark.parametrize("args, name, object_id, note", [
    (["--platform", "sat_7", "--object-id", "2008-042a"], "SAT_7", "2008-042A",
     "--object-id '2008-042a' written as '2008-042A'"),
    (["--object-id", "ABC"], "SPACECRAFT", "ABC", None),
])
def test_object_values_are_upper_case_kvn(lac, tmp_path, args, name, object_id, note):
    """User-given names become KVN values in upper case, with a note; a
    value KVN cannot hold is refused before anything is navigated. With
    --aem-together both segments are in one message."""
    import shutil
    copy = tmp_path / "p"
    shutil.copytree(lac.dir, copy, ignore=shutil.ignore_patterns("navpass"))
    r = run_navpass(copy, "--no-netcdf", "--aem-together", *args)
    p = Pass(copy)
    for message in (read_oem(text(p.oem)), read_aem(text(p.one("*.aem")))):
        for segment in message[1]:
            assert (segment["meta"]["OBJECT_NAME"], segment["meta"]["OBJECT_ID"]) == (name, object_id)
    assert len(read_aem(text(p.one("*.aem")))[1]) == 2
    assert (note in r.stderr) if note else ("written as" not in r.stderr)


@pytest.mark.parametrize("args, why", [
    (["--object-id", "A=B"], "--object-id 'A=B': a CCSDS value may hold only letters, digits, '-' and '_'"),
    (["--object-id", "two words"], "--object-id 'two words'"),
    (["--object-id", "caf\u00e9"], "--object-id"),
])
def test_object_values_kvn_cannot_hold_are_refused(lac, tmp_path, args, why):
    r = run_navpass(lac.dir, "--out", str(tmp_path / "out"), *args, check=False)
    assert r.returncode == 1 and why in r.stderr, r.stderr
    assert not (tmp_path / "out").exists() or not list((tmp_path / "out").glob("*.oem"))


def test_messages_hold_no_negative_zero(lac, gac):
    for p in (lac, gac):
        for name in (p.oem, p.aem, p.body_aem):
            assert not re.search(r"(^|\s)-0\.0*(\s|$)", text(name), re.M), name


def test_euler_segment_frames_are_as_stated(lac):
    """SCANNAV_ORBITAL as the message describes it: X the geodetic nadir,
    Y the flight direction, Z starboard (-(inertial velocity x X)). With
    zero tilt and the default identity sensor alignment, the sensor matrix
    is the attitude matrix times the orbital frame, so the frame follows
    from the block; the velocity comes from the simulator's truth."""
    earth_rate = 7.2921158553e-5  # rad/s
    d = np.diag([1.0, -1.0, -1.0])
    checked = 0
    for row, t in zip(lac.csv_rows(), lac.truth_rows()):
        if float(row["tilt"]) != 0.0 or int(row["flag_nav"]) != 0:
            continue
        smat = np.array([[float(row[f"s{i}{j}"]) for j in (1, 2, 3)] for i in (1, 2, 3)])
        orbital = d @ block_attitude_matrix(*(float(row[k]) for k in ("yaw", "roll", "pitch"))).T @ smat
        nadir = np.array([float(row[f"nadir_{c}"]) for c in "xyz"])
        p = np.array([float(t[c]) for c in "xyz"])
        v = np.array([float(t["v" + c]) for c in "xyz"]) + np.cross([0.0, 0.0, earth_rate], p)
        starboard = -np.cross(v, nadir) / np.linalg.norm(np.cross(v, nadir))
        np.testing.assert_allclose(orbital[0], nadir, atol=1e-6)
        np.testing.assert_allclose(orbital[2], starboard, atol=2e-5)
        # The flight direction is the horizontal part of the velocity.
        np.testing.assert_allclose(orbital[1], v / np.linalg.norm(v), atol=3e-3)
        checked += 1
    assert checked > 100
