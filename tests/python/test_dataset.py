"""Scenes as xarray Datasets: CF names and flags from the library's
vocabulary, the time coordinate, the names of navpass's netCDF file, a
round trip through netCDF, the grid mapping, satpy's CF reader and
pyresample's swath definition."""

import re
import warnings

import numpy as np
import pytest

import scannav
from conftest import NAVPASS, SOURCE, copy_pass, navigator_for, read_truth, run_tool

xr = pytest.importorskip("xarray")


@pytest.fixture(scope="module")
def scene(lac_pass, short_tmp):
    d = copy_pass(lac_pass, short_tmp("ds") / "p")
    frames = scannav.read_frames(d / "frames.dat")
    nav = navigator_for(d)
    return nav.zelnav(frames, nav.initnav(frames))


def test_vocabulary_is_the_librarys_table():
    # The package's names come from the compiled table (scannav/vocabulary.h),
    # which the C++ tests check against records.h and geolocate.h.
    v = scannav._scannav._vocabulary()
    assert scannav.FLAG_NAMES == tuple(w[0] for w in v["flag_words"]) == (
        "flag_nav", "flag_orb", "flag_sun", "flag_earth", "flag_att", "flag_time", "flag_tilt", "flag_qual")
    assert [w[1] for w in v["flag_words"]] == list(range(28, 36))
    assert scannav.PIXEL_FLAGS == {"no_earth": 1, "line_unusable": 2, "line_degraded": 4, "sun_unusable": 8,
                                   "no_motion": 16, "no_surface": 32}
    assert scannav.TILT_STATES == {0: "static", 1: "no_usable_tilt", 2: "moving"}
    assert scannav.ELLIPSOID == {"semi_major_axis_km": 6378.137, "inverse_flattening": 298.257}


def test_dataset_names_units_and_flags(scene):
    ds = scene.to_xarray()
    assert ds.attrs["Conventions"] == "CF-1.8"
    assert ds.scan_time.dtype == np.dtype("datetime64[ns]") and ds.scan_time.dims == ("y",)
    np.testing.assert_array_equal(ds.scan_time.values, scene.time)
    assert ds.spacecraft_position.attrs["units"] == "km" and ds.yaw.attrs["units"] == "degree"
    np.testing.assert_array_equal(ds.spacecraft_position.values, scene.position)
    # navigation_quality: bit k for each flag word k that is not 0, the
    # meanings those of the library's table.
    q = ds.navigation_quality
    masks, meanings = q.attrs["flag_masks"], q.attrs["flag_meanings"].split()
    assert tuple(meanings) == scannav.records.QUALITY_FLAG_MEANINGS and len(masks) == 8
    assert q.attrs["flag_words"].split() == list(scannav.FLAG_NAMES)
    for k, name in enumerate(scannav.FLAG_NAMES):
        np.testing.assert_array_equal((q.values & masks[k]) != 0, scene.flag(name) != 0)
        np.testing.assert_array_equal(ds[name].values, scene.flag(name))
    tilt = ds.flag_tilt
    assert dict(zip(tilt.attrs["flag_values"].tolist(), tilt.attrs["flag_meanings"].split())) == scannav.TILT_STATES
    assert (tilt.values == 2).any()  # the pass's tilt move
    ranges = list(zip(ds.tilt_range_state.values, ds.tilt_range_first_line.values, ds.tilt_range_last_line.values))
    assert ranges == [tuple(r) for r in scene.tilt_ranges]


def test_names_are_those_of_the_navpass_file(scene, lac_pass, short_tmp):
    """Every quantity the view shares with navpass's netCDF file has the
    same name, units and flag attributes in both (one name a quantity)."""
    netCDF4 = pytest.importorskip("netCDF4")
    d = copy_pass(lac_pass, short_tmp("nc") / "p")
    run_tool(NAVPASS, d, "--no-truth", "--scene-lines", 16000)
    files = sorted((d / "navpass").glob("*.nc"))
    if not files:
        pytest.skip("navpass is built without netCDF")
    scan = np.linspace(-55.4, 55.4, 51)
    ds = scene.to_xarray(scannav.geolocate(scene, scan))
    with netCDF4.Dataset(files[0]) as nc:
        in_file = {**{n: v for n, v in nc.variables.items()}, **nc["navigation"].variables}
        shared = [n for n in ds.variables if n in in_file]
        view_only = set(ds.variables) - set(shared)
        assert view_only <= {"vector", "tilt_range_state", "tilt_range_first_line", "tilt_range_last_line",
                             "node_longitude", "node_time"}, view_only
        for name in shared:
            got, want = ds[name].attrs, in_file[name]
            if np.issubdtype(ds[name].dtype, np.datetime64):  # units are the encoding's in the view
                assert want.standard_name == got["standard_name"] == "time"
                continue
            for attribute in ("units", "standard_name", "flag_meanings", "flag_words", "grid_mapping_name",
                              "semi_major_axis", "inverse_flattening", "grid_mapping"):
                if attribute in got or attribute in want.ncattrs():
                    assert np.all(np.asarray(got.get(attribute)) == np.asarray(want.getncattr(attribute))), \
                        (name, attribute)
            for attribute in ("flag_masks", "flag_values"):
                if attribute in want.ncattrs():
                    np.testing.assert_array_equal(got[attribute], want.getncattr(attribute), err_msg=name)


def test_version_is_the_builds():
    # The one version the build knows: the project's in CMakeLists.txt.
    text = (SOURCE / "CMakeLists.txt").read_text()
    want = re.search(r"project\(scannav\b[^)]*VERSION\s+([0-9.]+)", text, re.S).group(1)
    assert scannav.__version__ == want


def test_satpy_finds_and_reads_the_written_dataset(scene, tmp_path):
    """The documented way of writing a view (docs/python.md): the file name
    satpy's CF reader looks for, with platform, sensor and times."""
    satpy = pytest.importorskip("satpy")
    pytest.importorskip("netCDF4")
    from scannav.dataset import netcdf_name
    scannav.geolocate(scene, np.linspace(-55.4, 55.4, 51))
    ds = scene.to_xarray(platform="spacecraft", sensor="radiometer")
    assert ds.attrs["start_time"] == str(scene.time.min().astype("datetime64[us]")) + "Z"
    path = tmp_path / netcdf_name(ds)
    ds.to_netcdf(path)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        found = satpy.readers.find_files_and_readers(base_dir=str(tmp_path), reader="satpy_cf_nc")
        assert found == {"satpy_cf_nc": [str(path)]}
        sc = satpy.Scene(filenames=found)
        sc.load(["solar_zenith_angle"])
    sza = sc["solar_zenith_angle"]
    assert sza.attrs["platform_name"] == "spacecraft" and sza.attrs["sensor"] == "radiometer"
    assert sc.start_time == scene.time.min().astype("datetime64[s]").astype(object)
    np.testing.assert_array_equal(sza.values, ds.solar_zenith_angle.values)


def test_grid_mapping_of_the_view(scene):
    pyproj = pytest.importorskip("pyproj")
    scannav.geolocate(scene, np.linspace(-55.4, 55.4, 5))
    ds = scene.to_xarray()
    assert ds.solar_zenith_angle.attrs["grid_mapping"] == "crs" and ds.pixel_quality.attrs["grid_mapping"] == "crs"
    e = pyproj.CRS.from_cf(dict(ds.crs.attrs)).ellipsoid
    assert (e.semi_major_metre, e.inverse_flattening) == (6378137.0, 298.257)
    ccrs = pytest.importorskip("cartopy.crs")
    assert ccrs.CRS(pyproj.CRS.from_cf(dict(ds.crs.attrs))).ellipsoid.inverse_flattening == 298.257


def test_netcdf_round_trip(scene, tmp_path):
    pytest.importorskip("netCDF4")
    ds = scene.to_xarray()
    ds.to_netcdf(tmp_path / "scene.nc")
    with xr.open_dataset(tmp_path / "scene.nc") as back:
        xr.testing.assert_identical(back.load(), ds)


def test_geolocated_dataset_round_trip_and_swath(scene, lac_pass, tmp_path):
    scan = np.linspace(-55.4, 55.4, 51)
    scannav.geolocate(scene, scan)
    ds = scene.to_xarray()
    assert ds.longitude.dims == ds.latitude.dims == ("y", "x") and ds.longitude.attrs["units"] == "degrees_east"
    for name in ("satellite_zenith_angle", "satellite_azimuth_angle", "solar_zenith_angle", "solar_azimuth_angle"):
        assert ds[name].dims == ("y", "x") and ds[name].attrs["units"] == "degree"
    # The centre pixel (scan 0) lies on the truth's centre ground point
    # within the navigation's error (hundreds of metres: 0.01 degree).
    truth = read_truth(lac_pass)
    ok = scene.flag("flag_nav") == 0
    np.testing.assert_allclose(ds.latitude.values[ok, 25], truth["lat"][ok], atol=0.01)
    np.testing.assert_allclose(ds.longitude.values[ok, 25], truth["lon"][ok], atol=0.01)
    pytest.importorskip("netCDF4")
    ds.to_netcdf(tmp_path / "geo.nc")
    with xr.open_dataset(tmp_path / "geo.nc") as back:
        back = back.load()
    xr.testing.assert_identical(back, ds)
    geometry = pytest.importorskip("pyresample.geometry")
    swath = geometry.SwathDefinition(lons=back.longitude, lats=back.latitude)
    assert swath.shape == (scene.nlines, 51)
    lons, lats = swath.get_lonlats()
    np.testing.assert_array_equal(lats, ds.latitude.values)
