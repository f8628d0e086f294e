"""navpass --image: the assessment in the report, in the netCDF file's
global attributes (the same figures) and in the coastline masks; the
quick-look picture of the image with the coastlines before and after the
correction; a missing shoreline database as one message, no assessment."""

import os
import subprocess
import types
from pathlib import Path

import numpy as np
import pytest

from conftest import NAVSIM, NETCDF_BUILT, ROOT, run_navpass

DATABASE = os.environ.get("SCANNAV_GSHHG") or "/usr/share/gmt-gshhg/binned_GSHHS_f.nc"
if not Path(DATABASE).exists():
    pytest.skip(f"shoreline database {DATABASE} not installed (gmt-gshhg-full)", allow_module_level=True)
if subprocess.run([NAVSIM, "--image", "--help"], capture_output=True).returncode != 0:
    pytest.skip("the library is built without the coastline assessment (netCDF-C)", allow_module_level=True)


@pytest.fixture(scope="module")
def imaged(tmp_path_factory):
    d = tmp_path_factory.mktemp("assess") / "lac"
    subprocess.run([NAVSIM, "--lac", "--lines", "900", "--seed", "3", "--image", "--gshhg", DATABASE,
                    "--misalign", "0.03,-0.02,0.02", "--clock-error", "0.3", "--out", str(d)],
                   check=True, capture_output=True)
    run_navpass(d, "--image", str(d / "image.f32"), "--gshhg", DATABASE)
    return d


def report(d):
    r = {}
    for line in (d / "navpass" / "report.txt").read_text().splitlines():
        name, _, value = line.partition(" = ")
        r[name] = float(value)
    return r


def test_report_netcdf_and_masks(imaged):
    r = report(imaged)
    assert r["assess_status"] == 0
    assert r["assess_image_error_p95_after_m"] < r["assess_image_error_p95_before_m"] / 5
    if NETCDF_BUILT:
        netCDF4 = pytest.importorskip("netCDF4")
        (nc,) = (imaged / "navpass").glob("*.nc")
        with netCDF4.Dataset(nc) as ds:
            for k in ("yaw_deg", "roll_deg", "pitch_deg", "time_offset_s", "time_offset_s_sigma", "chips_used",
                      "residual_m"):
                assert ds.getncattr("assess_" + k) == pytest.approx(r["assess_" + k], rel=1e-8), k
            assert "assess_image_error_p95_after_m" not in ds.ncattrs()  # a truth comparison stays in the report
    raw = (imaged / "navpass" / "image_coast.dat").read_bytes()
    assert raw[:8] == b"SNCOAST1"
    lines, pixels = np.frombuffer(raw, "<i4", 2, 8)
    masks = np.frombuffer(raw, np.uint8, offset=16).reshape(lines, pixels)
    assert (lines, pixels) == (900, 2048)
    land = masks[masks != 255]
    # Both land and water, and the correction moves the coast: some pixels change.
    assert 0 < (land & 1).mean() < 1 and ((land & 1) != (land >> 1)).any()


def test_quicklook_coast_picture(imaged, tmp_path):
    pytest.importorskip("matplotlib")
    pytest.importorskip("cartopy")
    pytest.importorskip("netCDF4")
    if not NETCDF_BUILT:
        pytest.skip("the quick-looks read the netCDF file")
    path = ROOT / "tools/quicklook/scannav_quicklook.py"
    module = types.ModuleType("scannav_quicklook")
    exec(compile(path.read_text(), str(path), "exec"), module.__dict__)
    written = module.main([str(imaged / "navpass"), "--png-dir", str(tmp_path)])
    coast = tmp_path / "quicklook-coast.png"
    assert str(coast) in written and coast.stat().st_size > 10000


def test_missing_database_is_one_message(imaged, tmp_path):
    out = tmp_path / "out"
    r = subprocess.run([os.environ.get("SCANNAV_NAVPASS", str(ROOT / "build/tools/navpass/navpass")), str(imaged),
                        "--quiet", "--no-netcdf", "--out", str(out), "--image", str(imaged / "image.f32"),
                        "--gshhg", "/nonexistent/gshhg.nc"],
                       capture_output=True, text=True,
                       env={k: v for k, v in os.environ.items() if k not in ("NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD")})
    assert r.returncode == 0, r.stderr
    said = [line for line in r.stdout.splitlines() if "/nonexistent/gshhg.nc" in line]
    assert len(said) == 1 and "assessment skipped" in said[0], r.stdout
    assert report_status(out) == -9


def report_status(out):
    for line in (out / "report.txt").read_text().splitlines():
        if line.startswith("assess_status"):
            return float(line.partition(" = ")[2])
    return None
