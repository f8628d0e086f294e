"""pip install from the source tree, without network:

    python3 -m venv --system-site-packages v
    v/bin/pip install --no-build-isolation .

A small setuptools build that drives CMake (Debian has no scikit-build-core):
it configures and builds the Release form of the library and the Python
module in build-pip/ (the library and its module only: no tests, no bounds
checks), installs them into a staging folder there, and puts the package
scannav, its compiled module and libscannav.so beside it (the module's
RUNPATH is $ORIGIN) into the wheel. numpy, pybind11 and the rest come from
Debian, seen through --system-site-packages; CMake builds for Debian's
/usr/bin/python3 (the only interpreter those packages serve). The tools
(navpass, navsim, scannav-elements) are not in the wheel: `make install`
installs them; scannav-batch finds navpass on PATH or by --navpass.

CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default: the processors).
"""

import glob
import os
import pathlib
import shutil
import subprocess

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
BUILD = ROOT / "build-pip"


def project_version():
    """The version of CMakeLists.txt's project() (one source for it)."""
    text = (ROOT / "CMakeLists.txt").read_text()
    head = text[text.index("project(scannav"):]
    return head.split("VERSION", 1)[1].split()[0]


class CMakeBuild(build_ext):
    """Builds the one extension, scannav._scannav, with CMake."""

    def build_extension(self, ext):
        cmake = BUILD / "cmake"
        stage = BUILD / "stage"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 2)
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(cmake), "-DCMAKE_BUILD_TYPE=Release",
                        "-DSCANNAV_BUILD_TESTS=OFF", "-DSCANNAV_BOUNDS_CHECK=OFF", "-DSCANNAV_BUILD_PYTHON=ON",
                        "-DSCANNAV_PYTHON_BUNDLE_LIBRARY=ON", "-DSCANNAV_PYTHON_MODULE_RPATH=$ORIGIN",
                        f"-DCMAKE_INSTALL_PREFIX={stage}"], check=True)
        subprocess.run(["cmake", "--build", str(cmake), "-j", jobs, "--target", "_scannav", "scannav_python_batch"],
                       check=True)
        shutil.rmtree(stage, ignore_errors=True)
        subprocess.run(["cmake", "--install", str(cmake), "--component", "python"], check=True)
        package = next(pathlib.Path(p) for p in glob.glob(str(stage / "**" / "scannav" / "__init__.py"),
                                                           recursive=True)).parent
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).parent
        if target.exists():
            shutil.rmtree(target)
        shutil.copytree(package, target)


setup(
    name="scannav",
    version=project_version(),
    description="Navigation library for a scanning imaging radiometer (Python package)",
    packages=["scannav", "scannav.batch"],
    package_dir={"": "python"},
    ext_modules=[Extension("scannav._scannav", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    entry_points={"console_scripts": ["scannav-batch = scannav.batch.driver:main"]},
    options={"build": {"build_base": str(BUILD / "setuptools")}, "egg_info": {"egg_base": str(BUILD)}},
    python_requires=">=3.11",
    zip_safe=False,
)
