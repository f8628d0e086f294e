"""Orbit determination of the passes that share one elements file, in time
order, ahead of the navigation of their scenes in parallel.

Every pass reads the elements file (lookup, aging) and extends it (the
refined elements after the fit).  So that a pass's results do not depend on
how the passes are scheduled, the chain of one elements file runs first, in
time order, one pass at a time: for pass k it keeps the file the pass reads
(E(k-1)) and the file it leaves (E(k)), determining the orbit through the
package's Navigator in a process of its own (forked from a server that
imported the package once) on a private copy of E(k-1) (milliseconds per
pass).  The navigation of pass k (phase 2, in
parallel) then starts from its own copy of E(k-1), and reads exactly the
elements a sequential run in time order would give it.  At the end of the
chain the shared file is replaced by the last E(n), as the sequential run
would leave it.

State, under <output>/.scannav-batch/: elements/<group>/start.dat (the
shared file when the chain was first run) and final.dat (what the chain left
in it); orbit/<pass>/elements-in.dat and elements-out.dat.  A rerun walks
the chain again from start.dat (when the shared file is still final.dat)
and reuses every pass whose recorded input equals the chain's state, so an
interrupted run resumes, passes added later extend the chain, and a pass
whose elements changed (a pass inserted before it, or a shared file changed
outside the batch) is determined, and navigated, again.
"""

import contextlib
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

from .files import ElementsLock, read_bytes, write_atomic
from .passes import ELEMENTS_NAME, FRAMES_NAME

STATE_DIR = ".scannav-batch"
_SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "initnav_server.py")
_PACKAGE_PARENT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def digest(data):
    """A short digest of an elements file's content ("" for no file)."""
    return "" if data is None else hashlib.sha256(data).hexdigest()[:32]


def state_paths(output, name):
    base = os.path.join(output, STATE_DIR, "orbit", name)
    return os.path.join(base, "elements-in.dat"), os.path.join(base, "elements-out.dat")


class _Server:
    """The orbit determination server of a chain (initnav_server.py), started
    at its first request."""

    def __init__(self, environ):
        path = [_PACKAGE_PARENT] + [d for d in environ.get("PYTHONPATH", "").split(os.pathsep) if d]
        self.environ, self.proc = dict(environ, PYTHONPATH=os.pathsep.join(path)), None

    def initnav(self, frames, env, cwd):
        """The exit status of initnav on frames with env (see the server)."""
        if self.proc is None:
            self.proc = subprocess.Popen([sys.executable, _SERVER], env=self.environ, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            self.proc.stdin.write(json.dumps({"frames": frames, "env": env, "cwd": cwd}) + "\n")
            self.proc.stdin.flush()
            answer = self.proc.stdout.readline()
        except BrokenPipeError:
            answer = ""
        if not answer:
            why = self.proc.stderr.read().strip().splitlines()[-1:] or [f"exit status {self.proc.wait()}"]
            raise RuntimeError(f"orbit determination failed: {why[0]}")
        return int(answer)

    def close(self):
        if self.proc is not None:
            self.proc.stdin.close()
            self.proc.wait()
            self.proc = None


def _determine(p, elements, server, work):
    """initnav on pass p, from a private copy of the elements file content
    elements; returns the content the pass leaves."""
    tmp = tempfile.mkdtemp(prefix="orbit-", dir=work)
    try:
        path = os.path.join(tmp, ELEMENTS_NAME)
        with open(path, "wb") as f:
            f.write(elements)
        env = dict(p.environment, ELEMENTS=tmp)
        code = server.initnav(os.path.join(p.directory, FRAMES_NAME), env, tmp)
        if code not in (0, 1):  # no orbit is a result; a crash is not
            raise RuntimeError(f"orbit determination of {p.name} failed: exit status {code}")
        return read_bytes(path)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def determine_orbits(passes, output, environ=None, ready=None):
    """Runs the chain of one elements file over passes (in time order, all
    sharing passes[0].elements_dir) and returns {pass name: (path of the
    elements file it reads, or None when there is no elements file; None,
    or for the last pass when its E(n) is still to come, what finish_chain
    needs)}.  With ready, ready(name, entry) is called with each pass's
    entry of that result as soon as it is final (its input written), so
    that the pass can be navigated while the chain goes on."""
    environ = dict(os.environ if environ is None else environ)
    ready = ready or (lambda name, entry: None)
    shared = os.path.join(passes[0].elements_dir, ELEMENTS_NAME)
    if read_bytes(shared) is None:
        for p in passes:
            ready(p.name, (None, None))
        return {p.name: (None, None) for p in passes}
    group = os.path.join(output, STATE_DIR, "elements", passes[0].group)
    work = os.path.join(output, STATE_DIR, "tmp")
    os.makedirs(group, exist_ok=True)
    os.makedirs(work, exist_ok=True)
    result = {}
    server = _Server(environ)
    with ElementsLock(shared), contextlib.closing(server):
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
            pin, pout = state_paths(output, p.name)
            left = read_bytes(pout)
            result[p.name] = (pin, None)
            if left is not None and read_bytes(pin) == state:
                ready(p.name, result[p.name])
                state = left
                continue
            if os.path.exists(pout):
                os.unlink(pout)  # never pair a new input with an old output
            write_atomic(pin, state)
            if k == len(passes) - 1:  # its navigation gives E(n)
                result[p.name] = (pin, {"pout": pout, "final": os.path.join(group, "final.dat"), "shared": shared})
                ready(p.name, result[p.name])
                pending = True
                break
            ready(p.name, result[p.name])
            # A frames file the host refuses changes no elements.
            left = state if p.frames_error else _determine(p, state, server, work)
            if left is None:  # the library removed nothing so far; keep the chain whole
                left = state
            write_atomic(pout, left)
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
