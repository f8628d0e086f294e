"""The quick-look pictures render from navpass's outputs with the network
shut off."""

import os
import socket
import types

import pytest

from conftest import NETCDF_BUILT, ROOT, Pass, run_navpass, simulate

pytest.importorskip("matplotlib")
pytest.importorskip("cartopy")
pytest.importorskip("netCDF4")
if not NETCDF_BUILT:
    pytest.skip("the quick-looks read the netCDF file: navpass is built without netCDF", allow_module_level=True)


def load_quicklook():
    """The quick-look script as a module (it is a script, not in a package)."""
    path = ROOT / "tools/quicklook/scannav_quicklook.py"
    module = types.ModuleType("scannav_quicklook")
    module.__file__ = str(path)
    exec(compile(path.read_text(), str(path), "exec"), module.__dict__)
    return module


@pytest.fixture
def no_network(monkeypatch):
    def refuse(*args, **kwargs):
        raise AssertionError("the quick-looks tried to reach the network")
    monkeypatch.setattr(socket.socket, "connect", refuse)
    monkeypatch.setattr(socket, "create_connection", refuse)
    monkeypatch.setattr(socket, "getaddrinfo", refuse)


def test_pictures_render_offline(passes, tmp_path, no_network):
    import matplotlib.image as mpimg
    import numpy as np
    quicklook = load_quicklook()
    for name, p in passes.items():
        out = tmp_path / name
        written = quicklook.main([str(p.out), "--png-dir", str(out)])
        assert sorted(os.path.basename(w) for w in written) == [
            "quicklook-attitude.png", "quicklook-errors.png", "quicklook-flags.png", "quicklook-map.png"]
        for w in written:
            image = mpimg.imread(w)
            assert image.shape[0] > 300 and image.shape[1] > 500, (w, image.shape)
            # A picture, not a blank page: many distinct colours.
            colours = np.unique((image[..., :3] * 255).astype(np.uint8).reshape(-1, 3), axis=0)
            assert len(colours) > 50, w


def test_swath_from_blocks_matches_the_truth(lac):
    """The map's ground points (computed from the blocks when the file has
    no per-pixel arrays) agree with the simulator's centre pixels."""
    import numpy as np
    quicklook = load_quicklook()
    data = quicklook.PassData(str(lac.out))
    # The ellipsoid comes from the file's grid mapping: the library's.
    assert data.ellipsoid == (6378.137, 298.257)
    g = quicklook.ground_points(data.pos, data.smat, 0.0, data.ellipsoid)
    rows = lac.truth_rows()
    truth = np.array([[float(r[c]) for c in ("gx", "gy", "gz")] for r in rows])
    lat, lon = quicklook.geodetic(truth, data.ellipsoid)
    want_lat = np.array([float(r["lat"]) for r in rows])
    want_lon = np.array([float(r["lon"]) for r in rows])
    np.testing.assert_allclose(lat, want_lat, atol=1e-8)
    np.testing.assert_allclose(lon, want_lon, atol=1e-8)
    err = np.linalg.norm(g - truth, axis=1)[data.usable]
    assert np.median(err) < 0.25  # km: the centre-pixel geolocation error of the pass


def test_truth_carried_to_the_files_line_times():
    # Regression: the errors panel compared the file's positions at line
    # times from millisecond tags with the truth at its exact times: bands
    # of up to 3.7 m by line % 3. Uniform motion across the year end, the
    # file's times 0.4 ms late, exact and 0.25 ms early.
    import numpy as np
    ql = load_quicklook()
    truth = {"year": np.array([2003.0, 2004.0, 2004.0]), "day": np.array([365.0, 1.0, 1.0]),
             "seconds": np.array([86399.5, 0.0, 0.5]), "x": np.array([7000.0, 7003.5, 7007.0]),
             "vx": np.full(3, 7.0), "y": np.zeros(3), "vy": np.zeros(3), "z": np.zeros(3), "vz": np.zeros(3),
             "yaw": np.array([0.0, 0.05, 0.1]), "roll": np.zeros(3), "pitch": np.zeros(3),
             "gx": np.array([6000.0, 6003.25, 6006.5]), "gy": np.zeros(3), "gz": np.zeros(3)}
    data = types.SimpleNamespace(time=np.array(["2003-12-31T23:59:59.500400", "2004-01-01T00:00:00",
                                                "2004-01-01T00:00:00.499750"], dtype="datetime64[us]"))
    at = ql.truth_at_file_times(data, truth, 3)
    dt = np.array([0.0004, 0.0, -0.00025])
    assert np.allclose(at["x"], truth["x"] + 7.0 * dt, rtol=0, atol=1e-9)      # km
    assert np.allclose(at["yaw"], truth["yaw"] + 0.1 * dt, rtol=0, atol=1e-12)  # deg, 0.1 deg/s
    assert np.allclose(at["gx"], truth["gx"] + 6.5 * dt, rtol=0, atol=1e-9)     # km, 6.5 km/s


@pytest.fixture
def figures(monkeypatch):
    """The quick-look module with its figures kept (not closed) for inspection."""
    import matplotlib.pyplot as plt
    close = plt.close
    quicklook = load_quicklook()
    kept = []
    monkeypatch.setattr(quicklook.plt, "close", kept.append)
    yield quicklook, kept
    for fig in kept:
        close(fig)


@pytest.fixture(scope="module")
def orbit(tmp_path_factory):
    """A GAC pass of a whole orbit (a map of the globe)."""
    d = simulate(tmp_path_factory.mktemp("orbit"), "gac", "--gac")
    run_navpass(d)
    return Pass(d)


def test_global_map_is_centred_on_the_daylit_half(orbit, figures, tmp_path):
    """A pass of an orbit draws the globe centred on the sub-solar longitude:
    the mean longitude of the pass's daylit centre pixels (sun above the
    local horizon, from the blocks' sun and nadir vectors) lies within 45
    degrees of the middle, so the daylit half is not split at the edge."""
    import netCDF4
    import numpy as np
    quicklook, kept = figures
    data = quicklook.PassData(str(orbit.out))
    (lat, lon), first, last = data.swath()
    centre, extent = quicklook.map_extent(np.concatenate([first[0], last[0]]),
                                          np.concatenate([first[1], last[1]]), data.sun)
    assert extent is None
    with netCDF4.Dataset(orbit.netcdf) as nc:
        nadir = np.asarray(nc["navigation/nadir"][:], dtype=float)
    day = np.sum(data.sun * -nadir, axis=1) > 0.0
    assert day.any() and not day.all()
    daylit = np.degrees(np.arctan2(np.mean(np.sin(np.radians(lon[day]))), np.mean(np.cos(np.radians(lon[day])))))
    assert abs((daylit - centre + 180.0) % 360.0 - 180.0) < 45.0, (daylit, centre)
    # The legend lies below the map, off the swath.
    quicklook.draw_map(data, str(tmp_path / "map.png"))
    fig = kept[-1]
    fig.canvas.draw()
    ax = fig.axes[0]
    assert ax.get_legend().get_window_extent().y1 <= ax.get_window_extent().y0 + 1.0


def test_single_flagged_lines_stay_visible(lac, figures):
    """A run of one line is drawn at least MIN_MARK_FRACTION of the pass wide."""
    import numpy as np
    quicklook, _ = figures
    data = quicklook.PassData(str(lac.out))
    hit = np.zeros(len(data.time), dtype=bool)
    hit[[10, 400, 401]] = True
    import matplotlib.dates as mdates
    t = mdates.date2num(data.time)
    widths = [w for _, w in quicklook.spans(data, hit)]
    assert len(widths) == 2 and min(widths) >= quicklook.MIN_MARK_FRACTION * (t[-1] - t[0]) * (1 - 1e-9)


def test_errors_panel_draws_usable_lines_only_and_the_tilt_move_is_labelled(lac, figures, tmp_path):
    import numpy as np
    quicklook, kept = figures
    data = quicklook.PassData(str(lac.out))
    truth, scan = quicklook.read_truth(str(lac.dir / "truth.csv"))
    quicklook.draw_errors(data, truth, scan, str(tmp_path / "errors.png"))
    import matplotlib.dates as mdates
    usable = set(np.round(mdates.date2num(data.time[data.usable]), 9))
    assert (~data.usable).any()
    drawn = 0
    for ax in kept[-1].axes:
        for line in ax.get_lines():
            x = np.asarray(mdates.date2num(line.get_xdata()) if len(line.get_xdata()) else [])
            assert set(np.round(x, 9)) <= usable
            drawn += len(x)
    assert drawn > 0
    quicklook.draw_attitude(data, str(tmp_path / "attitude.png"))
    texts = [t.get_text() for t in kept[-1].axes[3].texts]
    assert data.moving.any() and "tilt move" in texts
