"""Orbit determination of passes through the package's Navigator, one
forked process per pass.

    python3 initnav_server.py

imports the package (scannav, found on sys.path as the batch's own package
is) once and then reads requests from standard input, one a line: a JSON
object {"frames": frames file, "env": {variable: value}, "cwd": working
directory}. For each it forks a child that goes to the working directory,
sets the variables (the directory variables NAVCTL, NAVQC, ORBCTL,
ELEMENTS, NORAD and SCANNAV_EOP among them), reads the frames and runs
initnav on a new Navigator, which reads the parameter files and the
elements file and writes the refined elements back; the server answers
with one line, the child's exit status: 0 an orbit was made; 1 no orbit or
unreadable parameter files; 2 unreadable frames file; a negative number the
signal that ended it.  A new Navigator starts from pristine working
storage, as the reference host's process of one pass does; the fork keeps
the variables and the library's process-wide state of one pass away from
the next, and costs far less than a new interpreter.  The library's
messages and warnings are dropped.  Exit status of the server: 0 at the end
of its input; 3 the package cannot be imported.
"""

import json
import os
import sys
import warnings


def _initnav(scannav, frames_path):
    """The child's work; returns its exit status."""
    try:
        frames = scannav.read_frames(frames_path)
    except (OSError, ValueError):
        return 2
    if len(frames) < 1:
        return 2
    try:
        scannav.Navigator().initnav(frames)
    except scannav.InitnavError:
        return 1
    return 0


def _serve(scannav, request, answers):
    pid = os.fork()
    if pid == 0:
        code = 2
        try:
            warnings.simplefilter("ignore")  # a fit that did not converge is status 0 here, as in the host
            os.environ.update(request["env"])
            os.chdir(request["cwd"])  # where the library may write files of its own
            code = _initnav(scannav, request["frames"])
        finally:
            os._exit(code)
    _, status = os.waitpid(pid, 0)
    code = os.waitstatus_to_exitcode(status)
    answers.write(f"{code}\n")
    answers.flush()


def main(argv):
    if len(argv) != 1:
        print("usage: initnav_server.py", file=sys.stderr)
        return 2
    try:
        import scannav
    except ImportError as e:
        print(f"cannot import the scannav package: {e}", file=sys.stderr)
        return 3
    answers = os.fdopen(os.dup(1), "w")
    os.dup2(os.open(os.devnull, os.O_WRONLY), 1)  # nothing else reaches the answers
    for line in sys.stdin:
        _serve(scannav, json.loads(line), answers)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
