"""The netCDF file of navpass read back with ncdump, netCDF4, xarray and
(when installed) satpy's CF reader."""

import csv
import datetime as dt
import os
import re
import shutil
import subprocess

import numpy as np
import pytest

from conftest import Pass, run_navpass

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
        # zlib and shuffle on every variable with data (not the scalar crs).
        for grp in (nc, nc["navigation"], nc["orbit"]):
            for v in grp.variables.values():
                if v.ndim == 0:
                    continue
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


def test_extrapolated_node_is_said(lac, gac):
    # Regression: a pass starting just past its descending node (the GAC pass
    # at 10:00, its node at 09:11) had the node reported with nothing saying
    # it lies outside the pass (demo's GAC pass: "09:11:19.685  extrapolated:
    # before the scene's first line"). Against the truth times of each
    # scene's lines.
    for p in (lac, gac):
        with xr.open_dataset(p.netcdf, decode_times=False) as ds:
            got = np.atleast_1d(ds.attrs["descending_node_extrapolated"])
            node_ms = np.atleast_1d(ds.attrs["descending_node_time_ms"])
        with open(p.out / "scenes.csv") as f:
            assert [int(s["tnode_ms"]) for s in csv.DictReader(f)] == list(node_ms)
        truth = p.truth_rows()
        seconds = {}
        for row in p.csv_rows():
            seconds.setdefault(int(row["scene"]), []).append(float(truth[int(row["pass_line"]) - 1]["seconds"]))
        assert len(got) == len(seconds)
        for k, t in seconds.items():
            node = node_ms[k - 1] / 1000.0
            want = -1 if node < min(t) - 0.01 else 1 if node > max(t) + 0.01 else 0
            assert got[k - 1] == want, (p.dir, k, node, min(t), max(t))
        said = sum(1 for k in seconds if got[k - 1] != 0)
        assert f"node_extrapolated_scenes = {said}\n" in (p.out / "report.txt").read_text()


def ray_ground_points(pos, smat, scan_deg):
    """Nearer intersection (km) of the ray pos + t (cos a row1 + sin a row3)
    with the ellipsoid (6378.137 km, 1/298.257): solved here directly."""
    a = np.radians(scan_deg)
    d = np.cos(a) * smat[:, 0, :] + np.sin(a) * smat[:, 2, :]
    w = np.array([1.0, 1.0, 1.0 / (1.0 - 1.0 / 298.257) ** 2])
    qa, qb = np.sum(w * d * d, axis=1), 2.0 * np.sum(w * d * pos, axis=1)
    qc = np.sum(w * pos * pos, axis=1) - 6378.137 ** 2
    t = (-qb - np.sqrt(qb * qb - 4.0 * qa * qc)) / (2.0 * qa)
    return pos + t[:, None] * d


def ecef(lat, lon):
    """Earth-fixed point (km) of a geodetic latitude and longitude on the
    ellipsoid (closed form)."""
    e2 = (1.0 / 298.257) * (2.0 - 1.0 / 298.257)
    la, lo = np.radians(lat), np.radians(lon)
    n = 6378.137 / np.sqrt(1.0 - e2 * np.sin(la) ** 2)
    return np.column_stack([n * np.cos(la) * np.cos(lo), n * np.cos(la) * np.sin(lo), n * (1 - e2) * np.sin(la)])


def test_pixel_variables(lac):
    ds = xr.open_dataset(lac.netcdf)
    nav = xr.open_dataset(lac.netcdf, group="navigation")
    assert ds.latitude.attrs["units"] == "degrees_north" and ds.longitude.attrs["units"] == "degrees_east"
    for name, standard in (("satellite_zenith_angle", "sensor_zenith_angle"),
                           ("satellite_azimuth_angle", "sensor_azimuth_angle"),
                           ("solar_zenith_angle", "solar_zenith_angle"),
                           ("solar_azimuth_angle", "solar_azimuth_angle")):
        assert ds[name].attrs["standard_name"] == standard and ds[name].attrs["units"] == "degree"
        assert ds[name].encoding["coordinates"] == "latitude longitude"
        assert ds[name].dims == ("y", "x")
    q = ds.pixel_quality
    masks = dict(zip(q.attrs["flag_meanings"].split(), (int(m) for m in q.attrs["flag_masks"])))
    lost = (q.values & (masks["no_earth"] | masks["line_unusable"])) != 0
    # NaN exactly where a pixel has no ground point; every pixel of a line
    # with flag_nav is one.
    assert (np.isnan(ds.latitude.values) == lost).all() and (np.isnan(ds.solar_zenith_angle.values) == lost).all()
    flagged = nav.flag_nav.values != 0
    assert flagged.any() and lost[flagged].all()
    # The pixels against the ray through the blocks' words, solved here.
    ok = ~lost.any(axis=1)
    pos = nav.spacecraft_position.values.astype(float)[ok]
    smat = nav.sensor_matrix.values.astype(float)[ok]
    for k in (0, ds.sizes["x"] // 2, ds.sizes["x"] - 1):
        want = ray_ground_points(pos, smat, float(ds.scan_angle.values[k]))
        got = ecef(ds.latitude.values[ok, k], ds.longitude.values[ok, k])
        assert np.abs(got - want).max() < 1e-3, k  # km: 1 m
    assert abs(float(ds.scan_angle.values[0]) + 55.4) < 1e-12 and abs(float(ds.scan_angle.values[-1]) - 55.4) < 1e-12


# The library's ellipsoid (records.h: SCANNAV_EARTH_*): WGS 84's radius,
# the flattening rounded to 1/298.257.
LIBRARY_ELLIPSOID = (6378137.0, 298.257)


def test_grid_mapping_gives_the_librarys_ellipsoid(lac):
    """The crs variable (CF latitude_longitude) names the library's
    ellipsoid, the pixel variables point to it, and pyresample's CF reader,
    pyproj and cartopy take the ellipsoid from it (not WGS 84's)."""
    import warnings
    ds = xr.open_dataset(lac.netcdf)
    crs = ds["crs"].attrs
    assert crs["grid_mapping_name"] == "latitude_longitude"
    assert (crs["semi_major_axis"], crs["inverse_flattening"]) == LIBRARY_ELLIPSOID
    for name in ("satellite_zenith_angle", "satellite_azimuth_angle", "solar_zenith_angle", "solar_azimuth_angle",
                 "pixel_quality"):
        assert ds[name].encoding.get("grid_mapping", ds[name].attrs.get("grid_mapping")) == "crs", name
    cf = pytest.importorskip("pyresample.utils.cf")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        read, variable, _ = cf._load_cf_area_one_variable_crs(ds, "solar_zenith_angle")
    assert variable == "crs"
    e = read.ellipsoid
    assert (e.semi_major_metre, e.inverse_flattening) == LIBRARY_ELLIPSOID
    from pyresample.geometry import SwathDefinition
    swath = SwathDefinition(ds.longitude, ds.latitude, crs=read)
    assert swath.crs.ellipsoid.inverse_flattening == 298.257
    ccrs = pytest.importorskip("cartopy.crs")
    projection = ccrs.CRS(read)
    assert (projection.ellipsoid.semi_major_metre, projection.ellipsoid.inverse_flattening) == LIBRARY_ELLIPSOID
    # The same ellipsoid in the comment of the coordinates.
    assert "a 6378.137 km, f 1/298.257" in ds.latitude.attrs["comment"]


def test_satpy_reads_a_swath(lac):
    satpy = pytest.importorskip("satpy")
    import warnings
    warnings.simplefilter("ignore")
    scene = satpy.Scene(reader="satpy_cf_nc", filenames=[lac.netcdf])
    assert {"latitude", "longitude", "solar_zenith_angle", "satellite_zenith_angle"} <= set(
        scene.available_dataset_names())
    scene.load(["solar_zenith_angle", "satellite_zenith_angle"])
    sza = scene["solar_zenith_angle"]
    from pyresample.geometry import SwathDefinition
    assert isinstance(sza.attrs["area"], SwathDefinition)
    assert sza.shape == sza.attrs["area"].lons.shape
    assert sza.attrs["platform_name"] == "spacecraft" and sza.attrs["sensor"] == "radiometer"
    with netCDF4.Dataset(lac.netcdf) as nc:
        np.testing.assert_array_equal(scene["satellite_zenith_angle"].values, nc["satellite_zenith_angle"][:].filled(np.nan))


def test_geolocation_surface_is_recorded(lac, tmp_path):
    # The file says which surface the rays met; --surface geoid moves the
    # pixels by N tan(zenith) (metres to a few hundred metres), on a copy of
    # the pass (navpass rewrites its elements file).
    ellipsoid = xr.open_dataset(lac.netcdf)
    assert ellipsoid.attrs["geolocation_surface"] == "ellipsoid"
    copy = tmp_path / "p"
    shutil.copytree(lac.dir, copy, ignore=shutil.ignore_patterns("navpass"))
    run_navpass(copy, "--scene-lines", "300", "--surface", "geoid")
    geoid = xr.open_dataset(Pass(copy).netcdf)
    assert geoid.attrs["geolocation_surface"] == "geoid"
    assert "geoid" in geoid.latitude.attrs["comment"] and "geoid" in geoid.longitude.attrs["comment"]
    moved = np.abs(geoid.latitude.values - ellipsoid.latitude.values) * 111_195.0
    assert 1.0 < np.nanmax(moved) < 500.0
