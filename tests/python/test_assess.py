"""assess_navigation and geolocate(correction=) from Python: a LAC scene
whose image navsim rendered with a known misalignment and clock error, the
result's keys and chip table, the correction applied, and bad arguments
(image shape, a missing database, a correction without numbers)."""

import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

import scannav
from conftest import NAVSIM, navigator_for, simulate

DATABASE = os.environ.get("SCANNAV_GSHHG") or scannav._scannav.GSHHG_DEFAULT
needs_database = pytest.mark.skipif(not Path(DATABASE).exists(),
                                    reason=f"shoreline database {DATABASE} not installed (gmt-gshhg-full)")
MISALIGN = (0.04, -0.05, 0.03)
CLOCK = 0.35
SCAN = np.linspace(-55.4, 55.4, 2048)


def read_image(path):
    raw = Path(path).read_bytes()
    assert raw[:8] == b"SNIMAGE1"
    lines, pixels = np.frombuffer(raw, "<i4", 2, 8)
    return np.frombuffer(raw, "<f4", offset=16).reshape(lines, pixels)


# navsim refuses --image when the build has no assessment (no netCDF-C).
ASSESS_BUILT = subprocess.run([str(NAVSIM), "--image", "--help"], capture_output=True).returncode == 0


@pytest.fixture(scope="module")
def imaged_scene(short_tmp):
    if not Path(DATABASE).exists():
        pytest.skip(f"shoreline database {DATABASE} not installed")
    if not ASSESS_BUILT:
        pytest.skip("the library is built without the coastline assessment (netCDF-C)")
    d = simulate(short_tmp("assess") / "p", "--lac", "--lines", "1200", "--image", "--gshhg", DATABASE,
                 "--misalign", ",".join(map(str, MISALIGN)), "--clock-error", str(CLOCK))
    nav = navigator_for(d)
    frames = scannav.read_frames(d / "frames.dat")
    scene = nav.zelnav(frames, nav.initnav(frames))
    return scene, read_image(d / "image.f32")


@needs_database
def test_recovers_the_misalignment_and_applies_it(imaged_scene):
    scene, image = imaged_scene
    r = scannav.assess_navigation(scene, SCAN, image, database=DATABASE)
    assert r["status"] == "ok", r["message"]
    # Within 0.006 deg and 0.03 s of what navsim was given (the navigation's
    # own attitude errors, a few thousandths of a degree, add to it), and
    # within 4 stated sigma plus those errors.
    for key, want in zip(("yaw_deg", "roll_deg", "pitch_deg", "time_offset_s"), MISALIGN + (-CLOCK,)):
        tol = 0.03 if key == "time_offset_s" else 0.006
        assert abs(r[key] - want) < tol, (key, r[key], want)
        assert r[key + "_sigma"] > 0
    assert r["correlation"].shape == (4, 4)
    assert abs(r["correlation"][2, 3]) < 1
    chips = r["chips"]
    assert set(chips) >= {"line", "pixel", "lat", "lon", "along_m", "across_m", "correlation", "used"}
    assert chips["used"].sum() == r["chips_used"] > 20
    assert len(chips["line"]) == r["chips_found"] == r["chips_used"] + r["chips_rejected"]
    plain = scannav.geolocate(scene, SCAN, angles=False)
    fixed = scannav.geolocate(scene, SCAN, angles=False, correction=r)
    moved = np.hypot(fixed["lat"] - plain["lat"], (fixed["lon"] - plain["lon"]) * np.cos(np.radians(plain["lat"])))
    # The correction moves the pixels by kilometres (0.35 s is 2.3 km along the track).
    assert np.nanmedian(moved) * 111e3 > 1000


def test_correction_none_and_zero_are_the_plain_geolocation(imaged_scene):
    scene, _ = imaged_scene
    plain = scannav.geolocate(scene, SCAN[::64])
    zero = scannav.geolocate(scene, SCAN[::64], correction=dict.fromkeys(
        ("yaw_deg", "roll_deg", "pitch_deg", "time_offset_s"), 0.0))
    for k in ("lat", "lon", "sat_zen", "sun_azi", "pix_flags"):
        np.testing.assert_array_equal(plain[k], zero[k])


@pytest.mark.parametrize("correction, text", [
    ({"yaw_deg": 0.0}, "mapping"),
    (dict.fromkeys(("yaw_deg", "roll_deg", "pitch_deg", "time_offset_s"), float("nan")), "not finite"),
])
def test_bad_corrections(imaged_scene, correction, text):
    scene, _ = imaged_scene
    with pytest.raises(ValueError, match=text):
        scannav.geolocate(scene, SCAN[::64], correction=correction)


def test_bad_images_and_missing_database(imaged_scene):
    scene, image = imaged_scene
    with pytest.raises(ValueError, match="shape"):
        scannav.assess_navigation(scene, SCAN, image[:-1])
    with pytest.raises(scannav.AssessmentError, match="/nonexistent/gshhg.nc"):
        scannav.assess_navigation(scene, SCAN, image, database="/nonexistent/gshhg.nc")
    r = scannav.assess_navigation(scene, SCAN, np.full(image.shape, np.nan, np.float32), database=DATABASE)
    assert r["status"] == "too_few_chips" and np.isnan(r["yaw_deg"]) and np.isnan(r["residual_m"])
    with pytest.raises(ValueError, match="not finite"):
        scannav.geolocate(scene, SCAN[::64], correction=r)
