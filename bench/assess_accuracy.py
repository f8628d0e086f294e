#!/usr/bin/python3
"""Accuracy of the coastline assessment on simulated passes (the goal's
figures): scenes made by navsim with a random misalignment (up to 0.06 deg
per axis), clock error (up to +-0.6 s) and a quarter of the scene under
cloud, navigated and assessed by navpass --image. For each scene: the
pixels' p95 error against the true lines of sight before and after the
correction (and with the correction that fits the truth best: the floor the
navigation's own errors set), and each correction's error against that
best fit in units of its stated 1 sigma. --attitude-estimator smoother
navigates with the attitude smoother instead of the described filter.

    /usr/bin/python3 bench/assess_accuracy.py [--build build] [--runs 8] [--gac] [--seed 100] [--jobs 3]
        [--attitude-estimator described|smoother]

Needs the shoreline database ($SCANNAV_GSHHG or Debian's gmt-gshhg-full).
"""

import argparse
import concurrent.futures
import os
import random
import subprocess
import tempfile
from pathlib import Path

# Start times (UTC) and offsets of the descending node (s from the start)
# that put the scene over coasts: Europe and North Africa, the Gulf of
# Guinea, East Africa and Arabia, India, South-East Asia, Japan, the
# Americas' east and west coasts.
PLACES = [("10:00:00", 1400), ("10:00:00", 900), ("08:00:00", 1100), ("07:00:00", 1000), ("04:00:00", 700),
          ("03:00:00", 900), ("01:00:00", 1400), ("15:00:00", 1300), ("17:00:00", 1200), ("18:00:00", 1500)]


def one(build, gac, seed, work, estimator):
    rng = random.Random(seed)
    start, node = rng.choice(PLACES)
    mis = [rng.uniform(-0.06, 0.06) for _ in range(3)]
    clock = rng.uniform(-0.6, 0.6)
    d = Path(work) / f"s{seed}"
    form = ["--gac", "--lines", "1500"] if gac else ["--lac", "--lines", "1800"]
    subprocess.run([f"{build}/tools/navsim/navsim", *form, "--seed", str(seed), "--start", f"2003-06-15T{start}",
                    "--node-offset", str(node), "--image", "--misalign", ",".join(f"{m:.4f}" for m in mis),
                    "--clock-error", f"{clock:.3f}", "--clouds", "0.25", "--out", str(d)], check=True,
                   capture_output=True)
    env = {k: v for k, v in os.environ.items() if k not in ("NAVCTL", "NAVQC", "ORBCTL", "ELEMENTS", "NORAD")}
    subprocess.run([f"{build}/tools/navpass/navpass", str(d), "--image", str(d / "image.f32"), "--quiet",
                    "--no-netcdf", "--attitude-estimator", estimator], check=True, capture_output=True, env=env)
    r = {}
    for line in (d / "navpass" / "report.txt").read_text().splitlines():
        name, _, value = line.partition(" = ")
        r[name] = float(value)
    return seed, start, mis, clock, r


def main():
    a = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    a.add_argument("--build", default="build")
    a.add_argument("--runs", type=int, default=8)
    a.add_argument("--gac", action="store_true")
    a.add_argument("--seed", type=int, default=100)
    a.add_argument("--jobs", type=int, default=3)
    a.add_argument("--attitude-estimator", choices=("described", "smoother"), default="described")
    o = a.parse_args()
    names = ("yaw_deg", "roll_deg", "pitch_deg", "time_offset_s")
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ProcessPoolExecutor(o.jobs) as pool:
        runs = list(pool.map(one, [o.build] * o.runs, [o.gac] * o.runs, range(o.seed, o.seed + o.runs),
                             [work] * o.runs, [o.attitude_estimator] * o.runs))
    print(f"{'seed':>5} {'start':>8} {'chips':>5} {'p95 before':>10} {'p95 after':>9} {'p95 best':>8}  errors / sigma "
          "(yaw roll pitch time)")
    goal = 600.0 if o.gac else 150.0
    within, worst = 0, 0.0
    for seed, start, mis, clock, r in runs:
        if r.get("assess_status") != 0:
            print(f"{seed:5d} {start:>8} {'-':>5} {r.get('assess_image_error_p95_before_m', float('nan')):10.0f} "
                  f"{'-':>9}  no correction (status {r.get('assess_status')})")
            continue
        z = " ".join(f"{r['assess_' + k + '_error_sigmas']:5.1f}" for k in names)
        print(f"{seed:5d} {start:>8} {r['assess_chips_used']:5.0f} {r['assess_image_error_p95_before_m']:10.0f} "
              f"{r['assess_image_error_p95_after_m']:9.0f} {r.get('assess_image_error_p95_best_m', float('nan')):8.0f}  {z}")
        within += r["assess_image_error_p95_after_m"] <= goal
        worst = max([worst] + [abs(r["assess_" + k + "_error_sigmas"]) for k in names])
    print(f"{o.attitude_estimator}: {within} of {len(runs)} scenes within {goal:.0f} m; largest error {worst:.1f} sigma")


if __name__ == "__main__":
    main()
