"""geolocate from Python: shapes and types, the options passed through
(angles, pixel times, lines with flag_nav), and bad arguments."""

import numpy as np
import pytest

import scannav
from conftest import copy_pass, navigator_for

SCAN = np.linspace(-55.4, 55.4, 33)


@pytest.fixture(scope="module")
def flagged_scene(lac_pass, short_tmp):
    """The first 300 lines of the LAC pass, lines 11-20 flagged by the host."""
    d = copy_pass(lac_pass, short_tmp("geo") / "p")
    frames = scannav.read_frames(d / "frames.dat")[:300].copy()
    frames["nav_flags"][10:20, 0] = 1
    nav = navigator_for(d)
    return nav.zelnav(frames, nav.initnav(frames))


def test_outputs_and_flags(flagged_scene):
    s = flagged_scene
    g = scannav.geolocate(s, SCAN)
    assert s.geolocation is g
    for k in ("lat", "lon", "sat_zen", "sat_azi", "sun_zen", "sun_azi"):
        assert g[k].shape == (300, 33) and g[k].dtype == np.float64, k
    host = np.zeros(300, bool)
    host[10:20] = True
    unusable = scannav.PIXEL_FLAGS["line_unusable"]
    assert (g["pix_flags"][host] == unusable).all() and np.isnan(g["lat"][host]).all()
    assert np.isfinite(g["lat"][~host]).all() and (g["pix_flags"][~host] & unusable == 0).all()
    assert g["flagged"] == int((g["pix_flags"] != 0).sum())
    assert ((g["lon"][~host] > -180) & (g["lon"][~host] <= 180)).all()
    assert ((g["sat_zen"][~host] >= 0) & (g["sat_zen"][~host] <= 90)).all()
    # Every line, the flagged ones degraded.
    every = scannav.geolocate(s, SCAN, all_lines=True)
    assert np.isfinite(every["lat"]).all()
    assert (every["pix_flags"][host] & scannav.PIXEL_FLAGS["line_degraded"] != 0).all()
    np.testing.assert_array_equal(every["lat"][~host], g["lat"][~host])


def test_lat_lon_alone_are_those_with_the_angles(flagged_scene):
    with_angles = scannav.geolocate(flagged_scene, SCAN)
    alone = scannav.geolocate(flagged_scene, SCAN, angles=False)
    assert all(alone[k] is None for k in ("sat_zen", "sat_azi", "sun_zen", "sun_azi"))
    np.testing.assert_array_equal(alone["lat"], with_angles["lat"])
    np.testing.assert_array_equal(alone["lon"], with_angles["lon"])


def test_pixel_times_reach_the_next_line(flagged_scene):
    # A pixel one line period (1/6 s) late lies where the next line's pixel
    # lies, to within the attitude's change over one line (metres).
    s = flagged_scene
    at_line = scannav.geolocate(s, SCAN)
    late = scannav.geolocate(s, SCAN, pixel_dt=np.full(SCAN.size, 1 / 6))
    np.testing.assert_array_equal(scannav.geolocate(s, SCAN, pixel_dt=np.zeros(SCAN.size))["lat"], at_line["lat"])
    rows = slice(30, 200)
    next_rows = slice(31, 201)
    metres_per_degree = 111_000
    dlat = (late["lat"][rows] - at_line["lat"][next_rows]) * metres_per_degree
    moved = (late["lat"][rows] - at_line["lat"][rows]) * metres_per_degree
    assert np.abs(moved).min() > 500 and np.abs(dlat).max() < 50


@pytest.mark.parametrize("scan, dt, text", [
    (np.zeros((2, 3)), None, "shape"),
    (np.array([0.0, np.nan]), None, "not finite"),
    (np.array([]), None, "0 pixels"),
    (np.zeros(8193), None, "8193 pixels"),
    (np.zeros(3), np.zeros(4), "one time per pixel"),
    (np.zeros(3), np.array([0.0, np.inf, 0.0]), "not finite"),
])
def test_bad_arguments(scan, dt, text, flagged_scene):
    with pytest.raises(ValueError, match=text):
        scannav.geolocate(flagged_scene, scan, pixel_dt=dt)
