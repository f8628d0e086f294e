"""The summary table of a batch run (one row per pass) and the final report."""

import csv
import io

from .engine import FLAG_WORDS
from .files import write_atomic

COLUMNS = (["name", "status", "scenes", "lines"] + ["flagged_" + w for w in FLAG_WORDS] +
           ["initnav_status", "fit_iterations"] + [f"fit_last_correction_{k}" for k in range(1, 7)] +
           ["orbit_number", "node_longitude_deg", "node_time_ms", "seconds", "elements_in", "error"])


def write_csv(path, rows):
    """Writes the rows (dicts; missing columns empty) as CSV, sorted by pass
    name, atomically."""
    out = io.StringIO()
    w = csv.DictWriter(out, fieldnames=COLUMNS, extrasaction="ignore", lineterminator="\n")
    w.writeheader()
    for row in sorted(rows, key=lambda r: r["name"]):
        w.writerow({k: row.get(k, "") for k in COLUMNS})
    write_atomic(path, out.getvalue().encode())


def final_report(rows, elapsed, working):
    """The lines of the final report: counts, the run's time (elapsed s, all
    included), passes per second (the passes navigated or failed in this run
    over working, the seconds from the cluster's start to the last pass),
    and every failure with its reason."""
    done = [r for r in rows if r["status"] == "ok"]
    skipped = [r for r in rows if r["status"] == "skipped"]
    failed = sorted((r for r in rows if r["status"] == "failed"), key=lambda r: r["name"])
    worked = len(done) + len(failed)
    rate = worked / working if working > 0 else 0.0
    lines = [f"scannav-batch: {len(rows)} passes: {len(done)} navigated, {len(skipped)} already complete, "
             f"{len(failed)} failed in {elapsed:.2f} s ({rate:.2f} passes/s)"]
    lines += [f"scannav-batch: failed: {r['name']}: {r['error']}" for r in failed]
    return lines
