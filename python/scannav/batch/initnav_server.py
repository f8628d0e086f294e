"""Orbit determination of passes through the library's C entry initnav, one
forked process per pass.

    python3 -S initnav_server.py LIBRARY

loads the library once and then reads requests from standard input, one a
line: a JSON object {"frames": frames file, "env": {variable: value},
"cwd": working directory}. For each it forks a child that goes to the
working directory, sets the variables (the directory variables
NAVCTL, NAVQC, ORBCTL, ELEMENTS, NORAD among them), reads the frames and
calls initnav, which reads the parameter files and the elements file and
writes the refined elements back; the server answers with one line, the
child's exit status: 0 an orbit was made; 1 no orbit or unreadable
parameter files; 2 unreadable frames file; a negative number the signal
that ended it.  The server itself never calls the library, so every child
starts from the pristine process-wide working storage of the C entries, as
the reference host's process of one pass does; a fork costs far less than a
new interpreter and a new load of the library.  The library's messages are
dropped.  Exit status of the server: 0 at the end of its input; 3 the
library cannot be loaded.
"""

import ctypes
import json
import os
import sys

_HEADER_BYTES = 64
_FRAME_BYTES = 1208
_NAVCTL_BYTES = 88 * 4
_NAVQC_BYTES = 25 * 4
_ORBIT_TABLE_BYTES = 16000 * 8 * 7 + 12
_NVEC_OFFSET = 16000 * 8 * 7   # int32 nvec after the seven double arrays


def _initnav(lib, frames_path):
    """The child's work; returns its exit status."""
    try:
        with open(frames_path, "rb") as f:
            data = f.read()
    except OSError:
        return 2
    n = (len(data) - _HEADER_BYTES) // _FRAME_BYTES
    if n < 1:
        return 2
    frames = ctypes.create_string_buffer(data[_HEADER_BYTES:_HEADER_BYTES + n * _FRAME_BYTES], n * _FRAME_BYTES)
    nframes = ctypes.c_int32(n)
    ctl = ctypes.create_string_buffer(_NAVCTL_BYTES)
    qc = ctypes.create_string_buffer(_NAVQC_BYTES)
    table = ctypes.create_string_buffer(_ORBIT_TABLE_BYTES)
    status = ctypes.c_int32(0)
    lib.initnav(frames, ctypes.byref(nframes), ctl, qc, table, ctypes.byref(status))
    nvec = int.from_bytes(table.raw[_NVEC_OFFSET:_NVEC_OFFSET + 4], "little", signed=True)
    return 0 if nvec > 0 and status.value != -1 else 1


def _serve(lib, request, answers):
    pid = os.fork()
    if pid == 0:
        code = 2
        try:
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, 1)  # the library's messages
            os.environ.update(request["env"])
            os.chdir(request["cwd"])  # where the library may write files of its own
            code = _initnav(lib, request["frames"])
        finally:
            os._exit(code)
    _, status = os.waitpid(pid, 0)
    code = os.waitstatus_to_exitcode(status)
    answers.write(f"{code}\n")
    answers.flush()


def main(argv):
    if len(argv) != 2:
        print("usage: initnav_server.py LIBRARY", file=sys.stderr)
        return 2
    try:
        lib = ctypes.CDLL(argv[1])
    except OSError as e:
        print(f"cannot load {argv[1]}: {e}", file=sys.stderr)
        return 3
    answers = os.fdopen(os.dup(1), "w")
    for line in sys.stdin:
        _serve(lib, json.loads(line), answers)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
