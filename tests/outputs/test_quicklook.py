"""The quick-look pictures render from navpass's outputs with the network
shut off."""

import os
import socket
import types

import pytest

from conftest import NETCDF_BUILT, ROOT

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
