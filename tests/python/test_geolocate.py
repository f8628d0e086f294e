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


def test_geoid_surface(flagged_scene):
    # On the geoid the ground point moves towards the spacecraft by N
    # tan(zenith) from the ellipsoid point (to first order; the geoid's slope
    # over that distance and the earth's curvature add well under 1 %).
    s = flagged_scene
    e = scannav.geolocate(s, SCAN)
    g = scannav.geolocate(s, SCAN, surface="geoid")
    assert e["surface"] == "ellipsoid" and g["surface"] == "geoid"
    rows = slice(30, 290)
    lat, lon = np.radians(e["lat"][rows]), np.radians(e["lon"][rows])
    north = (g["lat"][rows] - e["lat"][rows]) * np.pi / 180 * 6_371_000
    dlon = (g["lon"][rows] - e["lon"][rows] + 180) % 360 - 180
    east = dlon * np.pi / 180 * 6_371_000 * np.cos(lat)
    n = scannav.geoid_height(g["lat"][rows], g["lon"][rows])
    want = np.abs(n) * np.tan(np.radians(g["sat_zen"][rows]))
    np.testing.assert_allclose(np.hypot(north, east), want, rtol=0.01, atol=0.05)
    assert np.isfinite(lon).all()
    with pytest.raises(ValueError, match="surface"):
        scannav.geolocate(s, SCAN, surface="sea")


def test_geoid_height():
    # Published EGM2008 heights (NGA's test points of its interpolation
    # software) within what degree 90 reaches; arrays broadcast; NaN for bad
    # arguments.
    n = scannav.geoid_height([90.0, -90.0, 37.0], [0.0, 0.0, 241.0])
    np.testing.assert_allclose(n, [14.899, -30.150, -26.151], atol=2.0)
    assert scannav.geoid_height(np.zeros((2, 3)), 10.0).shape == (2, 3)
    assert np.isnan(scannav.geoid_height([np.nan, 91.0, 0.0], [0.0, 0.0, np.inf])).all()


A_KM, F = 6378.137, 1 / 298.257
E2 = F * (2 - F)


def _ecef_km(lat_deg, lon_deg, h_m):
    """Earth-fixed point (km) of geodetic latitude, longitude and height."""
    lat, lon, h = np.radians(lat_deg), np.radians(lon_deg), np.asarray(h_m) / 1000
    nu = A_KM / np.sqrt(1 - E2 * np.sin(lat) ** 2)
    return np.stack([(nu + h) * np.cos(lat) * np.cos(lon), (nu + h) * np.cos(lat) * np.sin(lon),
                     (nu * (1 - E2) + h) * np.sin(lat)], axis=-1)


def _ray_distance_km(scene, scan_deg, points):
    """Distance of each point (nlines, npix, 3) from its pixel's ray: from
    the block's position along cos(a) row 1 + sin(a) row 3 of its sensor
    matrix (column-major)."""
    blocks = np.frombuffer(scene._result.blocks_bytes, dtype=scannav.NAVBLK_DTYPE)
    p = blocks["orb_pos"].astype(np.float64)[:, None, :]
    m = blocks["sensor_mat"].astype(np.float64).reshape(-1, 3, 3)  # [line, column, row]
    a = np.radians(scan_deg)[None, :, None]
    d = np.cos(a) * m[:, None, :, 0] + np.sin(a) * m[:, None, :, 2]
    d /= np.linalg.norm(d, axis=-1, keepdims=True)
    v = points - p
    return np.linalg.norm(v - np.sum(v * d, axis=-1, keepdims=True) * d, axis=-1)


def _hills(lat, lon):
    return 1500.0 + 1500.0 * np.sin(np.radians(lat) * 40) * np.cos(np.radians(lon) * 30)


def test_host_heights_on_the_rays(flagged_scene):
    # The surface point (latitude, longitude, the callable's height there,
    # above the geoid) lies on the pixel's ray (within 1 mm); the callable
    # sees float64 arrays in range, in batches of at most 256 points, a few
    # per run of pixels; zero heights above the geoid are the geoid.
    s = flagged_scene
    scan = np.linspace(-55.4, 55.4, 300)
    calls = []

    def heights(lat, lon):
        assert lat.dtype == lon.dtype == np.float64 and lat.shape == lon.shape and lat.ndim == 1
        assert (np.abs(lat) <= 90).all() and (lon > -180).all() and (lon <= 180).all()
        calls.append(lat.size)
        return _hills(lat, lon)

    g = scannav.geolocate(s, scan, surface="geoid", heights=heights)
    assert g["heights"] and g["surface"] == "geoid"
    ok = g["pix_flags"] == 0
    assert ok[30:].all() and not ok[10:20].any()
    h = _hills(g["lat"], g["lon"]) + scannav.geoid_height(g["lat"], g["lon"])
    dist = _ray_distance_km(s, scan, _ecef_km(g["lat"], g["lon"], h))
    assert np.nanmax(dist[ok]) < 1e-6
    runs = 2 * s.nlines
    assert max(calls) == 256 and 2 * runs <= len(calls) <= 6 * runs
    flat = scannav.geolocate(s, scan, surface="geoid", heights=lambda lat, lon: np.zeros_like(lat))
    geoid = scannav.geolocate(s, scan, surface="geoid")
    np.testing.assert_allclose(flat["lat"][ok], geoid["lat"][ok], atol=1e-10)
    np.testing.assert_allclose(flat["lon"][ok], geoid["lon"][ok], atol=1e-10)


def test_host_heights_unknown_and_errors(flagged_scene):
    # NaN heights: those pixels unlocated with no_surface, the others on the
    # surface; the callable's exception is raised (its own type), as is a
    # result of another length; a heights that is not callable is refused.
    s = flagged_scene
    level = scannav.geolocate(s, SCAN, heights=lambda lat, lon: np.full(lat.shape, 200.0))
    edge = level["lon"][150, 16]
    g = scannav.geolocate(s, SCAN, heights=lambda lat, lon: np.where(lon < edge, np.nan, 200.0))
    usable = level["pix_flags"] == 0
    west = usable & (level["lon"] < edge)
    no_surface = scannav.PIXEL_FLAGS["no_surface"]
    assert west.any() and (g["pix_flags"][west] == no_surface).all() and np.isnan(g["lat"][west]).all()
    # East of the edge by more than the steps' reach (200 m tan(zenith)).
    east = usable & (level["lon"] > edge + 0.01)
    assert (g["pix_flags"][east] == 0).all()
    np.testing.assert_array_equal(g["lat"][east], level["lat"][east])
    assert g["flagged"] == np.count_nonzero(g["pix_flags"])

    class NoTile(Exception):
        pass

    calls = []

    def missing(lat, lon):
        calls.append(len(lat))
        raise NoTile("no elevation tile")

    # The exception stops the geolocation in the library: one call, then
    # the exception itself.
    with pytest.raises(NoTile, match="no elevation tile"):
        scannav.geolocate(s, SCAN, heights=missing)
    assert len(calls) == 1
    with pytest.raises(ValueError, match="heights"):
        scannav.geolocate(s, SCAN, heights=lambda lat, lon: np.zeros(3))
    with pytest.raises(TypeError, match="heights"):
        scannav.geolocate(s, SCAN, heights=12.0)
