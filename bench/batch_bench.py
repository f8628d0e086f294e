#!/usr/bin/python3
"""Batch throughput: passes per second of python3 -m scannav.batch on a local
Dask cluster of 1, 2, 4, 8 and all cores' worker processes, over simulated
passes, with and without per-pixel outputs, and the fraction of ideal linear
speed-up; beside each (unless --shared), the same passes run as plain navpass
processes (a pool of as many processes, no Dask), the machine's own bound.

    /usr/bin/python3 bench/batch_bench.py --build /abs/build [--per-worker 40]
        [--lines 4000] [--workers 1,2,4,8,15] [--pixels 0,51] [--shared]
        [--no-netcdf] [--no-plain] [--keep DIR]

A run of w workers navigates the first min(per-worker * w, archive) passes,
so that every run keeps each worker busy for about the same time and the
end of a run (the last passes, fewer than the workers) weighs the same in
each.  Every pass has its own elements file (separate missions' worth of
independent passes), so the figure is that of the navigation tasks; with
--shared all passes share the first pass's elements file, and the orbit
chain, run pass after pass in time order, bounds the rate.  Outputs of a
pass: navpass's files (navigation blocks binary and CSV, scenes, report,
log, the netCDF file unless --no-netcdf, per-pixel geolocation when the
--pixels entry is not 0).  The batch's rate is over the time from the
cluster's start to the last pass (the driver's final report); the plain
processes' from the first start to the last end.

On a virtual machine the hypervisor may run other guests on the cores this
one's virtual CPUs use: the time a virtual CPU wanted to run and was not
let (the "steal" of /proc/stat) is printed for each run, as a fraction of
the CPU time the machine asked for, with the fraction of ideal that the CPU
time actually granted allows.  The machine's load average (1 min) before
each run is printed too, since other jobs share it.  The output is a
Markdown table.  Simulating a pass takes a few seconds: --keep DIR keeps the
archive for the next run (and extends it when more passes are asked for).
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
_RATE = re.compile(r"\(([0-9.]+) passes/s\)")


def simulate(build, archive, passes, lines):
    """The archive: passes 20 minutes apart, simulated side by side; passes
    already there are kept."""
    navsim = os.path.join(build, "tools", "navsim", "navsim")

    def one(k):
        out = os.path.join(archive, f"p{k + 1:03d}")
        if os.path.exists(os.path.join(out, "frames.dat")):
            return
        hour, minute = divmod(6 * 60 + 20 * k, 60)
        day, hour = divmod(hour, 24)
        start = f"2008-06-{15 + day:02d}T{hour:02d}:{minute:02d}:00"
        subprocess.run([navsim, "--lac", "--lines", str(lines), "--seed", str(k + 1), "--start", start,
                        "--out", out], check=True, stdout=subprocess.DEVNULL)

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        list(pool.map(one, range(passes)))


def pristine_copy(archive, names, directory):
    """The passes as a run starts from them: each pass directory's files
    linked to the archive's, but its elements file copied (a run extends
    it)."""
    for name in names:
        source, target = os.path.join(archive, name), os.path.join(directory, name)
        os.makedirs(target)
        for f in os.listdir(source):
            if f == "elements.dat":
                shutil.copy(os.path.join(source, f), target)
            else:
                os.symlink(os.path.join(source, f), os.path.join(target, f))


def cpu_times():
    """The machine's CPU times (/proc/stat, ticks): busy, steal."""
    with open("/proc/stat") as f:
        user, nice, system, _idle, _iowait, irq, softirq, steal = (int(v) for v in f.readline().split()[1:9])
    return user + nice + system + irq + softirq, steal


def clean_environment(build):
    """The environment of a run: the package as the build assembles it, none
    of the directory variables that would point every pass elsewhere."""
    python = os.path.join(build, "python")
    if python not in sys.path:
        sys.path.insert(0, python)
    from scannav.batch.passes import DIRECTORY_VARIABLES
    env = {k: v for k, v in os.environ.items() if k not in DIRECTORY_VARIABLES}
    env["PYTHONPATH"] = python
    return env


def run_batch(build, passes, output, workers, elements, options):
    r = subprocess.run([sys.executable, "-m", "scannav.batch", passes, "-o", output, "--workers", str(workers),
                        "--navpass", os.path.join(build, "tools", "navpass", "navpass"),
                        "--progress", "none"] +
                       (["--elements", elements] if elements else []) + list(options),
                       env=clean_environment(build), capture_output=True, text=True, check=False)
    m = _RATE.search(r.stdout)
    if r.returncode != 0 or m is None:
        raise SystemExit(f"batch failed ({r.returncode}):\n{r.stdout}{r.stderr}")
    return float(m.group(1))


def run_plain(build, passes, output, workers, _elements, options):
    """The passes as navpass processes, workers at a time, in name order (as
    one loop of navpass per core would run them); each pass with its own
    elements file (plain processes are not run on a shared one)."""
    navpass = os.path.join(build, "tools", "navpass", "navpass")
    env = clean_environment(build)

    def one(name):
        subprocess.run([navpass, os.path.join(passes, name), "--out", os.path.join(output, name), "--quiet",
                        "--no-sync", *options], env=env, check=True, stdout=subprocess.DEVNULL)

    names = sorted(n for n in os.listdir(passes) if not n.startswith("."))
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        list(pool.map(one, names))
    return len(names) / (time.monotonic() - start)


def measure(how, build, archive, names, top, workers, shared, options):
    """One run: (passes/s, steal fraction, load average before)."""
    output, pristine = os.path.join(top, f"out-{workers}"), os.path.join(top, f"in-{workers}")
    for d in (output, pristine):
        shutil.rmtree(d, ignore_errors=True)
    pristine_copy(archive, names, pristine)
    elements = None
    if shared:
        elements = os.path.join(pristine, ".elements")
        os.makedirs(elements)
        shutil.copy(os.path.join(archive, names[0], "elements.dat"), elements)
    os.sync()  # the previous run's outputs on disk before this one
    before = os.getloadavg()[0]
    busy0, steal0 = cpu_times()
    rate = how(build, pristine, output, workers, elements, options)
    busy1, steal1 = cpu_times()
    for d in (output, pristine):
        shutil.rmtree(d, ignore_errors=True)
    steal = (steal1 - steal0) / max(1, busy1 - busy0 + steal1 - steal0)
    return rate, steal, before


def main():
    a = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    a.add_argument("--build", default=os.path.join(ROOT, "build"))
    a.add_argument("--per-worker", type=int, default=40, help="passes a worker navigates in a run")
    a.add_argument("--lines", type=int, default=4000)
    a.add_argument("--workers", default=",".join(str(w) for w in sorted({1, 2, 4, 8, os.cpu_count()})))
    a.add_argument("--pixels", default="0,51", help="pixels a line of the per-pixel outputs, 0 for none "
                   "(comma-separated: one table block each)")
    a.add_argument("--shared", action="store_true", help="all passes share one elements file")
    a.add_argument("--no-netcdf", action="store_true", help="no netCDF file per pass")
    a.add_argument("--no-plain", action="store_true", help="no runs of plain navpass processes")
    a.add_argument("--keep", help="directory for the archive (kept between runs)")
    o = a.parse_args()
    build = os.path.abspath(o.build)
    counts = [int(v) for v in o.workers.split(",")]
    passes = o.per_worker * max(counts)
    top = o.keep or tempfile.mkdtemp(prefix="snbench", dir="/tmp")
    archive = os.path.join(top, "archive")
    simulate(build, archive, passes, o.lines)
    names = [f"p{k + 1:03d}" for k in range(passes)]
    print(f"LAC passes of {o.lines} lines, {o.per_worker} a worker, {os.cpu_count()} cores, "
          f"{'one shared elements file' if o.shared else 'an elements file each'}, "
          f"{'no netCDF' if o.no_netcdf else 'netCDF'}\n")
    print("| pixels a line | workers | passes | passes/s | speed-up | of ideal | steal | of ideal, CPU granted "
          "| plain processes, passes/s | batch / plain | load before |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for pixels in (int(v) for v in o.pixels.split(",")):
        options = (["--pixels", str(pixels)] if pixels else []) + (["--no-netcdf"] if o.no_netcdf else [])
        base = None
        for w in counts:
            run_names = names[:min(passes, o.per_worker * w)]
            rate, steal, before = measure(run_batch, build, archive, run_names, top, w, o.shared, options)
            plain = "—", "—"
            if not (o.no_plain or o.shared):  # plain processes would share the file unordered
                plain_rate = measure(run_plain, build, archive, run_names, top, w, o.shared, options)[0]
                plain = f"{plain_rate:.2f}", f"{rate / plain_rate:.0%}"
            base = base or (rate, steal)
            speedup = rate / base[0]
            granted = w * (1.0 - steal) / (1.0 - base[1])
            print(f"| {pixels or 'none'} | {w} | {len(run_names)} | {rate:.2f} | {speedup:.2f} | {speedup / w:.0%} "
                  f"| {steal:.0%} | {speedup / granted:.0%} | {plain[0]} | {plain[1]} | {before:.1f} |", flush=True)
    if not o.keep:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    main()
