"""The summary table of a batch run (one row per pass) and the final report."""

import csv
import io
import os
import tempfile

from .engine import ASSESS_FIGURES, ATTITUDE_ANGLES, FIT_QUALITY_COLUMNS, FLAG_WORDS
from .files import write_atomic

COLUMNS = (["name", "status", "scenes", "lines"] + ["flagged_" + w for w in FLAG_WORDS] +
           ["initnav_status", "fit_iterations"] + [f"fit_last_correction_{k}" for k in range(1, 7)] +
           list(FIT_QUALITY_COLUMNS) +
           ["orbit_number", "node_longitude_deg", "node_time_ms", "seconds", "elements_in", "error"] +
           ["attempts", "start_utc", "usable_lines"] +
           [f"{a}_{s}_deg" for a in ATTITUDE_ANGLES for s in ("mean", "std")] +
           ["assess_" + k for k in ASSESS_FIGURES])


def write_csv(path, rows):
    """Writes the rows (dicts; missing columns empty) as CSV, sorted by pass
    name, atomically."""
    out = io.StringIO()
    w = csv.DictWriter(out, fieldnames=COLUMNS, extrasaction="ignore", lineterminator="\n")
    w.writeheader()
    for row in sorted(rows, key=lambda r: r["name"]):
        w.writerow({k: row.get(k, "") for k in COLUMNS})
    write_atomic(path, out.getvalue().encode())


_TEXT_COLUMNS = ("name", "status", "elements_in", "error", "start_utc")


def write_netcdf(path, rows):
    """Writes the rows as a netCDF file (dimension pass, one variable per
    column; numbers as double with NaN where a failed pass has none, text as
    strings), atomically.  Needs xarray with a netCDF engine."""
    import numpy as np
    import xarray as xr
    rows = sorted(rows, key=lambda r: r["name"])
    data = {}
    for c in COLUMNS:
        values = [r.get(c, "") for r in rows]
        if c in _TEXT_COLUMNS:
            data[c] = ("pass", np.array([str(v) for v in values], dtype=object))
        else:
            data[c] = ("pass", np.array([float(v) if v != "" else np.nan for v in values]))
    ds = xr.Dataset(data, attrs={"title": "scannav batch summary", "Conventions": "CF-1.8"})
    ds["seconds"].attrs["units"] = "s"
    ds["node_longitude_deg"].attrs["units"] = "degrees_east"
    ds["node_time_ms"].attrs["units"] = "ms"
    fd, tmp = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", suffix=".tmp", dir=os.path.dirname(path))
    os.close(fd)
    try:
        ds.to_netcdf(tmp)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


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
