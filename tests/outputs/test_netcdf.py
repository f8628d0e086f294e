"""The netCDF file of navpass read back with ncdump, netCDF4, xarray and
(when installed) satpy's CF reader."""

import datetime as dt
import os
import re
import subprocess

import numpy as np
import pytest

xr = pytest.importorskip("xarray")
netCDF4 = pytest.importorskip("netCDF4")

FLAG_FIELDS = ["flag_nav", "flag_orb", "flag_sun", "flag_earth", "flag_att", "flag_time", "flag_tilt", "flag_qual"]
NAME = re.compile(r"^(?P<platform>[A-Za-z0-9_]+)-(?P<sensor>[A-Za-z0-9_]+)-(?P<start>\d{14})-(?P<end>\d{14})\.nc$")


def test_ncdump_header_and_name(lac):
    header = subprocess.run(["ncdump", "-h", lac.netcdf], check=True, capture_output=True, text=True).stdout
    for text in ('Conventions = "CF-1.8"', "start_time = ", "end_time = ", "platform_name = ", "sensor = ",
                 "orbit_number = ", "scannav_version = ", "parameter_files = ", "group: navigation",
                 "group: orbit", "fit_status = ", "fit_iterations = ", "residual_rms_m = "):
        assert text in header, text
    m = NAME.match(os.path.basename(lac.netcdf))
    assert m, lac.netcdf
    with netCDF4.Dataset(lac.netcdf) as nc:
        assert m["start"] == nc.start_time[:19].replace("-", "").replace("T", "").replace(":", "")
        assert m["end"] == nc.end_time[:19].replace("-", "").replace("T", "").replace(":", "")
        # zlib and shuffle on every variable.
        for grp in (nc, nc["navigation"], nc["orbit"]):
            for v in grp.variables.values():
                f = v.filters()
                assert f["zlib"] and f["shuffle"], v.name


def test_no_temporary_files_remain(lac, gac):
    for p in (lac, gac):
        assert not [n for n in os.listdir(p.out) if n.startswith(".")], os.listdir(p.out)


def test_scan_time_against_truth(lac, gac):
    """scan_time decodes (CF units) to the simulator's true line times."""
    for p in (lac, gac):
        ds = xr.open_dataset(p.netcdf)
        assert ds.scan_time.dtype == np.dtype("datetime64[ns]")
        truth = p.truth_rows()
        assert len(truth) == ds.sizes["y"]
        for row, t in zip(truth, ds.scan_time.values):
            if int(row["faults"]) & 2:  # corrupt tag: laid out at the nominal spacing
                continue
            want = dt.datetime(int(row["year"]), 1, 1) + dt.timedelta(days=int(row["day"]) - 1,
                                                                       seconds=float(row["seconds"]))
            got = t.astype("datetime64[us]").astype(dt.datetime)
            # Tags are whole milliseconds.
            assert abs((got - want).total_seconds()) < 1e-3, (row["line"], want, got)


def test_flags_decode_to_the_flag_words(lac):
    """navigation_quality decoded with its own flag_masks / flag_meanings
    gives the same lines as the flag words of navigation.csv."""
    rows = lac.csv_rows()
    with netCDF4.Dataset(lac.netcdf) as nc:
        q = nc["navigation_quality"]
        masks = [int(m) for m in q.flag_masks]
        meanings = q.flag_meanings.split()
        words = q.flag_words.split()
        assert words == FLAG_FIELDS and len(meanings) == len(masks) == 8
        bits = q[:].astype(int)
        nav = nc["navigation"]
        for k, field in enumerate(FLAG_FIELDS):
            from_bits = [i for i, b in enumerate(bits) if b & masks[k]]
            from_csv = [i for i, r in enumerate(rows) if int(r[field]) != 0]
            assert from_bits == from_csv, field
            assert (nav[field][:] == np.array([int(r[field]) for r in rows])).all(), field
        # The faults pass flags lines of several words.
        assert sum(1 for k in range(8) if (bits & masks[k]).any()) >= 3


def test_navigation_group_units_and_words(lac):
    rows = lac.csv_rows()
    ds = xr.open_dataset(lac.netcdf, group="navigation")
    units = {"spacecraft_position": "km", "yaw": "degree", "roll": "degree", "pitch": "degree", "tilt": "degree"}
    for name, unit in units.items():
        assert ds[name].attrs["units"] == unit, name
    for name in ("yaw", "roll", "pitch"):
        assert ds[name].attrs["standard_name"] == "platform_" + name
        np.testing.assert_array_equal(ds[name].values, np.array([float(r[name]) for r in rows], dtype=np.float32))
    np.testing.assert_array_equal(ds.spacecraft_position.values[:, 0],
                                  np.array([float(r["orb_x"]) for r in rows], dtype=np.float32))
    # sensor_matrix[l, i, j] is row i, column j: s21 is row 2, column 1.
    np.testing.assert_array_equal(ds.sensor_matrix.values[:, 1, 0],
                                  np.array([float(r["s21"]) for r in rows], dtype=np.float32))
    np.testing.assert_array_equal(ds.scan_ellipse_coefficients.values[:, 5],
                                  np.array([float(r["c6"]) for r in rows], dtype=np.float32))
    # The CSV's tilt has 7 significant digits.
    np.testing.assert_allclose(ds.tilt.values, [float(r["tilt"]) for r in rows], rtol=1e-6, atol=1e-6)
    assert sorted(set(ds.scene.values.tolist())) == [1, 2, 3]


def test_orbit_group(gac):
    ds = xr.open_dataset(gac.netcdf, group="orbit", decode_times=False)
    assert ds.attrs["fit_status"] == 0
    assert ds.attrs["fit_iterations"] >= 1
    assert ds.attrs["gps_vectors"] > 10
    # GPS noise of the simulator: 10 m per axis, about 17 m in distance.
    assert 5.0 < ds.attrs["residual_rms_m"] < 40.0
    r = np.linalg.norm(ds.position.values, axis=1)
    assert ((r > 7000) & (r < 7200)).all() and ds.position.attrs["units"] == "km"
    assert ds.velocity.attrs["units"] == "km s-1"
    assert (np.diff(ds.time.values) > 0).all()
