"""Scenes as xarray Datasets: CF names and flags, the time coordinate, a
round trip through netCDF, and pyresample's swath definition."""

import numpy as np
import pytest

import scannav
from conftest import copy_pass, navigator_for, read_truth

xr = pytest.importorskip("xarray")


@pytest.fixture(scope="module")
def scene(lac_pass, short_tmp):
    d = copy_pass(lac_pass, short_tmp("ds") / "p")
    frames = scannav.read_frames(d / "frames.dat")
    nav = navigator_for(d)
    return nav.zelnav(frames, nav.initnav(frames))


def test_dataset_names_units_and_flags(scene):
    ds = scene.to_xarray()
    assert ds.attrs["Conventions"] == "CF-1.8"
    assert ds.time.dtype == np.dtype("datetime64[ns]") and ds.time.dims == ("y",)
    np.testing.assert_array_equal(ds.time.values, scene.time)
    assert ds.position.attrs["units"] == "km" and ds.yaw.attrs["units"] == "degree"
    np.testing.assert_array_equal(ds.position.values, scene.position)
    # quality_flags: bit k for each flag word k that is not 0.
    q = ds.quality_flags
    masks, meanings = q.attrs["flag_masks"], q.attrs["flag_meanings"].split()
    assert len(masks) == len(meanings) == 8
    for k, name in enumerate(scannav.FLAG_NAMES):
        np.testing.assert_array_equal((q.values & masks[k]) != 0, scene.flag(name) != 0)
    assert (ds.tilt_state.values == 2).any()  # the pass's tilt move
    ranges = list(zip(ds.tilt_range_state.values, ds.tilt_range_first_line.values, ds.tilt_range_last_line.values))
    assert ranges == [tuple(r) for r in scene.tilt_ranges]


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
