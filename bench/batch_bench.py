#!/usr/bin/python3
"""Batch throughput: passes per second of python3 -m scannav.batch on a local
Dask cluster of 1, 2, 4, 8 and all cores' worker processes, over simulated
passes, with and without per-pixel outputs, and the fraction of ideal linear
speed-up.

    /usr/bin/python3 bench/batch_bench.py --build /abs/build [--passes 120]
        [--lines 4000] [--workers 1,2,4,8,15] [--pixels 0,51] [--shared]
        [--no-netcdf] [--keep DIR]

Every pass has its own elements file (separate missions' worth of
independent passes), so the figure is that of the navigation tasks; with
--shared all passes share the first pass's elements file, and the orbit
chain, run pass after pass in time order, bounds the rate.  Outputs of a
pass: navpass's files (navigation blocks binary and CSV, scenes, report,
log, the netCDF file unless --no-netcdf, per-pixel geolocation when the
--pixels entry is not 0).  The rate is over the time from the cluster's
start to the last pass (the driver's final report).  The machine's load
average (1 min) before and after each run is printed with each figure, since
other jobs share it.  The output is a Markdown table.  Simulating a pass
takes a few seconds: --keep DIR keeps the archive for the next run.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
_RATE = re.compile(r"\(([0-9.]+) passes/s\)")


def simulate(build, directory, passes, lines):
    """The archive: passes 20 minutes apart, simulated side by side."""
    navsim = os.path.join(build, "tools", "navsim", "navsim")

    def one(k):
        hour, minute = divmod(6 * 60 + 20 * k, 60)
        day = 15 + hour // 24
        start = f"2008-06-{day:02d}T{hour % 24:02d}:{minute:02d}:00"
        subprocess.run([navsim, "--lac", "--lines", str(lines), "--seed", str(k + 1), "--start", start,
                        "--out", os.path.join(directory, f"p{k + 1:03d}")], check=True, stdout=subprocess.DEVNULL)

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        list(pool.map(one, range(passes)))


def run(build, archive, output, workers, elements=None, options=()):
    env = {k: v for k, v in os.environ.items() if k not in ("NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD")}
    env["PYTHONPATH"] = os.path.join(build, "python")  # the package as the build assembles it
    r = subprocess.run([sys.executable, "-m", "scannav.batch", archive, "-o", output, "--workers", str(workers),
                        "--navpass", os.path.join(build, "tools", "navpass", "navpass"),
                        "--library", os.path.join(build, "libscannav.so"), "--progress", "none"] +
                       (["--elements", elements] if elements else []) + list(options),
                       env=env, capture_output=True, text=True, check=False)
    m = _RATE.search(r.stdout)
    if r.returncode != 0 or m is None:
        raise SystemExit(f"batch failed ({r.returncode}):\n{r.stdout}{r.stderr}")
    return float(m.group(1))


def main():
    a = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    a.add_argument("--build", default=os.path.join(ROOT, "build"))
    a.add_argument("--passes", type=int, default=120)
    a.add_argument("--lines", type=int, default=4000)
    a.add_argument("--workers", default=",".join(str(w) for w in sorted({1, 2, 4, 8, os.cpu_count()})))
    a.add_argument("--pixels", default="0,51", help="pixels a line of the per-pixel outputs, 0 for none "
                   "(comma-separated: one table block each)")
    a.add_argument("--shared", action="store_true", help="all passes share one elements file")
    a.add_argument("--no-netcdf", action="store_true", help="no netCDF file per pass")
    a.add_argument("--keep", help="directory for the archive (kept between runs)")
    o = a.parse_args()
    build = os.path.abspath(o.build)
    top = o.keep or tempfile.mkdtemp(prefix="snbench", dir="/tmp")
    archive = os.path.join(top, "archive")
    if not os.path.isdir(archive):
        simulate(build, archive, o.passes, o.lines)
    print(f"{o.passes} LAC passes of {o.lines} lines, {os.cpu_count()} cores, "
          f"{'one shared elements file' if o.shared else 'an elements file each'}, "
          f"{'no netCDF' if o.no_netcdf else 'netCDF'}\n")
    print("| pixels a line | workers | passes/s | speed-up | of ideal | load before | load after |")
    print("|---:|---:|---:|---:|---:|---:|---:|")
    for pixels in (int(v) for v in o.pixels.split(",")):
        base = None
        for w in (int(v) for v in o.workers.split(",")):
            output = os.path.join(top, f"out-{w}")
            shutil.rmtree(output, ignore_errors=True)
            pristine = os.path.join(top, f"in-{w}")
            shutil.rmtree(pristine, ignore_errors=True)
            shutil.copytree(archive, pristine)  # the run extends the passes' elements files
            elements = None
            if o.shared:
                elements = os.path.join(pristine, ".elements")
                os.makedirs(elements)
                shutil.copy(os.path.join(pristine, "p001", "elements.dat"), elements)
            options = (["--pixels", str(pixels)] if pixels else []) + (["--no-netcdf"] if o.no_netcdf else [])
            before = os.getloadavg()[0]
            rate = run(build, pristine, output, w, elements, options)
            base = base or rate
            speedup = rate / base
            print(f"| {pixels or 'none'} | {w} | {rate:.2f} | {speedup:.2f} | {speedup / w:.0%} | {before:.1f} "
                  f"| {os.getloadavg()[0]:.1f} |", flush=True)
            shutil.rmtree(output, ignore_errors=True)
            shutil.rmtree(pristine, ignore_errors=True)
    if not o.keep:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    main()
