"""Bad inputs raise clear exceptions (and never crash the interpreter):
frames of a wrong type, dtype, shape or length, directories that do not
exist, parameter files that are missing, scenes the library refuses."""

import os

import numpy as np
import pytest

import scannav
from conftest import copy_pass, navigator_for


@pytest.fixture
def navigated(lac_pass, tmp_path):
    d = copy_pass(lac_pass, tmp_path / "p")
    frames = scannav.read_frames(d / "frames.dat")[:300]
    nav = navigator_for(d)
    return nav, frames, nav.initnav(frames)


BAD_FRAMES = [
    # (what, frames from good ones, exception, text of the message)
    ("float64 array", lambda f: np.zeros(10), TypeError, "dtype float64"),
    ("other structured dtype", lambda f: np.zeros(3, dtype=[("a", "<i4")]), TypeError, "NAV_FRAME_DTYPE"),
    ("two-dimensional records", lambda f: f[:4].reshape(2, 2), ValueError, "one-dimensional"),
    ("uint8 rows of 1000", lambda f: np.zeros((3, 1000), np.uint8), ValueError, "shape"),
    ("uint8 cube", lambda f: np.zeros((2, 2, 1208), np.uint8), ValueError, "shape"),
    ("strided records", lambda f: f[::2], ValueError, "C-contiguous"),
    ("bytes not whole frames", lambda f: f[:3].tobytes() + b"\0" * 5, ValueError, "not a whole number"),
    ("bytes short of one frame", lambda f: b"\0" * 1207, ValueError, "not a whole number"),
    ("empty bytes", lambda f: b"", ValueError, "no frames"),
    ("a list", lambda f: [1, 2, 3], TypeError, "list"),
    ("None", lambda f: None, TypeError, "NoneType"),
]


@pytest.mark.parametrize("what, make, exc, text", BAD_FRAMES, ids=[b[0] for b in BAD_FRAMES])
def test_bad_frames_are_refused_by_initnav_and_zelnav(what, make, exc, text, navigated):
    nav, frames, orbit = navigated
    with pytest.raises(exc, match=text):
        nav.initnav(make(frames))
    with pytest.raises(exc, match=text):
        nav.zelnav(make(frames), orbit)


def test_frames_in_every_accepted_form_navigate_alike(navigated):
    nav, frames, orbit = navigated
    want = nav.zelnav(frames, orbit).blocks.tobytes()
    raw = frames.tobytes()
    for form in (raw, bytearray(raw), memoryview(raw), np.frombuffer(raw, np.uint8),
                 np.frombuffer(raw, np.uint8).reshape(-1, 1208)):
        assert nav.zelnav(form, orbit).blocks.tobytes() == want


def test_orbit_must_come_from_initnav(navigated):
    nav, frames, _ = navigated
    with pytest.raises(TypeError, match="OrbitTable"):
        nav.zelnav(frames, {"times": []})


def test_scene_over_the_capacity_is_refused(navigated):
    nav, frames, orbit = navigated
    gac = frames[np.arange(3201) % len(frames)]  # 3201 GAC frames: 16005 lines
    gac["dtype"] = 15
    with pytest.raises(ValueError, match="16005 scan lines; at most 16000"):
        nav.zelnav(gac, orbit)


@pytest.mark.parametrize("arg", ["navctl_dir", "navqc_dir", "orbctl_dir", "elements_dir", "norad_dir"])
def test_directory_that_does_not_exist(arg, tmp_path):
    with pytest.raises(FileNotFoundError, match=f"{arg}: no such directory: .*nowhere"):
        scannav.Navigator(**{arg: tmp_path / "nowhere"})
    (tmp_path / "file").write_text("")
    with pytest.raises(NotADirectoryError, match=f"{arg}: not a directory"):
        scannav.Navigator(**{arg: tmp_path / "file"})


def test_missing_parameter_file_gives_the_librarys_message(lac_pass, tmp_path):
    empty = tmp_path / "empty"
    empty.mkdir()
    d = str(lac_pass)
    nav = scannav.Navigator(navctl_dir=empty, navqc_dir=d, orbctl_dir=d, elements_dir=d, norad_dir=d)
    with pytest.raises(scannav.InitnavError, match="navctl.dat") as e:
        nav.initnav(scannav.read_frames(lac_pass / "frames.dat")[:10])
    assert e.value.orbit.status == -1 and e.value.messages


def test_directories_default_to_the_environment(lac_pass, tmp_path, monkeypatch):
    d = copy_pass(lac_pass, tmp_path / "p")
    frames = scannav.read_frames(d / "frames.dat")[:300]
    for v in ("NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD"):
        monkeypatch.delenv(v, raising=False)
    with pytest.raises(scannav.InitnavError, match="NAVCTL is not set"):
        scannav.Navigator().initnav(frames)
    for v in ("NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD"):
        monkeypatch.setenv(v, str(d))
    assert scannav.Navigator().initnav(frames).nvec > 0


def test_a_navigator_with_directories_leaves_the_environment_as_it_was(lac_pass, tmp_path, monkeypatch):
    monkeypatch.setenv("NAVCTL", "/somewhere/else")
    monkeypatch.delenv("NAVQC", raising=False)
    d = copy_pass(lac_pass, tmp_path / "p")
    navigator_for(d).initnav(scannav.read_frames(d / "frames.dat")[:300])
    assert os.getenv("NAVCTL") == "/somewhere/else" and os.getenv("NAVQC") is None
    # The C library's own view of the environment, not Python's copy.
    import ctypes
    libc = ctypes.CDLL(None)
    libc.getenv.restype = ctypes.c_char_p
    assert libc.getenv(b"NAVCTL") == b"/somewhere/else" and libc.getenv(b"NAVQC") is None


def test_bad_time_tags_raise_with_the_flagged_scene(navigated):
    nav, frames, orbit = navigated
    bad = frames.copy()
    bad["tag_msec"] = 90_000_000  # beyond the end of the day
    with pytest.raises(scannav.NavigationError) as e:
        nav.zelnav(bad, orbit)
    scene = e.value.scene
    assert scene.failed and (scene.flag("flag_nav") == 1).all() and (scene.flag("flag_time") == 1).all()
    assert np.isnat(scene.time).all() and np.isnan(scene.position).all()
    assert e.value.messages
    unchecked = nav.zelnav(bad, orbit, check=False)
    assert unchecked.failed


def test_scene_outside_the_orbit_table_raises(navigated):
    nav, frames, orbit = navigated
    late = frames.copy()
    late["tag_day"] += 2
    with pytest.raises(scannav.NavigationError) as e:
        nav.zelnav(late, orbit)
    assert (e.value.scene.flag("flag_orb") == 1).all()


def test_another_passs_orbit_gives_a_short_message_naming_both_spans(navigated):
    # Regression: a scene before its orbit table raised an exception of one
    # line per scan line ("Scan line times before available orbit data"
    # 4000 times, 176,000 characters) that never said the two time spans.
    nav, frames, orbit = navigated
    early = frames.copy()
    early["tag_day"] -= 1
    with pytest.raises(scannav.NavigationError) as e:
        nav.zelnav(early, orbit)
    text = str(e.value)
    assert text.count("\n") <= 5 and len(text) < 600, text  # the spans, the scene header, the collapsed line
    first = text.splitlines()[0]
    assert first.startswith("zelnav: the scene could not be navigated: ZELNAV: scene lines "), first
    day = int(frames["tag_day"][0])
    assert f" {day - 1:03d} " in first.split("; orbit data")[0] and f" {day:03d} " in first.split("; orbit data")[1]
    assert f"Scan line times before available orbit data ({len(frames)} times)" in text


def test_initnav_error_gives_its_reason_first_and_no_echo(lac_pass, tmp_path):
    # Regression: InitnavError opened with the 13-line echo of orbctl.nml.
    d = copy_pass(lac_pass, tmp_path / "p")
    os.unlink(d / "elements.dat")
    orbctl = (d / "orbctl.nml").read_text().replace("fit = T", "fit = F")  # no fit: the elements are needed
    (d / "orbctl.nml").write_text(orbctl)
    with pytest.raises(scannav.InitnavError) as e:
        navigator_for(d).initnav(scannav.read_frames(d / "frames.dat")[:300])
    text = str(e.value)
    assert text.splitlines()[0].startswith("initnav: no orbit for the pass: READ_ELEMENT_RECORD:"), text
    assert "&orbctl" not in text and "updtol" not in text
    assert any("&orbctl" in line for line in e.value.messages)  # kept in the messages


class NotAScene:
    nlines = 10  # looks like a scene to code that only reads attributes


@pytest.mark.parametrize("call, argument", [
    (lambda nav, frames, orbit: scannav.geolocate({"nlines": 3}, [0.0]), "scene"),
    (lambda nav, frames, orbit: scannav.geolocate(NotAScene(), [0.0]), "scene"),
    (lambda nav, frames, orbit: scannav.geolocate(nav.zelnav(frames, orbit), ["a", "b"]), "scan_deg"),
    (lambda nav, frames, orbit: scannav.geolocate(nav.zelnav(frames, orbit), [0.0], pixel_dt=["x"]), "pixel_dt"),
    (lambda nav, frames, orbit: scannav.geolocate(nav.zelnav(frames, orbit), [0.0], surface=1), "surface"),
    (lambda nav, frames, orbit: scannav.geolocate(nav.zelnav(frames, orbit), [0.0], heights=3.0), "heights"),
    (lambda nav, frames, orbit: nav.zelnav(frames, orbit, check="yes"), "check"),
    (lambda nav, frames, orbit: scannav.Navigator(navctl_dir=5), "navctl_dir"),
    (lambda nav, frames, orbit: scannav.getorbit(2003, "166", 0), "day"),
    (lambda nav, frames, orbit: scannav.getorbit(2003.0, 166, 0), "year"),
    (lambda nav, frames, orbit: scannav.getorbit(2003, 166, None), "msec"),
])
def test_wrong_types_raise_type_error_naming_the_argument(navigated, call, argument):
    with pytest.raises(TypeError, match=f"^{argument}: "):
        call(*navigated)
