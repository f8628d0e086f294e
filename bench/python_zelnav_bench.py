#!/usr/bin/python3
"""zelnav of a 16000-line scene from Python against the same call without Python.

Simulates 16000-line passes with navsim (LAC, and GAC of 3200 frames; the
spacecraft's own attitude and the sensor path), runs initnav once per pass,
then times, call by call and interleaved:

  C++    the library's C entry zelnav over the same frames, orbit table and
         parameters, called through ctypes into preallocated buffers (the
         C entry is a thin shim over scannav::Navigator; a ctypes call costs
         microseconds, so this is the C++ cost);
  Python scannav.Navigator.zelnav(frames, orbit): frame checks, the GIL
         released, fresh output buffers, the Scene with its named views.

Reports the median wall and CPU time per call over the rounds, lines per
second and the overhead of Python. The C++ Google Benchmark figures of the
library (its own scenes) are `build-bench/bench/zelnav_bench`.

Usage (a release build with the Python package, as `make bench` makes it):

    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSCANNAV_BUILD_TESTS=OFF -DSCANNAV_BUILD_BENCH=ON
    cmake --build build-bench -j 8
    PYTHONPATH=build-bench/python taskset -c 3 /usr/bin/python3 bench/python_zelnav_bench.py --build build-bench
"""

import argparse
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np

import scannav

CASES = [("LAC_spacecraft", ["--lac", "--lines", "16000", "--attitude", "spacecraft"]),
         ("GAC_spacecraft", ["--gac", "--lines", "16000", "--attitude", "spacecraft"]),
         ("LAC_sensor", ["--lac", "--lines", "16000"]),
         ("GAC_sensor", ["--gac", "--lines", "16000"])]
DIRS = ("NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD")


def c_zelnav(lib):
    f = lib.zelnav
    f.restype = None
    f.argtypes = [ctypes.c_void_p] * 10
    return f


def timed(call):
    """(wall, CPU) seconds of one call."""
    w0, c0 = time.perf_counter(), time.process_time()
    call()
    return time.perf_counter() - w0, time.process_time() - c0


def bench_case(name, args, build, work, rounds, lib):
    d = work / name
    subprocess.run([str(build / "tools" / "navsim" / "navsim"), "--out", str(d), "--seed", "1", *args], check=True,
                   capture_output=True)
    frames = scannav.read_frames(d / "frames.dat")
    nav = scannav.Navigator(*(str(d),) * 5)
    orbit = nav.initnav(frames)
    nlines = nav.zelnav(frames, orbit).nlines  # warm: the sensor path loads its table on the first call

    # The C entry: its process-wide navigator, the same parameters and table.
    # The arrays are the Python objects' own memory, handed over by address.
    qc, ctl, table = orbit._table.navqc_bytes, orbit._table.navctl_bytes, orbit._table.table_bytes
    fr = scannav.frame_bytes(frames)
    counts = np.array([len(frames), 0, 0], np.int32)  # nframes, nlines, tnode_ms
    xlon = np.zeros(1, np.float32)
    blocks = np.zeros(16000 * 140, np.uint8)
    tilt = np.zeros(64124, np.uint8)
    at = lambda a, k=0: a.ctypes.data + k * a.itemsize
    args_c = [at(qc), at(ctl), at(fr), at(counts), at(table), at(counts, 1), at(blocks), at(tilt), at(xlon),
              at(counts, 2)]
    for v in DIRS:  # the C entry's sensor path reads $NAVCTL/hs_cal.dat on its first call
        os.environ[v] = str(d)
    zel = c_zelnav(lib)
    # The C entry prints its messages on standard output (the navigator
    # collects them): to /dev/null while it is timed.
    sys.stdout.flush()
    saved = os.dup(1)
    null = os.open(os.devnull, os.O_WRONLY)
    os.dup2(null, 1)
    zel(*args_c)  # warm
    want = nav.zelnav(frames, orbit)
    assert counts[1] == nlines and blocks[:140 * nlines].tobytes() == want.blocks.tobytes(), "C and Python differ"

    c_wall, c_cpu, p_wall, p_cpu = [], [], [], []
    for _ in range(rounds):  # interleaved so that the machine's drift hits both alike
        w, c = timed(lambda: zel(*args_c))
        c_wall.append(w)
        c_cpu.append(c)
        w, c = timed(lambda: nav.zelnav(frames, orbit))
        p_wall.append(w)
        p_cpu.append(c)
    ctypes.CDLL(None).fflush(None)
    os.dup2(saved, 1)
    os.close(null)
    os.close(saved)
    med = statistics.median
    cw, cc, pw, pc = med(c_wall), med(c_cpu), med(p_wall), med(p_cpu)
    print(f"{name:16s} {nlines:6d} lines  C++ {cw * 1e3:8.3f} ms ({nlines / cw / 1e6:6.3f} M lines/s)  "
          f"Python {pw * 1e3:8.3f} ms ({nlines / pw / 1e6:6.3f} M lines/s)  overhead wall {100 * (pw / cw - 1):+5.1f}%"
          f"  cpu {100 * (pc / cc - 1):+5.1f}%", flush=True)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default="build-bench", help="build tree with navsim, libscannav.so (default build-bench)")
    p.add_argument("--rounds", type=int, default=41, help="timed calls of each form per case (default 41)")
    p.add_argument("--case", action="append", help="only these cases (LAC_spacecraft, ...)")
    a = p.parse_args()
    build = Path(a.build).resolve()
    lib = ctypes.CDLL(str(build / "libscannav.so"))
    print(f"scannav zelnav, Python against C++; machine {os.uname().nodename}, {os.cpu_count()} CPUs; "
          f"median of {a.rounds} calls each; CPUs allowed {sorted(os.sched_getaffinity(0))[:4]}")
    with tempfile.TemporaryDirectory() as work:
        for name, args in CASES:
            if not a.case or name in a.case:
                bench_case(name, args, build, Path(work), a.rounds, lib)


if __name__ == "__main__":
    sys.exit(main())
