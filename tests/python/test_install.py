"""The installed package: `cmake --install` into a scratch prefix puts it in
PREFIX/lib/python3/dist-packages, where Python finds it through PYTHONPATH
or a .pth file of a virtual environment that sees Debian's packages, and
its module loads the prefix's libscannav.so."""

import os
import subprocess
import sys

from conftest import BUILD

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
