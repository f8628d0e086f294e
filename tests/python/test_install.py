"""The installed package: `cmake --install` into a scratch prefix puts it in
PREFIX/lib/python3/dist-packages, where Python finds it through PYTHONPATH
or a .pth file of a virtual environment that sees Debian's packages, and
its module loads the prefix's libscannav.so; pip installs it from the
source tree into a virtual environment without a package index."""

import importlib.util
import os
import shutil
import subprocess
import sys

import pytest

from conftest import BUILD, SOURCE

CHECK = ("import scannav, os; "
         "assert scannav.__file__.startswith(os.environ['PREFIX']), scannav.__file__; "
         "assert scannav.yd2ymd(2004, 60) == (2, 29); print('ok')")


def test_installed_package_imports_from_the_prefix(tmp_path):
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], check=True, capture_output=True)
    site = prefix / "lib" / "python3" / "dist-packages"
    assert (site / "scannav" / "__init__.py").is_file()
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    env["PREFIX"] = str(prefix)
    # PYTHONPATH, from a directory away from the build tree.
    run = subprocess.run([sys.executable, "-c", CHECK], env={**env, "PYTHONPATH": str(site)}, cwd=tmp_path,
                         capture_output=True, text=True)
    assert run.stdout.strip() == "ok", run.stderr
    # A virtual environment with Debian's packages and a .pth file.
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", "--without-pip", str(venv)], check=True)
    purelib = subprocess.run([str(venv / "bin" / "python"), "-c", "import sysconfig; print(sysconfig.get_path('purelib'))"],
                             check=True, capture_output=True, text=True).stdout.strip()
    with open(os.path.join(purelib, "scannav.pth"), "w") as f:
        f.write(str(site) + "\n")
    run = subprocess.run([str(venv / "bin" / "python"), "-c", CHECK], env=env, cwd=tmp_path, capture_output=True,
                         text=True)
    assert run.stdout.strip() == "ok", run.stderr


@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""), reason="sanitized build: the pip build is not")
@pytest.mark.skipif(importlib.util.find_spec("pip") is None or importlib.util.find_spec("setuptools") is None,
                    reason="python3-pip or python3-setuptools not installed")
def test_pip_installs_the_package_from_the_source_tree_without_network(tmp_path):
    # A copy of the source tree (as a fresh clone has it: no build folders),
    # so that the build folder setup.py makes is this test's own.
    source = tmp_path / "src"
    shutil.copytree(SOURCE, source, ignore=shutil.ignore_patterns("build*", ".git", "__pycache__"))
    venv = tmp_path / "v"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    env.update(CMAKE_BUILD_PARALLEL_LEVEL="4", PIP_NO_INDEX="1")  # no package index: nothing from a network
    r = subprocess.run([str(venv / "bin" / "pip"), "install", "--no-build-isolation", str(source)], env=env,
                       capture_output=True, text=True, timeout=900)
    assert r.returncode == 0, r.stdout[-3000:] + r.stderr[-3000:]
    env["PREFIX"] = str(venv)
    run = subprocess.run([str(venv / "bin" / "python"), "-c", CHECK], env=env, cwd=tmp_path, capture_output=True,
                         text=True)
    assert run.stdout.strip() == "ok", run.stderr
    module = next((venv / "lib").glob("python3*/site-packages/scannav/_scannav*.so"))
    assert "$ORIGIN" in subprocess.run(["readelf", "-d", str(module)], capture_output=True, text=True).stdout
    usage = subprocess.run([str(venv / "bin" / "scannav-batch"), "--help"], env=env, capture_output=True, text=True)
    assert usage.returncode == 0 and "--navpass" in usage.stdout
