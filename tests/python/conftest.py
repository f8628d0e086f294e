"""Fixtures of the Python tests: simulated passes made by the build's navsim.

The tests run under ctest with PYTHONPATH at the build tree's package and
SCANNAV_BUILD_DIR, SCANNAV_SOURCE_DIR set (python/CMakeLists.txt).
"""

import os
import shutil
import subprocess
import tempfile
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


def run_tool(*command):
    """Runs a tool of the build; its output in the failure when it fails."""
    r = subprocess.run([str(c) for c in command], capture_output=True, text=True, env=clean_env())
    assert r.returncode == 0, f"{command} exited with {r.returncode}:\n{r.stdout[-2000:]}\n{r.stderr[-2000:]}"


def simulate(out, *args):
    """A pass simulated by navsim into the directory out, on the date the
    tests are written for (2008 June 15 10:00 UTC: outside the span of
    navsim's earth-orientation file, so the pass has no eop.txt and navpass
    and the Python navigator both navigate without earth-orientation data)."""
    run_tool(NAVSIM, "--out", out, "--seed", "1", "--start", "2008-06-15T10:00:00", *args)
    return Path(out)


def copy_pass(src, dst):
    """A copy of a pass directory (initnav rewrites its elements file)."""
    shutil.copytree(src, dst)
    return Path(dst)


def navpass_scenes(pass_dir, scene_lines=16000, *options):
    """navpass's navigation blocks, tilt blocks and nodes of every scene of a pass (navigation.dat)."""
    run_tool(NAVPASS, pass_dir, "--no-truth", "--scene-lines", scene_lines, *options)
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


# The library's file names ("$ORBCTL/orbctl.nml" expanded) hold at most 80
# characters, which pytest's own temporary paths can exceed: the passes and
# their copies live in short directories of the system's temporary folder.
@pytest.fixture(scope="session")
def short_tmp():
    """A factory of short temporary directories, removed at the end of the session."""
    made = []

    def make(name):
        made.append(Path(tempfile.mkdtemp(prefix=f"sn-{name}-")))
        return made[-1]

    yield make
    for d in made:
        shutil.rmtree(d, ignore_errors=True)


@pytest.fixture
def tmp_path(short_tmp):
    """A short temporary directory per test (in place of pytest's, see short_tmp)."""
    return short_tmp("t")


@pytest.fixture(scope="session")
def lac_pass(short_tmp):
    """A LAC pass of 1500 lines on the sensor path, with a tilt move."""
    return simulate(short_tmp("lac") / "pass", "--lac", "--lines", "1500")


@pytest.fixture(scope="session")
def gac_pass(short_tmp):
    """A GAC pass of 2000 lines (400 frames) on the spacecraft-attitude path."""
    return simulate(short_tmp("gac") / "pass", "--gac", "--lines", "2000", "--attitude", "spacecraft")


def read_truth(pass_dir):
    """The simulator's truth of every line (docs/truth-file.md) as a structured array."""
    lines = [l for l in (Path(pass_dir) / "truth.csv").read_text().splitlines() if not l.startswith("#")]
    return np.genfromtxt(lines, delimiter=",", names=True)
