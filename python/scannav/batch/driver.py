"""The batch driver: command line, cluster, the two phases, progress, the
summary and the exit status.  See docs/batch.md."""

import argparse
import contextlib
import fcntl
import glob
import os
import shutil
import sys
import time

from .engine import ATTEMPTS_DIR, attempts_path, check_navpass, check_quicklook, run_pass
from .orbit import STATE_DIR, determine_orbits
from .passes import ELEMENTS_NAME, find_passes, time_order
from .report import write_report
from .summary import final_report, write_csv, write_netcdf

EXIT_DONE, EXIT_FAILED, EXIT_USAGE = 0, 1, 2


def parse_args(argv):
    a = argparse.ArgumentParser(prog="scannav-batch", description=(
        "Navigate every pass of an archive (pass directories as navpass reads them) on a Dask cluster, "
        "into an output tree mirroring the input, with a summary table (summary.csv)."))
    a.add_argument("inputs", nargs="+", help="pass directories or trees holding them")
    a.add_argument("-o", "--output", required=True, help="output tree (summary.csv at its top)")
    a.add_argument("--scheduler", help="address of a running Dask scheduler (default: a local cluster)")
    a.add_argument("--workers", type=int, default=os.cpu_count(), help="worker processes of the local cluster")
    a.add_argument("--threads-per-worker", type=int, default=1, help="threads per worker of the local cluster")
    a.add_argument("--retries", type=int, default=2, help="retries of a failing pass before it counts as failed")
    a.add_argument("--force", action="store_true", help="navigate passes whose outputs are complete again")
    a.add_argument("--elements", help="directory of the mission's elements file shared by all passes "
                   "(default: $ELEMENTS, else each pass directory)")
    a.add_argument("--navpass", default=os.environ.get("SCANNAV_NAVPASS", "navpass"),
                   help="the navpass program (default $SCANNAV_NAVPASS, else navpass beside this program, "
                   "else on PATH)")
    a.add_argument("--pixels", type=int, metavar="N",
                   help="per-pixel outputs: geolocate N pixels per scan line (navpass --pixels)")
    a.add_argument("--no-netcdf", action="store_true", help="no netCDF file per pass (navpass --no-netcdf)")
    a.add_argument("--quicklooks", action="store_true",
                   help="draw each pass's quick-look pictures (scannav-quicklook), linked from report.html")
    a.add_argument("--quicklook-program", default=os.environ.get("SCANNAV_QUICKLOOK", "scannav-quicklook"),
                   help="the quick-look program (default $SCANNAV_QUICKLOOK, else scannav-quicklook beside this "
                   "program, else on PATH)")
    a.add_argument("--attitude-estimator", choices=("described", "smoother"), default="described",
                   help="attitude estimator of the sensor path (navpass --attitude-estimator; default described)")
    a.add_argument("--progress", choices=("auto", "bar", "lines", "none"), default="auto",
                   help="progress bar on a terminal (auto), plain lines otherwise")
    o = a.parse_args(argv)
    o.navpass_args = ((["--pixels", str(o.pixels)] if o.pixels is not None else []) +
                      (["--no-netcdf"] if o.no_netcdf else []) +
                      ["--attitude-estimator", o.attitude_estimator])
    if o.workers < 1 or o.threads_per_worker < 1 or o.retries < 0:
        a.error("--workers and --threads-per-worker must be >= 1, --retries >= 0")
    if o.quicklooks and o.no_netcdf:
        a.error("--quicklooks draws from the netCDF file: not with --no-netcdf")
    return o


@contextlib.contextmanager
def output_lock(output):
    """One batch at a time per output tree."""
    os.makedirs(os.path.join(output, STATE_DIR), exist_ok=True)
    with open(os.path.join(output, STATE_DIR, "run.lock"), "w") as f:
        try:
            fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            raise RuntimeError(f"{output}: another batch is writing this output tree") from None
        yield


def clean_leftovers(output, passes):
    """Removes what a killed run left: the temporary directories beside the
    passes' outputs (outputs and elements copies being written), the orbit
    chain's scratch folder, and the tries counted in that run."""
    for p in passes:
        d = os.path.join(output, p.name)
        for left in glob.glob(os.path.join(os.path.dirname(d), "." + glob.escape(os.path.basename(d)) + ".*-*")):
            shutil.rmtree(left, ignore_errors=True)
    for scratch in ("tmp", ATTEMPTS_DIR):
        shutil.rmtree(os.path.join(output, STATE_DIR, scratch), ignore_errors=True)


def program_folders():
    """Folders searched for navpass before PATH: that of the running
    program (scannav-batch installed beside navpass)."""
    return [os.path.dirname(os.path.realpath(sys.argv[0]))] if sys.argv and sys.argv[0] else []


@contextlib.contextmanager
def client_for(o):
    import dask
    from distributed import Client, LocalCluster
    # A worker that dies during a pass gets the pass rescheduled; after
    # retries + 1 deaths the pass counts as failed.
    with dask.config.set({"distributed.scheduler.allowed-failures": o.retries,
                          "logging.distributed": "error"}):
        if o.scheduler:
            with Client(o.scheduler) as client:
                yield client
            return
        # No dashboard; the scheduler's remaining HTTP endpoints (health,
        # metrics) on a free loopback port rather than the dashboard's.
        with LocalCluster(n_workers=o.workers, threads_per_worker=o.threads_per_worker, processes=True,
                          host="127.0.0.1", dashboard_address=None, silence_logs=50,
                          scheduler_kwargs={"dashboard_address": "127.0.0.1:0"}) as cluster:
            with Client(cluster) as client:
                yield client


class Progress:
    """A bar (tqdm) on a terminal, one plain line per pass otherwise."""

    def __init__(self, total, mode):
        self.total, self.count, self.failed, self.bar = total, 0, 0, None
        self.mode = ("bar" if sys.stderr.isatty() else "lines") if mode == "auto" else mode
        if self.mode == "bar":
            from tqdm import tqdm
            self.bar = tqdm(total=total, unit="pass", file=sys.stderr)

    def update(self, row):
        self.count += 1
        self.failed += row["status"] == "failed"
        if self.bar is not None:
            self.bar.set_postfix(failed=self.failed)
            self.bar.update(1)
        elif self.mode == "lines":
            extra = f": {row['error']}" if row["status"] == "failed" else ""
            print(f"scannav-batch: [{self.count}/{self.total}] {row['name']} {row['status']}{extra}",
                  file=sys.stderr, flush=True)

    def close(self):
        if self.bar is not None:
            self.bar.close()


def run(o):
    """Runs the batch; returns the summary rows and the seconds from the
    cluster's start to the last pass."""
    from distributed import Queue, as_completed
    output = os.path.abspath(o.output)
    passes = find_passes(o.inputs, elements_dir=o.elements)
    if not passes:
        raise RuntimeError("no pass directories (holding frames.dat) found under " + " ".join(o.inputs))
    environ = dict(os.environ)
    # The programs, checked once before any pass.
    navpass = (check_navpass(o.navpass, program_folders()), *o.navpass_args)
    quicklook = check_quicklook(o.quicklook_program, program_folders()) if o.quicklooks else None
    with output_lock(output), client_for(o) as client:
        clean_leftovers(output, passes)
        started = time.monotonic()
        groups = {}
        for p in time_order(passes):
            groups.setdefault(p.group, []).append(p)
        stamp = time.monotonic_ns()
        futures, rows = {}, []
        pending = as_completed()

        def submit(p, *task):
            f = client.submit(*task, output, (navpass, quicklook), environ, o.force, pure=False, retries=o.retries,
                              key=f"pass-{p.name}-{stamp}")
            futures[f] = p
            pending.add(f)

        # The orbit chain of each elements file shared by several passes
        # (groups side by side), in time order; each pass's navigation is
        # submitted as soon as its chain announces the elements it reads
        # (through the queue), while the chain goes on.  A pass with an
        # elements file of its own is its whole chain (no initnav ahead of
        # it): its task takes its chain step itself.
        announced = Queue(f"orbits-{stamp}", client=client)
        chains, waiting = {}, {}  # chain futures and their passes; passes not yet announced
        for g, ps in groups.items():
            if len(ps) > 1:
                f = client.submit(_chain_task, ps, output, navpass[0], environ, announced.name, pure=False,
                                  retries=o.retries, key=f"orbits-{g}-{stamp}")
                chains[f] = [p.name for p in ps]
                waiting.update((p.name, p) for p in ps)
                pending.add(f)
            else:
                submit(ps[0], _lone_task, ps[0])
        progress = Progress(len(passes), o.progress)

        def record(row):
            rows.append(row)
            progress.update(row)

        def start(entries):
            for name, entry in entries:
                p = waiting.pop(name, None)
                if p is not None:
                    submit(p, _pass_task, p, entry)

        try:
            while pending.count() or waiting:
                items = announced.get(batch=True) if waiting else []
                start(items)
                done = pending.next_batch(block=False) if pending.count() else []
                for f in done:
                    if f in futures:
                        record(_row(f, futures[f], output))
                        continue
                    try:  # a chain that ended: its passes not announced yet
                        start(f.result().items())
                    except Exception as e:
                        reason = _failure(e)
                        for name in chains[f]:
                            if waiting.pop(name, None) is not None:
                                record({"name": name, "status": "failed", "error": reason,
                                        "attempts": _attempts(output, name)})
                if not items and not done:
                    time.sleep(0.01)
        finally:
            progress.close()
        working = time.monotonic() - started
    write_csv(os.path.join(output, "summary.csv"), rows)
    # The table as netCDF too when the passes' outputs are netCDF.
    if any(glob.glob(os.path.join(glob.escape(os.path.join(output, r["name"])), "*.nc")) for r in rows):
        write_netcdf(os.path.join(output, "summary.nc"), rows)
    write_report(output, rows)
    return rows, working


def _pass_task(p, entry, output, programs, environ, force):
    """The task of a pass whose chain gave entry (the elements file it
    reads, what ends the chain, its initnav file)."""
    elements_in, finish, initnav = entry
    return run_pass(p, elements_in, output, programs, environ, force, finish, initnav)


def _lone_task(p, output, programs, environ, force):
    """The task of a pass alone on its elements file: its chain (a mission
    file), or the pass's own file read from the archive, then the pass."""
    if p.mission_elements:
        entry = determine_orbits([p], output, programs[0][0], environ)[p.name]
    else:
        own = os.path.join(p.elements_dir, ELEMENTS_NAME)
        entry = (own if os.path.exists(own) else None, None, None)
    return _pass_task(p, entry, output, programs, environ, force)


def _chain_task(passes, output, navpass, environ, queue):
    """The chain of one elements file, each pass's entry put on the queue
    (named queue) as soon as it is final; returns all the entries."""
    from distributed import Queue
    announced = Queue(queue)
    return determine_orbits(passes, output, navpass, environ,
                            ready=lambda name, entry: announced.put((name, entry)))


def _failure(e):
    """The reason of a task that failed after its retries."""
    if type(e).__name__ == "KilledWorker":
        return "its worker died on every try"
    return str(e) or type(e).__name__


def _attempts(output, name):
    """The tries of pass name counted in this run (0: none started)."""
    try:
        with open(attempts_path(output, name)) as f:
            return int(f.read() or 0)
    except (OSError, ValueError):
        return 0


def _row(future, p, output):
    try:
        return dict(future.result(), name=p.name)
    except Exception as e:  # the pass's failure, after its retries
        return {"name": p.name, "status": "failed", "error": _failure(e), "attempts": _attempts(output, p.name)}


def main(argv=None):
    o = parse_args(sys.argv[1:] if argv is None else argv)
    start = time.monotonic()
    try:
        rows, working = run(o)
    except (RuntimeError, FileNotFoundError, ValueError) as e:
        print(f"scannav-batch: {e}", file=sys.stderr)
        return EXIT_FAILED
    for line in final_report(rows, time.monotonic() - start, working):
        print(line)
    return EXIT_FAILED if any(r["status"] == "failed" for r in rows) else EXIT_DONE
