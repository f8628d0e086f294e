"""Fixtures of the Python tests: simulated passes made by the build's navsim.

The tests run under ctest with PYTHONPATH at the build tree's package and
SCANNAV_BUILD_DIR, SCANNAV_SOURCE_DIR set (python/CMakeLists.txt).
"""

import os
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

BUILD = Path(os.environ.get("SCANNAV_BUILD_DIR", "build"))
SOURCE = Path(os.environ.get("SCANNAV_SOURCE_DIR", "."))
NAVSIM = BUILD / "tools" / "navsim" / "navsim"
NAVPASS = BUILD / "tools" / "navpass" / "navpass"
DIRECTORY_VARIABLES = ("NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD")


def clean_env():
    """The environment without the library's directory variables."""
    return {k: v for k, v in os.environ.items() if k not in DIRECTORY_VARIABLES}


def simulate(out, *args):
    """A pass simulated by navsim into the directory out."""
    subprocess.run([str(NAVSIM), "--out", str(out), "--seed", "1", *args], check=True, capture_output=True,
                   env=clean_env())
    return Path(out)


def copy_pass(src, dst):
    """A copy of a pass directory (initnav rewrites its elements file)."""
    shutil.copytree(src, dst)
    return Path(dst)


def navpass_scenes(pass_dir, scene_lines=16000):
    """navpass's navigation blocks, tilt blocks and nodes of every scene of a pass (navigation.dat)."""
    subprocess.run([str(NAVPASS), str(pass_dir), "--no-truth", "--scene-lines", str(scene_lines)], check=True,
                   capture_output=True, env=clean_env())
    raw = (pass_dir / "navpass" / "navigation.dat").read_bytes()
    assert raw[:16] == b"SCANNAV NAVPASS "
    nscenes = int(np.frombuffer(raw, "<i4", 1, 20)[0])
    scenes, at = [], 64
    for _ in range(nscenes):
        head = np.frombuffer(raw, "<i4", 8, at)
        nlines = int(head[3])
        blocks = raw[at + 32:at + 32 + 140 * nlines]
        tilt = raw[at + 32 + 140 * nlines:at + 32 + 140 * nlines + 64124]
        scenes.append({"first_frame": int(head[1]), "nframes": int(head[2]), "nlines": nlines,
                       "xlon_node": np.frombuffer(raw, "<f4", 1, at + 16)[0], "tnode_ms": int(head[5]),
                       "blocks": blocks, "tilt": tilt})
        at += 32 + 140 * nlines + 64124
    return scenes


def navigator_for(pass_dir):
    import scannav
    d = str(pass_dir)
    return scannav.Navigator(navctl_dir=d, navqc_dir=d, orbctl_dir=d, elements_dir=d, norad_dir=d)


@pytest.fixture(scope="session")
def lac_pass(tmp_path_factory):
    """A LAC pass of 1500 lines on the sensor path, with a tilt move."""
    return simulate(tmp_path_factory.mktemp("lac") / "pass", "--lac", "--lines", "1500")


@pytest.fixture(scope="session")
def gac_pass(tmp_path_factory):
    """A GAC pass of 2000 lines (400 frames) on the spacecraft-attitude path."""
    return simulate(tmp_path_factory.mktemp("gac") / "pass", "--gac", "--lines", "2000", "--attitude", "spacecraft")


def read_truth(pass_dir):
    """The simulator's truth of every line (docs/truth-file.md) as a structured array."""
    lines = [l for l in (Path(pass_dir) / "truth.csv").read_text().splitlines() if not l.startswith("#")]
    return np.genfromtxt(lines, delimiter=",", names=True)
