"""Navigation of one pass on a worker: the task of the batch.

The task runs the reference host (navpass) on the pass, with the elements
file the orbit chain gave the pass (orbit.py), into a temporary directory
beside the pass's output directory, adds the pass's summary (summary.json),
syncs its files and then the directory (navpass itself runs with
--no-sync) and renames the directory into place: an output directory
exists only complete.  Only the summary (a small dict) goes back to the
client.

The engine of a worker process (the host program found once, the base
environment) is kept in a per-process cache and reused for all the passes
the process runs; navpass itself runs as a process per pass, so no state of
the library carries over from one pass to the next.
"""

import json
import os
import re
import shutil
import subprocess
import tempfile
import time

from .orbit import digest, finish_chain
from .files import read_bytes, sync_directory
from .passes import ELEMENTS_NAME

SUMMARY_NAME = "summary.json"
FLAG_WORDS = ("flag_nav", "flag_orb", "flag_sun", "flag_earth", "flag_att", "flag_time", "flag_tilt", "flag_qual")
_ORBIT_NUMBER = re.compile(r"orbit number (\d+) at the first frame")
_INITNAV_STATUS = re.compile(r"initnav status (-?\d+)")

_engines = {}  # per worker process: one engine per configuration


class PassFailed(RuntimeError):
    """A pass that could not be navigated; the message says why."""


#: The assessment's figures of a pass with an image channel (navpass
#: --image: assess_* in its report), columns of the batch summary; empty for
#: a pass without one (or of several scenes, whose figures are per scene).
ASSESS_FIGURES = ("status", "yaw_deg", "roll_deg", "pitch_deg", "time_offset_s", "yaw_deg_sigma", "roll_deg_sigma",
                  "pitch_deg_sigma", "time_offset_s_sigma", "chips_used", "chips_rejected", "residual_m")

#: The image channel of a pass directory, assessed when present.
IMAGE_NAME = "image.f32"


class Engine:
    """What a worker needs to navigate passes: the host program and the
    environment the passes start from."""

    def __init__(self, navpass, environ):
        """navpass: the program and the options it gets for every pass."""
        found = shutil.which(navpass[0])
        if found is None:
            raise PassFailed(f"navpass program not found: {navpass[0]}")
        self.navpass = [found, *navpass[1:]]
        self.environ = dict(environ)

    def navigate(self, p, elements_in, tmp, destination, finish=None):
        """Navigates pass p into the new directory tmp, which becomes
        destination when complete; returns the summary.  Raises PassFailed
        with the host's message.  With finish, the elements the pass leaves
        end its chain (orbit.finish_chain), whether it succeeded or not."""
        with tempfile.TemporaryDirectory(prefix=destination + ".elements-") as elements_dir:
            data = read_bytes(elements_in) if elements_in else None
            if data is not None:
                with open(os.path.join(elements_dir, ELEMENTS_NAME), "wb") as f:
                    f.write(data)
            env = dict(self.environ)
            env.update(p.environment)
            env["ELEMENTS"] = elements_dir
            started = time.monotonic()
            # navpass writes every file under a temporary name and renames it;
            # its syncs are left to the task, which makes the whole pass
            # directory durable once (_make_durable).
            image = os.path.join(p.directory, IMAGE_NAME)
            assess = ["--image", image] if os.path.exists(image) else []
            run = subprocess.run([self.navpass[0], p.directory, "--out", tmp, "--no-sync", *assess, *self.navpass[1:]],
                                 env=env, cwd=elements_dir, capture_output=True, text=True, check=False)
            seconds = time.monotonic() - started
            if finish is not None:
                finish_chain(finish, read_bytes(os.path.join(elements_dir, ELEMENTS_NAME)))
        if run.returncode != 0:
            lines = [ln for ln in run.stderr.splitlines() if ln.strip()]
            reason = lines[-1] if lines else f"navpass exit status {run.returncode}"
            raise PassFailed(reason.removeprefix("navpass: "))
        _rename_in_log(os.path.join(tmp, "library.log"), tmp, destination)
        summary = summarize(tmp, run.stdout)
        summary.update(elements_in=digest(data), seconds=round(seconds, 6))
        return summary


def _rename_in_log(log, tmp, destination):
    """The host's own lines in its log name files by the temporary
    directory: named by destination, where they will be."""
    with open(log, "rb") as f:
        text = f.read()
    fixed = text.replace(os.fsencode(tmp), os.fsencode(destination))
    if fixed != text:
        with open(log, "wb") as f:
            f.write(fixed)


def engine_for(navpass, environ):
    """The engine of this worker process for the configuration, made once."""
    key = (tuple(navpass), tuple(sorted(environ.items())))
    engine = _engines.get(key)
    if engine is None:
        engine = _engines[key] = Engine(navpass, environ)
    return engine


def _report(path):
    values = {}
    with open(path) as f:
        for line in f:
            name, _, value = line.partition(" = ")
            if value:
                values[name.strip()] = float(value)
    return values


def _fit(log_path):
    """Iterations and last corrections of the orbit fit, from the library's
    messages: each iteration prints its six corrections on one line."""
    corrections = []
    with open(log_path, errors="replace") as f:
        for line in f:
            items = line.split()
            if len(items) != 6:
                continue
            try:
                corrections.append([float(v) for v in items])
            except ValueError:
                continue
    return len(corrections), (corrections[-1] if corrections else [float("nan")] * 6)


def _first_node(path):
    with open(path) as f:
        header = f.readline().rstrip("\n").split(",")
        row = f.readline().rstrip("\n").split(",")
    if len(row) != len(header):
        return float("nan"), -1
    first = dict(zip(header, row))
    return float(first["xlon_node"]), int(first["tnode_ms"])


def summarize(directory, stdout):
    """The summary of a pass navigated into directory (navpass's outputs,
    its log and its standard output)."""
    report = _report(os.path.join(directory, "report.txt"))
    iterations, last = _fit(os.path.join(directory, "library.log"))
    lon, tnode = _first_node(os.path.join(directory, "scenes.csv"))
    with open(os.path.join(directory, "library.log"), errors="replace") as f:
        said = stdout + f.read()  # the host's lines: on its output, or in its log
    number = _ORBIT_NUMBER.search(said)
    status = _INITNAV_STATUS.search(said)
    s = {
        "status": "ok",
        "scenes": int(report.get("scenes", 0)),
        "lines": int(report.get("lines", 0)),
    }
    for w in FLAG_WORDS:
        s["flagged_" + w] = int(report.get("flagged_" + w, 0))
    s["initnav_status"] = int(status.group(1)) if status else 0
    s["fit_iterations"] = iterations
    for k, c in enumerate(last, 1):
        s[f"fit_last_correction_{k}"] = c
    s["orbit_number"] = int(number.group(1)) if number else -1
    s["node_longitude_deg"] = lon
    s["node_time_ms"] = tnode
    for k in ASSESS_FIGURES:
        if "assess_" + k in report:
            s["assess_" + k] = report["assess_" + k]
    return s


def complete_summary(destination, elements_digest):
    """The summary of a complete output directory made from the same
    elements, or None (no directory, no summary, other elements)."""
    try:
        with open(os.path.join(destination, SUMMARY_NAME)) as f:
            s = json.load(f)
    except (OSError, ValueError):
        return None
    return s if s.get("elements_in") == elements_digest else None


def run_pass(p, elements_in, output, navpass, environ, force=False, finish=None):
    """The task: pass p into output/<p.name>, unless complete there (and not
    force), reading the elements file elements_in (a path, or None), and
    ending its elements file's chain when finish is given; navpass is the
    program and its options.  Returns its
    summary dict."""
    destination = os.path.join(output, p.name)
    want = digest(read_bytes(elements_in)) if elements_in else ""
    # With finish, the output counts only once the chain's end is saved (it
    # is, before the output is renamed into place, by an earlier try).
    if not force and (finish is None or os.path.exists(finish["pout"])):
        done = complete_summary(destination, want)
        if done is not None:
            done["status"] = "skipped"
            return done
    if p.frames_error:  # refused before any orbit: the elements stay as they are
        if finish is not None:
            finish_chain(finish, read_bytes(elements_in))
        raise PassFailed(p.frames_error)
    parent = os.path.dirname(destination)
    os.makedirs(parent, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="." + os.path.basename(destination) + ".tmp-", dir=parent)
    try:
        summary = engine_for(navpass, environ).navigate(p, elements_in, tmp, destination, finish)
        summary["name"] = p.name
        with open(os.path.join(tmp, SUMMARY_NAME), "w") as f:
            json.dump(summary, f, sort_keys=True)  # a torn summary reads as incomplete
        os.chmod(tmp, 0o755)
        _make_durable(tmp)
        _replace_directory(tmp, destination)
        sync_directory(parent)
        tmp = None
        return summary
    finally:
        if tmp is not None:
            shutil.rmtree(tmp, ignore_errors=True)


def _make_durable(directory):
    """Puts a complete pass directory (its files written unsynced) on disk
    before it is renamed into place, so that a crash after the rename cannot
    leave a complete-looking directory whose files never reached the disk:
    each file synced, then the directory's entries.  Each fsync writes out
    that file alone; a sync of the whole file system (syncfs) would also
    write out, and wait for, the files the other passes on this machine are
    writing at the time, which slows them all (measured: a pass 18% slower
    with 15 side by side)."""
    for entry in os.scandir(directory):
        if entry.is_file(follow_symlinks=False):
            with open(entry.path, "rb") as f:
                os.fsync(f.fileno())
    sync_directory(directory)


def _replace_directory(new, destination):
    """Renames new to destination; an old destination is moved aside first
    and removed after, so destination is at every moment absent, old and
    whole, or new and whole."""
    old = None
    if os.path.lexists(destination):
        old = tempfile.mkdtemp(prefix="." + os.path.basename(destination) + ".old-", dir=os.path.dirname(destination))
        os.rename(destination, os.path.join(old, "d"))
    os.rename(new, destination)
    if old is not None:
        shutil.rmtree(old, ignore_errors=True)
