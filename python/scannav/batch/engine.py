"""Navigation of one pass on a worker: the task of the batch.

The task runs the reference host (navpass) on the pass, with a copy of the
elements file the orbit chain gave the pass (orbit.py) or, for a pass with
an elements file of its own, a copy of that file (the archive is never
written: the copy the pass leaves is its output elements.dat), into a
temporary directory beside the pass's output directory, adds the pass's
summary (summary.json),
syncs its files and then the directory (navpass itself runs with
--no-sync) and renames the directory into place: an output directory
exists only complete.  Only the summary (a small dict) goes back to the
client.

The engine of a worker process (the host program, which the driver has
checked once before any pass, and the base environment) is kept in a per-process cache and reused for all the passes
the process runs; navpass itself runs as a process per pass, so no state of
the library carries over from one pass to the next.
"""

import csv
import datetime
import json
import math
import os
import re
import shutil
import subprocess
import tempfile
import time

from ..records import FLAG_NAMES
from .orbit import STATE_DIR, digest, finish_chain
from .files import read_bytes, replace_directory, sync_directory, write_atomic
from .passes import ELEMENTS_NAME

SUMMARY_NAME = "summary.json"
ATTEMPTS_DIR = "attempts"  # under the state folder: the tries of each pass in the current run
ATTITUDE_ANGLES = ("yaw", "roll", "pitch")
FLAG_WORDS = FLAG_NAMES
# The orbit fit's quality as navpass's report.txt names it (docs/navpass-output.md).
FIT_QUALITY_COLUMNS = ("fit_converged", "fit_vectors_used", "fit_vectors_rejected", "fit_position_rms_m",
                       "fit_velocity_rms_m_s", "fit_prior_used", "fit_prior_dropped", "fit_sigma_a_km")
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



class EngineError(RuntimeError):
    """The host program cannot navigate any pass; the message says why."""


def _find_program(program, search, what, option):
    """The absolute path of program: itself when it names a file, else the
    first of the folders search, then PATH, that holds it.  Raises
    EngineError naming what and the option that gives it."""
    found = None
    if os.sep in program:
        found = program if os.path.isfile(program) and os.access(program, os.X_OK) else None
    else:
        for folder in search:
            candidate = os.path.join(folder, program)
            if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
                found = candidate
                break
        found = found or shutil.which(program)
    if found is None:
        raise EngineError(f"{what} program not found: {program} (give {option} PROGRAM)")
    return os.path.abspath(found)


def _check_runs(program, args, code, text, what):
    """Runs program with args and checks its exit status code and that text
    is in its output.  Raises EngineError."""
    try:
        run = subprocess.run([program, *args], capture_output=True, text=True, timeout=120, check=False)
    except OSError as e:
        raise EngineError(f"{what} program {program} cannot be run: {e.strerror}") from None
    if run.returncode != code or text not in run.stdout + run.stderr:
        shown = " ".join([os.path.basename(program), *args])
        raise EngineError(f"{program} does not run as {what} ({shown}: exit status {run.returncode}, "
                          f"want {code} and \"{text}\")")


def check_navpass(program, search=()):
    """The absolute path of the navpass program (found as _find_program
    finds it), checked to run as navpass does (no arguments: its usage and
    exit status 2).  Raises EngineError."""
    found = _find_program(program, search, "navpass", "--navpass")
    _check_runs(found, [], 2, "usage: navpass", "navpass")
    return found


def check_quicklook(program, search=()):
    """The absolute path of the quick-look program, checked to run (--help).
    Raises EngineError."""
    found = _find_program(program, search, "quick-look", "--quicklook-program")
    _check_runs(found, ["--help"], 0, "navpass output directory", "the quick-look")
    return found


class Engine:
    """What a worker needs to navigate passes: the host program (checked by
    the driver, check_navpass) and the environment the passes start from."""

    def __init__(self, programs, environ):
        """programs: navpass with the options it gets for every pass, and the
        quick-look program (None: no quick-looks)."""
        navpass, self.quicklook = programs
        self.navpass = list(navpass)
        self.environ = dict(environ)

    def draw_quicklooks(self, p, tmp):
        """The quick-look pictures of the pass navigated into tmp.  Raises
        PassFailed with the program's last line."""
        truth = os.path.join(p.directory, "truth.csv")
        run = subprocess.run([self.quicklook, tmp, *(["--truth", truth] if os.path.exists(truth) else [])],
                             env=dict(self.environ, MPLBACKEND="Agg"), cwd=tmp, capture_output=True, text=True,
                             check=False)
        if run.returncode != 0:
            lines = [ln for ln in run.stderr.splitlines() if ln.strip()]
            raise PassFailed("quick-looks: " + (lines[-1] if lines else f"exit status {run.returncode}"))

    def navigate(self, p, elements_in, tmp, destination, finish=None, initnav=None):
        """Navigates pass p into the new directory tmp, which becomes
        destination when complete; returns the summary.  Raises PassFailed
        with the host's message.  navpass works on a copy of elements_in (a
        path, or None) and records elements_in as the file it read.  With
        finish, the elements the pass leaves end its chain
        (orbit.finish_chain), whether it succeeded or not; a pass with an
        elements file of its own leaves its copy as tmp/elements.dat.  With
        initnav (the chain's initnav file of the pass), navpass takes the
        orbit from it instead of determining it again."""
        parent, base = os.path.split(destination)
        # Named as the driver's clean-up of a killed run finds it.
        with tempfile.TemporaryDirectory(prefix="." + base + ".elements-", dir=parent) as elements_dir:
            data = read_bytes(elements_in) if elements_in else None
            if data is not None:
                with open(os.path.join(elements_dir, ELEMENTS_NAME), "wb") as f:
                    f.write(data)
            env = dict(self.environ)
            env.update(p.environment)
            env["ELEMENTS"] = elements_dir
            given = ["--elements-origin", elements_in] if elements_in else []
            if initnav is not None:
                given += ["--initnav-from", initnav]
            started = time.monotonic()
            # navpass writes every file under a temporary name and renames it;
            # its syncs are left to the task, which makes the whole pass
            # directory durable once (_make_durable).
            image = os.path.join(p.directory, IMAGE_NAME)
            assess = ["--image", image] if os.path.exists(image) else []
            run = subprocess.run([self.navpass[0], p.directory, "--out", tmp, "--no-sync", *given, *assess,
                                  *self.navpass[1:]], env=env, cwd=elements_dir, capture_output=True, text=True,
                                 check=False)
            seconds = time.monotonic() - started
            left = read_bytes(os.path.join(elements_dir, ELEMENTS_NAME))
            if finish is not None:
                finish_chain(finish, left)
        if run.returncode == 0 and not p.mission_elements and left is not None:
            with open(os.path.join(tmp, ELEMENTS_NAME), "wb") as f:
                f.write(left)
        if run.returncode != 0:
            lines = [ln for ln in run.stderr.splitlines() if ln.strip()]
            reason = lines[-1] if lines else f"navpass exit status {run.returncode}"
            raise PassFailed(reason.removeprefix("navpass: "))
        _rename_in_log(os.path.join(tmp, "library.log"), tmp, destination)
        if self.quicklook is not None:
            self.draw_quicklooks(p, tmp)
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


def engine_for(programs, environ):
    """The engine of this worker process for the configuration, made once."""
    key = (tuple(programs[0]), programs[1], tuple(sorted(environ.items())))
    engine = _engines.get(key)
    if engine is None:
        engine = _engines[key] = Engine(programs, environ)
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


def _attitude(path):
    """Usable lines (flag_nav and flag_att 0) and the mean and standard
    deviation of yaw, roll and pitch over them (degrees; NaN without usable
    lines), from navpass's navigation.csv.  Sums in double."""
    n, sums, squares = 0, [0.0] * 3, [0.0] * 3
    with open(path, newline="") as f:
        rows = csv.reader(f)
        header = next(rows, [])
        col = {c: k for k, c in enumerate(header)}
        angles = [col[a] for a in ATTITUDE_ANGLES]
        nav, att = col["flag_nav"], col["flag_att"]
        for row in rows:
            if row[nav] != "0" or row[att] != "0":
                continue
            n += 1
            for k, c in enumerate(angles):
                v = float(row[c])
                sums[k] += v
                squares[k] += v * v
    s = {"usable_lines": n}
    for k, a in enumerate(ATTITUDE_ANGLES):
        mean = sums[k] / n if n else float("nan")
        var = max(squares[k] / n - mean * mean, 0.0) if n else float("nan")
        s[f"{a}_mean_deg"], s[f"{a}_std_deg"] = mean, math.sqrt(var)
    return s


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
    for c in FIT_QUALITY_COLUMNS:  # navpass's report of the library's fit record (NaN when absent)
        s[c] = report.get(c, float("nan"))
    s["orbit_number"] = int(number.group(1)) if number else -1
    s["node_longitude_deg"] = lon
    s["node_time_ms"] = tnode
    s.update(_attitude(os.path.join(directory, "navigation.csv")))
    for k in ASSESS_FIGURES:
        if "assess_" + k in report:
            s["assess_" + k] = report["assess_" + k]
    return s


def start_utc(first_time):
    """The time tag (year, day of year, ms of day) of a pass's first frame as
    ISO 8601 UTC text ("" for a frames file without one)."""
    year, day, msec = first_time
    if year < 1 or day < 1:
        return ""
    t = datetime.datetime(year, 1, 1) + datetime.timedelta(days=day - 1, milliseconds=msec)
    return t.isoformat(timespec="milliseconds") + "Z"


def complete_summary(destination, elements_digest):
    """The summary of a complete output directory made from the same
    elements, or None (no directory, no summary, other elements)."""
    try:
        with open(os.path.join(destination, SUMMARY_NAME)) as f:
            s = json.load(f)
    except (OSError, ValueError):
        return None
    return s if s.get("elements_in") == elements_digest else None


def attempts_path(output, name):
    """The file counting the tries of pass name in this run."""
    return os.path.join(output, STATE_DIR, ATTEMPTS_DIR, name)


def count_attempt(output, name):
    """Counts one more try of pass name in this run (a retry after a failure
    or after its worker died); returns the count."""
    path = attempts_path(output, name)
    try:
        n = int(read_bytes(path) or b"0") + 1
    except ValueError:
        n = 1
    write_atomic(path, str(n).encode())
    return n


def run_pass(p, elements_in, output, programs, environ, force=False, finish=None, initnav=None):
    """The task: pass p into output/<p.name>, unless complete there (and not
    force), reading the elements file elements_in (a path, or None), and
    ending its elements file's chain when finish is given, its orbit from
    the initnav file initnav when given; programs are navpass with its
    options and the quick-look program (or None).  Returns its summary
    dict."""
    attempts = count_attempt(output, p.name)
    destination = os.path.join(output, p.name)
    want = digest(read_bytes(elements_in)) if elements_in else ""
    # With finish, the output counts only once the chain's end is saved (it
    # is, before the output is renamed into place, by an earlier try).
    if not force and (finish is None or os.path.exists(finish["pout"])):
        done = complete_summary(destination, want)
        if done is not None:
            done.update(status="skipped", attempts=attempts)
            return done
    if p.frames_error:  # refused before any orbit: the elements stay as they are
        if finish is not None:
            finish_chain(finish, read_bytes(elements_in))
        raise PassFailed(p.frames_error)
    parent = os.path.dirname(destination)
    os.makedirs(parent, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="." + os.path.basename(destination) + ".tmp-", dir=parent)
    try:
        summary = engine_for(programs, environ).navigate(p, elements_in, tmp, destination, finish, initnav)
        summary.update(name=p.name, attempts=attempts, start_utc=start_utc(p.first_time))
        with open(os.path.join(tmp, SUMMARY_NAME), "w") as f:
            json.dump(summary, f, sort_keys=True)  # a torn summary reads as incomplete
        os.chmod(tmp, 0o755)
        _make_durable(tmp)
        replace_directory(tmp, destination)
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
