"""Simulated passes navigated by navpass, shared by the tests of the
standard outputs. The programs come from the environment ctest sets
(SCANNAV_NAVSIM, SCANNAV_NAVPASS), or from build/ of the source tree."""

import csv
import glob
import os
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(os.environ.get("SCANNAV_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
NAVSIM = os.environ.get("SCANNAV_NAVSIM", str(ROOT / "build/tools/navsim/navsim"))
NAVPASS = os.environ.get("SCANNAV_NAVPASS", str(ROOT / "build/tools/navpass/navpass"))
# A navpass built without netCDF-C says so in its usage.
NETCDF_BUILT = "built without netCDF" not in subprocess.run([NAVPASS], capture_output=True, text=True).stderr
DIR_VARIABLES = ("NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD", "SCANNAV_NORAD_ID")


def clean_env():
    env = {k: v for k, v in os.environ.items() if k not in DIR_VARIABLES}
    env["MPLBACKEND"] = "Agg"
    return env


def run_navpass(pass_dir, *args, check=True, **kw):
    r = subprocess.run([NAVPASS, str(pass_dir), "--quiet", *args], env=clean_env(), capture_output=True, text=True,
                       **kw)
    if check and r.returncode != 0:
        raise AssertionError(f"navpass failed ({r.returncode}): {r.stderr}")
    return r


class Pass:
    """A simulated pass navigated by navpass."""

    def __init__(self, directory):
        self.dir = pathlib.Path(directory)
        self.out = self.dir / "navpass"

    def one(self, pattern):
        names = glob.glob(str(self.out / pattern))
        assert len(names) == 1, f"{pattern}: {names}"
        return names[0]

    @property
    def netcdf(self):
        if not NETCDF_BUILT:
            pytest.skip("navpass is built without netCDF")
        return self.one("*.nc")

    @property
    def oem(self):
        return self.one("*.oem")

    @property
    def aem(self):
        """The sensor's attitude message (quaternions)."""
        return self.one("*[0-9].aem")

    @property
    def body_aem(self):
        """The body's attitude message (Euler angles)."""
        return self.one("*_body.aem")

    def csv_rows(self):
        with open(self.out / "navigation.csv") as f:
            return list(csv.DictReader(f))

    def truth_rows(self):
        with open(self.dir / "truth.csv") as f:
            return list(csv.DictReader(line for line in f if not line.startswith("#")))


def simulate(tmp, name, *args):
    d = tmp / name
    subprocess.run([NAVSIM, *args, "--seed", "3", "--out", str(d)], check=True, capture_output=True)
    return d


@pytest.fixture(scope="session")
def passes(tmp_path_factory):
    """LAC with faults in several scenes, and a GAC pass."""
    tmp = tmp_path_factory.mktemp("passes")
    lac = simulate(tmp, "lac", "--lac", "--lines", "900", "--faults")
    run_navpass(lac, "--scene-lines", "300")
    gac = simulate(tmp, "gac", "--gac", "--lines", "1500")
    run_navpass(gac)
    return {"lac": Pass(lac), "gac": Pass(gac)}


@pytest.fixture(scope="session")
def lac(passes):
    return passes["lac"]


@pytest.fixture(scope="session")
def gac(passes):
    return passes["gac"]
