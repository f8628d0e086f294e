"""Orbit determination of the passes that share one elements file, in time
order, ahead of the navigation of their scenes in parallel.

Every pass reads the elements file (lookup, aging) and extends it (the
refined elements after the fit).  So that a pass's results do not depend on
how the passes are scheduled, the chain of one elements file runs first, in
time order, one pass at a time: for pass k it keeps the file the pass reads
(E(k-1)) and the file it leaves (E(k)), determining the orbit by navpass
--initnav-only on a private copy of E(k-1) (a process of its own, a few
milliseconds a pass), which keeps initnav's outputs (the orbit table, the
parameters, the status and the messages) in the pass's initnav file.  The
navigation of pass k (phase 2, in parallel) then reads exactly the elements
a sequential run in time order would give it, E(k-1), and takes its orbit
from the initnav file (navpass --initnav-from): the orbit of a pass is
determined once.  The last pass of the chain determines its own orbit as
it is navigated, and its E(n) ends the chain: the shared file is replaced
by it, as the sequential run would leave it.

State, under <output>/.scannav-batch/: elements/<group>/start.dat (the
shared file when the chain was first run) and final.dat (what the chain left
in it); orbit/<pass>/elements-in.dat, elements-out.dat and initnav.dat.  A rerun walks
the chain again from start.dat (when the shared file is still final.dat)
and reuses every pass whose recorded input equals the chain's state, so an
interrupted run resumes, passes added later extend the chain, and a pass
whose elements changed (a pass inserted before it, or a shared file changed
outside the batch) is determined, and navigated, again.
"""

import hashlib
import os
import shutil
import subprocess
import tempfile

from .files import ElementsLock, read_bytes, write_atomic
from .passes import ELEMENTS_NAME

STATE_DIR = ".scannav-batch"


def digest(data):
    """A short digest of an elements file's content ("" for no file)."""
    return "" if data is None else hashlib.sha256(data).hexdigest()[:32]


def state_paths(output, name):
    """The chain's files of pass name: the elements it reads, those it
    leaves, and its initnav file."""
    base = os.path.join(output, STATE_DIR, "orbit", name)
    return tuple(os.path.join(base, f) for f in ("elements-in.dat", "elements-out.dat", "initnav.dat"))


def _determine(p, elements, navpass, environ, work, init):
    """Orbit determination of pass p by navpass --initnav-only from a
    private copy of the elements file content elements, its outputs kept in
    the initnav file init; returns the elements content the pass leaves."""
    tmp = tempfile.mkdtemp(prefix="orbit-", dir=work)
    try:
        path = os.path.join(tmp, ELEMENTS_NAME)
        with open(path, "wb") as f:
            f.write(elements)
        env = dict(environ)
        env.update(p.environment)
        env["ELEMENTS"] = tmp
        run = subprocess.run([navpass, p.directory, "--out", tmp, "--quiet", "--initnav-only", init], env=env, cwd=tmp,
                             capture_output=True, text=True, check=False)
        if run.returncode not in (0, 1):  # no orbit is a result; a crash is not
            said = [ln for ln in run.stderr.splitlines() if ln.strip()][-1:] or [f"exit status {run.returncode}"]
            raise RuntimeError(f"orbit determination of {p.name} failed: {said[0]}")
        return read_bytes(path)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def determine_orbits(passes, output, navpass, environ=None, ready=None):
    """Runs the chain of one elements file over passes (in time order, all
    sharing passes[0].elements_dir; navpass the program) and returns {pass
    name: (path of the elements file it reads, or None when there is no
    elements file; None, or for the last pass when its E(n) is still to
    come, what finish_chain needs; the pass's initnav file, or None when its
    navigation determines its orbit itself)}.  With ready, ready(name,
    entry) is called with each pass's entry of that result as soon as it is
    final (its input and initnav file written), so that the pass can be
    navigated while the chain goes on."""
    environ = dict(os.environ if environ is None else environ)
    ready = ready or (lambda name, entry: None)
    shared = os.path.join(passes[0].elements_dir, ELEMENTS_NAME)
    if read_bytes(shared) is None:
        for p in passes:
            ready(p.name, (None, None, None))
        return {p.name: (None, None, None) for p in passes}
    group = os.path.join(output, STATE_DIR, "elements", passes[0].group)
    work = os.path.join(output, STATE_DIR, "tmp")
    os.makedirs(group, exist_ok=True)
    os.makedirs(work, exist_ok=True)
    result = {}
    with ElementsLock(shared):
        current = read_bytes(shared)
        start, final = read_bytes(os.path.join(group, "start.dat")), read_bytes(os.path.join(group, "final.dat"))
        if start is not None and final is not None and current == final:
            state = start
        else:
            state = current
            if start != state:
                write_atomic(os.path.join(group, "start.dat"), state)
        pending = False
        for k, p in enumerate(passes):
            pin, pout, init = state_paths(output, p.name)
            left = read_bytes(pout)
            kept = lambda: init if os.path.exists(init) else None  # noqa: E731
            if left is not None and read_bytes(pin) == state:
                result[p.name] = (pin, None, kept())
                ready(p.name, result[p.name])
                state = left
                continue
            for old in (pout, init):  # never pair a new input with an old output
                if os.path.exists(old):
                    os.unlink(old)
            write_atomic(pin, state)
            if k == len(passes) - 1:  # its navigation gives E(n)
                result[p.name] = (pin, {"pout": pout, "final": os.path.join(group, "final.dat"), "shared": shared},
                                  None)
                ready(p.name, result[p.name])
                pending = True
                break
            # A frames file the host refuses changes no elements.
            left = state if p.frames_error else _determine(p, state, navpass, environ, work, init)
            if left is None:  # the library removed nothing so far; keep the chain whole
                left = state
            write_atomic(pout, left)
            result[p.name] = (pin, None, kept())
            ready(p.name, result[p.name])
            state = left
        # final.dat tells a rerun that the shared file is the chain's own
        # result; while the shared file is untouched and its last pass is
        # still to end the chain, there is nothing to tell.
        if final != state and not (pending and current == state):
            write_atomic(os.path.join(group, "final.dat"), state)
        if current != state:
            write_atomic(shared, state, mode=os.stat(shared).st_mode & 0o7777)
    return result


def finish_chain(finish, left):
    """Ends a chain with left, the elements file content its last pass left
    (None: the copy vanished; the chain keeps its state): saved as the
    pass's output and the chain's final state, and put in place of the
    shared file, under its lock."""
    with ElementsLock(finish["shared"]):
        state = read_bytes(finish["shared"]) if left is None else left
        write_atomic(finish["pout"], state)
        write_atomic(finish["final"], state)
        if read_bytes(finish["shared"]) != state:
            write_atomic(finish["shared"], state, mode=os.stat(finish["shared"]).st_mode & 0o7777)
